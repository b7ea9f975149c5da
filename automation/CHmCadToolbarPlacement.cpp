/*
 * Adds the members that place, size and describe tool bars to the member tables of their
 * automation objects. A setter of a place changes the customization item first and then calls
 * Replace, which brings the main window's widget into line if there is one. Readers ask the widget
 * first, because it can stand elsewhere than the item says, and fall back to the item. A flyout
 * link is written to the entry, tested, and taken back if it leads to another tool bar. Button
 * size comes from the display preferences and not from the items.
 */
#include "automation/CHmCadToolbarPlacement.h"

#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadMenuParts.h"
#include "kernel/CHmPreferences.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include <limits>

#include <QCoreApplication>

namespace HmMenuParts {

namespace {

using Bar = HolderView<CHmUIToolbarItemImpl>;
using BarPtr = std::shared_ptr<CHmUIToolbarItemImpl>;

// Orientations share one int with Qt's tool bar areas, which are 1, 2, 4 and 8. 16 is the next
// free bit, so floating can never be taken for a side.
constexpr int kFloating = 16;
// The type of an entry that opens another tool bar.
constexpr int kFlyoutType = 2;

// The functions here belong to no QObject class, so the translation context is given by hand.
// Placeholders such as %1 are filled after the translation, which lets a language move them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCadToolbar", text);
}

// The cast is unchecked: the members added here may go only into the table of an object that is a
// view of a tool bar item.
Bar& BarOf(CHmDispatch& self)
{
    return static_cast<Bar&>(self);
}

// The tool bar's widget in the main window; null before it was first made.
CHmToolBarImpl* WidgetOf(const CHmUIToolbarItemImpl& bar)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    // Qt takes a null name as a match for any child, so without this test a tool bar that has no
    // object name could be given the widget of another.
    if (!window || bar.GetObjectName().isEmpty())
        return nullptr;
    // A floating tool bar is still a child of the main window, so the same search finds docked and
    // floating ones. Those deeper in the window are left out.
    return window->findChild<CHmToolBarImpl*>(bar.GetObjectName(), Qt::FindDirectChildrenOnly);
}

// The widget while the user sees it.
CHmToolBarImpl* ShownWidgetOf(const CHmUIToolbarItemImpl& bar)
{
    CHmToolBarImpl* widget = WidgetOf(bar);
    // isVisible is also false for a docked tool bar whose window is hidden, so being set to show
    // is not enough to count as seen.
    return widget && widget->isVisible() ? widget : nullptr;
}

// Where the tool bar is: the widget's side or floating when it has one,
// else what its item keeps.
int OrientationOf(const CHmUIToolbarItemImpl& bar)
{
    // The widget comes first: with 4 (top) in the item and the widget standing in the left area,
    // the answer is 1. A hidden widget counts too, as it still has its area.
    CHmToolBarImpl* widget = WidgetOf(bar);
    if (!widget)
        return bar.orientation;
    if (widget->isFloating())
        return kFloating;
    // The window needs no null test here, because WidgetOf finds a widget only when there is a
    // window.
    const Qt::ToolBarArea area = CHmMainWindowImpl::Instance()->toolBarArea(widget);
    // Qt gives NoToolBarArea for a tool bar that is not in the window's layout, and the item's
    // value is then the only one there is.
    return area == Qt::NoToolBarArea ? bar.orientation : int(area);
}

// Puts the widget where the item now says: floating at its place, or docked
// at its side. It stays shown or hidden as it was.
void Replace(CHmUIToolbarItemImpl& bar)
{
    // The caller must have written the new placement to the item before, as the item is all this
    // goes by.
    CHmToolBarImpl* widget = WidgetOf(bar);
    if (!widget)
        return; // placed from the item when it is made
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (bar.orientation == kFloating && widget->isFloating()) {
        // Moved, it keeps its window.
        widget->move(window->FloatingToolBarPlace(widget->windowTitle(), QPoint(bar.defX, bar.defY)));
        return;
    }
    // Read before the flags change below, after which the widget can no longer tell whether it was
    // shown.
    const bool shown = widget->isVisible();
    // Only the way from floating to docked needs this. Qt::Widget drops the window flags that made
    // the tool bar a window of its own.
    if (bar.orientation != kFloating && widget->isFloating())
        widget->setWindowFlags(Qt::Widget); // back into the window's layout
    window->PlaceToolBar(widget);
    // Changing the window flags hid it.
    if (shown)
        widget->setVisible(true);
    if (bar.orientation != kFloating) {
        window->RearrangeToolBars(Qt::ToolBarArea(bar.orientation));
        // The item takes over the side where the widget really ended up. If the layout gave it
        // none, OrientationOf returns the item's own value and nothing changes.
        bar.orientation = OrientationOf(bar);
    }
}

// A getter of the tool bar's widget on screen, refused while it is not seen.
void ScreenValue(CHmMemberTable& table, const char* name, int32_t dispid, int (*value)(const QWidget&))
{
    // value is a plain function pointer, so it can be copied into the handler and outlive this
    // call; a lambda passed for it must capture nothing.
    table.Add(QString::fromLatin1(name), dispid).get = [value](CHmDispatch& self, CHmDispVariant& result) {
        return BarOf(self).WithHolder([&](CHmUIImpl&, const BarPtr& bar) {
            const CHmToolBarImpl* widget = ShownWidgetOf(*bar);
            if (!widget)
                return HmCadRefuse(E_FAIL, Tr("The tool bar \"%1\" is not on screen.").arg(bar->GetName()));
            result = CHmDispVariant::I4(value(*widget));
            return S_OK;
        });
    };
}

// left or top of a floating tool bar: the place of its item, or of its
// widget on screen. A docked one has its side and no place of its own.
void PlaceMember(CHmMemberTable& table, const char* name, int32_t dispid, bool horizontal)
{
    // One reference serves both handlers, and nothing else is added to the table while it is in
    // use.
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [horizontal](CHmDispatch& self, CHmDispVariant& result) {
        return BarOf(self).WithHolder([&](CHmUIImpl&, const BarPtr& bar) {
            // A tool bar in view is measured whether it floats or is docked, and the answer is its
            // upper left corner in screen coordinates. The side matters only once it is out of
            // view.
            if (const CHmToolBarImpl* widget = ShownWidgetOf(*bar)) {
                const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
                result = CHmDispVariant::I4(horizontal ? corner.x() : corner.y());
                return S_OK;
            }
            if (OrientationOf(*bar) != kFloating)
                return HmCadRefuse(E_FAIL, Tr("The tool bar \"%1\" is docked and not on screen: it has no place.")
                                               .arg(bar->GetName()));
            result = CHmDispVariant::I4(horizontal ? bar->defX : bar->defY);
            return S_OK;
        });
    };
    member.put = [horizontal](CHmDispatch& self, const CHmDispVariant& value) {
        int32_t place = 0;
        const HRESULT hr = HmFromVariant(value, place);
        if (HmFailed(hr))
            return hr;
        return BarOf(self).WithHolder([&](CHmUIImpl&, const BarPtr& bar) {
            // OrientationOf is asked rather than the item, because the widget may float while the
            // item still keeps a side.
            if (OrientationOf(*bar) != kFloating)
                return HmCadRefuse(E_FAIL, Tr("The tool bar \"%1\" is docked; float it (Float) to move it.")
                                               .arg(bar->GetName()));
            // Brings the item into line with a floating widget. With 4 left in the item, Replace
            // would dock the tool bar at the top instead of moving it.
            bar->orientation = kFloating;
            (horizontal ? bar->defX : bar->defY) = place;
            // Only one coordinate was changed; the other is taken from the item as it was kept.
            Replace(*bar);
            return S_OK;
        });
    };
}

// Shared by FloatingRows and Float so that both refuse 0 and negative counts alike. After a
// refusal rows may hold the refused number, so callers return before using it.
HRESULT ReadRows(const CHmDispVariant& value, int32_t& rows)
{
    const HRESULT hr = HmFromVariant(value, rows);
    if (HmFailed(hr))
        return hr;
    if (rows < 1)
        return HmCadRefuse(E_INVALIDARG, Tr("A tool bar has at least one row, not %1.").arg(rows));
    return S_OK;
}

// The Toolbar and the Toolbars objects both answer from here, so they cannot disagree.
CHmDispVariant LargeButtons()
{
    return CHmDispVariant::Bool(HmToolMatrix::UseLargeButtons());
}

} // namespace

int HmOrientationOfDockStatus(int32_t status)
{
    switch (status) {
    case acToolbarDockTop: return Qt::TopToolBarArea;
    case acToolbarDockBottom: return Qt::BottomToolBarArea;
    case acToolbarDockLeft: return Qt::LeftToolBarArea;
    case acToolbarDockRight: return Qt::RightToolBarArea;
    case acToolbarFloating: return kFloating;
    // 0 is none of the sides and not the floating value either, so Dock can test for it.
    default: return 0;
    }
}

// Not a full reverse of the function above: bottom goes 1 to 8 and back to 1, but an unknown
// status such as 9 becomes 0 and comes back as 4, floating.
int32_t HmDockStatusOfOrientation(int orientation)
{
    switch (orientation) {
    case Qt::TopToolBarArea: return acToolbarDockTop;
    case Qt::BottomToolBarArea: return acToolbarDockBottom;
    case Qt::LeftToolBarArea: return acToolbarDockLeft;
    case Qt::RightToolBarArea: return acToolbarDockRight;
    default: return acToolbarFloating;
    }
}

void AddToolbarPlacement(CHmMemberTable& table)
{
    CHmMemberTableBuilder<CHmDispatch> b(table);
    HolderValue<CHmUIToolbarItemImpl>(table, "DockStatus", 1610743817,
                                      [](CHmUIImpl&, const CHmUIToolbarItemImpl& bar) {
                                          // Taken from the widget when there is one, so it follows
                                          // a tool bar whose item has not been told of a move.
                                          return CHmDispVariant::I4(HmDockStatusOfOrientation(OrientationOf(bar)));
                                      });
    HolderValue<CHmUIToolbarItemImpl>(table, "LargeButtons", 1610743818,
                                      [](CHmUIImpl&, const CHmUIToolbarItemImpl&) { return LargeButtons(); });
    PlaceMember(table, "left", 1610743819, true);
    PlaceMember(table, "top", 1610743821, false);
    ScreenValue(table, "Width", 1610743823, [](const QWidget& widget) { return widget.width(); });
    ScreenValue(table, "Height", 1610743824, [](const QWidget& widget) { return widget.height(); });

    // The rows are kept for the tool bar's next floating layout; the tool
    // bar on screen lays its buttons out in one line.
    HolderValue<CHmUIToolbarItemImpl>(table, "FloatingRows", 1610743825,
                                      [](CHmUIImpl&, const CHmUIToolbarItemImpl& bar) {
                                          // An item can hold 0 rows or fewer if none were set. It
                                          // is reported as 1, the lowest count the setter accepts.
                                          return CHmDispVariant::I4(std::max(1, bar.rows));
                                      });
    table.Add(QStringLiteral("FloatingRows"), 1610743825).put = [](CHmDispatch& self, const CHmDispVariant& value) {
        int32_t rows = 0;
        const HRESULT hr = ReadRows(value, rows);
        if (HmFailed(hr))
            return hr;
        return BarOf(self).WithHolder([&](CHmUIImpl&, const BarPtr& bar) {
            bar->rows = rows;
            return S_OK;
        });
    };

    // The help string is the description of the tool bar's own definition;
    // the status bar shows it while the pointer is over the tool bar.
    HolderValue<CHmUIToolbarItemImpl>(table, "HelpString", 1610743827,
                                      [](CHmUIImpl&, const CHmUIToolbarItemImpl& bar) {
                                          const CHmUIItemDefinitionImpl* definition = bar.GetDefinition().get();
                                          // A tool bar without a definition has an empty help
                                          // string and is no error.
                                          return CHmDispVariant::String(definition ? definition->GetDescription()
                                                                                   : QString());
                                      });
    table.Add(QStringLiteral("HelpString"), 1610743827).put = [](CHmDispatch& self, const CHmDispVariant& value) {
        QString help;
        const HRESULT hr = HmFromVariant(value, help);
        if (HmFailed(hr))
            return hr;
        return BarOf(self).WithHolder([&](CHmUIImpl& manager, const BarPtr& bar) {
            // Only the help string is passed; the place of the macro stays null.
            SetEntryText(manager, *bar, nullptr, &help);
            // The widget keeps its own copy of the text as its status tip, so one that already
            // exists has to be told as well.
            if (CHmToolBarImpl* widget = WidgetOf(*bar))
                widget->setStatusTip(help);
            return S_OK;
        });
    };

    b.Method("Dock", 1610743831, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
        int32_t side = 0;
        const HRESULT hr = HmFromVariant(args[0], side);
        if (HmFailed(hr))
            return hr;
        const int orientation = HmOrientationOfDockStatus(side);
        // Floating is a valid dock status but no side. Dock(1) gives 8 and goes on, Dock(4) gives
        // 16 and is refused, and Dock(7) gives 0 and is refused too.
        if (orientation == 0 || orientation == kFloating)
            return HmCadRefuse(E_INVALIDARG,
                               Tr("%1 is no side to dock at (0 top, 1 bottom, 2 left, 3 right).").arg(side));
        return BarOf(self).WithHolder([&](CHmUIImpl&, const BarPtr& bar) {
            bar->orientation = orientation;
            // After the tool bars already on that side.
            bar->dockRow = 0;
            // The largest int stands behind any real column. Row and column must be set before
            // Replace, which has the window arrange that side.
            bar->dockColumn = std::numeric_limits<int>::max();
            Replace(*bar);
            return S_OK;
        });
    });
    // The arguments are top, left and rows, while the item keeps x before y: Float(100, 250, 2)
    // sets defX to 250, defY to 100 and rows to 2. All three are read before the item is touched,
    // so a bad one leaves it as it was.
    b.Method("Float", 1610743832, 3, 3, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
        int32_t top = 0;
        int32_t left = 0;
        int32_t rows = 0;
        HRESULT hr = HmFromVariant(args[0], top);
        if (HmSucceeded(hr))
            hr = HmFromVariant(args[1], left);
        if (HmSucceeded(hr))
            hr = ReadRows(args[2], rows);
        if (HmFailed(hr))
            return hr;
        return BarOf(self).WithHolder([&](CHmUIImpl&, const BarPtr& bar) {
            bar->orientation = kFloating;
            bar->defX = left;
            bar->defY = top;
            bar->rows = rows;
            Replace(*bar);
            return S_OK;
        });
    });
}

void AddFlyoutAttachment(CHmMemberTable& table)
{
    CHmMemberTableBuilder<CHmDispatch>(table).Method(
        "AttachToolbarToFlyout", 1610743823, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            QString groupName;
            QString toolbarName;
            HRESULT hr = HmFromVariant(args[0], groupName);
            if (HmSucceeded(hr))
                hr = HmFromVariant(args[1], toolbarName);
            if (HmFailed(hr))
                return hr;
            // As with BarOf the cast is unchecked, so this member fits only the table of a tool
            // bar entry.
            auto& entry = static_cast<EntryView<CHmUIToolbarItemImpl>&>(self);
            return entry.WithItem([&](CHmUIImpl& manager, const BarPtr& item, const BarPtr& holder) {
                if (!holder)
                    return Gone(ItemWords<CHmUIToolbarItemImpl>::kNoHolder);
                if (item->IsSeparator())
                    return HmCadRefuse(E_FAIL, Tr("A separator cannot open a tool bar."));
                BarPtr linked;
                // Names are compared whole and with their case. If several tool bars match, the
                // first one met is kept, because linked is set only while it is null.
                for (CHmUIGroupImpl* group : manager.GetGroups(true))
                    if (group->GetName() == groupName)
                        for (const BarPtr& candidate : group->GetToolbars().Items())
                            if (candidate && candidate->GetName() == toolbarName && !linked)
                                linked = candidate;
                if (!linked)
                    return HmCadRefuse(E_INVALIDARG, Tr("The menu group \"%1\" has no tool bar \"%2\".")
                                                         .arg(groupName, toolbarName));
                // Compared by address and not by name, since tool bars of different groups may
                // share a name.
                if (linked == holder)
                    return HmCadRefuse(E_INVALIDARG, Tr("The tool bar \"%1\" cannot open out of itself.")
                                                         .arg(toolbarName));
                // Both old values are kept, as the link can be tested only after it has been
                // written.
                const QString before = item->GetLinkedToolbar();
                const int typeBefore = item->GetType();
                item->SetLinkedToolbar(linked->GetUid());
                item->SetType(kFlyoutType);
                // The link is by id: another group's tool bar of the same id
                // would be found first.
                if (linked->GetUid().isEmpty() || HmToolMatrix::FindLinkedToolbar(*item) != linked) {
                    // Say two groups each have a tool bar of id X and the second is wanted. The
                    // search by id stops at the first, which is not linked, so the entry gets its
                    // old link and type back and the caller is told.
                    item->SetLinkedToolbar(before);
                    item->SetType(typeBefore);
                    return HmCadRefuse(E_FAIL, Tr("The tool bar \"%1\" cannot be told from another of its id.")
                                                   .arg(toolbarName));
                }
                // Reached only with a link that holds, so the widget is never filled from one that
                // is taken back.
                HmLiveUI::RefillToolbarWidget(*holder);
                return S_OK;
            });
        });
}

void AddToolbarsButtonSize(CHmMemberTable& table)
{
    CHmMember& member = table.Add(QStringLiteral("LargeButtons"), 1610743813);
    // The object is not used: the size is the same for each menu group's collection.
    member.get = [](CHmDispatch&, CHmDispVariant& result) {
        result = LargeButtons();
        return S_OK;
    };
    // The display preference every tool bar follows: they are built again
    // with the new size.
    member.put = [](CHmDispatch&, const CHmDispVariant& value) {
        VARIANT_BOOL large = VARIANT_FALSE;
        const HRESULT hr = HmFromVariant(value, large);
        if (HmFailed(hr))
            return hr;
        CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
        // Without preferences there is nowhere to keep the size, so the setter refuses rather than
        // report a success that changed nothing.
        if (!display)
            return HmCadRefuse(E_FAIL, Tr("There are no display preferences to keep the button size."));
        display->SetUseLargeToolbarsButtons(large != VARIANT_FALSE);
        return S_OK;
    };
}

} // namespace HmMenuParts
