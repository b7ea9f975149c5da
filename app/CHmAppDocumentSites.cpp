/*
 * Carries the document manager's decisions out on documents and their window frames. One site
 * reaches the document class behind the interface, and adds the modified mark at idle and word to
 * the add-ons. The other keeps a map from document address to frame, filled by MakeFrame, emptied
 * by RemoveFrame and read by the calls that show, enable or activate. Control also flows back: the
 * user's activation or closing of a watched frame goes through one watcher object to the manager
 * or to the main window's event queue. Changes made for the manager block signals, so they do not
 * return as user actions.
 */
#include "app/CHmAppDocumentSites.h"

#include "drawing/HmFileName.h"

#include "app/CHmSystemServicesImpl.h"
#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmModuleEvents.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmMainWindow.h"
#include "kernel/CHmSystemFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>

#include <cstdio>

namespace {

// Commands, the palette, undo and add-ons all change the drawing: its DBMOD,
// read whenever the program is about to wait, follows them all. The window
// and its frame (and through the frame a main window it fills) show the
// mark where their titles hold "[*]".
void ShowModifiedMark(QWidget* window, bool modified)
{
    if (!window)
        return;
    // Runs at every idle, so a widget is touched only when its state differs. Qt warns when a
    // window is marked modified without "[*]" in its title, hence the title check. The parent is
    // null for a window without a frame and is skipped.
    for (QWidget* shown : {window, window->parentWidget()})
        if (shown && shown->isWindowModified() != modified && shown->windowTitle().contains(QLatin1String("[*]")))
            shown->setWindowModified(modified);
}

// Precondition: the document is of the class that CreateDocument makes. The assertion checks this
// in debug builds only.
CHmDocumentImpl& Impl(CHmDocument& document)
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(&document);
    // The site makes every document the manager holds.
    Q_ASSERT(impl);
    return *impl;
}

} // namespace

// ---- the document manager's site ------------------------------------------------------------

CHmDocumentPtr CHmAppDocumentManagerSite::CreateDocument()
{
    CHmDocumentImplPtr document = CHmDocumentImpl::Create();
    return CHmDocumentPtr(static_cast<CHmDocument*>(document.get()));
}

void CHmAppDocumentManagerSite::SetNumber(CHmDocument& document, uint16_t number)
{
    Impl(document).SetHmNumber(number);
}

void CHmAppDocumentManagerSite::Activate(CHmDocument& document)
{
    Impl(document).Activate();
}

void CHmAppDocumentManagerSite::AttachDatabase(CHmDocument& document, const OdDbDatabasePtr& database)
{
    Impl(document).AttachDatabase(database.get());
}

void CHmAppDocumentManagerSite::Close(CHmDocument& document)
{
    Impl(document).Close();
}

void CHmAppDocumentManagerSite::OnIdle(CHmDocument& document)
{
    Impl(document).OnIdle();
    // Read after the document's own idle work, so a change made there shows in the same pass. Any
    // nonzero DBMOD counts as modified: 0 clears the mark, 1 or 5 sets it.
    if (const auto* database = dynamic_cast<const OdDbDatabase*>(document.GetHmDatabase()))
        ShowModifiedMark(document.GetDocumentWindowWidget(), HmGetDbmod(*database) != 0);
}

QWidget* CHmAppDocumentManagerSite::GetDocumentWindow(CHmDocument& document)
{
    return Impl(document).GetDocumentWindowWidget();
}

void CHmAppDocumentManagerSite::FireBeginQuiescentState(CHmDocument& document)
{
    if (CHmUserIO* input = Impl(document).GetHmUserIO())
        input->FireBeginQuiescentState();
}

CHmFileData* CHmAppDocumentManagerSite::GetFileData(OdRxObject* database)
{
    CHmDatabase* drawing = HmDatabaseOf(database);
    return drawing ? drawing->GetHmFileData() : nullptr;
}

void CHmAppDocumentManagerSite::SetTitled(OdDbDatabase& database, bool titled)
{
    if (CHmDatabase* drawing = HmDatabaseOf(&database))
        drawing->SetTitled(titled);
}

bool CHmAppDocumentManagerSite::GetForceOpenWithCtbPrintMode()
{
    CHmProfile* profile = m_services.GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    CHmPreferencesOpenSave* openSave = preferences ? preferences->GetOpenSave() : nullptr;
    // A missing profile, set of preferences or open-and-save group counts as the setting being
    // off.
    return openSave && openSave->GetForceOpenWithCtbPrintMode();
}

void CHmAppDocumentManagerSite::NotifyApps(int message, const CHmString& text)
{
    // Every document's interface reaches the same loaded applications: the
    // current one's, else (the first drawing being made) the newest one's.
    CHmDocumentManager* manager = m_services.GetDocumentManager();
    CHmDocument* through = manager ? manager->GetCurrentDocument() : nullptr;
    // With no current document the last one in the manager's list stands in: of three documents,
    // the one at index 2. The count check keeps the subtraction from going below zero.
    if (!through && manager && manager->GetDocumentCount() > 0)
        through = manager->GetDocumentAt(uint16_t(manager->GetDocumentCount() - 1));
    CHmDocumentImpl* own = CHmDocumentImpl::From(through);
    if (CHmAddOnWrapper* addOn = own ? own->GetHmAPI() : nullptr)
        addOn->NotifyApps(message, &text);
    // The log is written whether or not an add-on interface was found. An opened drawing is shown
    // by its full path, a relative one being resolved against the current directory; a new
    // drawing's text is printed as it came.
    if (message == 3)
        std::fprintf(stderr, "Orlix: opened %s\n",
                     HmFileName::Shown(QFileInfo(text.qstring()).absoluteFilePath()).toUtf8().constData());
    else if (message == 1)
        std::fprintf(stderr, "Orlix: new drawing %s\n", text.toUtf8().constData());
}

// ---- the window reactor's site --------------------------------------------------------------

// Turns the close box of a frame into a request to close its document, so
// that the document manager decides and the frame goes with the document.
class CHmAppDocumentWindowsSite::FrameWatcher : public QObject
{
public:
    explicit FrameWatcher(CHmAppDocumentWindowsSite& site) : m_site(site) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            if (auto* frame = qobject_cast<QMdiSubWindow*>(watched)) {
                // Returning true keeps the event from the frame, whose own handling would close it
                // at once. Ignoring it tells the sender that the close was not accepted, so the
                // frame stays until its document is closed.
                event->ignore();
                m_site.OnFrameCloseAsked(frame);
                return true;
            }
        return QObject::eventFilter(watched, event);
    }

private:
    CHmAppDocumentWindowsSite& m_site;
};

// The watcher does two jobs: it is the event filter on the frames and the context object of the
// area's signal, so that disconnecting by it also drops the link made with a lambda.
CHmAppDocumentWindowsSite::CHmAppDocumentWindowsSite(CHmSystemServicesImpl& services, CHmDocumentManager& manager)
    : m_services(services), m_manager(manager), m_watcher(std::make_unique<FrameWatcher>(*this))
{
}

CHmAppDocumentWindowsSite::~CHmAppDocumentWindowsSite()
{
    // The area and the frames can outlive the site, so their links to the watcher are cut before
    // it goes. QPointer reads as null for those that Qt has deleted already.
    if (m_watchedArea)
        QObject::disconnect(m_watchedArea, nullptr, m_watcher.get(), nullptr);
    for (auto& [document, frame] : m_frames)
        if (frame)
            frame->removeEventFilter(m_watcher.get());
}

QMdiArea* CHmAppDocumentWindowsSite::GetArea()
{
    CHmMainFrame* frame = m_services.GetMainFrame();
    return frame ? frame->GetWorkspace() : nullptr;
}

bool CHmAppDocumentWindowsSite::HasWindowManager()
{
    return GetArea() != nullptr || WindowManager() != nullptr;
}

QWidget* CHmAppDocumentWindowsSite::FrameOf(const CHmDocument* document) const
{
    // Null both for a document with no entry and for one whose frame Qt has deleted since, because
    // the QPointer clears itself. MakeFrame can therefore give such a document a new frame over
    // the stale entry.
    auto found = m_frames.find(document);
    return found == m_frames.end() ? nullptr : found->second.data();
}

void CHmAppDocumentWindowsSite::MakeFrame(CHmDocument& document)
{
    QMdiArea* area = GetArea();
    QWidget* window = document.GetDocumentWindowWidget();
    // The program's main window has a document-window manager that places
    // the frames, and the document windows turn their close box and the
    // user's activation into commands themselves.
    CHmDocumentWindowManager* windows = WindowManager();
    if ((!area && !windows) || !window || FrameOf(&document))
        return;
    // The area may not exist yet when the site is built, so it is picked up here, and an earlier
    // one is let go first. Under a window manager its activation signal stays unconnected, or one
    // activation would be handled twice.
    if (area && m_watchedArea != area) {
        if (m_watchedArea)
            QObject::disconnect(m_watchedArea, nullptr, m_watcher.get(), nullptr);
        m_watchedArea = area;
        if (!windows)
            QObject::connect(area, &QMdiArea::subWindowActivated, m_watcher.get(),
                             [this](QMdiSubWindow* frame) { OnFrameActivated(frame); });
    }
    QWidget* frame = nullptr;
    {
        // Adding a window can make the area activate it, and the signal would reach the manager
        // before the frame is in the map. The blocker accepts a null area. The frame then stays
        // hidden until ShowFrame.
        const QSignalBlocker blocked(area);
        frame = windows ? windows->OnDocumentCreated(window) : area->addSubWindow(window);
        if (!frame)
            return;
        frame->hide();
    }
    frame->setObjectName(QStringLiteral("DocumentFrame"));
    frame->setWindowIcon(QApplication::windowIcon());
    if (!windows)
        frame->installEventFilter(m_watcher.get());
    // Entered before the title and tab bar are refreshed, so that a lookup made from there already
    // finds the frame.
    m_frames[&document] = frame;
    if (CHmDocumentImpl* impl = CHmDocumentImpl::From(&document))
        if (CHmDocumentWindow* documentWindow = impl->GetHmDocumentWindow()) {
            documentWindow->UpdateTitle();
            documentWindow->LayoutTabBar();
        }
}

void CHmAppDocumentWindowsSite::RemoveFrame(const CHmDocument& document)
{
    auto found = m_frames.find(&document);
    if (found == m_frames.end())
        return;
    // The pointer is copied out before the erase destroys the entry, and from here on the document
    // counts as having no frame. A null copy means that Qt has deleted the frame already.
    QPointer<QWidget> held = found->second;
    m_frames.erase(found);
    if (!held)
        return;
    held->removeEventFilter(m_watcher.get());
    // The manager takes back the document window, not the frame. An area's sub-window holds it as
    // its widget, a top-level main window as its central widget. If neither yields a window, the
    // code below handles the frame as a plain sub-window.
    if (CHmDocumentWindowManager* windows = WindowManager()) {
        auto* inArea = qobject_cast<QMdiSubWindow*>(held.data());
        auto* own = qobject_cast<QMainWindow*>(held.data());
        if (QWidget* window = inArea ? inArea->widget() : own ? own->centralWidget() : nullptr) {
            windows->OnDocumentDestroyed(window);
            return;
        }
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(held.data());
    if (!frame)
        return;
    // The manager has chosen the next current document already: the area
    // must not pick one of its own while the frame leaves.
    if (QMdiArea* area = frame->mdiArea()) {
        const QSignalBlocker blocked(area);
        area->removeSubWindow(frame);
    }
    // The window belongs to its document, which disposes of it.
    if (QWidget* window = frame->widget()) {
        // Deleting the frame would delete any child still in it, so the window is taken out and
        // left without a parent.
        frame->setWidget(nullptr);
        window->setParent(nullptr);
    }
    frame->hide();
    // Deletion waits for the event loop, so code still running in one of the frame's handlers does
    // not lose it.
    frame->deleteLater();
}

bool CHmAppDocumentWindowsSite::IsTopLevelMode()
{
    CHmDocumentWindowManager* windows = WindowManager();
    return windows && windows->IsTopLevelMode();
}

CHmDocumentWindowManager* CHmAppDocumentWindowsSite::WindowManager()
{
    // Looked up at each call, because the main frame may not exist yet; the cast gives null for no
    // frame as well as for one of another class.
    auto* window = dynamic_cast<CHmMainWindowImpl*>(m_services.GetMainFrame());
    return window ? window->GetDocumentWindowManager() : nullptr;
}

QWidget* CHmAppDocumentWindowsSite::ActiveFrame()
{
    if (CHmDocumentWindowManager* windows = WindowManager())
        return windows->GetActiveWindow();
    QMdiArea* area = GetArea();
    return area ? area->activeSubWindow() : nullptr;
}

bool CHmAppDocumentWindowsSite::HasActiveFrame()
{
    return ActiveFrame() != nullptr;
}

bool CHmAppDocumentWindowsSite::IsActiveFrameMaximized()
{
    QWidget* active = ActiveFrame();
    return active && active->isMaximized();
}

bool CHmAppDocumentWindowsSite::HasFrame(CHmDocument& document)
{
    return FrameOf(&document) != nullptr;
}

bool CHmAppDocumentWindowsSite::IsFrameVisible(CHmDocument& document)
{
    // Shown, whether or not the main window itself is on screen yet.
    QWidget* frame = FrameOf(&document);
    return frame && !frame->isHidden();
}

void CHmAppDocumentWindowsSite::ShowFrame(CHmDocument& document, Show show)
{
    QWidget* frame = FrameOf(&document);
    if (!frame)
        return;
    auto* inArea = qobject_cast<QMdiSubWindow*>(frame);
    // Showing a frame can activate it, and the area's signal would be taken for the user's choice.
    // A top-level frame has no area, and the blocker accepts the null.
    const QSignalBlocker blocked(inArea ? inArea->mdiArea() : nullptr);
    // A frame whose last placement the manager keeps is shown normally instead, since maximizing
    // would override that placement.
    if (CHmDocumentWindowManager* windows = WindowManager();
        show == Show::kMaximized && windows && windows->KeepsLastPlacement(frame))
        show = Show::kNormal;
    switch (show) {
    case Show::kMaximized: frame->showMaximized(); break;
    case Show::kNormal: frame->showNormal(); break;
    case Show::kPlain: frame->show(); break;
    }
}

void CHmAppDocumentWindowsSite::EnableFrame(CHmDocument& document, bool enable)
{
    // The window inside the frame, not the frame: the area would refuse to
    // activate a disabled frame, and the user could no longer pick another
    // document by its window.
    QWidget* window = document.GetDocumentWindowWidget();
    if (window && FrameOf(&document))
        window->setEnabled(enable);
}

void CHmAppDocumentWindowsSite::ActivateFrame(CHmDocument& document)
{
    // Top-level windows are not sub-windows of the area, so the manager activates them. Its
    // signals are blocked to keep this from returning as the user's activation.
    if (CHmDocumentWindowManager* windows = WindowManager(); windows && windows->IsTopLevelMode()) {
        const QSignalBlocker blocked(windows);
        windows->ActivateDocumentWindow(document.GetDocumentWindowWidget());
        return;
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(&document));
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || area->activeSubWindow() == frame)
        return;
    const QSignalBlocker blocked(area);
    area->setActiveSubWindow(frame);
}

void CHmAppDocumentWindowsSite::PrepareDrawingWidget(CHmDocument& document, bool focus)
{
    QWidget* drawing = document.GetWidget();
    if (!drawing)
        return;
    drawing->setEnabled(true);
    // The drawing shows its own cross-hairs.
    drawing->setCursor(Qt::BlankCursor);
    if (focus)
        drawing->setFocus();
}

void CHmAppDocumentWindowsSite::RepaintDrawingWidget(CHmDocument& document)
{
    if (QWidget* drawing = document.GetWidget())
        drawing->update();
}

void CHmAppDocumentWindowsSite::ShrinkMemory(CHmDocument& document)
{
    if (CHmDocumentImpl* impl = CHmDocumentImpl::From(&document))
        impl->ShrinkMemory();
}

void CHmAppDocumentWindowsSite::RestartUserTimer(OdRxObject* database)
{
    if (CHmDatabase* drawing = HmDatabaseOf(database))
        drawing->RestartUserTimer();
}

void CHmAppDocumentWindowsSite::SettleFonts(OdRxObject* database)
{
    if (CHmHostAppServicesImpl* host = m_services.GetHostAppServices())
        host->SettleStyleFonts(OdDbDatabase::cast(database).get());
}

void CHmAppDocumentWindowsSite::FireModuleEvent(int event, OdRxObject* database)
{
    // The event data lives only for this call; a listener has to copy what it wants to keep.
    const CHmModule::CHmEventData data{database, -1};
    CHmModuleEvents::Fire_Event(event, nullptr, &data);
}

CHmDocument* CHmAppDocumentWindowsSite::GetActiveDocument()
{
    return m_manager.GetCurrentDocument();
}

int CHmAppDocumentWindowsSite::GetDocumentCount()
{
    return m_manager.GetDocumentCount();
}

void CHmAppDocumentWindowsSite::OnFrameActivated(QMdiSubWindow* frame)
{
    // Qt emits the signal with null when no sub-window is active any more; the current document
    // then stays as it is. A frame whose window has been taken out is passed over too.
    if (frame && frame->widget())
        m_manager.SetCurrentDocumentByWindow(frame->widget());
}

void CHmAppDocumentWindowsSite::OnFrameCloseAsked(QMdiSubWindow* frame)
{
    // A key may be the address of a document already gone, so it goes to IsOpen first and is used
    // as a document only if the manager still holds it.
    for (const auto& [document, held] : m_frames)
        if (held == frame) {
            // The close runs from the event loop, outside the frame's own
            // event handling; the main window closes the document.
            CHmDocument* closed = m_manager.IsOpen(document) ? const_cast<CHmDocument*>(document) : nullptr;
            CHmMainFrame* mainFrame = m_services.GetMainFrame();
            // The event queue takes ownership of the event, hence the plain new. Nothing closes
            // here: the frame stays up until the main window handles the event, and without a main
            // window the request is dropped.
            if (closed && mainFrame && mainFrame->GetWidget())
                QCoreApplication::postEvent(mainFrame->GetWidget(),
                                            new CHmCustomEvent(closed, kHmEventCloseDocument));
            return;
        }
}

void CHmAppDocumentManagerSite::TemplateUsed(const CHmString& templateName)
{
    CHmProfile* profile = m_services.GetActiveProfile();
    // The name is made absolute now, so the stored template still resolves after the current
    // directory changes: in /work, a/b.dwt is kept as /work/a/b.dwt.
    if (CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr)
        files->SetLastTemplateFile(CHmString(QDir::toNativeSeparators(QFileInfo(templateName.qstring()).absoluteFilePath())));
}
