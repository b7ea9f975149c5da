#pragma once

// The per-document parts the application makes for every document until the
// input and view subsystems bring their own: the script engine, the
// document window of the main window (ui/CHmDocumentWindowImpl.h) and the
// drawing's view shown in it.
// The command processing makes the command context, the history and the
// LISP bridge (command/CHmCommandProcessing.h); the other parts stay the
// document's own least ones.

#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmDocumentPartsFactory.h"

class CHmAppDocumentPartsFactory : public CHmDocumentPartsFactory
{
public:
    std::unique_ptr<CHmScriptEngine> CreateScriptEngine(CHmDocument& document) override;
    std::unique_ptr<CHmAddOnWrapper> CreateAddOnWrapper(CHmDocument& document) override;
    CHmDocumentWindowPtr CreateDocumentWindow(CHmDocument& document) override;
    // The drawing's view, shown in the document's window.
    std::unique_ptr<CHmDisplayDevice> CreateDisplayDevice(CHmDocument& document) override;
};
