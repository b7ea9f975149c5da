/*
 * Turns the document manager's notifications into window, timer and module steps on a site,
 * keeping no state but the reference to it. An ordinary new document gets a hidden frame in
 * DocumentCreated; DocumentActivated later shows, activates and enables that frame, and
 * DocumentToBeDeactivated disables it again. Documents may arrive without a drawing, so activation
 * and deactivation check for one before touching its timer.
 */
#include "document/CHmDocumentManagerReactorImpl.h"

#include "kernel/CHmDocument.h"

namespace {

const int kModuleEventDatabaseAttached = 3;
const int kModuleEventDatabaseDetached = 4;

} // namespace

CHmDocumentManagerReactorImplSite::~CHmDocumentManagerReactorImplSite() = default;

CHmDocumentManagerReactorImpl::CHmDocumentManagerReactorImpl(CHmDocumentManagerReactorImplSite& site)
    : m_site(site)
{
}

void CHmDocumentManagerReactorImpl::DocumentCreateStarted(CHmDocument*)
{
    m_site.ClearPerformanceData();
}

void CHmDocumentManagerReactorImpl::DocumentCreated(CHmDocument* document)
{
    if (!document)
        return;
    const bool windows = m_site.HasWindowManager();
    // Made hidden: the frame is shown when the document is first activated.
    if (windows)
        m_site.MakeFrame(*document);
    // No keyboard focus yet, since the frame is still hidden; DocumentActivated prepares the
    // widget again and asks for the focus.
    m_site.PrepareDrawingWidget(*document, false);
    if (windows)
        m_site.RefreshLayoutButtons(*document);
    m_site.RestartUserTimer(document->GetHmDatabase());
    m_site.SettleFonts(document->GetHmDatabase());
    m_site.RepaintDrawingWidget(*document);
}

void CHmDocumentManagerReactorImpl::DocumentToBeDestroyed(CHmDocument*) {}

void CHmDocumentManagerReactorImpl::DocumentDestroyed(const CHmDocument* document, const CHmString&)
{
    if (document && m_site.HasWindowManager())
        m_site.RemoveFrame(*document);
}

void CHmDocumentManagerReactorImpl::DocumentCreateCanceled(CHmDocument* document)
{
    // Normally there is no frame yet: it is made when the document is
    // announced.
    if (document && m_site.HasWindowManager())
        m_site.RemoveFrame(*document);
}

void CHmDocumentManagerReactorImpl::DatabaseAttached(CHmDocument* document)
{
    if (document)
        m_site.FireModuleEvent(kModuleEventDatabaseAttached, document->GetHmDatabase());
}

void CHmDocumentManagerReactorImpl::DatabaseDetached(CHmDocument* document)
{
    if (document)
        m_site.FireModuleEvent(kModuleEventDatabaseDetached, document->GetHmDatabase());
}

void CHmDocumentManagerReactorImpl::ShowFrame(CHmDocument& document)
{
    using Show = CHmDocumentManagerReactorImplSite::Show;
    if (m_site.IsTopLevelMode()) {
        m_site.ShowFrame(document, Show::kPlain);
        return;
    }
    // The active frame is still the previous document's: a new document
    // takes the state of the window that was active before it.
    const bool maximized = uint16_t(m_site.GetDocumentCount()) <= 1 || !m_site.HasActiveFrame()
                           || m_site.IsActiveFrameMaximized();
    // The count already includes the document being shown, so 1 means it is alone. With 2
    // documents and an active frame that is not maximized the result is kNormal; with no active
    // frame it is kMaximized.
    m_site.ShowFrame(document, maximized ? Show::kMaximized : Show::kNormal);
}

void CHmDocumentManagerReactorImpl::DocumentActivated(CHmDocument*)
{
    CHmDocument* document = m_site.GetActiveDocument();
    if (!document)
        return;
    const bool windows = m_site.HasWindowManager();
    if (windows) {
        // Showing must come before ActivateFrame: ShowFrame reads the state of the frame active
        // until now, and afterwards it would read this document's own.
        if (m_site.HasFrame(*document) && !m_site.IsFrameVisible(*document))
            ShowFrame(*document);
        m_site.ActivateFrame(*document);
    }
    if (m_site.HasFrame(*document))
        m_site.EnableFrame(*document, true);
    OdRxObject* database = document->GetHmDatabase();
    // A document still waiting for its drawing has its window shown and enabled, but no drawing
    // widget or timer to set up.
    if (!database)
        return;
    m_site.PrepareDrawingWidget(*document, true);
    if (windows)
        m_site.RefreshLayoutButtons(*document);
    m_site.RestartUserTimer(database);
    m_site.RepaintDrawingWidget(*document);
}

void CHmDocumentManagerReactorImpl::DocumentToBeDeactivated(CHmDocument* document)
{
    if (!document)
        return;
    m_site.RepaintDrawingWidget(*document);
    m_site.ShrinkMemory(*document);
    if (m_site.HasFrame(*document))
        m_site.EnableFrame(*document, false);
    if (OdRxObject* database = document->GetHmDatabase())
        m_site.RestartUserTimer(database);
}
