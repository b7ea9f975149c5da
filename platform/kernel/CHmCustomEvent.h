#pragma once

// The application's own event types. Work that must not run inside the code
// that discovers it is posted as one of these to the main window (or to a
// palette) and done once control is back in an event loop.

#include <QEvent>
#include <QVariant>

class CHmDocument;

enum HmCustomEventType
{
    kHmEventOrthoModeChanged = 1257,
    kHmEventTypedInputQueued = 1264,
    kHmEventInputStarted = 1265,
    kHmEventInputEnded = 1266,
    // The application's pending list went from empty to not empty.
    kHmEventRunPendingRequest = 1267,
    kHmEventPropertiesUpdate = 1268,
    kHmEventCommandWindowShown = 1269,
    kHmEventRestorePaletteSize = 1273,
    kHmEventRepaintPalette = 1274,
    // A second start handed over a drawing; the payload is its file name.
    kHmEventOpenHandedOverFile = 1278,
    // Open the drawing named at start-up, or a new one.
    kHmEventOpenStartupDrawing = 1279,
    kHmEventOpenFileList = 1280,
    kHmEventCloseDocument = 1283,
    // The main window's close box was clicked.
    kHmEventExit = 1284,
    kHmEventRebuildUserInterface = 1285
};

// An event that concerns a document and may carry a value. The document is
// borrowed and may be closed by the time the event arrives: receivers look it
// up among the open documents before they use it. The payload is a value, so
// an event that is never delivered leaves nothing behind.
class CHmCustomEvent : public QEvent
{
public:
    CHmCustomEvent(CHmDocument* document, int type, QVariant payload = QVariant());
    ~CHmCustomEvent() override;

    CHmDocument* GetDocument() const { return m_document; }
    const QVariant& GetPayload() const { return m_payload; }
    // Hands the payload over, leaving the event without one.
    QVariant TakePayload();

private:
    CHmDocument* m_document;
    QVariant m_payload;
};
