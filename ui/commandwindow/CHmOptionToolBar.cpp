/*
 * Shows the options of the current prompt as buttons in one of two ways, decided by whether
 * SetupUi was given a dock. ShowKeywords does the central work: it asks the shared builder for
 * fresh actions, puts them on the bar and fits the surrounding widget to the result. Before
 * SetupUi gets a dock, the parent is a frame that is shown and hidden along with the options.
 * Afterwards the bar has a placeholder label, and the dock's signals and the bar's own show event
 * keep its size, orientation and buttons current.
 */
#include "ui/commandwindow/CHmOptionToolBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmOptionToolBar", text);
}

CHmOptionToolBar::KeywordBuilder& Builder()
{
    // One builder serves all tool bars. It is created on first use, so it can be set before a bar
    // exists.
    static CHmOptionToolBar::KeywordBuilder builder;
    return builder;
}

constexpr int kUnlimited = 16777215;

} // namespace

CHmOptionToolBar::CHmOptionToolBar(QWidget* parent) : QToolBar(parent) {}

void CHmOptionToolBar::SetKeywordBuilder(KeywordBuilder builder)
{
    Builder() = std::move(builder);
}

bool CHmOptionToolBar::BuildKeywords(QList<QAction*>& actions)
{
    // Calling an empty std::function throws, hence the test before the call.
    return Builder() && Builder()(actions, this);
}

QDockWidget* CHmOptionToolBar::Shell() const
{
    return qobject_cast<QDockWidget*>(parentWidget());
}

void CHmOptionToolBar::SetupUi(QDockWidget* shell)
{
    if (!shell)
        return;
    m_standalone = false;
    setParent(shell);
    // A floating shell is held to the 30 pixels of the bar, while a docked one may be stretched by
    // its dock area.
    shell->setMaximumSize(kUnlimited, shell->isWindow() ? m_barHeight : kUnlimited);
    connect(shell, &QDockWidget::topLevelChanged, this, &CHmOptionToolBar::OnTopLevelChanged);
    connect(shell, &QDockWidget::dockLocationChanged, this, &CHmOptionToolBar::OnLocationChanged);

    // Rendering the probes once lays them out, so their sizes are real.
    QLabel label(Tr("No command options available"));
    QPushButton button(QStringLiteral("Test"));
    QPixmap labelPixmap(label.sizeHint());
    label.render(&labelPixmap);
    QPixmap buttonPixmap(button.sizeHint());
    button.render(&buttonPixmap);
    const int rowHeight = std::max(label.sizeHint().height(), button.sizeHint().height());
    setMinimumHeight(rowHeight);
    setMaximumHeight(rowHeight);
    setMovable(false);

    m_placeholder = new QLabel(Tr("No command options available"), this);
    m_placeholder->setMinimumWidth(label.sizeHint().width());
    m_placeholder->setMaximumHeight(rowHeight);
    m_placeholder->move(m_margin, 0);
    resize(width(), rowHeight);
}

void CHmOptionToolBar::ShowKeywords()
{
    QList<QAction*> keywords;
    if (m_standalone) {
        QWidget* frame = parentWidget();
        if (!frame)
            return;
        if (!BuildKeywords(keywords)) {
            frame->hide();
            return;
        }
        frame->show();
        // The previous prompt left minimum and maximum equal, so the resize below would be clamped
        // to the old size if they were not lifted first.
        frame->setMinimumSize(0, 0);
        frame->setMaximumSize(kUnlimited, kUnlimited);
        setUpdatesEnabled(false);
        setOrientation(Qt::Vertical);
        clear();
        addActions(keywords);
        resize(sizeHint());
        setUpdatesEnabled(true);
        frame->resize(sizeHint());
        frame->setMinimumSize(sizeHint());
        frame->setMaximumSize(sizeHint());
        return;
    }
    // A hidden bar is not filled; showEvent calls this again once it appears.
    if (!isVisible())
        return;
    // Clearing only takes the actions off the bar. The list is copied first so that the old ones
    // can be deleted too.
    const QList<QAction*> old = actions();
    clear();
    qDeleteAll(old);
    if (m_placeholder)
        m_placeholder->setGeometry(m_margin, 0, width(), height());
    const bool any = BuildKeywords(keywords);
    QDockWidget* shell = Shell();
    if (!shell)
        return;
    if (any) {
        addActions(keywords);
        if (m_placeholder)
            m_placeholder->hide();
        shell->setMinimumSize(sizeHint().width(), m_barHeight);
    } else {
        if (m_placeholder) {
            m_placeholder->show();
            // The margin counts on both sides: a text 180 pixels wide asks for 200.
            shell->setMinimumSize(m_placeholder->sizeHint().width() + 2 * m_margin, m_barHeight);
        }
    }
    if (shell->isFloating())
        repaint();
}

void CHmOptionToolBar::OnTopLevelChanged(bool floating)
{
    QDockWidget* shell = Shell();
    if (!shell)
        return;
    const int width = m_placeholder && m_placeholder->isVisible() ? m_placeholder->sizeHint().width() + 2 * m_margin
                                                                   : sizeHint().width();
    shell->setMinimumSize(width, m_barHeight);
    if (floating) {
        shell->setMaximumSize(kUnlimited, m_barHeight);
        if (m_placeholder)
            m_placeholder->setGeometry(m_margin, 0, this->width(), height());
    } else {
        shell->setMaximumSize(kUnlimited, kUnlimited);
    }
}

void CHmOptionToolBar::OnLocationChanged(Qt::DockWidgetArea area)
{
    setOrientation(area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Vertical
                                                                                      : Qt::Horizontal);
}

void CHmOptionToolBar::showEvent(QShowEvent* event)
{
    QToolBar::showEvent(event);
    // A standalone bar is left out because ShowKeywords shows its frame itself, which would lead
    // back into it through this event.
    if (!m_standalone)
        ShowKeywords();
}
