/*
 * Gives document windows their frames, either subwindows of a workspace or top-level main windows,
 * as fixed at construction. OnDocumentCreated places a frame from the last known placement or a
 * cascade, and OnDocumentDestroyed records the placement when the last frame goes. LoadSettings
 * and SaveSettings only move those values between the members and the profile, so loading belongs
 * before the first document and saving after the last has gone. In top-level mode eventFilter
 * turns a frame's activation into a signal, and the frame counts as active once
 * ActivateDocumentWindow is called for it.
 */
#include "ui/CHmDocumentWindowManager.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSettings.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmUIServices.h"
#include "ui/CHmWindowPlacement.h"
#include "ui/CHmWorkspaceImpl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>

#include <cstdlib>
#include <vector>

namespace {

const char16_t* const kWindowGroup = u"window";

} // namespace

// Only workspace mode creates m_workspace, so the other methods test the mode or the pointer
// before using it.
CHmDocumentWindowManager::CHmDocumentWindowManager(QMainWindow* mainWindow, bool topLevelMode)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_topLevelMode(topLevelMode)
{
    if (!topLevelMode) {
        m_workspace = new CHmWorkspaceImpl(mainWindow);
        mainWindow->setCentralWidget(m_workspace);
        connect(m_workspace, &QMdiArea::subWindowActivated, this, &CHmDocumentWindowManager::OnSubWindowActivated);
    }
}

CHmDocumentWindowManager::~CHmDocumentWindowManager() = default;

// Returns the new frame, or null when there is no window to frame or no workspace to hold it.
QWidget* CHmDocumentWindowManager::OnDocumentCreated(QWidget* documentWindow)
{
    if (!documentWindow)
        return nullptr;
    QWidget* frame = nullptr;
    QSize reference;
    if (m_topLevelMode) {
        auto* window = new QMainWindow(m_mainWindow, Qt::Window);
        window->setObjectName(QStringLiteral("DocumentFrame"));
        window->setCentralWidget(documentWindow);
        // Routes the frame's keys, activation and close through eventFilter; OnDocumentDestroyed
        // takes the filter off again.
        window->installEventFilter(this);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        m_frames.append(window);
        frame = window;
        const QScreen* screen = QGuiApplication::primaryScreen();
        reference = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    } else if (m_workspace) {
        frame = m_workspace->AddDocumentWindow(documentWindow);
        frame->setObjectName(QStringLiteral("DocumentFrame"));
        reference = m_workspace->size();
    } else {
        return nullptr;
    }
    const int fullWidth = reference.width();
    const int fullHeight = reference.height();
    // Default size: two thirds of the height, and a width that leaves about the same margin. For
    // 1920 by 1080 that is 720 high and 1920 - 1080 + 720 + 30 = 1590 wide.
    int height = 2 * fullHeight / 3;
    int width = std::abs(fullWidth - fullHeight + height + 30);
    bool sizedFromLast = false;
    if (m_topLevelMode) {
        // A further top-level frame copies the size of the active one; the first uses the size
        // loaded or left by the last closed frame.
        if (m_activeFrame) {
            m_lastWidth = m_activeFrame->width();
            m_lastHeight = m_activeFrame->height();
        }
        if (QSize(m_lastWidth, m_lastHeight).isValid()) {
            width = m_lastWidth;
            height = m_lastHeight;
            sizedFromLast = true;
        }
    }
    // Starts the cascade again before a frame would reach the bottom. With height 720 in 1080,
    // offsets 0 to 300 are used, and 330 wraps because 330 + 720 + 30 reaches 1080.
    if (m_cascadeY + height + 30 >= fullHeight)
        m_cascadeX = m_cascadeY = 0;
    // The new frame is already in the list, so a size of 1 means it is the first.
    if (!m_topLevelMode && m_workspace->subWindowList().size() == 1 && !m_lastMaximized
        && QSize(m_lastWidth, m_lastHeight).isValid()) {
        // The first drawing comes back where the last one was closed.
        const QRect placed = QRect(QPoint(m_lastX, m_lastY), QSize(m_lastWidth, m_lastHeight))
                                 .intersected(QRect(QPoint(0, 0), reference));
        // The clipped rectangle must keep more than 30 pixels each way to be usable. In a
        // workspace 1200 wide, a frame last at x = 1000 and 800 wide comes back 200 wide; one last
        // at x = 1500 clips to nothing and takes the cascade below.
        if (placed.width() > 30 && placed.height() > 30) {
            frame->setGeometry(placed);
            m_placedFirst = frame;
            m_cascadeX = m_cascadeY = 30;
            return frame;
        }
    }
    if (m_topLevelMode && m_frames.size() == 1) {
        // The last placement may come from another screen layout.
        const QRect placed = HmPlacement::ClampToScreens(QRect(m_lastX, m_lastY, width, height));
        frame->move(placed.topLeft());
        width = placed.width();
        height = placed.height();
    } else {
        frame->move(m_cascadeX, m_cascadeY);
    }
    frame->resize(width, height);
    // With no earlier size to go by, the frame opens maximized; the size just set is what it has
    // when restored.
    if (m_topLevelMode && !sizedFromLast)
        frame->setWindowState(Qt::WindowMaximized);
    m_cascadeX += 30;
    m_cascadeY += 30;
    return frame;
}

// Must be called while the document window is still inside its frame, because the frame is found
// through the parent.
void CHmDocumentWindowManager::OnDocumentDestroyed(QWidget* documentWindow)
{
    if (!documentWindow)
        return;
    if (!m_topLevelMode) {
        if (!m_workspace)
            return;
        auto* frame = qobject_cast<QMdiSubWindow*>(documentWindow->parentWidget());
        // Recorded before RemoveDocumentWindow, while the frame can still be asked. A maximized
        // frame gives its normal geometry, so the stored size is the restored one.
        if (frame && m_workspace->subWindowList().size() == 1) {
            m_lastMaximized = frame->isMaximized();
            const QRect normal = frame->isMaximized() ? frame->normalGeometry() : frame->geometry();
            m_lastX = normal.x();
            m_lastY = normal.y();
            m_lastWidth = normal.width();
            m_lastHeight = normal.height();
        }
        m_workspace->RemoveDocumentWindow(documentWindow);
        return;
    }
    auto* frame = qobject_cast<QMainWindow*>(documentWindow->parentWidget());
    if (!frame)
        return;
    // Taking the central widget out first keeps the document window from being deleted with the
    // frame.
    frame->takeCentralWidget();
    documentWindow->setParent(nullptr);
    const int index = int(m_frames.indexOf(frame));
    int next = 0;
    if (index >= 0) {
        m_frames.removeAt(index);
        // The frame that moved into the removed one's place comes next, or the first if the last
        // was removed: of A, B, C, closing B picks C and closing C picks A.
        next = index < m_frames.size() ? index : 0;
    }
    if (m_activeFrame == frame) {
        // Cleared before the next frame is activated, so eventFilter reports that activation and
        // has no former frame to bring back.
        m_activeFrame = nullptr;
        if (!m_frames.isEmpty())
            m_frames[next]->activateWindow();
    }
    if (m_frames.isEmpty()) {
        m_lastWidth = frame->width();
        m_lastHeight = frame->height();
        m_lastX = frame->x();
        m_lastY = frame->y();
    }
    frame->removeEventFilter(this);
    frame->hide();
    frame->deleteLater();
}

// Null clears the active subwindow in workspace mode and is ignored in top-level mode.
void CHmDocumentWindowManager::ActivateDocumentWindow(QWidget* documentWindow)
{
    if (!m_topLevelMode) {
        if (m_workspace)
            m_workspace->setActiveSubWindow(
                documentWindow ? qobject_cast<QMdiSubWindow*>(documentWindow->parentWidget()) : nullptr);
        return;
    }
    if (!documentWindow)
        return;
    // Set before activateWindow, so that eventFilter recognises the activation that follows and
    // lets it through.
    m_activeFrame = documentWindow->parentWidget();
    if (m_activeFrame) {
        m_activeFrame->activateWindow();
        m_lastWidth = m_activeFrame->width();
        m_lastHeight = m_activeFrame->height();
    }
}

QWidget* CHmDocumentWindowManager::GetActiveWindow() const
{
    if (m_topLevelMode)
        return m_activeFrame.data();
    return m_workspace ? m_workspace->activeSubWindow() : nullptr;
}

// m_frames is filled in top-level mode only, so workspace subwindows are not found here.
bool CHmDocumentWindowManager::IsDocumentFrame(const QWidget* widget) const
{
    for (const QMainWindow* frame : m_frames)
        if (frame == widget)
            return true;
    return false;
}

// Steps through the documents in the manager's order and wraps at both ends. With numbers 1, 4, 7
// and 7 current, forward gives 1 and back gives 4. If no current document is found, forward gives
// 0 and back gives the last number; with no documents both give 0.
int CHmDocumentWindowManager::GetAdjacentDocumentNumber(bool forward)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!manager)
        return 0;
    std::vector<int> numbers;
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
        if (CHmDocument* document = manager->GetDocumentAt(i))
            numbers.push_back(document->GetHmNumber());
    CHmDocument* active = manager->GetCurrentDocument();
    const int current = active ? active->GetHmNumber() : -1;
    int result = forward || numbers.empty() ? 0 : numbers.back();
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == current) {
            if (forward)
                result = i + 1 < numbers.size() ? numbers[i + 1] : numbers.front();
            else
                result = i > 0 ? numbers[i - 1] : numbers.back();
            break;
        }
    return result;
}

// The null test matters: m_placedFirst may itself be null, and a null frame must not match it.
bool CHmDocumentWindowManager::KeepsLastPlacement(const QWidget* frame) const
{
    return frame && frame == m_placedFirst;
}

void CHmDocumentWindowManager::LoadSettings()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmSettings* settings = services ? services->GetCurrentProfileSettings() : nullptr;
    if (!settings)
        return;
    const CHmString group(kWindowGroup);
    // A missing key or null value leaves the member as it was.
    auto read = [&](const char16_t* key, int& member) {
        if (settings->Contains(group, CHmString(key)))
            if (OdResBufPtr value = settings->GetValue(group, CHmString(key), CHmSettings::kInt32); !value.isNull())
                member = value->getInt32();
    };
    read(u"last_document_width", m_lastWidth);
    read(u"last_document_height", m_lastHeight);
    read(u"last_document_x", m_lastX);
    read(u"last_document_y", m_lastY);
    if (!m_topLevelMode) {
        // With nothing stored, subwindows count as last maximized, so OnDocumentCreated does not
        // try to restore a placement.
        int maximized = 1;
        read(u"last_document_maximized", maximized);
        m_lastMaximized = maximized != 0;
        return;
    }
    // A placement from a larger or another screen still lands on a screen.
    if (QSize(m_lastWidth, m_lastHeight).isValid()) {
        const QRect placed = HmPlacement::ClampToScreens(QRect(m_lastX, m_lastY, m_lastWidth, m_lastHeight));
        m_lastX = placed.x();
        m_lastY = placed.y();
        m_lastWidth = placed.width();
        m_lastHeight = placed.height();
    } else {
        // Marks both sides invalid, so a half-known size is not used for placing a frame.
        m_lastWidth = m_lastHeight = -1;
    }
}

// Writes the members as they stand and measures no open window. The maximized key is left
// untouched in top-level mode.
void CHmDocumentWindowManager::SaveSettings()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmSettings* settings = services ? services->GetCurrentProfileSettings() : nullptr;
    if (!settings)
        return;
    const CHmString group(kWindowGroup);
    auto write = [&](const char16_t* key, int value) {
        settings->SetValue(group, CHmString(key), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value)));
    };
    write(u"last_document_width", m_lastWidth);
    write(u"last_document_height", m_lastHeight);
    write(u"last_document_x", m_lastX);
    write(u"last_document_y", m_lastY);
    if (!m_topLevelMode)
        write(u"last_document_maximized", m_lastMaximized ? 1 : 0);
}

// Qt also reports a null subwindow when none is active; that is not passed on.
void CHmDocumentWindowManager::OnSubWindowActivated(QMdiSubWindow* frame)
{
    if (frame && frame->widget())
        emit subWindowActivated(frame->widget());
}

bool CHmDocumentWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    auto* frame = qobject_cast<QMainWindow*>(watched);
    if (!frame || !m_frames.contains(frame))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HmUI::HandleDocumentKeys(key))
            return true;
        const bool press = event->type() == QEvent::KeyPress;
        // Presses that type text, and Up and Down, go to the main window. Releases and other keys
        // stay with the frame. sendEvent returns after delivery, so a copy on the stack is enough.
        if (press && (!key->text().isEmpty() || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(m_mainWindow, &copy);
            return true;
        }
        break;
    }
    case QEvent::WindowActivate:
        // Activation is a request here. m_activeFrame is read again after the signal: if a
        // receiver has called ActivateDocumentWindow, it is already this frame; otherwise the
        // former frame comes back to the front.
        if (frame != m_activeFrame) {
            emit subWindowActivated(frame->centralWidget());
            event->ignore();
            if (m_activeFrame)
                m_activeFrame->activateWindow();
            return true;
        }
        break;
    case QEvent::Close:
        // The frame does not close by itself. The document window decides, and OnDocumentDestroyed
        // removes the frame later.
        if (QWidget* window = frame->centralWidget())
            window->close();
        event->ignore();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
