/*
 * Arranges one drawing's view, layout tabs and scroll bars, and ties title, scrolling, keys and
 * closing to its document. SetDrawingView, ShowLayoutTabs, ShowScrollBars and resizeEvent all end
 * in LayoutTabBar, which places the children and hands a new view its first size. Bar movements
 * reach Scroll, which turns a bar value into a view centre. UpdateTitle picks a path and
 * BuildTitle stores it in m_filePath, which GetFileName reads, so that name is empty until a title
 * has been built. Closing takes two passes: closeEvent first requests the document's closing, and
 * accepts once the document is no longer open.
 */
#include "ui/CHmDocumentWindowImpl.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"

#include "document/CHmDocumentImpl.h"
#include "input/CHmMainTracker.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/CHmPreferences.h"
#include "render/CHmViewWidget.h"
#include "ui/CHmDropFiles.h"
#include "ui/CHmRecordingMarker.h"
#include "ui/CHmUIServices.h"
#include "ui/layouttabs/CHmTabBar.h"
#include "ui/live/CHmContextMenus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>

#include <cmath>

namespace {

// Middle of the 0 to 1000 range that MakeBar sets, and the value at which Scroll centres the view
// on the drawing's extents. The last-position fields in the header start at the same number, so
// change them together.
constexpr int kScrollMiddle = 500;

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Missing display preferences count as scroll bars off.
bool ShowScrollBarsPreference()
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    return display && display->GetDisplayScrollBars();
}

// The range stays fixed whatever the zoom, because Scroll reads a value as a share of the travel
// over the extents, not as a distance. The value is set before the constructor connects
// valueChanged, so this first setValue does not reach Scroll.
QScrollBar* MakeBar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setRange(0, 1000);
    bar->setPageStep(30);
    bar->setSingleStep(10);
    bar->setTracking(true);
    bar->setValue(kScrollMiddle);
    // Qt then emits customContextMenuRequested in place of showing the scroll bar's built-in menu.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    return bar;
}

} // namespace

CHmDocumentWindowImpl::CHmDocumentWindowImpl(CHmDocument& document) : m_document(document)
{
    // An accepted close deletes the window; closeEvent withholds acceptance while the document is
    // open.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("DocumentWindow"));
    m_tabBar = new CHmTabBar(&m_document, this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("DrawingName"));
    m_label->setAlignment(Qt::AlignCenter);
    m_horizontal = MakeBar(Qt::Horizontal, this);
    m_horizontal->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_vertical = MakeBar(Qt::Vertical, this);
    m_vertical->setObjectName(QStringLiteral("VerticalScrollBar"));
    connect(m_horizontal, &QScrollBar::valueChanged, this, &CHmDocumentWindowImpl::OnHorizontalScrollBarMoved);
    connect(m_vertical, &QScrollBar::valueChanged, this, &CHmDocumentWindowImpl::OnVerticalScrollBarMoved);
    connect(m_horizontal, &QWidget::customContextMenuRequested, this,
            &CHmDocumentWindowImpl::DisplayScrollBarContextMenu);
    connect(m_vertical, &QWidget::customContextMenuRequested, this,
            &CHmDocumentWindowImpl::DisplayScrollBarContextMenu);
    if (!ShowScrollBarsPreference()) {
        m_horizontal->hide();
        m_vertical->hide();
    }
    setAcceptDrops(true);
}

CHmDocumentWindowImpl::~CHmDocumentWindowImpl() = default;

QWidget* CHmDocumentWindowImpl::GetDrawingWidget()
{
    if (m_view)
        return m_view.data();
    return m_label.data();
}

// Measures the view or label only while it is visible. Before that its geometry may predate any
// layout, so the size of the whole window stands in, tabs and bars included.
QSize CHmDocumentWindowImpl::GetDrawingSize() const
{
    const QWidget* drawing = m_view ? m_view.data() : static_cast<const QWidget*>(m_label.data());
    if (drawing && drawing->isVisible())
        return drawing->size();
    return size();
}

void CHmDocumentWindowImpl::SetDrawingView(QWidget* view)
{
    // The former view is hidden but neither deleted nor reparented here.
    if (m_view && m_view != view)
        m_view->hide();
    m_view = view;
    // Must be set before LayoutTabBar runs below. That call clears it once a CHmViewWidget has a
    // drawing area larger than zero; otherwise it stays pending until a later layout.
    m_fitPending = view != nullptr;
    if (view) {
        // setParent hides a widget, so show has to follow it.
        view->setParent(this);
        view->show();
        // The idle mouse and keys of the view: wheel zoom, picking, Escape.
        CHmMainTracker::Attach(&m_document, view);
        // Its cross-hairs reach as far as CURSORSIZE says.
        CHmViewWidget::SetCursorSizeSource([] { return HmInputAppInt(u"CURSORSIZE", 5); });
        CHmRecordingMarker::Attach(&m_document, view);
        // Its right and middle buttons: shortcut menus and button actions.
        HmLiveUI::AttachViewButtons(view);
    }
    if (m_label)
        m_label->setVisible(!view);
    LayoutTabBar();
}

QString CHmDocumentWindowImpl::GetFileName() const
{
    return QFileInfo(m_filePath).fileName();
}

// Tries the database's file name, then the document's, then a name made from its number, such as
// Drawing3 for number 3. Without database facts the title carries no read-only mark.
void CHmDocumentWindowImpl::UpdateTitle()
{
    CHmDatabase* database = HmDatabaseOf(m_document.GetHmDatabase());
    CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
    QString path = facts ? facts->GetFileName().qString() : QString();
    if (path.isEmpty())
        path = m_document.GetFileName().qstring();
    if (path.isEmpty())
        path = QStringLiteral("Drawing%1").arg(m_document.GetHmNumber());
    BuildTitle(path, facts && facts->IsReadOnly());
    if (m_tabBar)
        m_tabBar->UpdateTabs();
}

// Keeps leading folders while they fit and puts "..." for the rest before the file name; a length
// of zero or less gives the file name alone. With '/' as separator and length 24,
// /home/work/projects/house/plan.dwg starts with used = 9 for the file name and a separator. The
// empty root part, home and work bring it to 20, and projects would make 28, so the result is
// /home/work/.../plan.dwg.
QString CHmDocumentWindowImpl::TitleText(const QString& path, int fullPathLength)
{
    if (fullPathLength <= 0)
        return QFileInfo(path).fileName();
    if (path.size() <= fullPathLength)
        return path;
    const QChar separator = QDir::separator();
    const QStringList parts = path.split(separator);
    // At most one part stands before the file name, so there is no middle to leave out.
    if (parts.size() <= 2)
        return path;
    int used = parts.last().size() + 1;
    QStringList kept;
    for (int i = 0; i < parts.size() - 1; ++i) {
        if (used + parts[i].size() >= fullPathLength)
            break;
        kept.append(parts[i]);
        used += parts[i].size() + 1;
    }
    kept.append(QStringLiteral("..."));
    kept.append(parts.last());
    return kept.join(separator);
}

// The title is a plain string, so this has to run again when the path, the read-only state, the
// in-place edit or the full-path preference changes. For plan.dwg opened read-only while block
// Door is edited, with no full path asked for, it gives Door-in-plan.dwg[*]- Read Only; Qt shows
// the modified mark where [*] stands.
void CHmDocumentWindowImpl::BuildTitle(const QString& path, bool readOnly)
{
    // A name with no regular file behind it is cut to its last part. If that leaves nothing, as
    // for a path ending in a separator, the path is kept whole.
    m_filePath = HmRegularFile::Exists(path) ? HmRegularFile::Canonical(path) : QFileInfo(path).fileName();
    if (m_filePath.isEmpty())
        m_filePath = path;
    // Each rebuild clears the modified mark, so a caller that wants it must set it afterwards.
    setWindowModified(false);
    CHmPreferencesUser* user = HmUI::UserPreferences();
    const int length = user ? user->GetUseFullPath() : 0;
    QString title = TitleText(m_filePath, length) + QStringLiteral("[*]");
    if (readOnly)
        title += tr("- Read Only");
    // A reference or block edited in place names itself first.
    if (CHmDocumentImpl* document = CHmDocumentImpl::From(&m_document)) {
        const QString edited = document->GetRefEditName().qString();
        if (!edited.isEmpty())
            title = edited + tr("-in-") + title;
    }
    // Bytes of the name that are not UTF-8 show as the replacement character.
    title = HmFileName::Shown(title);
    setWindowTitle(title);
    if (QWidget* frame = parentWidget())
        frame->setWindowTitle(title);
    if (m_label)
        m_label->setText(HmFileName::Shown(QFileInfo(m_filePath).fileName()));
}

void CHmDocumentWindowImpl::ShowLayoutTabs(bool show)
{
    if (m_tabBar)
        m_tabBar->setVisible(show);
    LayoutTabBar();
}

void CHmDocumentWindowImpl::ShowScrollBars(bool show)
{
    m_horizontal->setVisible(show);
    m_vertical->setVisible(show);
    LayoutTabBar();
}

// Puts the tabs and the horizontal bar along the bottom, the vertical bar down the right, and
// gives the view the rest. In a 900 by 600 window with a strip 20 high and tabs 700 wide in all,
// visible scroll bars cap the tabs at 600, start the horizontal bar at x = 600 with width 280, and
// leave the view 880 by 580. Without scroll bars the tabs keep their 700 and the view gets 900 by
// 580; with the tabs hidden too, it fills the window.
void CHmDocumentWindowImpl::LayoutTabBar()
{
    const int width = this->width();
    const int height = this->height();
    int bar = m_tabBar ? m_tabBar->sizeHint().height() : 0;
    int tabsWidth = 0;
    if (m_tabBar)
        for (int i = 0; i < m_tabBar->count(); ++i) {
            tabsWidth += m_tabBar->tabRect(i).width();
            // The strip takes the height of the last tab that has one; the size hint serves until
            // then.
            bar = m_tabBar->tabRect(i).height() > 0 ? m_tabBar->tabRect(i).height() : bar;
        }
    tabsWidth = qMin(tabsWidth, width);
    const int twoThirds = (2 * width) / 3;
    // One bar answers for both, since they are shown and hidden together.
    const bool scrollBars = !m_horizontal->isHidden();
    const bool tabs = m_tabBar && !m_tabBar->isHidden();
    int viewWidth = width;
    int viewHeight = height;
    if (scrollBars) {
        viewWidth = width - bar;
        tabsWidth = qMin(tabsWidth, twoThirds);
    }
    if (m_tabBar)
        m_tabBar->setGeometry(0, height - bar, tabsWidth, bar);
    int scrollStart = 0;
    if (tabs || scrollBars) {
        viewHeight = height - bar;
        scrollStart = tabs ? twoThirds : 0;
    }
    // Can fall to zero or below in a narrow window, hence the guards that follow. With 280 here, a
    // height of 580 above the strip and a vertical page step of 30, the horizontal page step
    // becomes 30 * 580 / 280 = 62.
    const int horizontalWidth = width - scrollStart - bar;
    m_horizontal->setGeometry(scrollStart, height - bar, qMax(0, horizontalWidth), bar);
    // A page moves the same distance both ways; a bar with no room keeps its step.
    if (horizontalWidth > 0)
        m_horizontal->setPageStep(qMax(1, int(qint64(m_vertical->pageStep()) * (height - bar) / horizontalWidth)));
    m_vertical->setGeometry(width - bar, 0, bar, qMax(0, height - bar));
    QWidget* drawing = GetDrawingWidget();
    if (drawing)
        drawing->setGeometry(0, 0, qMax(0, viewWidth), qMax(0, viewHeight));
    auto* view = qobject_cast<CHmViewWidget*>(m_view.data());
    if (m_fitPending && view && viewWidth > 0 && viewHeight > 0) {
        // A new view fits the drawing by itself, when first painted or asked
        // where it looks (so that the window shows before a large drawing
        // has been read for display), and again at each new size until it is
        // placed: the last size the window is laid out at is the one it fits.
        view->View().SetDeviceSize(QSize(viewWidth, viewHeight));
        m_fitPending = false;
    }
}

void CHmDocumentWindowImpl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutTabBar();
}

void CHmDocumentWindowImpl::OnHorizontalScrollBarMoved(int value)
{
    Scroll(false, value);
}

void CHmDocumentWindowImpl::OnVerticalScrollBarMoved(int value)
{
    Scroll(true, value);
}

// Places the view centre between the ends of its travel over the extents; the zoom is unchanged.
// With extents 300 high and a field height of 100, half is 100: value 500 looks at the centre, 250
// looks 50 above it, and 0 looks 100 above it, where the top of the view meets the top of the
// extents. If the field is larger than the extents, half is the spare room on one side.
void CHmDocumentWindowImpl::Scroll(bool vertical, int value)
{
    QScrollBar* bar = vertical ? m_vertical : m_horizontal;
    int& last = vertical ? m_lastVertical : m_lastHorizontal;
    auto* widget = qobject_cast<CHmViewWidget*>(m_view.data());
    // After the bar has reached 0, the next movement only puts it back in the middle and leaves
    // the view alone. The blocker keeps setValue from calling this method again.
    if (last <= 0) {
        const QSignalBlocker blocked(bar);
        bar->setValue(kScrollMiddle);
        last = kScrollMiddle;
        return;
    }
    last = value;
    if (!widget)
        return;
    CHmView& view = widget->View();
    OdGeExtents2d extents;
    // Without extents or a positive, finite field height there is nothing to scale by. The view
    // stays put, though the bar and its remembered value have moved.
    if (!view.Extents(extents) || !std::isfinite(view.FieldHeight()) || view.FieldHeight() <= 0.0)
        return;
    const OdGePoint2d low = extents.minPoint();
    const OdGePoint2d high = extents.maxPoint();
    const OdGePoint2d centre((low.x + high.x) * 0.5, (low.y + high.y) * 0.5);
    OdGePoint2d target = view.Center();
    if (vertical) {
        // The sign is the reverse of the horizontal case: bar values grow downwards, drawing y
        // grows upwards.
        const double half = std::fabs((view.FieldHeight() - std::fabs(high.y - low.y)) * 0.5);
        target.y = centre.y + (kScrollMiddle - value) * half / kScrollMiddle;
    } else {
        const double half = std::fabs((view.FieldWidth() - std::fabs(high.x - low.x)) * 0.5);
        target.x = centre.x + (value - kScrollMiddle) * half / kScrollMiddle;
    }
    // Should the bar be moved while the view changes, that movement must not come back here as a
    // new scroll.
    const QSignalBlocker blocked(bar);
    if (view.SetView(target, view.FieldHeight()))
        widget->update();
}

void CHmDocumentWindowImpl::DisplayScrollBarContextMenu(const QPoint& position)
{
    // One slot serves both bars and tells them apart by the signal's sender, so a direct call,
    // which has no sender, does nothing.
    auto* bar = qobject_cast<QScrollBar*>(sender());
    if (!bar)
        return;
    const bool horizontal = bar->orientation() == Qt::Horizontal;
    QMenu menu(this);
    QAction* here = menu.addAction(tr("Scroll here"));
    menu.addSeparator();
    QAction* minimum = menu.addAction(horizontal ? tr("Left edge") : tr("Top"));
    QAction* maximum = menu.addAction(horizontal ? tr("Right edge") : tr("Bottom"));
    menu.addSeparator();
    QAction* pageBack = menu.addAction(horizontal ? tr("Page left") : tr("Page up"));
    QAction* pageOn = menu.addAction(horizontal ? tr("Page right") : tr("Page down"));
    menu.addSeparator();
    QAction* stepBack = menu.addAction(horizontal ? tr("Scroll left") : tr("Scroll up"));
    QAction* stepOn = menu.addAction(horizontal ? tr("Scroll right") : tr("Scroll down"));
    // A dismissed menu returns null, which matches none of the actions below.
    QAction* chosen = menu.exec(bar->mapToGlobal(position));
    if (chosen == here) {
        // The option is filled by hand because QScrollBar's own initStyleOption is protected. The
        // click is then measured along the groove, without the arrow buttons: 50 pixels into a
        // groove of 200 gives value 250, or 750 on a horizontal bar laid out right to left.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->sliderPosition();
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        const int offset = horizontal ? position.x() - groove.x() : position.y() - groove.y();
        const int span = horizontal ? groove.width() : groove.height();
        bar->setValue(QStyle::sliderValueFromPosition(bar->minimum(), bar->maximum(), offset, span,
                                                      horizontal && layoutDirection() == Qt::RightToLeft));
    } else if (chosen == minimum) {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (chosen == maximum) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (chosen == pageBack) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else if (chosen == pageOn) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (chosen == stepBack) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (chosen == stepOn) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
}

// The returned pointer owns the head of the chain, so a caller passing get() must keep it alive
// for the whole call, as a temporary in the same expression does.
OdResBufPtr CHmDocumentWindowImpl::StatisticsKeyRequest()
{
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"_STATISTICS"));
    request->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(u"_COUNTERS")).get())
        ->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(u"_SHOW")).get());
    return request;
}

// The main window owns the shortcut. Monitoring is tested at each press, so switching it off later
// silences the key without removing it.
void CHmDocumentWindowImpl::InstallStatisticsKey(QWidget* mainWindow)
{
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), mainWindow);
    key->setContext(Qt::ApplicationShortcut);
    QObject::connect(key, &QShortcut::activated, mainWindow, [] {
        if (CHmIncrementalTimerManager::Instance().IsEnabled())
            HmUI::Run(HmUI::ActiveDocument(), StatisticsKeyRequest().get());
    });
}

bool CHmDocumentWindowImpl::event(QEvent* event)
{
    // Caught before QWidget::event can pass the press to keyPressEvent. The request goes to the
    // active document, which need not be this window's own.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_T && (key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::AltModifier)
            && CHmIncrementalTimerManager::Instance().IsEnabled()) {
            HmUI::Run(HmUI::ActiveDocument(), StatisticsKeyRequest().get());
            return true;
        }
    }
    return QWidget::event(event);
}

// Arrow keys go to the command line when there is one; other keys, or arrows without it, keep Qt's
// handling.
void CHmDocumentWindowImpl::keyPressEvent(QKeyEvent* event)
{
    if (!IsArrow(event->key()) || !HmUI::CommandLine()) {
        QWidget::keyPressEvent(event);
        return;
    }
    HmUI::SendKeyToCommandLine(event);
}

// While the document is open the close is refused and turned into a request. Once it is closed,
// the next close event is accepted and WA_DeleteOnClose removes the window. Accepting earlier
// would delete the window of a live document.
void CHmDocumentWindowImpl::closeEvent(QCloseEvent* event)
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(&m_document);
    if (!HmUI::IsOpen(&m_document) || (impl && !impl->IsNotClosed())) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    HmUI::RequestClose(&m_document);
}

void CHmDocumentWindowImpl::DeleteLater()
{
    // Qt deletes the window once control is back in the event loop: it may
    // still hold an event being delivered.
    hide();
    deleteLater();
}
