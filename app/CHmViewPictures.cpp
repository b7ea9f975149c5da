/*
 * Gives the database hook a callback that finds the document showing a database and grabs its
 * window as an image.
 */
#include "app/CHmViewPictures.h"

#include "host/CHmDbExtensionImpl.h"
#include "host/CHmDbExtensionImplHooks.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QWidget>

void InstallScreenPictureSource(CHmSystemServices& services)
{
    CHmDbExtensionImpl* hook = GetHmDbExtensionImpl();
    if (!hook)
        return;
    // The lookup runs at each request, so documents opened or closed later are covered; services
    // is captured by reference.
    hook->SetScreenPictureSource([&services](OdDbDatabase* db) -> QImage {
        CHmDocumentManager* documents = services.GetDocumentManager();
        CHmDocument* document = documents ? documents->FindDocumentByDatabase(db) : nullptr;
        QWidget* window = document ? document->GetWidget() : nullptr;
        if (!window || !window->isVisible())
            return QImage();
        return window->grab().toImage();
    });
}
