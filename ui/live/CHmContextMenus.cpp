/*
 * Decides what the right and middle buttons and double clicks do in a drawing view. ViewButtons
 * catches the mouse events of a view and asks ShowShortcutMenu first for a plain right click; when
 * that returns false, ExecuteButtonAction runs the action the customization gives the button.
 * Shortcut menus are assembled by CollectContextMenuItems from copies of the groups' entries plus
 * those of add-ons, and shown by PopUpMenu. Both ShowShortcutMenu and ExecuteButtonAction read
 * SHORTCUTMENU, and they must test its bits for the same situations. ExecuteMenuCommand stands
 * apart: it reads or changes the marks at the start of a menu entry's name.
 */
#include "ui/live/CHmContextMenus.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "input/CHmMainTracker.h"
#include "input/CHmUserIOImpl.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/HmDieselHook.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmDynamicLists.h"
#include "ui/live/CHmLiveActions.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

// SHORTCUTMENU bits.
constexpr int kDefaultMenu = 1;
// Allows the menu for selected objects while no command runs.
constexpr int kEditMenus = 2;
// Allows the menu while a command runs; a command carrying kCommandWantsMenu gets it without this
// bit.
constexpr int kCommandMenu = 4;
// Makes the click an Enter while the running command's prompt offers no keywords. The fallback
// setting 11 is 1 + 2 + 8: the bit for command menus is off, yet a prompt with keywords still gets
// its menu, because this bit is looked at first.
constexpr int kEnterWithoutKeywords = 8;
// The running command's flag that asks for its menu whatever SHORTCUTMENU says.
constexpr OdUInt32 kCommandWantsMenu = 1u << 28;

QString TypedText()
{
    auto* line = qobject_cast<CHmCommandLine*>(HmUI::CommandLine());
    return line ? line->GetInputText().qstring() : QString();
}

std::vector<OdDbObjectId> SelectedIds(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    CHmMainSelectionSet* selection = own ? own->GetMainSelectionSet() : nullptr;
    return selection ? selection->GetIds() : std::vector<OdDbObjectId>();
}

// Add-on extensions receive the selection as plain handle numbers, in the order of the ids.
std::vector<unsigned long long> Handles(const std::vector<OdDbObjectId>& ids)
{
    std::vector<unsigned long long> handles;
    handles.reserve(ids.size());
    for (const OdDbObjectId& id : ids)
        handles.push_back(OdUInt64(id.getHandle()));
    return handles;
}

QString RunningCommandName(CHmDocument* document)
{
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    return context ? context->GetCurrentCommandName().qstring() : QString();
}

bool RunningCommandWantsMenu(CHmDocument* document)
{
    const QString name = RunningCommandName(document);
    if (name.isEmpty())
        return false;
    OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString(name));
    // A name the command stack does not know gives a null command, which asks for no menu.
    return !command.isNull() && (command->flags() & kCommandWantsMenu);
}

// A copy of a menu entry (and its sub-entries) for an assembled menu: not
// filed in any group, so it neither takes a uid nor moves its definition.
std::shared_ptr<CHmUIMenuItemImpl> CopyEntry(const CHmUIMenuItemImpl& from, int type)
{
    auto copy = std::make_shared<CHmUIMenuItemImpl>();
    copy->SetType(type);
    copy->SetName(from.GetName());
    copy->SetDefinition(from.GetDefinition().ptr());
    copy->SetObsolete(from.IsObsolete());
    for (const auto& sub : from.GetSubItems().Items())
        if (sub)
            copy->GetSubItems().Append(CopyEntry(*sub, sub->GetType()));
    return copy;
}

std::shared_ptr<CHmUIMenuItemImpl> Separator(int type)
{
    auto separator = std::make_shared<CHmUIMenuItemImpl>();
    separator->SetType(type);
    separator->MakeSeparator();
    return separator;
}

// The first context menu of the kind in the collection; object and command
// menus must serve the given object type or command (ignoring case).
std::shared_ptr<CHmUIMenuItemImpl> FindContextMenu(const CHmUIMenuItemCollectionImpl& menus, int kind,
                                                   const QString& objectType, const QString& command)
{
    // Menus of the kinds other than 5 and 6 match by their kind alone.
    for (const auto& menu : menus.Items()) {
        if (!menu || menu->GetType() != kind)
            continue;
        if (kind == 5) {
            if (objectType.isEmpty())
                return nullptr;
            if (menu->GetObjectType().compare(objectType, Qt::CaseInsensitive) != 0)
                continue;
        } else if (kind == 6) {
            // Command menus are named by an alias "COMMAND_<name>".
            if (command.isEmpty())
                return nullptr;
            bool serves = false;
            // One matching alias is enough: for the command LINE, "command_line" serves as well as
            // "COMMAND_LINE".
            for (const QString& alias : menu->GetAliases())
                serves = serves || alias.compare(QLatin1String("COMMAND_") + command, Qt::CaseInsensitive) == 0;
            if (!serves)
                continue;
        }
        return menu;
    }
    return nullptr;
}

// The entry an add-on's extension gives, between separators.
void AddExtensionEntry(CHmUIMenuItemImpl& menu, CHmUIContextMenuExtension* extension, int kind,
                       const QString& objectType, const std::vector<unsigned long long>& ids)
{
    if (!extension)
        return;
    // Only an item this program made can be copied into the menu.
    if (auto* entry = dynamic_cast<CHmUIMenuItemImpl*>(extension->GetMenuItem(objectType, ids))) {
        menu.GetSubItems().Append(Separator(kind));
        menu.GetSubItems().Append(CopyEntry(*entry, kind));
        menu.GetSubItems().Append(Separator(kind));
    }
    // Called after the copy has been taken, and also when the item could not be copied, so each
    // GetMenuItem call here is followed by one Done.
    extension->Done();
}

bool IsOfPrompt(const QString& prompt, const char* word)
{
    // The word must be one that is translated in the CHmUserIOImpl context, blank included. The
    // prompt matches when it is that translation behind a line break, in whatever case.
    const QString translated = QCoreApplication::translate("CHmUserIOImpl", word);
    return prompt.compare(QLatin1Char('\n') + translated, Qt::CaseInsensitive) == 0;
}

int ClickKind(Qt::KeyboardModifiers modifiers)
{
    // No modifier gives 0, Shift 1, Ctrl 2 and both 3. ExecuteButtonAction uses the number to pick
    // a group's list of clicks.
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) + ((modifiers & Qt::ControlModifier) ? 2 : 0);
}

// AttachViewButtons looks for a child of this name to see whether a view already has its filter.
constexpr const char* kViewButtonsName = "CHmViewButtons";

// The right and middle buttons of one drawing view.
class ViewButtons : public QObject
{
public:
    // As a child of the view, the filter is deleted together with it.
    explicit ViewButtons(QWidget* view) : QObject(view)
    {
        setObjectName(QLatin1String(kViewButtonsName));
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        // Until there is a manager the events go on to the view untouched.
        CHmUI* ui = HmLiveUI::Manager();
        if (!ui)
            return false;
        // Qt does not support exceptions leaving an event handler, so drawing errors are caught
        // and reported here.
        try {
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const int kind = ClickKind(mouse->modifiers());
                if (mouse->button() == Qt::RightButton) {
                    // A long press already showed the menu; with SHORTCUTMENU's
                    // time-sensitive click a quick one is Enter.
                    CHmMainTracker* tracker = CHmMainTracker::Of(qobject_cast<QWidget*>(watched));
                    if (tracker && tracker->OnRightRelease(mouse))
                        return true;
                    // A click with Shift or Ctrl skips the shortcut menu and goes straight to the
                    // button's action. A plain click gets there when ShowShortcutMenu reports that
                    // it did nothing.
                    if (kind != 0 || !ui->ShowShortcutMenu())
                        ui->ExecuteButtonAction(2, kind);
                    return true;
                }
                // While MBUTTONPAN is not 0, a plain release of the middle button is left to the
                // view; with a modifier it runs the button's action in either case.
                if (mouse->button() == Qt::MiddleButton && (kind != 0 || HmInputAppInt(u"MBUTTONPAN", 1) == 0)) {
                    ui->ExecuteButtonAction(3, kind);
                    return true;
                }
            } else if (event->type() == QEvent::MouseButtonDblClick) {
                const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
                if (button == Qt::MiddleButton) {
                    ui->ExecuteMiddleButtonDoubleClick();
                    return true;
                }
                // A left double click is the main tracker's: it edits the picked object.
            } else if (event->type() == QEvent::ContextMenu) {
                return true; // the release shows the menu
            }
        } catch (const OdError& error) {
            std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
        }
        // Also reached after a caught error, so the view then still receives the event.
        return false;
    }
};

} // namespace

// ---- helpers --------------------------------------------------------------------------------------

namespace HmLiveUI {

// An assembled menu's item has no other holder once the caller returns, so ownsItem makes the menu
// keep it alive. The result tells whether a menu was put up, not what was picked: popup() returns
// before the user chooses. Without a main window or an item nothing is shown and the result is
// null.
CHmMenuImpl* PopUpMenu(const std::shared_ptr<CHmUIMenuItemImpl>& item, bool ownsItem)
{
    CHmMainFrame* frame = HmUI::MainFrame();
    QWidget* parent = frame ? frame->GetWidget() : nullptr;
    if (!parent || !item)
        return nullptr;
    auto* menu = new CHmMenuImpl(item, parent);
    if (ownsItem)
        menu->SetOwnedItem(item);
    // Deleted once closed and once the picked entry's command has ended.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { CHmMenuImpl::Retire(menu); });
    menu->popup(QCursor::pos());
    return menu;
}

// Gives the name under which the selection's object menu is looked up. The name is empty for an
// empty selection, for an object that cannot be opened and for objects of different classes, and
// the caller then adds no object menu.
QString ObjectTypeName(const std::vector<OdDbObjectId>& ids, OdDbDatabase* database)
{
    if (ids.empty())
        return QString();
    std::vector<OdDbObjectPtr> objects;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object = id.openObject();
        if (object.isNull())
            return QString();
        objects.push_back(object);
    }
    // The classes must be identical; an object of a derived class beside one of its base class
    // counts as a mixed selection.
    OdRxClass* common = objects.front()->isA();
    for (const OdDbObjectPtr& object : objects)
        if (object->isA() != common)
            return QString();
    // A class derived from the viewport answers with the base viewport's DXF name here, so that
    // one menu serves them all.
    if (database && HmInputDrawingInt(database, u"TILEMODE") == 0 && common->isDerivedFrom(OdDbViewport::desc()))
        return OdDbViewport::desc()->dxfName().qString();
    // From here on the first object speaks for the whole selection: several block references get
    // the name that fits the first of them.
    const OdDbObjectPtr& first = objects.front();
    if (common->isDerivedFrom(OdDbBlockReference::desc())) {
        OdDbBlockReferencePtr reference = OdDbBlockReference::cast(first.get());
        OdDbObjectPtr blockObject = reference.isNull() ? OdDbObjectPtr() : reference->blockTableRecord().openObject();
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockObject.get());
        if (!reference.isNull()) {
            // The first test that holds gives the name, so their order is a ranking: a reference
            // with this extended data is a CLOUD even if it also has attributes.
            if (!reference->xData(OdString(u"PE_CLOUD")).isNull())
                return QStringLiteral("CLOUD");
            if (!block.isNull() && block->getName().qString().compare(QLatin1String("VNOTE"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("VNOTE");
            OdSmartPtr<OdDbObjectIterator> attributes = reference->attributeIterator();
            // x
            if (!attributes.isNull() && !attributes->done())
                return QStringLiteral("ATTBLOCKREF");
            if (!block.isNull() && block->isFromExternalReference())
                return QStringLiteral("XREF");
        }
    } else if (common->isDerivedFrom(OdDbDimension::desc())) {
        OdDbDimensionPtr dimension = OdDbDimension::cast(first.get());
        if (!dimension.isNull() && dimension->isConstraintObject())
            return QStringLiteral("DIMENSIONCONSTRAINED");
    }
    return common->dxfName().qString();
}

void AttachViewButtons(QWidget* view)
{
    // A view that already carries the filter is left alone, so this may be called repeatedly for
    // the same view. A null view is ignored.
    if (view && !view->findChild<QObject*>(QLatin1String(kViewButtonsName), Qt::FindDirectChildrenOnly))
        new ViewButtons(view);
}

} // namespace HmLiveUI

// ---- the manager's operations ----------------------------------------------------------------------

std::shared_ptr<CHmUIMenuItemImpl> CHmUIImpl::CollectContextMenuItems(int kind, const QString& objectType,
                                                                      const QString& commandName,
                                                                      const std::vector<unsigned long long>& ids)
{
    auto result = std::make_shared<CHmUIMenuItemImpl>();
    result->SetType(kind);
    // Each group may contribute: the entries of its first matching menu are added behind those of
    // the groups before it.
    for (CHmUIGroupImpl* group : GroupList()) {
        const auto menu = FindContextMenu(group->GetContextMenus(), kind, objectType, commandName);
        if (!menu)
            continue;
        // Copies go into the result, since the entries themselves stay in their group's menu and
        // the caller may append more to the assembled one.
        for (const auto& entry : menu->GetSubItems().Items())
            if (entry)
                result->GetSubItems().Append(CopyEntry(*entry, kind));
    }
    switch (kind) {
    case 2:
        for (CHmUIContextMenuExtension* extension : GetDefaultContextMenus())
            AddExtensionEntry(*result, extension, kind, objectType, ids);
        break;
    case 4:
        // The command's name picks the add-on's entry here; the group menus above were matched by
        // the kind alone.
        AddExtensionEntry(*result, FindCommandContextMenu(commandName), kind, objectType, ids);
        break;
    case 3:
    case 5:
        // Several extensions may be filed under the same type, differing in case at most, and each
        // of them adds its entry.
        for (const auto& [key, extension] : m_objectMenus)
            if (key.compare(objectType, Qt::CaseInsensitive) == 0)
                AddExtensionEntry(*result, extension, kind, objectType, ids);
        break;
    default:
        break;
    }
    // Null stands for no entries, so callers do not pop up an empty menu.
    if (result->GetSubItems().GetCount() == 0)
        return nullptr;
    return result;
}

// Appends an action for each keyword the user may pick now and tells whether it added one. Entries
// already in the list stay, and the new actions are children of the given parent. Without an input
// handler or any defined keywords nothing is added.
bool CHmUIImpl::BuildKeywordMenu(QList<QAction*>& actions, bool allKeywords, QObject* parent)
{
    CHmDocument* document = HmUI::ActiveDocument();
    CHmUserIOImpl* io = CHmUserIOImpl::Of(document);
    if (!io)
        return false;
    const CHmKeywordsResolver& resolver = io->GetKeywordsResolver();
    if (resolver.IsEmpty())
        return false;
    QString prompt = io->GetCurrentPrompt();
    // These bare prompts offer no keywords of their own. Emptying them lets the list below come
    // from the resolver when all keywords are wanted.
    if (IsOfPrompt(prompt, "of ") || IsOfPrompt(prompt, "to "))
        prompt.clear();
    while (!prompt.isEmpty() && (prompt.front() == QLatin1Char('\n') || prompt.front() == QLatin1Char(' ')))
        prompt.remove(0, 1);
    QStringList keywords = CHmKeywordsResolver::GetKeywordsFromPrompt(prompt);
    // Keywords written in the prompt come first. The resolver's full list is a fallback, taken
    // when the caller asks for all keywords and input is actually being awaited.
    if (keywords.isEmpty() && allKeywords) {
        const bool pending = io->IsInputPending() || (io->GetInputContextMode() & 256)
                             || HmInputAppInt(u"INITGETFLAG", 0) == 1;
        if (io->GetActiveInputContext() || pending)
            keywords = resolver.GetKeywordsLocal();
    }
    if (keywords.isEmpty())
        return false;
    const QStringList locals = resolver.GetKeywordsLocal();
    bool any = false;
    for (const QString& keyword : keywords) {
        if (allKeywords && keyword.compare(QLatin1String("_FENCE"), Qt::CaseInsensitive) == 0)
            continue;
        QString value = keyword.trimmed();
        QString global;
        std::vector<int> found;
        // A single match is replaced by its abbreviation. An unknown keyword, or one that fits
        // several, keeps its full text, because a short form could not be told apart; the index is
        // checked against the list before it is used.
        if (resolver.FindKeyword(keyword, global, found) && found.size() == 1 && found.front() < locals.size())
            value = CHmKeywordsResolver::Abbreviation(locals.at(found.front()));
        if (value.isEmpty())
            continue;
        actions.append(new CHmKeywordAction(keyword.trimmed(), value, parent));
        any = true;
    }
    return any;
}

// True means the click has been dealt with, by a menu or by sending input; false lets ViewButtons
// run the button's action instead. A running command is considered first, then a selection, then
// text waiting in the command line, and the default menu last.
bool CHmUIImpl::ShowShortcutMenu()
{
    if (!HmUI::MainFrame())
        return false;
    const int setting = HmInputAppInt(u"SHORTCUTMENU", 11);
    CHmDocument* document = HmUI::ActiveDocument();
    if (HmIsCommandRunning()) {
        if (setting & kEnterWithoutKeywords) {
            CHmUserIOImpl* io = CHmUserIOImpl::Of(document);
            // Without an input handler the prompt is empty, which counts as offering no keywords.
            const QString prompt = io ? io->GetCurrentPrompt() : QString();
            if (CHmKeywordsResolver::GetKeywordsFromPrompt(prompt).isEmpty()) {
                // Waiting text is sent with a blank behind it, so "10" goes out as "10 " and is
                // entered; with nothing typed an empty string is sent.
                const QString typed = TypedText();
                if (!typed.isEmpty())
                    HmRunRequest(OdResBuf::kRtText, typed + QLatin1Char(' '), true);
                else
                    HmRunRequest(OdResBuf::kRtString, QString(), false);
                return true;
            }
        } else if (!(setting & kCommandMenu) && !RunningCommandWantsMenu(document)) {
            return false;
        }
        // The running command's name brings in the entry an add-on gave its menu.
        QString command = RunningCommandName(document);
        // Prefixes are stripped in whatever order they come, so "'_.ZOOM" is looked up as "ZOOM".
        while (command.startsWith(QLatin1Char('_')) || command.startsWith(QLatin1Char('.'))
               || command.startsWith(QLatin1Char('\'')))
            command.remove(0, 1);
        const auto menu = CollectContextMenuItems(4, QString(), command, {});
        return menu && !menu->IsObsolete() && HmLiveUI::PopUpMenu(menu, true);
    }
    const std::vector<OdDbObjectId> selected = SelectedIds(document);
    if (!selected.empty()) {
        if (!(setting & kEditMenus))
            return false;
        const std::vector<unsigned long long> ids = Handles(selected);
        auto edit = CollectContextMenuItems(3, QString(), QString(), ids);
        // Without entries for editing no menu appears, even if the object's type has a menu of its
        // own.
        if (!edit)
            return false;
        CHmDocumentImpl* own = CHmDocumentImpl::From(document);
        const QString type = HmLiveUI::ObjectTypeName(selected, own ? own->GetDatabase() : nullptr);
        if (!type.isEmpty())
            if (const auto object = CollectContextMenuItems(5, type, QString(), ids)) {
                // The object's entries were already copied when they were collected, so they can
                // be moved under the separator as they are.
                edit->GetSubItems().Append(Separator(0));
                for (const auto& entry : object->GetSubItems().Items())
                    edit->GetSubItems().Append(entry);
            }
        return !edit->IsObsolete() && HmLiveUI::PopUpMenu(edit, true);
    }
    const QString typed = TypedText();
    // Typed text is entered before the default menu's bit is looked at, so this holds for each
    // value of SHORTCUTMENU.
    if (!typed.isEmpty()) {
        HmRunRequest(OdResBuf::kRtString, typed + QLatin1Char(' '), false);
        return true;
    }
    if (!(setting & kDefaultMenu))
        return false;
    const auto menu = CollectContextMenuItems(2, QString(), QString(), {});
    return menu && !menu->IsObsolete() && HmLiveUI::PopUpMenu(menu, true);
}

bool CHmUIImpl::PopUpReferencedMenu(int number)
{
    // The item comes from the loaded menus and not from an assembled one, so the popup does not
    // take it over. A number without a menu gives false.
    return HmLiveUI::PopUpMenu(GetReferencedMenu(number), false) != nullptr;
}

void CHmUIImpl::ExecuteButtonAction(int button, int kind)
{
    // The range matches what ClickKind returns; other numbers name no list of clicks.
    if (kind < 0 || kind > 3)
        return;
    if (kind == 0) {
        const int setting = HmInputAppInt(u"SHORTCUTMENU", 11);
        // The situations are told apart as in ShowShortcutMenu: running command, selection,
        // neither. With setting 0 each of them is off and the click becomes an Enter; with 11 and
        // a selection bit 2 is set, so the search for the button's action goes on.
        bool off = false;
        if (HmIsCommandRunning())
            off = !(setting & (kCommandMenu | kEnterWithoutKeywords));
        else if (!SelectedIds(HmUI::ActiveDocument()).empty())
            off = !(setting & kEditMenus);
        else
            off = !(setting & kDefaultMenu);
        if (off) {
            // Sends what is typed plus a blank, or the blank alone when nothing is typed.
            HmRunRequest(OdResBuf::kRtText, TypedText() + QLatin1Char(' '), false);
            return;
        }
    }
    for (CHmUIGroupImpl* group : GroupList(true))
        for (const auto& item : group->GetClicks(kind).Items())
            if (item && item->buttonNumber == button) {
                // The first item for the button ends the search even when it is obsolete and does
                // not run, so later groups are not asked.
                if (!item->IsObsolete())
                    HmRunDefinition(item->GetDefinition().get());
                return;
            }
}

void CHmUIImpl::ExecuteDoubleClickAction()
{
    CHmDocument* document = HmUI::ActiveDocument();
    // A double click acts on exactly one selected object and while no command runs; anything else
    // is ignored.
    if (!document || HmIsCommandRunning())
        return;
    const std::vector<OdDbObjectId> selected = SelectedIds(document);
    if (selected.size() != 1)
        return;
    OdDbObjectPtr object = selected.front().openObject();
    if (object.isNull())
        return;
    // The special names of block references and dimensions first, then the
    // class's own DXF name; the first group that has an action wins.
    QStringList names;
    OdRxClass* type = object->isA();
    if (type->isDerivedFrom(OdDbBlockReference::desc())) {
        OdDbBlockReferencePtr reference = OdDbBlockReference::cast(object.get());
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(reference->blockTableRecord().openObject().get());
        if (!block.isNull() && block->getName().qString().compare(QLatin1String("VNOTE"), Qt::CaseInsensitive) == 0)
            names << QStringLiteral("VNOTE");
        // Unlike ObjectTypeName, this keeps each name that fits, as a list of fallbacks. An
        // external reference with attributes gives ATTBLOCKREF, then XREF, then the class's DXF
        // name.
        OdSmartPtr<OdDbObjectIterator> attributes = reference->attributeIterator();
        if (!attributes.isNull() && !attributes->done())
            names << QStringLiteral("ATTBLOCKREF");
        if (!block.isNull() && block->isFromExternalReference())
            names << QStringLiteral("XREF");
        if (!reference->xData(OdString(u"PE_CLOUD")).isNull())
            names << QStringLiteral("CLOUD");
    } else if (type->isDerivedFrom(OdDbDimension::desc())) {
        OdDbDimensionPtr dimension = OdDbDimension::cast(object.get());
        if (!dimension.isNull() && dimension->isConstraintObject())
            names << QStringLiteral("DIMENSIONCONSTRAINED");
    }
    names << type->dxfName().qString();
    // The groups are the outer loop: an action for the plain class name in an earlier group beats
    // one for a special name in a later group. Obsolete actions are passed over and the search
    // continues.
    for (CHmUIGroupImpl* group : GroupList(true))
        for (const QString& name : names)
            for (const auto& action : group->GetDoubleClickActions().Items())
                if (action && !action->IsObsolete() && action->className.compare(name, Qt::CaseInsensitive) == 0) {
                    // A matching action without a definition still ends the search, so it can keep
                    // later groups from acting.
                    if (action->GetDefinition())
                        HmRunDefinition(action->GetDefinition().get());
                    return;
                }
}

void CHmUIImpl::ExecuteMiddleButtonDoubleClick()
{
    // The first group with a definition for this click wins; when none has one, nothing happens.
    for (CHmUIGroupImpl* group : GroupList(true))
        if (const CHmUIDefinitionRef& definition = group->GetMiddleButtonDoubleClickAction()) {
            HmRunDefinition(definition.get());
            return;
        }
}

namespace {

// The marks a menu-command value asks about: "~" and/or "!." as the name has them.
QString MarksOf(const QString& name)
{
    if (name.startsWith(QLatin1Char('~')))
        return QStringLiteral("~");
    if (name.startsWith(QLatin1String("!.")))
        return QStringLiteral("!.");
    return QString();
}

// "<first>" target "." index "=" value: the parts, trimmed; without "=" the
// index and the value are empty.
void SplitMenuCommand(const QString& text, QString& target, QString& index, QString& value)
{
    // The leading letter that chose the form is dropped. "Gtools.ID_Line=~" splits into "tools",
    // "ID_Line" and "~".
    const QString rest = text.mid(1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    target = (dot < 0 ? rest : rest.left(dot)).trimmed();
    // The "=" is searched for behind the dot, so one inside the target does not split the text.
    const qsizetype equals = dot < 0 ? -1 : rest.indexOf(QLatin1Char('='), dot + 1);
    index = equals < 0 ? QString() : rest.mid(dot + 1, equals - dot - 1).trimmed();
    value = equals < 0 ? QString() : rest.mid(equals + 1).trimmed();
}

// Decimal digits read as far as they go; anything else gives 0.
int LeadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        // Stopping above 100000000 keeps the next step within an int: the largest result is
        // 1000000009. Blanks and signs are not skipped, so " 5" gives 0.
        if (!c.isDigit() || value > 100000000)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

} // namespace

// The first letter picks the form: G finds an entry by group and id, P by position, and M
// evaluates an expression. Queries put their answer in out and return 5100, which is also the
// result for an empty command; changes and targets that cannot be found return 5000.
int CHmUIImpl::ExecuteMenuCommand(const CHmString& command, CHmString& out)
{
    const QString text = command.qstring();
    if (text.isEmpty())
        return 5100;
    std::shared_ptr<CHmUIMenuItemImpl> target;
    QString group;
    QString index;
    QString value;
    switch (text.front().toUpper().unicode()) {
    case 'G': {
        SplitMenuCommand(text, group, index, value);
        if (CHmUIGroupImpl* found = FindGroup(group))
            for (const auto& menu : found->GetMenus().Items())
                if (menu && menu->GetDefinition() && menu->GetDefinition()->GetId().compare(index, Qt::CaseInsensitive) == 0) {
                    target = menu;
                    break;
                }
        break;
    }
    case 'P': {
        SplitMenuCommand(text, group, index, value);
        // Positions count from 1: "P2.3=~" means root menu 1 and entry 2 counted from 0. Text
        // without digits becomes -1, which the range checks below reject.
        const int menuNumber = LeadingNumber(group) - 1;
        const int itemNumber = LeadingNumber(index) - 1;
        auto* roots = GetRootMenuItems();
        if (roots && menuNumber >= 0 && menuNumber < int(roots->size()))
            if (const auto menu = roots->at(size_t(menuNumber)).lock())
                if (itemNumber >= 0 && itemNumber < menu->GetSubItems().GetCount())
                    target = menu->GetSubItems().GetAt(itemNumber);
        break;
    }
    case 'M': {
        // Everything from the first "$" on is evaluated as a DIESEL expression for the active
        // document; what stands before it is ignored. An empty result returns -5001.
        const qsizetype dollar = text.indexOf(QLatin1Char('$'), 1);
        if (dollar < 0)
            return 5000;
        CHmString result;
        HmEvaluateDiesel(HmUI::ActiveDocument(), CHmString(text.mid(dollar)), result);
        out = result;
        return result.isEmpty() ? -5001 : 5100;
    }
    default:
        break;
    }
    // An entry with sub-entries is treated like one that was not found, so its name is neither
    // read nor changed.
    if (!target || target->GetSubItems().GetCount() > 0)
        return 5000;
    const QString name = target->GetName();
    // An empty value takes one leading mark off the entry's name: "~Grid" becomes "Grid".
    if (value.isEmpty()) {
        if (name.startsWith(QLatin1Char('~')))
            target->SetName(name.mid(1));
        else if (name.startsWith(QLatin1String("!.")))
            target->SetName(name.mid(2));
    } else if (value == QLatin1String("?")) {
        out = CHmString(MarksOf(name));
        return 5100;
    } else if (value == QLatin1String("#?")) {
        // The two characters "#?" give way to the marks found. For an entry named "~Line",
        // "Gtools.ID_Line=#?" answers "Gtools.ID_Line=~", which is itself a command that sets the
        // mark.
        out = CHmString(text.left(text.size() - 2) + MarksOf(name));
        return 5100;
    } else if (value.startsWith(QLatin1Char('~'))) {
        // The mark goes in front of the name in the entry itself, so "Line" becomes "~Line"
        // wherever this entry is used; whatever follows the mark in the value is ignored.
        target->SetName(QLatin1Char('~') + name);
    } else if (value.startsWith(QLatin1String("!."))) {
        target->SetName(QLatin1String("!.") + name);
    }
    return 5000;
}
