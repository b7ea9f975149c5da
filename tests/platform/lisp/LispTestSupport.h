#pragma once

// Fakes around a LISP engine: system services that keep what is printed,
// answer the support-file search from a table and report Escape on request; a
// document over a drawing; a bridge that records what the engine asks of it.

#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CVaVUVOKernel.h"

#include <QMap>
#include <QString>
#include <QStringList>

class LispTestServices : public CHmSystemServices
{
public:
    QString printed;
    QMap<QString, QString> files; // support-file name -> path
    int breakAfter = -1;          // UserBreak answers true on this call (counting from 0)
    int breakCalls = 0;

    LispTestServices() { SetHmSystemServices(this); }
    ~LispTestServices() override { SetHmSystemServices(nullptr); }

    void Print(const CHmString& text, CHmDocument*) override { printed += text.qstring(); }
    void PrintLine(const CHmString& text, CHmDocument*) override { printed += QLatin1Char('\n') + text.qstring(); }
    int MessageBox(const CHmString&, const CHmString&, int) override { return kIdOk; }
    CHmString FindFile(CHmString& fullPath, const CHmString& name, bool, OdRxObject*, int) override
    {
        fullPath = CHmString(files.value(name.qstring()));
        return fullPath;
    }
    bool CanAccessFile(const CHmString&) override { return false; }
    std::vector<CHmString>& GetShxFontFiles(std::vector<CHmString>& list, int) override { return list; }
    CHmMainFrame* GetMainFrame() override { return nullptr; }
    CHmDocumentManager* GetDocumentManager() override { return nullptr; }
    CHmAppVariables* GetAppVariables() override { return nullptr; }
    OdRxSystemServices* GetOdaSystemServices() override { return nullptr; }
    CHmSettings* GetCurrentProfileSettings() override { return nullptr; }
    OdResBufPtr& ExecuteRequest(OdResBufPtr& result, CHmDocument*, const CHmExpressionParserData*, OdResBuf*) override
    {
        return result;
    }
    OdResBufPtr& ExecuteRequestInActiveDocument(OdResBufPtr& result, const CHmExpressionParserData*, OdResBuf*) override
    {
        return result;
    }
    OdResBufPtr& ExecuteRequestV(OdResBufPtr& result, const CHmExpressionParserData*, int, va_list) override
    {
        return result;
    }
    OdResBufPtr& ExecuteString(OdResBufPtr& result, const CHmString&, const CHmExpressionParserData*) override
    {
        return result;
    }
    void PostRequest(OdResBuf*) override {}
    void PostRequestV(int, va_list) override {}
    void GetDialogFolder(int, CHmString&, CHmDialogFileRequest*) override {}
    void SetDialogFolder(int, const CHmString&) override {}
    void Exit(int) override {}
    bool IsExitRequested() override { return false; }
    bool UserBreak() override { return breakAfter >= 0 && breakCalls++ == breakAfter; }
    void SetUserBreak(bool) override {}
    OdCodePageId GetCodePage() override { return CP_UTF_8; }
    void SetCodePage(OdCodePageId) override {}
    void EnableUserInterface(bool, bool) override {}
    void SetServiceFlag(bool) override {}
    bool GetServiceFlag() override { return false; }
    void OnIdle() override {}
    void Initialize() override {}
    void Shutdown() override {}
    void InitializeUI() override {}
    void BeginShutdown() override {}
    void LoadStartupApplications() override {}
    void UnloadApplications() override {}
};

class LispTestDocument : public CHmDocument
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
