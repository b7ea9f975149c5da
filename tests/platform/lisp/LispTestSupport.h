#pragma once

// Fakes around a LISP engine: system services that keep what is printed,
// answer the support-file search from a table and report Escape on request; a
// document over a drawing; a bridge that records what the engine asks of it.

#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocument.h"
#include "kernel/CVaVUVOKernel.h"
#include "DrawingOnlyDocument.h"
#include "tests/document/PrintingServices.h"

#include <QMap>
#include <QString>
#include <QStringList>

class LispTestServices : public PrintingServices
{
public:
    QString printed;
    QMap<QString, QString> files; // support-file name -> path
    int breakAfter = -1;          // UserBreak answers true on this call (counting from 0)
    int breakCalls = 0;

    void Print(const CHmString& text, CHmDocument*) override { printed += text.qstring(); }
    void PrintLine(const CHmString& text, CHmDocument*) override { printed += QLatin1Char('\n') + text.qstring(); }
    CHmString FindFile(CHmString& fullPath, const CHmString& name, bool, OdRxObject*, int) override
    {
        fullPath = CHmString(files.value(name.qstring()));
        return fullPath;
    }
    bool UserBreak() override { return breakAfter >= 0 && breakCalls++ == breakAfter; }
};

class RecordingLispKernel : public CVaVUVOKernel
{
public:
    CHmDocument* document = nullptr;
    CHmLispEngine* engine = nullptr;
    QStringList calls;
    bool refuseModules = true;

    int UndefineCommand(const OdChar* name, int mode) override
    {
        calls << QStringLiteral("undefine %1 %2").arg(QString::fromUtf16(name)).arg(mode);
        return 0;
    }
    int DefineCommand(const OdChar* name, int id) override
    {
        calls << QStringLiteral("define %1 %2").arg(QString::fromUtf16(name)).arg(id);
        return 0;
    }
    int RemoveCommand(const OdChar* name) override
    {
        calls << QStringLiteral("remove %1").arg(QString::fromUtf16(name));
        return 0;
    }
    int SetCommandHelp(const OdChar* name, const OdChar* file, const OdChar* topic) override
    {
        calls << QStringLiteral("help %1 %2 %3")
                     .arg(QString::fromUtf16(name), QString::fromUtf16(file), QString::fromUtf16(topic));
        return -1;
    }
    void* LoadModule(const OdChar* file) override
    {
        calls << QStringLiteral("module %1").arg(QString::fromUtf16(file));
        return refuseModules ? nullptr : this;
    }
    int GetERRNO() override { return 0; }
    void SetERRNO(int) override {}
    CHmLispEngine* GetEngine() override { return engine; }
    void* GetHmAPI() override { return nullptr; }
    CHmDocument* GetHmDocument() override { return document; }
};
