#pragma once

// Run-time classes and the class dictionary.
//
// An OdRxClass describes a class of drawing-library objects: its name, its
// parent class, the pseudo-constructor that creates instances, the names it is
// known by in files and applications, and the protocol extensions registered
// for it. Classes live in the class dictionary (odrxClassDictionary), keyed by
// name, in the order they were registered.
//
// In a class body:      ODRX_DECLARE_MEMBERS(MyClass);
// In its source file:   ODRX_DEFINE_MEMBERS(MyClass, OdRxObject)            (creatable)
//                       ODRX_DEFINE_ABSTRACT_MEMBERS(MyClass, OdRxObject)   (no pseudo-constructor)
//                       ODRX_DEFINE_MEMBERS_EX(MyClass, Parent, pseudoConstructor,
//                                              dwgVersion, maintVersion, proxyFlags,
//                                              "DXFNAME", "AppName")
// At start-up:          MyClass::rxInit();   at shut-down: MyClass::rxUninit();

#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdString.h"

#include <memory>

class OdRxDictionary;
class OdRxModule;
typedef OdSmartPtr<OdRxDictionary> OdRxDictionaryPtr;

typedef OdRxObjectPtr (*OdPseudoConstructorType)();

class OdRxClass : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxClass> cast(const OdRxObject* object);

    // Everything empty: for classes that answer the accessors themselves.
    OdRxClass();
    ~OdRxClass() override;

    virtual OdString name() const;
    virtual OdRxClass* myParent() const;
    // A new instance through the pseudo-constructor; null when there is none.
    virtual OdRxObjectPtr create() const;
    virtual OdString appName() const;
    virtual OdString dxfName() const;
    // The drawing-format version the class belongs to, and its maintenance
    // release through the optional out argument.
    virtual int getClassVersion(int* maintenanceVersion = nullptr) const;
    virtual OdUInt32 proxyFlags() const;
    virtual OdUInt32 customFlags() const;
    virtual OdRxModule* module() const;
    virtual OdPseudoConstructorType constructor() const;

    // Whether this class is the given class or one of its descendants.
    bool isDerivedFrom(const OdRxClass* other) const;

    // Protocol extensions, keyed by the extension's class. addX returns the
    // extension it replaced on this class (null when none); a null extension
    // removes the entry. delX returns the extension it removed. getX looks in
    // this class first and then in its parents.
    OdRxObjectPtr addX(const OdRxClass* protocolClass, const OdRxObject* extension);
    OdRxObjectPtr delX(const OdRxClass* protocolClass);
    OdRxObjectPtr getX(const OdRxClass* protocolClass) const;

    // Filled by newOdRxClass; a class that answers its accessors itself needs none of it.
    struct Description
    {
        OdString name;
        OdRxClass* parent = nullptr;
        OdPseudoConstructorType constructor = nullptr;
        int dwgVersion = 0;
        int maintVersion = 0;
        OdUInt32 proxyFlags = 0;
        OdString dxfName;
        OdString appName;
        OdUInt32 customFlags = 0;
        OdRxModule* module = nullptr;
    };
    explicit OdRxClass(const Description& description);

private:
    struct Extensions;
    Description m_description;
    std::unique_ptr<Extensions> m_extensions;
};
typedef OdSmartPtr<OdRxClass> OdRxClassPtr;

// The dictionary of all run-time classes, keyed by class name.
OdRxDictionaryPtr odrxClassDictionary();

// Creates a run-time class and enters it in the class dictionary, which keeps
// it; the result is borrowed. A name that is registered already raises OdError
// 313 (eExtendedError); a null parent raises 254 (eNotInitializedYet), since it
// means the parent class is not registered.
OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent,
                        OdPseudoConstructorType pseudoConstructor = nullptr, int dwgVersion = 0,
                        int maintVersion = 0, OdUInt32 proxyFlags = 0,
                        const OdString& dxfName = OdString(), const OdString& appName = OdString(),
                        OdUInt32 customFlags = 0);

// Removes the class from the class dictionary. A class that is not registered
// (null included) raises 254 (eNotInitializedYet).
void deleteOdRxClass(OdRxClass* rxClass);

// The registered class of that name, or null.
OdRxClass* odrxFindClass(const OdString& name);

// A new object of the named class; 254 when no such class is registered, null
// when the class has no pseudo-constructor.
OdRxObjectPtr odrxCreateObject(const OdString& className);

// Used by the createObject() of ODRX_DECLARE_MEMBERS.
[[noreturn]] void odThrowNotInitialized();
template <class T>
OdSmartPtr<T> odrxCreateInstance(const OdRxClass* rxClass)
{
    if (!rxClass)
        odThrowNotInitialized();
    OdRxObjectPtr object = rxClass->create();
    return OdSmartPtr<T>(object.get());
}

// isA and cast of a class whose desc() is defined beside them.
#define ODRX_DEFINE_ISA_CAST(ClassName)                                                            \
    OdRxClass* ClassName::isA() const { return ClassName::desc(); }                                \
    OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* object)                                \
    {                                                                                              \
        return odrxCastTo<ClassName>(object);                                                      \
    }

#define ODRX_DEFINE_MEMBERS_EX(ClassName, ParentName, PseudoConstructor, DwgVersion, MaintVersion, \
                               ProxyFlags, DxfName, AppName)                                        \
    static OdRxClass* g_odrxDesc_##ClassName = nullptr;                                             \
    OdRxClass* ClassName::desc() { return g_odrxDesc_##ClassName; }                                 \
    ODRX_DEFINE_ISA_CAST(ClassName)                                                                 \
    OdSmartPtr<ClassName> ClassName::createObject()                                                 \
    {                                                                                               \
        return odrxCreateInstance<ClassName>(g_odrxDesc_##ClassName);                               \
    }                                                                                               \
    void ClassName::rxInit()                                                                        \
    {                                                                                               \
        g_odrxDesc_##ClassName =                                                                    \
            ::newOdRxClass(OdString(#ClassName), ParentName::desc(), PseudoConstructor, DwgVersion, \
                           MaintVersion, ProxyFlags, OdString(DxfName), OdString(AppName));         \
    }                                                                                               \
    void ClassName::rxUninit()                                                                      \
    {                                                                                               \
        ::deleteOdRxClass(g_odrxDesc_##ClassName);                                                  \
        g_odrxDesc_##ClassName = nullptr;                                                           \
    }

#define ODRX_DEFINE_MEMBERS(ClassName, ParentName)                                                 \
    ODRX_DEFINE_MEMBERS_EX(ClassName, ParentName, &odrxPseudoConstructor<ClassName>, 0, 0, 0, "", "")

#define ODRX_DEFINE_ABSTRACT_MEMBERS(ClassName, ParentName)                                        \
    ODRX_DEFINE_MEMBERS_EX(ClassName, ParentName, nullptr, 0, 0, 0, "", "")
