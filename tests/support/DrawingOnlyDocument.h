#pragma once

// A document that is only its drawing: no file, script engine, command
// context or windows. For tests of what reads a document's database.

#include "kernel/CHmDocument.h"

class DrawingOnlyDocument : public CHmDocument
{
public:
    OdRxObject* database = nullptr;
    int GetHmNumber() const override { return 1; }
    OdRxObject* GetHmDatabase() override { return database; }
    CHmString GetFileName() const override { return CHmString(); }
    CHmScriptEngine* GetHmScriptEngine() override { return nullptr; }
    CHmCommandContext* GetHmCommandContext() override { return nullptr; }
    QWidget* GetWidget() override { return nullptr; }
    QWidget* GetDocumentWindowWidget() override { return nullptr; }
};
