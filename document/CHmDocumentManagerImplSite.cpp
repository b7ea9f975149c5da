/*
 * Default site operations, which a derived site may override: host services and settings come from
 * the drawing library's current host, and drawings are read by the program's own reader, whose
 * failures come back as a null drawing with a text.
 */
#include "document/CHmDocumentManagerImplSite.h"

#include "host/CHmHostAppServicesImpl.h"

#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdError.h"
#include "kernel/CHmDrawingIO.h"

#include <QCoreApplication>

CHmDocumentManagerImplSite::~CHmDocumentManagerImplSite() = default;

OdDbHostAppServices* CHmDocumentManagerImplSite::GetHostServices()
{
    return oddbCurrentHostAppServices();
}

OdDbDatabasePtr CHmDocumentManagerImplSite::LoadFile(const OdString& fileName, const OdCodePageId*,
                                                     const OdString& password, CHmString& error)
{
    error.Empty();
    OdRxObjectPtr drawing;
    try {
        drawing = GetHmDrawingIO().readDrawing(CHmString(fileName.qString()), CHmString(password.qString()), error);
    } catch (const OdError& failure) {
        error = CHmString(failure.description().qString());
        return OdDbDatabasePtr();
    }
    // The reader may return an object that is no OdDbDatabase; the cast then gives null. A text is
    // supplied only if the reader left none, so its own message is kept.
    const OdDbDatabasePtr database = OdDbDatabase::cast(drawing.get());
    if (database.isNull() && !drawing.isNull() && error.isEmpty())
        error = QCoreApplication::translate("CHmDocumentManagerImpl", "%1 cannot be opened for editing here.")
                    .arg(fileName.qString());
    return database;
}

CHmString CHmDocumentManagerImplSite::GetAutoName()
{
    return CHmString(QStringLiteral("Drawing%1.dxf").arg(++m_autoNames));
}

void CHmDocumentManagerImplSite::NotifyApps(int, const CHmString&) {}

int CHmDocumentManagerImplSite::GetAuditCtl()
{
    // The cast of a null pointer is null too, so a missing host and a host of another class both
    // end in 0.
    auto* host = dynamic_cast<CHmHostAppServicesImpl*>(GetHostServices());
    return host ? int(host->getAUDITCTL()) : 0;
}

int CHmDocumentManagerImplSite::GetPStylePolicy()
{
    auto* host = dynamic_cast<CHmHostAppServicesImpl*>(GetHostServices());
    return host ? int(host->getPSTYLEPOLICY()) : 0;
}

bool CHmDocumentManagerImplSite::GetForceOpenWithCtbPrintMode()
{
    return false;
}
