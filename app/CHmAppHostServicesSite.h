#pragma once

// The program's side of the host-application services: the documents, the
// command window, the support-file search and the status-bar progress of the
// running application. What it does not know (windows, palettes, devices)
// keeps the site's defaults.

#include "host/CHmHostAppServicesImplSite.h"

class CHmSystemServicesImpl;

class CHmAppHostServicesSite : public CHmHostAppServicesSite
{
public:
    explicit CHmAppHostServicesSite(CHmSystemServicesImpl& services) : m_services(services) {}

    OdDbDatabase* GetActiveDatabase() override;
    OdInt16 GetCurrentDocumentNumber() override;
    bool HasDocument(OdInt16 number) override;
    bool ActivateDocument(OdInt16 number) override;
    // The name kept by the "REFEDIT" history of the current document's
    // drawing: what REFEDITNAME gives and sets.
    bool GetRefEditName(OdString& name) override;
    bool SetRefEditName(const OdString& name) override;
    bool IsCommandLineShown() override;
    // The drawing library's searches report a missing file; the host's own
    // font searches stay quiet (the font choice speaks for them).
    bool FindFile(OdString& found, const OdString& fileName, OdRxObject* database, int hint) override;
    bool FindFileQuietly(OdString& found, const OdString& fileName, OdRxObject* database, int hint) override;
    void PrintLine(const OdString& text) override;
    int MessageBox(const OdString& text, const OdString& caption, unsigned int type) override;
    // The profile's preference; never while a start-up script waits and no
    // one can answer the recovery question (no display).
    bool GetTryRecovery(bool& tryRecovery) override;
    QStringList GetInstalledFontFamilies() override;
    bool HasMainWindow() override;
    // CLEANSCREENSTATE: the user-interface manager's clean-screen flag.
    bool IsCleanScreen() override;
    // Started with the switch that hides the program: nobody is asked.
    bool IsStartHidden() override;
    // A file dialog for a font file of the type in place of the missing one
    // (on a screen-less platform: no answer, said on the error channel).
    bool ChooseFontFile(int fontType, const OdString& fontName, OdString& selectedFile) override;
    // The system services' password dialog.
    bool GetPassword(const OdString& drawingName, bool isXref, OdString& password) override;
    // A meter that shows its progress in the main window's status bar.
    std::unique_ptr<OdDbHostAppProgressMeter> CreateProgressMeter() override;
    // QDX, DWF and SHP drawings are read by the services' format modules.
    bool HasFormatReader(int fileType) override;
    OdDbDatabasePtr ReadWithFormatModule(int fileType, const OdString& fileName, int& qdxVersion) override;
    // Every drawing is a CHmDatabaseImpl once its class is registered.
    OdRxClass* GetDatabaseClass() override;
    // Each drawing keeps its undo data in the application's in-memory store.
    OdDbUndoControllerPtr CreateUndoController() override;
    void SetDatabaseFileData(OdDbDatabase* database, const CHmFileData& data) override;

private:
    CHmSystemServicesImpl& m_services;
};
