#pragma once

// A command of the command stack (OdEdCommandStack.h): its names, its group,
// its flags and the work it does with a command context.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <functional>

class OdEdCommandContext;
class OdRxModule;

class OdEdCommand : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdCommand);

public:
    // Bits of flags(), named after what the command processing does with them.
    enum Flags : OdUInt32 {
        kTransparent = 0x00000001,       // may start while another command is active
        kUsesPickfirst = 0x00000002,     // works on the pick-first selection, which is kept
        kNoActionRecord = 0x00001000,    // leaves no record in a recorded action macro
        kNoHistory = 0x00800000,         // no echo of its name and no history entry
        kNoUndoMarker = 0x01000000,      // writes no undo marker when it starts
        kReplacesAtPrompt = 0x08000000,  // typed at a prompt of a command with this bit, replaces it
        kSilent = 0x10000000,            // command names and system output suppressed
        kNotInRefEdit = 0x20000000,      // refused during in-place reference editing
        kNoDocument = 0x40000000,        // runs without a document
        kReloadLispApps = 0x80000000     // the start-up LISP applications are loaded afterwards
    };

    virtual OdString groupName() const = 0;
    // Language-independent name; in this application it begins with "_".
    virtual OdString globalName() const = 0;
    // The name the user types; the global name unless a command says otherwise.
    virtual OdString localName() const;
    virtual OdUInt32 flags() const;
    virtual void execute(OdEdCommandContext* context) = 0;
    // The module that defines the command; null for commands of the application.
    virtual OdRxModule* module() const;
};
typedef OdSmartPtr<OdEdCommand> OdEdCommandPtr;

// A command whose work is a function: for stand-in commands and tests.
class OdEdFunctionCommand : public OdEdCommand
{
public:
    using Function = std::function<void(OdEdCommandContext*)>;

    static OdEdCommandPtr createObject(const OdString& groupName, const OdString& globalName,
                                       const OdString& localName, OdUInt32 flags, Function work);

    OdEdFunctionCommand(const OdString& groupName, const OdString& globalName,
                        const OdString& localName, OdUInt32 flags, Function work);

    OdString groupName() const override { return m_groupName; }
    OdString globalName() const override { return m_globalName; }
    OdString localName() const override { return m_localName; }
    OdUInt32 flags() const override { return m_flags; }
    void execute(OdEdCommandContext* context) override;

private:
    OdString m_groupName;
    OdString m_globalName;
    OdString m_localName;
    OdUInt32 m_flags;
    Function m_work;
};
