#pragma once

// What the document manager asks of the documents and drawings it manages.
// The document class and the database class implement these operations;
// this small interface lets the manager make and drive them without naming
// those classes, so the application supplies the site at start-up and tests
// supply their own.

#include "drawing/OdCodePage.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdString.h"
#include "kernel/CHmDocument.h"

#include <cstdint>

class CHmFileData;
class OdDbHostAppServices;
class QWidget;

class CHmDocumentManagerImplSite
{
public:
    CHmDocumentManagerImplSite() = default;
    CHmDocumentManagerImplSite(const CHmDocumentManagerImplSite&) = delete;
    CHmDocumentManagerImplSite& operator=(const CHmDocumentManagerImplSite&) = delete;
    virtual ~CHmDocumentManagerImplSite();

    // A new document without a drawing; the caller holds the one reference.
    virtual CHmDocumentPtr CreateDocument() = 0;
    virtual void SetNumber(CHmDocument& document, uint16_t number) = 0;
    // The document's one-time start: its tracker and layout reactor.
    virtual void Activate(CHmDocument& document) = 0;
    // Binds the drawing to the document; the document tells the manager
    // (FireDatabaseAttached) once it is bound.
    virtual void AttachDatabase(CHmDocument& document, const OdDbDatabasePtr& database) = 0;
    // Lets the drawing go and marks the document closed.
    virtual void Close(CHmDocument& document) = 0;
    virtual void OnIdle(CHmDocument& document) = 0;
    // The document's window, by which the main window names it.
    virtual QWidget* GetDocumentWindow(CHmDocument& document) = 0;
    // Tells the document's input that it is quiet again.
    virtual void FireBeginQuiescentState(CHmDocument& document) = 0;
    // The file facts of a drawing; null when the database keeps none.
    virtual CHmFileData* GetFileData(OdRxObject* database) = 0;
    // The drawing's titled flag (DWGTITLED), set without the set path.
    virtual void SetTitled(OdDbDatabase& database, bool titled) = 0;

    // Reading and making drawings; the defaults go through the host
    // services of the drawing library and the program's drawing reader
    // (kernel/CHmDrawingIO.h).
    virtual OdDbHostAppServices* GetHostServices();
    // Reads a drawing file: null when it cannot be read, with error empty
    // when the reader has told the user why, else what to tell.
    // A new drawing was made from the template (its name as given): the
    // program remembers it for the drawing it makes at the next start.
    virtual void TemplateUsed(const CHmString& /*templateName*/) {}
    virtual OdDbDatabasePtr LoadFile(const OdString& fileName, const OdCodePageId* codePage,
                                     const OdString& password, CHmString& error);
    // The name of a new drawing that was given none: "Drawing1.dxf",
    // "Drawing2.dxf", ... in the order asked.
    virtual CHmString GetAutoName();
    // Tells the loaded add-on applications (1 a new drawing, 2 a file is
    // being opened, 3 a drawing was opened); nothing by default.
    virtual void NotifyApps(int message, const CHmString& text);
    // AUDITCTL and PSTYLEPOLICY of the application; 0 without host services
    // of this program.
    virtual int GetAuditCtl();
    virtual int GetPStylePolicy();
    // The current profile's open-and-save preference to open drawings that
    // use named plot styles with colour-dependent ones; off by default.
    virtual bool GetForceOpenWithCtbPrintMode();

private:
    int m_autoNames = 0;
};
