/*
 * Shows the layouts of one document as tabs and turns clicks on them into requests to the
 * sheet-control command. UpdateTabs rebuilds the row and files each layout's handle as its tab's
 * data; LayoutOfTab later turns that handle back into an id. A change of the current tab goes
 * through OnTabChanged to Activate, which notes the layout being left and sends the request. The
 * context menu stores the handle of the clicked tab, and its queued slots resolve it again when
 * they run, so a layout deleted meanwhile comes out as an empty name and the slot gives up.
 */
#include "ui/layouttabs/CHmTabBar.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmPreferences.h"
#include "ui/CHmUIServices.h"
#include "ui/dialogs/CHmDlgLayoutMoveCopy.h"
#include "ui/dialogs/CHmDlgLayoutRename.h"
#include "ui/layouttabs/CHmLayoutRenameControl.h"
#include "ui/layouttabs/HmSheetControl.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>

namespace {

QWidget* MainWidget()
{
    CHmMainFrame* frame = HmUI::MainFrame();
    return frame ? frame->GetWidget() : nullptr;
}

} // namespace

CHmTabBar::CHmTabBar(CHmDocument* document, QWidget* parent) : QTabBar(parent), m_document(document)
{
    setObjectName(QStringLiteral("LayoutTabBar"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    setUsesScrollButtons(true);
    setShape(QTabBar::TriangularSouth);
    // A click on a tab leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    setVisible(!display || display->GetDisplayLayoutTabs());
    connect(this, &QTabBar::currentChanged, this, &CHmTabBar::OnTabChanged);
    // The first tab added becomes current and would emit currentChanged, which is already
    // connected. This tab has no handle yet; it stands in until UpdateTabs fills the bar.
    const QSignalBlocker blocked(this);
    addTab(tr("Model"));
}

OdDbDatabase* CHmTabBar::Database() const
{
    return HmSheetControl::DatabaseOf(m_document);
}

OdDbObjectId CHmTabBar::LayoutOfTab(int index) const
{
    if (index < 0 || index >= count())
        return OdDbObjectId();
    // A tab without data reads as handle 0, for which LayoutOfHandle gives a null id.
    return HmSheetControl::LayoutOfHandle(Database(), tabData(index).toULongLong());
}

OdDbObjectId CHmTabBar::GetClickedLayout() const
{
    return HmSheetControl::LayoutOfHandle(Database(), m_clickedHandle);
}

void CHmTabBar::UpdateTabs()
{
    // Removing and adding tabs and setting the current one all emit currentChanged; unblocked, a
    // mere refresh would send activation requests to the drawing.
    const QSignalBlocker blocked(this);
    while (count() > 0)
        removeTab(0);
    OdDbDatabase* db = Database();
    if (!db)
        return;
    try {
        const std::vector<OdDbObjectId> layouts = HmSheetControl::LayoutsInTabOrder(db);
        QStringList names;
        for (const OdDbObjectId& id : layouts) {
            const QString name = HmSheetControl::LayoutName(id);
            const bool model = HmSheetControl::IsModelLayout(db, id);
            names.append(model && name == QLatin1String("Model") ? tr("Model") : name);
        }
        // These are display texts, cut or padded where needed. Requests therefore take the stored
        // name through the tab's handle instead of the tab's text.
        const QStringList texts = HmSheetControl::TabTexts(names);
        const OdDbObjectId current = db->currentLayoutId();
        // Tab 0 stays current when the drawing's current layout is not in the list.
        int currentIndex = 0;
        for (size_t i = 0; i < layouts.size(); ++i) {
            const int index = addTab(texts[int(i)]);
            setTabData(index, QVariant::fromValue<qulonglong>(OdUInt64(layouts[i].getHandle())));
            if (layouts[i] == current)
                currentIndex = index;
        }
        setCurrentIndex(currentIndex);
    } catch (const OdError&) {
        // A drawing being torn down has no layouts to show.
    }
    Place();
}

void CHmTabBar::Place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += tabSizeHint(i).width();
    const int height = count() > 0 ? tabRect(count() - 1).height() : 0;
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    // Beside the horizontal scroll bar the tabs take at most two thirds.
    if (display && display->GetDisplayScrollBars())
        width = qMin(width, (2 * window->width()) / 3);
    // With scroll bars shown, a window 900 wide and tabs 700 wide in total, the bar is min(700,
    // 600) = 600 wide. Without the scroll bars it would be 700, and the window's own width is the
    // limit in either case.
    setGeometry(0, window->height() - height, qMin(width, window->width()), height);
}

void CHmTabBar::Activate(const QString& layoutName, bool fromTab)
{
    OdDbDatabase* db = Database();
    // Read before the request goes out, while the layout being left is still the active one.
    const OdDbObjectId block = db ? db->getActiveLayoutBTRId() : OdDbObjectId();
    // A tab chosen while the model layout is active keeps the previous sheet;
    // the menu's entries remember whatever was active.
    if (!block.isNull() && !(fromTab && block == db->getModelSpaceId())) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject());
        if (!record.isNull())
            m_previousLayout = record->getLayoutId();
    }
    HmSheetControl::Send(m_document, QStringLiteral("_ACTIVATE"), {layoutName});
}

void CHmTabBar::OnTabChanged(int)
{
    try {
        // The model tab may show a translated text, but the request carries the name stored in the
        // drawing.
        const QString name = HmSheetControl::LayoutName(LayoutOfTab(currentIndex()));
        if (name.isEmpty())
            return;
        Activate(name, true);
    } catch (const OdError&) {
    }
}

int CHmTabBar::TabAt(const QPoint& position) const
{
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(position))
            return i;
    return -1;
}

void CHmTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Cleared first, so that a click beside the tabs does not leave the target of an earlier menu
    // in place.
    m_clickedTab = 0;
    m_clickedHandle = 0;
    const int index = TabAt(event->pos());
    if (index < 0)
        return;
    m_clickedTab = index;
    m_clickedHandle = tabData(index).toULongLong();
    // LayoutsInTabOrder puts the model layout first, so tab 0 cannot be deleted, renamed, moved or
    // copied from this menu.
    const bool first = index == 0;
    // The page layout and print entries send macros that name no layout, so they are enabled just
    // for the tab that is current.
    const bool current = index == currentIndex();
    auto* menu = new QMenu(MainWidget());
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    const auto add = [this, menu](const QString& label, void (CHmTabBar::*slot)(), bool enabled) {
        auto* action = new QAction(label, this);
        action->setToolTip(label);
        action->setEnabled(enabled);
        // Run once the menu, deleted when it has closed, is done with the
        // click: the entries open dialogs and run commands.
        connect(action, &QAction::triggered, this, slot, Qt::QueuedConnection);
        // The action dies with the menu, so that menus do not pile actions up on the bar.
        connect(menu, &QObject::destroyed, action, &QObject::deleteLater);
        menu->addAction(action);
    };
    add(tr("New"), &CHmTabBar::OnNewLayout, true);
    add(tr("From Template..."), &CHmTabBar::OnFromTemplate, true);
    add(tr("Delete"), &CHmTabBar::OnDelete, !first);
    add(tr("Rename"), &CHmTabBar::OnRename, !first);
    add(tr("Move or Copy..."), &CHmTabBar::OnMoveCopy, !first);
    menu->addSeparator();
    // A previous sheet that has been deleted gives an empty name, and the model layout has its own
    // entry; both disable this one.
    const bool previous = !HmSheetControl::LayoutName(m_previousLayout).isEmpty()
                          && !HmSheetControl::IsModelLayout(Database(), m_previousLayout);
    add(tr("Activate Previous Sheet"), &CHmTabBar::OnActivatePrevious, previous);
    if (currentIndex() != 0)
        add(tr("Activate Model Tab"), &CHmTabBar::OnActivateModel, true);
    menu->addSeparator();
    // Page set-ups live in the layouts themselves: there are no print
    // configurations to manage instead. The plot preview follows.
    add(tr("Page Layout Manager..."), &CHmTabBar::OnPageSetupManager, current);
    add(tr("Print..."), &CHmTabBar::OnPlot, current);
    add(tr("Print Preview..."), &CHmTabBar::OnPreview, current);
    menu->addSeparator();
    add(tr("Hide Sheet and Model Tabs"), &CHmTabBar::OnHide, true);
    m_lastMenu = menu;
    // popup() returns at once, so the chosen slot runs after this handler has ended. The pointer
    // kept in m_lastMenu clears itself when the menu is deleted.
    menu->popup(QCursor::pos());
    event->accept();
}

void CHmTabBar::NewLayout(const QString& subOption)
{
    // Paper sheets alone count towards the new name: with "Sheet1" and "Sheet2" present the
    // request carries "Sheet3".
    QStringList names;
    for (const OdDbObjectId& id : HmSheetControl::LayoutsInTabOrder(Database()))
        if (!HmSheetControl::IsModelLayout(Database(), id))
            names.append(HmSheetControl::LayoutName(id));
    HmSheetControl::Send(m_document, subOption, {HmSheetControl::NextLayoutName(names)});
}

void CHmTabBar::OnNewLayout()
{
    NewLayout(QStringLiteral("_NEW"));
}

void CHmTabBar::OnFromTemplate()
{
    NewLayout(QStringLiteral("_TEMPLATE"));
}

void CHmTabBar::OnDelete()
{
    const QString name = HmSheetControl::LayoutName(GetClickedLayout());
    if (name.isEmpty())
        return;
    // Cancel is the default button, so pressing Enter at once deletes nothing.
    const auto answer = QMessageBox::warning(
        MainWidget(), QCoreApplication::applicationName(),
        tr("This action will permanently delete sheet: %1. Do you want to continue?").arg(name),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Cancel)
        HmSheetControl::Send(m_document, QStringLiteral("_DELETE"), {name});
}

void CHmTabBar::OnRename()
{
    const OdDbObjectId layout = GetClickedLayout();
    const QString name = HmSheetControl::LayoutName(layout);
    if (name.isEmpty())
        return;
    CHmDlgLayoutRename dialog(m_document, layout, MainWidget());
    dialog.setWindowFlags(dialog.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    // An accepted rename rebuilds the row here, so that the tab shows the new name.
    if (dialog.exec() == QDialog::Accepted)
        UpdateTabs();
}

void CHmTabBar::OnMoveCopy()
{
    const OdDbObjectId layout = GetClickedLayout();
    if (HmSheetControl::LayoutName(layout).isEmpty())
        return;
    CHmDlgLayoutMoveCopy dialog(m_document, layout, MainWidget());
    dialog.setWindowFlags(dialog.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    dialog.exec();
}

void CHmTabBar::OnActivatePrevious()
{
    const QString name = HmSheetControl::LayoutName(m_previousLayout);
    if (name.isEmpty())
        return;
    // Passing false makes Activate remember the layout being left, even the model layout. Between
    // two sheets, choosing the entry repeatedly therefore switches back and forth.
    Activate(name, false);
}

void CHmTabBar::OnActivateModel()
{
    OdDbDatabase* db = Database();
    if (!db)
        return;
    // The model layout is reached through its block record, which works whatever the tabs hold at
    // the moment.
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject());
    const QString name = model.isNull() ? QString() : HmSheetControl::LayoutName(model->getLayoutId());
    if (name.isEmpty())
        return;
    Activate(name, false);
}

const QString& CHmTabBar::PreviewMacro()
{
    static const QString macro = QStringLiteral("^P_.PREVIEW");
    return macro;
}

void CHmTabBar::OnPageSetupManager()
{
    HmSheetControl::SendMacro(HmUI::ActiveDocument(), QStringLiteral("^P_.PAGELAYOUT"));
}

void CHmTabBar::OnPlot()
{
    HmSheetControl::SendMacro(HmUI::ActiveDocument(), QStringLiteral("^P_.PRINT"));
}

void CHmTabBar::OnPreview()
{
    HmSheetControl::SendMacro(HmUI::ActiveDocument(), PreviewMacro());
}

void CHmTabBar::OnHide()
{
    if (CHmPreferencesDisplay* display = HmUI::DisplayPreferences())
        display->SetDisplayLayoutTabs(false);
}

void CHmTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = TabAt(event->position().toPoint());
    // -1 is a click beside the tabs and 0 is the model tab; neither opens an editor.
    if (index <= 0)
        return;
    // The editor is a child of the bar and deletes itself on closing, so no pointer to it is kept.
    auto* editor = new CHmLayoutRenameControl(tabText(index), index, this);
    editor->Start();
}
