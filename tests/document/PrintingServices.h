/*
 * Lets code that calls the application's system services run in tests with no application behind
 * it. Constructing the object makes it the global services, and printed lines then gather in a
 * list the test can read. Lookups answer null, false or an empty string, and requests hand back
 * the caller's result untouched. Destroying the object leaves no services set, so it must outlive
 * the code that calls on it, and two should not overlap.
 */
#pragma once

// System services that only keep what is printed to the command line; every
// other service answers nothing. Installed for the life of the object.

#include "kernel/CHmSystemServices.h"

#include <QStringList>

class PrintingServices : public CHmSystemServices
{
public:
    QStringList lines;
    OdResBufPtr none;
    // Stays empty; FindFile returns it for every search and leaves its first argument alone.
    CHmString noFile;

    PrintingServices() { SetHmSystemServices(this); }
    ~PrintingServices() override { SetHmSystemServices(nullptr); }

    // Text printed without a line end is dropped; PrintLine is what fills lines.
    void Print(const CHmString&, CHmDocument*) override {}
    void PrintLine(const CHmString& text, CHmDocument*) override { lines << text.qstring(); }
    // Answers OK at once so that no test waits for a dialog. A derived class can override it to
    // record the boxes.
    int MessageBox(const CHmString&, const CHmString&, int) override { return kIdOk; }
    CHmString FindFile(CHmString&, const CHmString&, bool, OdRxObject*, int) override { return noFile; }
    bool CanAccessFile(const CHmString&) override { return false; }
    std::vector<CHmString>& GetShxFontFiles(std::vector<CHmString>& files, int) override { return files; }
    CHmMainFrame* GetMainFrame() override { return nullptr; }
    CHmDocumentManager* GetDocumentManager() override { return nullptr; }
    CHmAppVariables* GetAppVariables() override { return nullptr; }
    OdRxSystemServices* GetOdaSystemServices() override { return nullptr; }
    CHmSettings* GetCurrentProfileSettings() override { return nullptr; }
    // Nothing is evaluated. The reference returned is the caller's own argument, so it stays valid
    // and keeps what the caller put in it; the other request methods do the same.
    OdResBufPtr& ExecuteRequest(OdResBufPtr& result, CHmDocument*, const CHmExpressionParserData*,
                                OdResBuf*) override
    {
        return result;
    }
    OdResBufPtr& ExecuteRequestInActiveDocument(OdResBufPtr& result, const CHmExpressionParserData*,
                                                OdResBuf*) override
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
    bool UserBreak() override { return false; }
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
