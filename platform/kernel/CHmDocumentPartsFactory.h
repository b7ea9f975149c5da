#pragma once

// Where a document gets its per-document objects (CHmDocumentParts.h) from.
// Each higher layer registers a factory at start-up that makes the parts it
// implements and answers null for the others; the document asks the
// factories, the one registered last first, and keeps the first object it
// is given. A part that no factory makes is the document's own least object.
// Factories are not owned; remove them before they die.

#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmScriptEngine.h"

#include <memory>

class CHmDocumentPartsFactory
{
public:
    virtual ~CHmDocumentPartsFactory();

    virtual std::unique_ptr<CHmDocumentCommandContext> CreateCommandContext(CHmDocument&) { return nullptr; }
    virtual std::unique_ptr<CHmCommandsHistory> CreateCommandsHistory(CHmDocument&) { return nullptr; }
    virtual std::unique_ptr<CHmUserIO> CreateUserIO(CHmDocument&) { return nullptr; }
    virtual std::unique_ptr<CHmLispBridge> CreateLispBridge(CHmDocument&) { return nullptr; }
    virtual std::unique_ptr<CHmScriptEngine> CreateScriptEngine(CHmDocument&) { return nullptr; }
    virtual std::unique_ptr<CHmActionRecorder> CreateActionRecorder(CHmDocument&) { return nullptr; }
    virtual std::unique_ptr<CHmAddOnWrapper> CreateAddOnWrapper(CHmDocument&) { return nullptr; }
    virtual CHmDocumentWindowPtr CreateDocumentWindow(CHmDocument&) { return nullptr; }
    // Made at every attach of a drawing; null: the document has no display device.
    virtual std::unique_ptr<CHmDisplayDevice> CreateDisplayDevice(CHmDocument&) { return nullptr; }
};

// Adding one twice adds it once.
void AddHmDocumentPartsFactory(CHmDocumentPartsFactory* factory);
void RemoveHmDocumentPartsFactory(CHmDocumentPartsFactory* factory);
// The first non-null answer of the factories, the last registered asked first.
template <class Part, class Make>
Part HmMakeDocumentPart(Make make);

// Registered for the life of the object (tests, start-up).
class CHmDocumentPartsFactoryRegistration
{
public:
    explicit CHmDocumentPartsFactoryRegistration(CHmDocumentPartsFactory& factory) : m_factory(factory)
    {
        AddHmDocumentPartsFactory(&m_factory);
    }
    ~CHmDocumentPartsFactoryRegistration() { RemoveHmDocumentPartsFactory(&m_factory); }
    CHmDocumentPartsFactoryRegistration(const CHmDocumentPartsFactoryRegistration&) = delete;
    CHmDocumentPartsFactoryRegistration& operator=(const CHmDocumentPartsFactoryRegistration&) = delete;

private:
    CHmDocumentPartsFactory& m_factory;
};

// The registered factories, the last registered first.
std::vector<CHmDocumentPartsFactory*> HmDocumentPartsFactories();

template <class Part, class Make>
Part HmMakeDocumentPart(Make make)
{
    for (CHmDocumentPartsFactory* factory : HmDocumentPartsFactories())
        if (Part part = make(*factory))
            return part;
    return Part();
}
