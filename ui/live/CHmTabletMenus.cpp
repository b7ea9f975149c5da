/*
 * Turns a pen press on the tablet into the command of a tablet-menu cell. Follow installs one
 * event filter on the application; for each left-button press the filter converts the pen's screen
 * position to a tablet fraction and passes it to RunCellAt. That pairs the areas in the
 * preferences with the menus of the customization by index, and CellAt finds the row and column.
 * Areas and menus are read afresh at every press, so changed preferences or a reloaded
 * customization need no refresh here.
 */
#include "ui/live/CHmTabletMenus.h"

#include "kernel/CHmPreferences.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTabletEvent>

#include <array>
#include <cmath>
#include <utility>

namespace {

// A corner as the Tablet preferences keep it, "x,y"; false when it is not.
bool ParseCorner(const QString& text, QPointF& corner)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool okX = false;
    bool okY = false;
    corner = QPointF(parts[0].trimmed().toDouble(&okX), parts[1].trimmed().toDouble(&okY));
    return okX && okY;
}

using Area = std::pair<QPointF, QPointF>;

// The corners of the eight menu areas, in order; an area left at its
// default has no extent.
std::array<Area, 8> MenuAreas()
{
    std::array<Area, 8> areas{};
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    CHmPreferencesTablet* tablet = preferences ? preferences->GetTablet() : nullptr;
    if (!tablet)
        return areas;
    const std::array<std::pair<CHmString, CHmString>, 8> texts = {{
        {tablet->GetSectOneLeft(), tablet->GetSectOneRight()},
        {tablet->GetSectTwoLeft(), tablet->GetSectTwoRight()},
        {tablet->GetSectThreeLeft(), tablet->GetSectThreeRight()},
        {tablet->GetSectFourLeft(), tablet->GetSectFourRight()},
        {tablet->GetSectFifthLeft(), tablet->GetSectFifthRight()},
        {tablet->GetSectSixthLeft(), tablet->GetSectSixthRight()},
        {tablet->GetSectSeventhLeft(), tablet->GetSectSeventhRight()},
        {tablet->GetSectEighthLeft(), tablet->GetSectEighthRight()},
    }};
    for (size_t i = 0; i < texts.size(); ++i) {
        // Parsed into a local first: if only one corner is readable, the area keeps its zero
        // extent and CellAt rejects it.
        Area area;
        if (ParseCorner(texts[i].first.qstring(), area.first) && ParseCorner(texts[i].second.qstring(), area.second))
            areas[i] = area;
    }
    return areas;
}

// The tablet menus of every group, in the groups' order.
std::vector<std::shared_ptr<CHmUITabletMenuImpl>> TabletMenus()
{
    std::vector<std::shared_ptr<CHmUITabletMenuImpl>> menus;
    if (CHmUIImpl* ui = HmLiveUI::Manager())
        for (CHmUIGroupImpl* group : ui->GroupList())
            for (const auto& menu : group->GetTabletMenus().Items())
                if (menu && !menu->IsObsolete())
                    menus.push_back(menu);
    return menus;
}

// The pen's point on the tablet: its point on the screen as a fraction of
// the screen, y upwards.
QPointF TabletPoint(const QPointF& global)
{
    QScreen* screen = QGuiApplication::screenAt(global.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPointF(-1, -1);
    const QRect whole = screen->geometry();
    if (whole.width() <= 1 || whole.height() <= 1)
        return QPointF(-1, -1);
    // Dividing by the size less one makes the last pixel exactly 1: on a screen 1920 wide, x = 0
    // gives 0 and x = 1919 gives 1.
    return QPointF((global.x() - whole.left()) / (whole.width() - 1),
                   1.0 - (global.y() - whole.top()) / (whole.height() - 1));
}

class TabletWatch : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::TabletPress)
            return QObject::eventFilter(watched, event);
        auto* tablet = static_cast<QTabletEvent*>(event);
        // The test itself runs the command; a press that ran nothing goes on as an ordinary tablet
        // event.
        if (tablet->button() != Qt::LeftButton || !HmTabletMenus::RunCellAt(TabletPoint(tablet->globalPosition())))
            return QObject::eventFilter(watched, event);
        // Picked from a menu area: no pointer click comes of it.
        event->accept();
        return true;
    }
};

} // namespace

namespace HmTabletMenus {

bool CellAt(const QPointF& at, const QPointF& lowerLeft, const QPointF& upperRight, int rows, int columns, int& row,
            int& column)
{
    const double width = upperRight.x() - lowerLeft.x();
    const double height = upperRight.y() - lowerLeft.y();
    if (rows <= 0 || columns <= 0 || width <= 0.0 || height <= 0.0)
        return false;
    const double across = (at.x() - lowerLeft.x()) / width;
    const double down = (upperRight.y() - at.y()) / height;
    if (across < 0.0 || across > 1.0 || down < 0.0 || down > 1.0)
        return false;
    // The far edge belongs to the last cell: with 5 columns, across = 1.0 floors to 5 and is cut
    // to 4, while 0.5 gives 2.
    column = std::min(columns - 1, int(std::floor(across * columns)));
    row = std::min(rows - 1, int(std::floor(down * rows)));
    return true;
}

bool RunCellAt(const QPointF& tabletPoint)
{
    const std::array<Area, 8> areas = MenuAreas();
    // This list shares ownership of the menus, keeping them alive while the command runs.
    const auto menus = TabletMenus();
    for (size_t i = 0; i < areas.size() && i < menus.size(); ++i) {
        int row = 0;
        int column = 0;
        const CHmUITabletMenuImpl& menu = *menus[i];
        if (!CellAt(tabletPoint, areas[i].first, areas[i].second, menu.GetRowCount(), menu.GetColumnCount(), row,
                    column))
            continue;
        const CHmUIDefinitionPtr definition = menu.GetDefinitionAt(row, column);
        // The first area containing the point decides, even where areas overlap: an empty cell
        // ends the search.
        if (!definition)
            return false;
        HmRunDefinition(definition.get());
        return true;
    }
    return false;
}

void Follow()
{
    // The application owns the watch; the QPointer turns null when it is destroyed, so no dangling
    // pointer is left.
    static QPointer<TabletWatch> watch;
    QCoreApplication* application = QCoreApplication::instance();
    if (watch || !application)
        return;
    watch = new TabletWatch;
    watch->setParent(application);
    application->installEventFilter(watch);
}

} // namespace HmTabletMenus
