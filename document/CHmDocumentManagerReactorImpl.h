#pragma once

// The application's own document-manager reactor: it keeps the document
// windows in step with the documents. A document's frame is made hidden when
// the document is announced and shown at its first activation (maximized
// when it is the only document, when no frame is active or when the active
// frame is maximized; plainly in top-level mode); the active document's
// frame and drawing widget are enabled, the others' frames disabled; the
// drawing's user timer restarts whenever its document is made, activated or
// about to be deactivated; frames go when their documents are destroyed or
// their creation is cancelled.
//
// What it needs of the main window, the documents and the drawings it asks
// of its site; with no main window (before it is built, or a run without
// one) every window step is skipped.

#include "kernel/CHmDocumentManager.h"

#include <memory>

class CHmDocument;
class OdRxObject;

class CHmDocumentManagerReactorImplSite
{
public:
    enum class Show
    {
        kPlain,
        kMaximized,
        kNormal
    };

    virtual ~CHmDocumentManagerReactorImplSite();

    // The main window's document-window manager; false while there is no
    // main window (then no window operation below is asked).
    virtual bool HasWindowManager() = 0;
    // The window manager makes the frame of the document's window, hidden;
    // a frame made gets the application's icon and the window lays out its
    // tab bar.
    virtual void MakeFrame(CHmDocument& document) = 0;
    // The window manager closes and deletes the document's frame.
    virtual void RemoveFrame(const CHmDocument& document) = 0;
    virtual bool IsTopLevelMode() = 0;
    // The active frame: whether there is one and whether it is maximized.
    virtual bool HasActiveFrame() = 0;
    virtual bool IsActiveFrameMaximized() = 0;
    // The document's frame (its window's parent): whether there is one, and
    // whether it is visible.
    virtual bool HasFrame(CHmDocument& document) = 0;
    virtual bool IsFrameVisible(CHmDocument& document) = 0;
    // Showing a frame and making it the active one run with the window
    // manager's signals blocked.
    virtual void ShowFrame(CHmDocument& document, Show show) = 0;
    virtual void EnableFrame(CHmDocument& document, bool enable) = 0;
    // The window manager makes the document's window the active one.
    virtual void ActivateFrame(CHmDocument& document) = 0;
    // Enables the drawing widget with the blank cursor (the drawing shows its
    // own cross-hairs), giving it the keyboard focus when asked.
    virtual void PrepareDrawingWidget(CHmDocument& document, bool focus) = 0;
    virtual void RepaintDrawingWidget(CHmDocument& document) = 0;
    // The status bar's model and layout buttons for the document.
    virtual void RefreshLayoutButtons(CHmDocument& document) = 0;
    // What the display device can spare.
    virtual void ShrinkMemory(CHmDocument& document) = 0;
    // The drawing's user timer; it runs only for the active document.
    virtual void RestartUserTimer(OdRxObject* database) = 0;
    // The fonts the drawing's text styles name are looked for (a missing one
    // is substituted, or asked about) once the document has its window.
    virtual void SettleFonts(OdRxObject* database) = 0;
    // The loaded modules hear of databases attached (3) and detached (4).
    virtual void FireModuleEvent(int event, OdRxObject* database) = 0;
    // The performance counters start again for every document made.
    virtual void ClearPerformanceData() = 0;
    // The document the manager holds as current, and how many it holds.
    virtual CHmDocument* GetActiveDocument() = 0;
    virtual int GetDocumentCount() = 0;
};

class CHmDocumentManagerReactorImpl : public CHmDocumentManagerReactor
{
public:
    // The site is borrowed and outlives the reactor.
    explicit CHmDocumentManagerReactorImpl(CHmDocumentManagerReactorImplSite& site);

    void DocumentCreateStarted(CHmDocument* document) override;
    void DocumentCreated(CHmDocument* document) override;
    void DocumentToBeDestroyed(CHmDocument* document) override;
    void DocumentDestroyed(const CHmDocument* document, const CHmString& fileName) override;
    void DatabaseAttached(CHmDocument* document) override;
    void DatabaseDetached(CHmDocument* document) override;
    void DocumentToBeDeactivated(CHmDocument* document) override;
    // Works on the active document, which the manager made current just
    // before.
    void DocumentActivated(CHmDocument* document) override;
    void DocumentCreateCanceled(CHmDocument* document) override;

private:
    void ShowFrame(CHmDocument& document);

    CHmDocumentManagerReactorImplSite& m_site;
};
