/*
 * Runs the modal print preview and tells the plot preview engine whether the user chose to print.
 * InstallPlotPreview hands the engine one lasting CHmPreviewDialog, whose ShowPreview builds a new
 * CHmDlgPlotPreview for each preview. Inside the dialog, the tool bar and the context menu share
 * the same actions, which set the canvas's mode, fit the page or end the dialog with a result
 * code. The window's geometry is read from the active profile before the dialog runs and written
 * back after it ends.
 */
#include "ui/plotpreview/CHmDlgPlotPreview.h"

#include "drawing/OdResBuf.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSettings.h"
#include "kernel/CHmSystemServices.h"
#include "plot/CHmPlPreviewEngine.h"
#include "ui/CHmUIServices.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>

namespace {

// The dialog's object name is appended, giving "dialog_data/chmdlgplotpreview", so renaming the
// dialog loses touch with the geometry stored before.
const char16_t* const kGeometryGroup = u"dialog_data/";
// WriteGeometry stores the value under this type and ReadGeometry refuses any other, so the two
// must go on sharing it.
const int kBytesCode = 310;

// Null as soon as one link of the chain is missing; reading then gives an empty geometry and
// writing does nothing.
CHmSettings* ProfileSettings()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmProfileManager* profiles = services ? services->GetProfileManager() : nullptr;
    CHmProfile* profile = profiles ? profiles->GetActiveProfile() : nullptr;
    return profile ? profile->GetSettings() : nullptr;
}

// An empty result stands for no profile, no stored value or a value of another type; exec answers
// it with the default placement.
QByteArray ReadGeometry(const QString& name)
{
    CHmSettings* settings = ProfileSettings();
    if (!settings)
        return QByteArray();
    OdResBufPtr value = settings->GetValue(CHmString(QString::fromUtf16(kGeometryGroup) + name),
                                           CHmString(QStringLiteral("geometry")), CHmSettings::kBytes);
    if (value.isNull() || value->restype() != kBytesCode)
        return QByteArray();
    QByteArray geometry;
    for (OdUInt8 byte : value->getBinaryChunk())
        geometry.append(char(byte));
    return geometry;
}

void WriteGeometry(const QString& name, const QByteArray& geometry)
{
    CHmSettings* settings = ProfileSettings();
    if (!settings)
        return;
    OdResBufPtr value = OdResBuf::newRb(kBytesCode);
    value->setBinaryChunk(geometry.constData(), OdUInt32(geometry.size()));
    settings->SetValue(CHmString(QString::fromUtf16(kGeometryGroup) + name), CHmString(QStringLiteral("geometry")),
                       value);
}

class CHmPreviewDialogImp : public CHmPreviewDialog
{
public:
    int ShowPreview(CHmPlPreviewEngine* engine) override
    {
        CHmDlgPlotPreview dialog(engine, nullptr);
        // Every result but 1 becomes 2. Escape, for one, ends a QDialog with 0 and so counts as a
        // cancel.
        return dialog.exec() == 1 ? 1 : 2;
    }
};

} // namespace

CHmDlgPlotPreview::CHmDlgPlotPreview(CHmPlPreviewEngine* engine, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), m_engine(engine)
{
    setModal(true);
    auto* layout = new QGridLayout(this);
    setWindowTitle(tr("Print Preview"));
    setObjectName(QStringLiteral("chmdlgplotpreview"));

    const auto makeAction = [this](const QString& text, const char* icon, void (CHmDlgPlotPreview::*slot)()) {
        auto* action = new QAction(QIcon(QString::fromLatin1(icon)), text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_print = makeAction(tr("&Print"), ":/images/plot/print.svg", &CHmDlgPlotPreview::print);
    // With no engine, or one that disallows plotting, the action is hidden and disabled. The
    // context menu adds this same action, so printing isn't offered there either.
    m_print->setVisible(m_engine && m_engine->isPlotAllowed());
    m_print->setEnabled(m_print->isVisible());
    m_print->setShortcut(QKeySequence::Print);
    m_pan = makeAction(tr("&Pan"), ":/images/plot/pan.svg", &CHmDlgPlotPreview::pan);
    m_zoom = makeAction(tr("&Zoom"), ":/images/plot/zoom.svg", &CHmDlgPlotPreview::zoom);
    m_window = makeAction(tr("Zoom &Window"), ":/images/plot/zoomwindow.svg", &CHmDlgPlotPreview::window);
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    for (QAction* action : {m_pan, m_zoom, m_window}) {
        action->setCheckable(true);
        modes->addAction(action);
    }
    // setChecked emits no triggered signal, so zoom() doesn't run here; the canvas is put in the
    // same mode by the SetMode call below, and the two must agree.
    m_zoom->setChecked(true);
    m_fit = makeAction(tr("Zoom &Original"), ":/images/plot/zoomoriginal.svg", &CHmDlgPlotPreview::reset);
    m_close = makeAction(tr("&Close"), ":/images/shared/cancel.svg", &CHmDlgPlotPreview::cancel);

    m_toolBar = new QToolBar(this);
    m_toolBar->addAction(m_print);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_pan);
    m_toolBar->addAction(m_zoom);
    m_toolBar->addAction(m_window);
    m_toolBar->addAction(m_fit);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_close);
    m_toolBar->setMovable(true);
    m_toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The scroll bars belong to the dialog and sit in its grid beside and below the canvas, which
    // is handed pointers to them.
    auto* vertical = new QScrollBar(Qt::Vertical, this);
    auto* horizontal = new QScrollBar(Qt::Horizontal, this);
    vertical->setInvertedAppearance(true);
    horizontal->setInvertedAppearance(true);
    m_canvas = new CHmPlotPreviewScrollArea(engine, vertical, horizontal, this);
    // Triggering the action, rather than calling zoom(), also checks it, so after a window zoom
    // the pressed button and the canvas mode return to zoom together.
    connect(m_canvas, &CHmPlotPreviewScrollArea::zoomWindowFinished, m_zoom, &QAction::trigger);
    m_canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_canvas->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_canvas->setBackgroundRole(QPalette::Dark);
    m_canvas->setAutoFillBackground(true);
    m_canvas->SetMode(CHmPlotPreviewScrollArea::kZoom);

    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar, 0, 0);
    layout->addWidget(m_canvas, 1, 0);
    layout->addWidget(vertical, 1, 1);
    layout->addWidget(horizontal, 2, 0);
}

int CHmDlgPlotPreview::exec()
{
    const QString name = objectName();
    // m_shown marks that the window has been placed, so placing and fitting are skipped when exec
    // is entered again before a normal end.
    if (!m_shown) {
        m_shown = true;
        const QByteArray geometry = name.isEmpty() ? QByteArray() : ReadGeometry(name);
        if (geometry.isEmpty() || !restoreGeometry(geometry)) {
            const QScreen* screen = QGuiApplication::primaryScreen();
            const QSize area = screen ? screen->size() : QSize(800, 600);
            // Centres an 800 by 600 window, the size it returns to when no longer maximized. On a
            // 1920 by 1080 screen its corner is at 960 - 400 = 560 and 540 - 300 = 240.
            setGeometry(area.width() / 2 - 400, area.height() / 2 - 300, 800, 600);
            showMaximized();
        } else {
            show();
        }
        // Comes after the window has been given its size and shown, since the fit depends on the
        // canvas's size.
        m_canvas->FitPage();
    }
    const int result = QDialog::exec();
    // On -1 the window counts as still open: m_shown stays set and no geometry is written.
    if (result == -1)
        return result;
    m_shown = false;
    if (!name.isEmpty())
        WriteGeometry(name, saveGeometry());
    return result;
}

void CHmDlgPlotPreview::print()
{
    // ShowPreview tests for this 1 to report that printing was chosen.
    done(1);
}

void CHmDlgPlotPreview::pan()
{
    m_canvas->SetMode(CHmPlotPreviewScrollArea::kPan);
}

void CHmDlgPlotPreview::zoom()
{
    m_canvas->SetMode(CHmPlotPreviewScrollArea::kZoom);
}

void CHmDlgPlotPreview::window()
{
    m_canvas->SetMode(CHmPlotPreviewScrollArea::kWindow);
}

void CHmDlgPlotPreview::reset()
{
    m_canvas->FitPage();
}

void CHmDlgPlotPreview::cancel()
{
    done(2);
}

void CHmDlgPlotPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The canvas has its new size only once the layout ran.
    if (layout())
        layout()->activate();
    // The same call that Zoom Original makes, so resizing the window also gives up the zoom the
    // user had set.
    m_canvas->FitPage();
}

void CHmDlgPlotPreview::contextMenuEvent(QContextMenuEvent* event)
{
    CHmMainFrame* frame = HmUI::MainFrame();
    // popup returns at once, so the menu has to outlive this method and deletes itself on closing.
    // The actions are the dialog's children, so they survive it.
    auto* menu = new QMenu(frame ? frame->GetWidget() : this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : {m_print, m_pan, m_zoom, m_window, m_fit, m_close})
        menu->addAction(action);
    menu->popup(event->globalPos());
}

void InstallPlotPreview()
{
    // Static because the engine is given its address and may use it long after this function
    // returns; calling again passes the same object.
    static CHmPreviewDialogImp dialog;
    CHmPlPreviewEngine::SetPreviewDialog(&dialog);
}
