#include "ui/live/CHmLiveUI.h"
#include "ui/live/CHmToolbarControls.h"
#include "ui/live/CHmTempOverrideKeys.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "input/CHmPredefinedShortcut.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "kernel/HmDieselHook.h"
#include "render/CHmNoteEditorTracker.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmMenuBarImpl.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/controls/CHmQtComboBoxes.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/toolmatrix/CHmFlyoutToolButton.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"
#include "ui/toolmatrix/CHmToolMatrixSupport.h"
#include "ui/live/CHmDynamicLists.h"
#include "ui/live/CHmToolbarsDialog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>
#include <utility>

namespace {

// Set once a rebuild has served the requests posted before it.
bool g_rebuildDone = false;
// A request since the last rebuild asked for the customization to be read again.
bool g_reloadRequested = false;

// A tool bar's buttons are built once for each state of the customization
// (counted up by every full rebuild) and size of buttons; a tool bar that is
// not on screen is built when it is first shown.
int g_toolbarGeneration = 0;
const char* const kBuiltAs = "hmToolbarBuiltAs";

int CurrentBuild(bool large)
{
    return g_toolbarGeneration * 2 + (large ? 1 : 0);
}

const char* const kBuiltFor = "hmToolbarBuiltFor";

bool IsBuiltAsCurrent(const QToolBar& widget, const CHmUIToolbarItemImpl& toolbar, bool large)
{
    const QVariant built = widget.property(kBuiltAs);
    return built.isValid() && built.toInt() == CurrentBuild(large)
        && widget.property(kBuiltFor).value<quintptr>() == quintptr(&toolbar);
}

int DocumentInt(CHmDocument* document, const char16_t* name)
{
    auto* database = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    if (!database)
        return 0;
    try {
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value ? value->getInt32() : 0;
    } catch (const OdError&) {
        return 0;
    }
}


bool MayRun(const CHmUIItemDefinitionImpl* definition, CHmDocument* document)
{
    return definition && (document || !definition->RequiresDocument());
}

// Undo and redo entries and buttons are enabled only while the active
// drawing has a step to take back or to do again. Which ones they are is
// read from the command their macro runs.
enum UndoKind { kNoUndoStep = 0, kUndoStep = 1, kRedoStep = 2 };
const char* const kUndoKind = "hmUndoKind";
const char* const kMarkedDisabled = "hmMarkedDisabled";

int UndoKindOf(const CHmUIItemDefinitionImpl* definition)
{
    if (!definition)
        return kNoUndoStep;
    if (definition->GetId().compare(QLatin1String("ID_U"), Qt::CaseInsensitive) == 0)
        return kUndoStep;
    if (definition->GetId().compare(QLatin1String("ID_REDO"), Qt::CaseInsensitive) == 0)
        return kRedoStep;
    QString macro = definition->GetCommand().trimmed();
    while (macro.startsWith(QLatin1String("^C"), Qt::CaseInsensitive))
        macro.remove(0, 2);
    qsizetype at = 0;
    while (at < macro.size() && QStringView(u"'_.-").contains(macro[at]))
        ++at;
    QString name;
    for (; at < macro.size() && macro[at].isLetterOrNumber(); ++at)
        name += macro[at].toUpper();
    if (name == QLatin1String("U") || name == QLatin1String("UNDO"))
        return kUndoStep;
    return name == QLatin1String("REDO") ? kRedoStep : kNoUndoStep;
}

// The steps the document's drawing has: kUndoStep and kRedoStep bits; none
// while a command runs in it (its steps are not yet what they will be).
int UndoSteps(CHmDocument* document)
{
    auto* database = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    if (!database || !HmUI::IsIdle(document))
        return kNoUndoStep;
    return (database->hasUndo() ? kUndoStep : 0) | (database->hasRedo() ? kRedoStep : 0);
}

// Sets an action's state: off when its label marks it so, when it is an
// undo or redo with no step to take, or (with `needsRun`, for menu entries)
// when its command cannot run now. Undo and redo actions follow the drawing
// from then on.
void SetUsable(QAction* action, const CHmUIItemDefinitionImpl* definition, bool markedDisabled, bool needsRun)
{
    CHmDocument* document = HmUI::ActiveDocument();
    bool usable = !markedDisabled && (!needsRun || MayRun(definition, document));
    // The steps of a reference edit follow whether one runs (menu entries
    // here; a tool bar's buttons are its controls).
    if (needsRun && definition)
        usable = usable && HmRefEditAllows(definition->GetId(), document);
    action->setProperty(kMarkedDisabled, markedDisabled);
    if (const int kind = UndoKindOf(definition)) {
        action->setProperty(kUndoKind, kind);
        usable = usable && (UndoSteps(document) & kind);
    }
    action->setEnabled(usable);
}

// Whenever the program goes idle, looks whether the active drawing gained
// or lost an undo or redo step, and enables the undo and redo actions of
// the window's menus and tool bars to match.
class ToolbarFollower : public QObject, public CHmUIReactor
{
public:
    ToolbarFollower(CHmMainWindowImpl& window, CHmUIImpl& ui)
        : QObject(&window), m_window(window), m_ui(ui), m_registration(ui, *this)
    {
    }
    void OnToolbarShown(CHmUIToolbarItem* shownItem, bool shown) override
    {
        auto* item = static_cast<CHmUIToolbarItemImpl*>(shownItem);
        // The clean screen keeps every bar away; the Tool Matrix holds its
        // own; start-up mode shows the start-up group's bars alone.
        // While the customization is read again the rebuild places the bars.
        if (m_reloading || !item || item->GetObjectName().isEmpty() || item->toolMatrix || m_ui.IsCleanScreen()
            || (m_ui.GetMode() == 0 && item->GetGroup() != m_ui.GetStartupGroup()))
            return;
        if (auto* widget = m_window.findChild<CHmToolBarImpl*>(item->GetObjectName(), Qt::FindDirectChildrenOnly))
            widget->setVisible(shown);
    }
    void OnReloadStarting() override { m_reloading = true; }
    void OnReloadFinished() override { m_reloading = false; }

private:
    CHmMainWindowImpl& m_window;
    CHmUIImpl& m_ui;
    bool m_reloading = false;
    CHmUIReactorRegistration m_registration;
};

class UndoFollower : public QObject
{
public:
    explicit UndoFollower(QWidget* window) : QObject(window), m_window(window)
    {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &UndoFollower::Check);
    }

private:
    void Check()
    {
        const int steps = UndoSteps(HmUI::ActiveDocument());
        if (steps == m_steps)
            return;
        m_steps = steps;
        for (QAction* action : m_window->findChildren<QAction*>())
            if (const int kind = action->property(kUndoKind).toInt())
                action->setEnabled(!action->property(kMarkedDisabled).toBool() && (steps & kind));
    }

    QWidget* m_window;
    int m_steps = -1;
};

// The text typed after the command line's prompt, taken off the line as
// Enter there does; it is left there, and an empty text is given, when it is
// no plain text (or the command line is not ours).
QString TakeTypedCommandLineText()
{
    CHmMainFrame* frame = HmUI::MainFrame();
    const QString typed = frame ? frame->GetCommandLineText().qstring() : QString();
    if (typed.isEmpty() || !HmIsPlainMacroText(typed))
        return QString();
    if (auto* line = frame ? qobject_cast<CHmCommandLine*>(frame->GetCommandLine()) : nullptr)
        line->SetInputText(CHmString(), true);
    return typed;
}

// Deletes the actions a widget owns (and the sub-menus under it), keeping
// the ones the predicate names.
template <class Keep>
void DeleteOwnedActions(QWidget* widget, Keep keep)
{
    for (QAction* action : widget->actions()) {
        if (keep(action))
            continue;
        widget->removeAction(action);
        if (action->parent() == widget)
            delete action;
    }
}

// The main window's tool-bar interface onto a root tool bar of the model.
class LiveToolbarItem : public QObject, public CHmToolBarItem
{
public:
    explicit LiveToolbarItem(const std::shared_ptr<CHmUIToolbarItemImpl>& item) : m_item(item) {}

    int GetOrientation() const override { return Get(&CHmUIToolbarItemImpl::orientation, 16); }
    void SetOrientation(int value) override { Set(&CHmUIToolbarItemImpl::orientation, value); }
    int GetDefaultX() const override { return Get(&CHmUIToolbarItemImpl::defX, 200); }
    int GetDefaultY() const override { return Get(&CHmUIToolbarItemImpl::defY, 200); }
    void SetDefaultX(int x) override { Set(&CHmUIToolbarItemImpl::defX, x); }
    void SetDefaultY(int y) override { Set(&CHmUIToolbarItemImpl::defY, y); }
    int GetDockRow() const override { return Get(&CHmUIToolbarItemImpl::dockRow, 0); }
    int GetDockColumn() const override { return Get(&CHmUIToolbarItemImpl::dockColumn, 0); }
    void SetDockRow(int row) override { Set(&CHmUIToolbarItemImpl::dockRow, row); }
    void SetDockColumn(int column) override { Set(&CHmUIToolbarItemImpl::dockColumn, column); }
    void SetShown(bool shown) override
    {
        if (CHmUIImpl* ui = HmLiveUI::Manager())
            ui->SetToolbarShown(m_item.lock(), shown);
    }
    bool IsInToolMatrix() const override { return Get(&CHmUIToolbarItemImpl::toolMatrix, false); }
    bool IsMovable() const override { return Get(&CHmUIToolbarItemImpl::movable, true); }
    bool Holds(const CHmUIToolbarItemImpl* item) const { return m_item.lock().get() == item; }
    bool IsReleased() const { return m_item.expired(); }
    std::shared_ptr<CHmUIToolbarItemImpl> Item() const { return m_item.lock(); }
    void BeforeShown(QToolBar& widget) override
    {
        if (const auto item = m_item.lock())
            HmLiveUI::BuildToolbarIfStale(widget, *item);
    }

private:
    template <class T>
    T Get(T CHmUIToolbarItemImpl::*field, T fallback) const
    {
        const auto item = m_item.lock();
        return item ? (*item).*field : fallback;
    }
    template <class T>
    void Set(T CHmUIToolbarItemImpl::*field, T value)
    {
        if (const auto item = m_item.lock())
            (*item).*field = value;
    }

    std::weak_ptr<CHmUIToolbarItemImpl> m_item;
};

// Tool bars whose customization was released (a reload) leave the window;
// the new customization builds its own.
void RemoveReleasedToolbars(CHmMainWindowImpl& window)
{
    for (CHmToolBarImpl* widget : window.findChildren<CHmToolBarImpl*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* live = dynamic_cast<LiveToolbarItem*>(widget->GetItem());
        if (!live || !live->IsReleased())
            continue;
        // At once: the new tool bar of the same group and uid takes its name.
        window.removeToolBar(widget);
        delete widget;
    }
}

// Whether another tool bar than the item's has the object name.
bool IsNameTaken(const QWidget& window, const QString& name, const CHmUIToolbarItemImpl* item)
{
    for (auto* widget : window.findChildren<CHmToolBarImpl*>(name, Qt::FindDirectChildrenOnly)) {
        auto* live = dynamic_cast<LiveToolbarItem*>(widget->GetItem());
        if (!live || !live->Holds(item))
            return true;
    }
    return false;
}

// The action of a menu entry or a tool-bar button; it runs the entry's
// definition as it is when the action fires.
template <class Item>
QAction* NewItemAction(const std::shared_ptr<Item>& item, const QString& text, bool large, QObject* parent,
                       Qt::ConnectionType connection = Qt::AutoConnection)
{
    auto* action = new QAction(text, parent);
    if (CHmUIItemDefinitionImpl* definition = item->GetDefinition().get()) {
        action->setIcon(definition->GetDisplayIcon(large));
        action->setToolTip(definition->GetName());
        action->setStatusTip(definition->GetDescription());
    }
    std::weak_ptr<Item> weak = item;
    QObject::connect(
        action, &QAction::triggered, action,
        [weak] {
            if (const auto current = weak.lock())
                HmRunDefinition(current->GetDefinition().get());
        },
        connection);
    return action;
}

// Whether the tool bar holds a control (a combo box).
bool HasControls(const CHmUIToolbarItemImpl& toolbar)
{
    const auto& items = toolbar.GetSubItems().Items();
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item && item->GetType() == 1; });
}

// A label holding DIESEL ("$(...)") as the active drawing evaluates it; as
// written when it cannot be evaluated.
QString EvaluatedLabel(const QString& name)
{
    if (!name.contains(QLatin1String("$(")))
        return name;
    CHmString result;
    return HmEvaluateDiesel(HmUI::ActiveDocument(), CHmString(name), result) ? result.qstring() : name;
}

// Held by the window's own menu that stands for a customization menu of
// its title: the menu whose entries it adds to its own.
class WindowMenuItem : public QObject
{
public:
    explicit WindowMenuItem(QMenu* menu) : QObject(menu) { setObjectName(Name()); }
    static QString Name() { return QStringLiteral("hmCustomizationMenu"); }
    // The one the menu holds, or null.
    static WindowMenuItem* Of(const QMenu* menu)
    {
        return dynamic_cast<WindowMenuItem*>(menu->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly));
    }
    std::weak_ptr<CHmUIMenuItemImpl> item;
};

// Opening the first drawing or closing the last switches the menus.
class ModeFollower : public QObject, public CHmDocumentManagerReactor
{
public:
    ModeFollower(QObject* parent, CHmDocumentManager* manager) : QObject(parent), m_manager(manager)
    {
        m_manager->AddReactor(this);
    }
    ~ModeFollower() override
    {
        if (HmUI::DocumentManager() == m_manager)
            m_manager->RemoveReactor(this);
    }
    void DocumentCreateStarted(CHmDocument* document) override
    {
        if (CHmUIImpl* ui = HmLiveUI::Manager())
            ui->OnDocumentCreateStarted(document);
    }
    void DocumentDestroyed(const CHmDocument*, const CHmString&) override
    {
        if (CHmUIImpl* ui = HmLiveUI::Manager())
            ui->OnDocumentDestroyed();
    }
    void DocumentCreateCanceled(CHmDocument* document) override
    {
        if (CHmUIImpl* ui = HmLiveUI::Manager())
            ui->OnDocumentCreateCanceled(document);
    }

private:
    CHmDocumentManager* m_manager;
};

} // namespace

// ---- running definitions ------------------------------------------------------------------

QString HmSplitMenuLabel(const QString& name, bool* disabled, bool* checked)
{
    QString label = name;
    bool off = false;
    bool on = false;
    for (bool changed = true; changed;) {
        changed = false;
        if (label.startsWith(QLatin1Char('~'))) {
            off = true;
            label.remove(0, 1);
            changed = true;
        } else if (label.startsWith(QLatin1String("!."))) {
            on = true;
            label.remove(0, 2);
            changed = true;
        }
    }
    if (disabled)
        *disabled = off;
    if (checked)
        *checked = on;
    return label;
}

bool HmIsPlainMacroText(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

void HmRunDefinition(const CHmUIItemDefinitionImpl* definition)
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (!definition || definition->IsObsolete() || !MayRun(definition, document))
        return;
    QString macro = definition->GetCommand();
    if (definition->GetId() == QLatin1String("ID_ENTER")) {
        // The typed text comes first; it must stay one answer, so text that
        // would break the macro into further lines is left out.
        macro = TakeTypedCommandLineText() + macro;
    }
    CHmSystemServices::CHmExpressionParserData options;
    if (DocumentInt(document, u"MENUECHO") & 2) {
        options.suppressSystemOutput = true;
        options.suppressCommandOutput = true;
    }
    HmLiveUI::SendMacro(document, macro, options);
}

bool HmMacroHostIntegrated()
{
    return false;
}

void HmRunShortcutDefinition(const CHmUIItemDefinitionImpl* definition)
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (!MayRun(definition, document) || !HmUI::MainFrame())
        return;
    if (document && !document->GetHmDatabase())
        return;
    HmLiveUI::SendMacro(document, definition->GetCommand(), CHmSystemServices::CHmExpressionParserData());
}

void HmSetButtonUsable(QAction* action, const CHmUIItemDefinitionImpl* definition, bool markedDisabled)
{
    SetUsable(action, definition, markedDisabled, false);
}

// ---- live menus ---------------------------------------------------------------------------

CHmMenuImpl::CHmMenuImpl(const std::shared_ptr<CHmUIMenuItemImpl>& item, QWidget* parent)
    : QMenu(parent), m_item(item)
{
    if (item)
        setObjectName(item->GetName());
    connect(this, &QMenu::aboutToShow, this, &CHmMenuImpl::OnShow);
    connect(this, &QMenu::aboutToHide, this, &CHmMenuImpl::OnHide);
    connect(this, &QMenu::hovered, this, &CHmMenuImpl::OnHover);
}

namespace {

// How many live menus are inside their event handling now (an entry picked
// runs its command from there), and what waits to be deleted till none is.
int g_menusHandling = 0;
std::vector<QPointer<QObject>>& Retired()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

constexpr const char* kRetiredProperty = "hmRetired";

void RetireObject(QObject* object)
{
    if (!object || object->property(kRetiredProperty).toBool())
        return;
    object->setProperty(kRetiredProperty, true);
    // Free the name for what replaces it.
    object->setObjectName(QString());
    Retired().emplace_back(object);
}

// Deletes now, or, while a live menu handles an event (it may be running
// the entry that led here), once none does.
void Dispose(QObject* object)
{
    if (g_menusHandling == 0) {
        delete object;
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isVisible())
        widget->hide();
    RetireObject(object);
}

} // namespace

void CHmMenuImpl::Retire(CHmMenuImpl* menu)
{
    if (!menu)
        return;
    if (menu->isVisible())
        menu->hide();
    RetireObject(menu);
    // Hidden from outside any menu's event (the window lost focus, say),
    // nothing else would come back for it.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &CHmMenuImpl::DeleteRetired, Qt::QueuedConnection);
}

void CHmMenuImpl::DeleteRetired()
{
    if (g_menusHandling > 0)
        return;
    for (const QPointer<QObject>& object : std::exchange(Retired(), {}))
        if (object)
            object->deleteLater();
}

bool CHmMenuImpl::event(QEvent* event)
{
    // A static count, not a member: the menu may be gone when this returns.
    ++g_menusHandling;
    const bool handled = QMenu::event(event);
    if (--g_menusHandling == 0 && !Retired().empty())
        DeleteRetired();
    return handled;
}

void CHmMenuImpl::ClearEntries()
{
    std::vector<QObject*> entries;
    for (QAction* action : actions()) {
        removeAction(action);
        if (action->parent() == this)
            entries.push_back(action);
    }
    for (QMenu* sub : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (!sub->property(kRetiredProperty).toBool())
            entries.push_back(sub);
    // An entry of the last showing may still be running its command (the
    // menu opened again meanwhile).
    for (QObject* entry : entries)
        Dispose(entry);
}

void CHmMenuImpl::OnShow()
{
    ClearEntries();
    const auto item = m_item.lock();
    if (!item)
        return;
    // "Recent Input" goes before the first separator of a command menu.
    bool recentInput = item->GetType() == 4 && (HmInputAppInt(u"INPUTHISTORYMODE", 15) & 7);
    const QString recentTitle = QCoreApplication::translate("CHmUIMenuItemImpl", "Recent Input");
    if (CHmUIImpl* ui = HmLiveUI::Manager())
        ui->GetReactors()->Notify([&item](CHmUIReactor& reactor) { reactor.OnMenuAboutToShow(item.get()); });
    for (const auto& entry : item->GetSubItems().Items()) {
        if (!entry || entry->IsObsolete())
            continue;
        if (recentInput && entry->IsSeparator()) {
            HmFillRecentInput(this, recentTitle);
            recentInput = false;
        }
        AddEntry(entry);
    }
    if (recentInput)
        HmFillRecentInput(this, recentTitle);
    if ((item->GetType() == 4 || item->GetType() == 6) && HmIsCommandRunning()
        && (HmInputAppInt(u"SHORTCUTMENU", 11) & 12))
        HmAppendPromptKeywords(this);
}

void CHmMenuImpl::AddEntry(const std::shared_ptr<CHmUIMenuItemImpl>& entry)
{
    HmAddMenuEntry(this, entry);
}

void HmAddMenuEntry(QMenu* menu, const std::shared_ptr<CHmUIMenuItemImpl>& entry)
{
    // The macro manager has nothing to manage without a macro host.
    if (const CHmUIItemDefinitionImpl* definition = entry->GetDefinition().get();
        definition && definition->GetId() == QLatin1String("ID_VSTAMANAGER") && !HmMacroHostIntegrated())
        return;
    if (entry->IsSeparator()) {
        menu->addSeparator();
        return;
    }
    bool disabled = false;
    bool checked = false;
    const QString label = HmSplitMenuLabel(EvaluatedLabel(entry->GetName()), &disabled, &checked);
    if (entry->GetSubItems().GetCount() > 0) {
        auto* sub = new CHmMenuImpl(entry, menu);
        sub->setTitle(label);
        if (CHmUIItemDefinitionImpl* definition = entry->GetDefinition().get())
            sub->setIcon(definition->GetSmallIcon());
        menu->addMenu(sub);
        if (HmUI::ActiveDocument()) {
            // A disabled sub-menu does not show while a drawing is open.
            sub->menuAction()->setVisible(!disabled);
        } else {
            // With no drawing open it stays usable while any of its entries is.
            const auto& items = entry->GetSubItems().Items();
            sub->setEnabled(!disabled || std::any_of(items.begin(), items.end(), [](const auto& item) {
                                return item && item->GetDefinition() && !item->GetDefinition()->RequiresDocument();
                            }));
        }
        return;
    }
    if (!entry->GetDefinition() || HmAddDynamicList(menu, *entry))
        return; // a leaf without definition adds nothing
    QString text = label;
    if (const QString key = HmShortcutText(entry->GetDefinition().get()); !key.isEmpty())
        text += QLatin1Char('\t') + key;
    QAction* action = NewItemAction(entry, text, false, menu);
    SetUsable(action, entry->GetDefinition().get(), disabled, true);
    if (checked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    menu->addAction(action);
}

void CHmMenuImpl::OnHide()
{
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        window->ShowStatusTip(QString());
}

void CHmMenuImpl::OnHover(QAction* action)
{
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance(); window && action)
        window->ShowStatusTip(action->statusTip());
}

void CHmMenuImpl::mouseMoveEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->position().toPoint());
    if (!action || action->isSeparator())
        OnHide();
    QMenu::mouseMoveEvent(event);
}

// ---- shortcut keys ------------------------------------------------------------------------

CHmShortcut::CHmShortcut(const std::shared_ptr<CHmUIAcceleratorImpl>& item, const QKeySequence& key, QWidget* parent)
    // Application-wide, like the function keys: the customization's keys act
    // in every window of the program, a modal dialog apart.
    : QShortcut(key, parent, nullptr, nullptr, Qt::ApplicationShortcut), m_item(item)
{
    setObjectName(key.toString(QKeySequence::PortableText));
    connect(this, &QShortcut::activated, this, &CHmShortcut::OnShortcut);
    connect(this, &QShortcut::activatedAmbiguously, this, &CHmShortcut::OnShortcut);
}

CHmShortcut::~CHmShortcut()
{
    disconnect();
}

void CHmShortcut::OnShortcut()
{
    // While a text is edited in place the key is the editing field's: it
    // runs no command, now or when the edit ends.
    CHmDocument* document = HmUI::ActiveDocument();
    if (CHmNoteEditorTracker* editor = CHmNoteEditorTracker::OpenOn(document ? document->GetWidget() : nullptr)) {
        editor->ExecuteShortcut(key());
        return;
    }
    if (const auto item = m_item.lock(); item && !item->IsObsolete())
        HmRunShortcutDefinition(item->GetDefinition().get());
}

// ---- the manager's live side --------------------------------------------------------------

namespace HmLiveUI {

void SendMacro(CHmDocument* document, const QString& macro, const CHmSystemServices::CHmExpressionParserData& options)
{
    // One raw line for the menu-macro parser: during a prompt its control
    // codes and transparent commands act, it is no typed answer.
    const std::u16string text = macro.toStdU16String();
    OdResBufPtr result;
    ExecuteCommandList(result, false, document, &options, OdResBuf::kRtText, text.c_str(), OdResBuf::kRtNone);
}

CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

namespace {

// The customization's Help menu: by its id, or by its title without the
// mnemonic.
bool IsHelpMenu(const CHmUIMenuItemImpl& item, const QString& title)
{
    if (item.GetUid().compare(QLatin1String("ID_MnHelp"), Qt::CaseInsensitive) == 0)
        return true;
    QString plain = title;
    plain.remove(QLatin1Char('&'));
    return plain.compare(QCoreApplication::translate("CHmMainWindowImpl", "Help"), Qt::CaseInsensitive) == 0
        || plain.compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool BuildMenuBar(CHmUIImpl& ui, QMenuBar* menuBar, QMenu* keepLast)
{
    WindowMenuItem* standIn = nullptr;
    if (keepLast) {
        standIn = WindowMenuItem::Of(keepLast);
        if (!standIn)
            standIn = new WindowMenuItem(keepLast);
        standIn->item.reset();
    }
    auto* roots = ui.GetRootMenuItems();
    if (!menuBar || !roots || roots->empty())
        return false;
    QAction* before = keepLast ? keepLast->menuAction() : nullptr;
    // The window's own menu goes where the customization lists a menu of its
    // title, or else before Help.
    bool windowListed = false;
    QAction* windowPlace = nullptr;
    QAction* helpMenu = nullptr;
    for (const auto& weak : *roots) {
        const auto item = weak.lock();
        if (!item || item->IsObsolete())
            continue;
        if (item->GetUid() == QLatin1String("ID_MN3DMOUSE"))
            if (CHmPreferencesSystem* system = HmUI::SystemPreferences(); system && !system->Get3DMousePlugged())
                continue;
        // Each name occurs once in the menu bar.
        if (menuBar->findChild<QMenu*>(item->GetName(), Qt::FindDirectChildrenOnly))
            continue;
        bool disabled = false;
        const QString title = HmSplitMenuLabel(EvaluatedLabel(item->GetName()), &disabled, nullptr);
        // The window's own menu stands for a customization menu of its
        // title, and shows what that menu adds to its own entries.
        if (keepLast && title == keepLast->title()) {
            if (standIn->item.expired())
                standIn->item = item;
            windowListed = true;
            continue;
        }
        auto* menu = new CHmMenuImpl(item, menuBar);
        menu->setTitle(title);
        menu->setEnabled(!disabled);
        menuBar->insertMenu(before, menu);
        if (windowListed && !windowPlace)
            windowPlace = menu->menuAction();
        if (!helpMenu && IsHelpMenu(*item, title))
            helpMenu = menu->menuAction();
    }
    QAction* place = windowListed ? windowPlace : helpMenu;
    if (keepLast && place) {
        menuBar->removeAction(before);
        menuBar->insertAction(place, before);
    }
    return true;
}

void AddWindowMenuEntries(QMenu* menu)
{
    for (CHmMenuImpl* sub : menu->findChildren<CHmMenuImpl*>(QString(), Qt::FindDirectChildrenOnly))
        delete sub;
    WindowMenuItem* standIn = WindowMenuItem::Of(menu);
    const auto item = standIn ? standIn->item.lock() : nullptr;
    if (!item)
        return;
    bool first = true;
    for (const auto& entry : item->GetSubItems().Items()) {
        if (!entry || entry->IsObsolete())
            continue;
        // The window's own entries close the drawing and list the open ones.
        const CHmUIItemDefinitionImpl* definition = entry->GetDefinition().get();
        if (definition && (definition->GetId() == QLatin1String("ID_CLOSE")
                           || definition->GetId() == QLatin1String("menu_MOD")))
            continue;
        if (first)
            menu->addSeparator();
        first = false;
        HmAddMenuEntry(menu, entry);
    }
}

void RebuildMenuBar(CHmUIImpl& ui, CHmMainWindowImpl& window)
{
    QMenuBar* menuBar = window.GetMenuBar();
    QMenu* windowMenu = window.GetWindowMenu();
    for (CHmMenuImpl* menu : menuBar->findChildren<CHmMenuImpl*>(QString(), Qt::FindDirectChildrenOnly)) {
        menuBar->removeAction(menu->menuAction());
        // The rebuild may come from an entry of this very menu.
        Dispose(menu);
    }
    BuildMenuBar(ui, menuBar, windowMenu);
}

void BuildToolbar(QToolBar* widget, const CHmUIToolbarItemImpl& toolbar, bool large)
{
    auto* own = dynamic_cast<CHmToolBarImpl*>(widget);
    QWidget* closeButton = own ? own->GetCloseButton() : nullptr;
    DeleteOwnedActions(widget, [closeButton](QAction* action) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        return closeButton && widgetAction && widgetAction->defaultWidget() == closeButton;
    });
    for (const auto& button : toolbar.GetSubItems().Items()) {
        if (button && !button->IsObsolete() && button->GetType() == 2) {
            widget->addWidget(new CHmFlyoutToolButton(button, large, widget));
            continue;
        }
        if (button && !button->IsObsolete() && button->GetType() == 1) {
            // Combo boxes fit horizontal tool bars only.
            if (widget->orientation() == Qt::Horizontal && button->GetDefinition())
                if (QComboBox* combo = HmCreateComboControl(button->GetDefinition()->GetId(), widget))
                    widget->addWidget(combo);
            continue;
        }
        if (!button || button->IsObsolete() || button->GetType() != 0)
            continue;
        if (button->IsSeparator()) {
            widget->addSeparator();
            continue;
        }
        if (!button->GetDefinition())
            continue;
        bool disabled = false;
        const QString label = HmSplitMenuLabel(button->GetName(), &disabled, nullptr);
        if (CHmToolbarControl* control = HmCreateControl(button, label, disabled, large, widget)) {
            widget->addWidget(control);
            continue;
        }
        // The command starts once the click is over.
        QAction* action = NewItemAction(button, label, large, widget, Qt::QueuedConnection);
        action->setIconText(label);
        HmSetButtonUsable(action, button->GetDefinition().get(), disabled);
        widget->addAction(action);
    }
    widget->resize(widget->sizeHint());
}

CHmToolBarImpl* PlaceToolbarWidget(CHmUIImpl& ui, CHmMainWindowImpl& window, CHmUIGroupImpl* group,
                                   const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, bool build)
{
    if (!toolbar)
        return nullptr;
    if (toolbar->GetObjectName().isEmpty()) {
        // The name finds the widget again, so no two tool bars share one
        // (tool bars without an id would).
        const QString base = (group ? group->GetId() : QString()) + QLatin1Char('_') + toolbar->GetUid();
        QString name = base;
        for (int n = 2; IsNameTaken(window, name, toolbar.get()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        toolbar->SetObjectName(name);
    }
    const QString name = toolbar->GetObjectName();
    auto* widget = window.findChild<CHmToolBarImpl*>(name, Qt::FindDirectChildrenOnly);
    if (!widget) {
        auto* adapter = new LiveToolbarItem(toolbar);
        widget = new CHmToolBarImpl(&window, adapter);
        adapter->setParent(widget);
        widget->setObjectName(name);
        widget->setFloatable(true);
        widget->setWindowTitle(toolbar->GetName());
        window.PlaceToolBar(widget);
        // Docked the other way round, it is built again: its combo boxes
        // come and go with the orientation.
        std::weak_ptr<CHmUIToolbarItemImpl> weak = toolbar;
        QObject::connect(widget, &QToolBar::orientationChanged, widget, [widget, weak] {
            QTimer::singleShot(0, widget, [widget, weak] {
                if (const auto item = weak.lock(); item && HasControls(*item))
                    BuildToolbar(widget, *item, HmToolMatrix::UseLargeButtons());
            });
        });
        ui.GetReactors()->Notify([&](CHmUIReactor& reactor) { reactor.OnToolbarCreated(toolbar.get(), widget); });
    }
    const QSize iconSize = HmToolMatrix::PreferredToolbarIconSize();
    if (iconSize.isValid())
        widget->setIconSize(iconSize);
    if (build)
        BuildToolbarIfStale(*widget, *toolbar);
    return widget;
}

CHmToolBarImpl* CreateToolbarWidget(CHmUIImpl& ui, CHmMainWindowImpl& window, CHmUIGroupImpl* group,
                                    const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar)
{
    return PlaceToolbarWidget(ui, window, group, toolbar, true);
}

void BuildToolbarIfStale(QToolBar& widget, const CHmUIToolbarItemImpl& toolbar)
{
    const bool large = HmToolMatrix::UseLargeButtons();
    if (IsBuiltAsCurrent(widget, toolbar, large))
        return;
    BuildToolbar(&widget, toolbar, large);
    widget.setProperty(kBuiltAs, CurrentBuild(large));
    widget.setProperty(kBuiltFor, QVariant::fromValue(quintptr(&toolbar)));
}

void RefillToolbarWidget(const CHmUIToolbarItemImpl& toolbar)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window || toolbar.GetObjectName().isEmpty())
        return;
    auto* widget = window->findChild<CHmToolBarImpl*>(toolbar.GetObjectName(), Qt::FindDirectChildrenOnly);
    if (!widget || !widget->property(kBuiltAs).isValid())
        return; // filled when it is first shown
    const bool large = HmToolMatrix::UseLargeButtons();
    BuildToolbar(widget, toolbar, large);
    widget->setProperty(kBuiltAs, CurrentBuild(large));
    widget->setProperty(kBuiltFor, QVariant::fromValue(quintptr(&toolbar)));
}

void RefreshToolbars(CHmUIImpl& ui, CHmMainWindowImpl& window)
{
    // Every tool bar has its widget, so it can be shown from its menu; only
    // those on screen are filled now.
    std::vector<const CHmUIToolbarItem*> listed;
    const CHmUI& manager = ui;
    for (const std::shared_ptr<CHmUIToolbarItem>& toolbar : manager.GetRootToolbarItems())
        listed.push_back(toolbar.get());
    for (CHmUIGroupImpl* group : ui.GroupList(true))
        for (const auto& toolbar : group->GetToolbars().Items())
            if (toolbar && !toolbar->IsObsolete()
                && std::find(listed.begin(), listed.end(), static_cast<const CHmUIToolbarItem*>(toolbar.get()))
                       == listed.end())
                PlaceToolbarWidget(ui, window, group, toolbar, false);
    std::vector<CHmToolBarImpl*> shown;
    if (auto* roots = ui.GetRootToolbarItems()) {
        for (const auto& weak : *roots) {
            const auto toolbar = weak.lock();
            if (!toolbar || toolbar->IsObsolete())
                continue;
            CHmUIGroupImpl* group = toolbar->GetGroup();
            shown.push_back(CreateToolbarWidget(ui, window, group, toolbar));
        }
    }
    // Exactly the listed tool bars are on screen; the widgets hold their
    // state, the model is not told (the workspace already says so).
    for (CHmToolBarImpl* widget : window.findChildren<CHmToolBarImpl*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dynamic_cast<LiveToolbarItem*>(widget->GetItem()))
            continue;
        // A tool bar of the Tool Matrix shows there, not in the window's rows.
        const bool on = std::find(shown.begin(), shown.end(), widget) != shown.end()
                        && !widget->GetItem()->IsInToolMatrix();
        widget->QToolBar::setVisible(on);
    }
}

std::vector<CHmUIGroupImpl*> ShortcutGroups(const CHmUIImpl& ui)
{
    // The start-up menu's keys go first and the user's customization after
    // them, so that a key the user gave to another command wins over the
    // start-up key; partial files, loaded after the main file, win over it.
    std::vector<CHmUIGroupImpl*> groups = ui.GroupList();
    std::stable_partition(groups.begin(), groups.end(), [](const CHmUIGroupImpl* group) { return group->IsMain(); });
    if (CHmUIGroupImpl* startup = ui.GetStartupGroup())
        groups.insert(groups.begin(), startup);
    return groups;
}

void CreateShortcuts(CHmUIImpl& ui, QWidget* widget)
{
    if (!widget)
        return;
    for (CHmShortcut* old : widget->findChildren<CHmShortcut*>())
        delete old;
    for (CHmUIGroupImpl* group : ShortcutGroups(ui)) {
        for (const auto& item : group->GetAccelerators().Items()) {
            if (!item || item->IsObsolete() || item->key.isEmpty())
                continue;
            // The item set last owns the key.
            const QString name = item->key.toString(QKeySequence::PortableText);
            for (QShortcut* same : widget->findChildren<QShortcut*>(name))
                delete same;
            new CHmShortcut(item, item->key, widget);
        }
    }
}

void SetAccelerator(const std::shared_ptr<CHmUIAcceleratorImpl>& item, const QKeySequence& key)
{
    if (!item)
        return;
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (window) {
        for (CHmShortcut* shortcut : window->findChildren<CHmShortcut*>())
            if (shortcut->GetItem() == item)
                delete shortcut;
        if (!item->IsObsolete() && !key.isEmpty()) {
            for (QShortcut* same : window->findChildren<QShortcut*>(key.toString(QKeySequence::PortableText)))
                delete same;
            new CHmShortcut(item, key, window);
        }
        CHmPredefinedShortcut::InstallMissing(window);
    }
    item->key = key;
}

void RebuildAll(CHmUIImpl& ui, CHmMainWindowImpl& window)
{
    ++g_toolbarGeneration;
    for (CHmUIGroupImpl* group : ui.GroupList())
        for (const auto& definition : group->GetDefinitions().Items())
            if (definition) {
                // Setting the names again empties the cached icons.
                const QString resource = definition->GetIconResource();
                definition->SetIcon(definition->GetIconName(), resource);
                definition->SetSmallIcon(definition->GetSmallIconName(), resource);
            }
    RebuildForMode(ui, window);
}

void RebuildForMode(CHmUIImpl& ui, CHmMainWindowImpl& window)
{
    RebuildMenuBar(ui, window);
    RefreshToolbars(ui, window);
    HmToolMatrix::Refresh(ui, window);
    CreateShortcuts(ui, &window);
    // A function key no item takes any more does its built-in work again.
    CHmPredefinedShortcut::InstallMissing(&window);
    CreateTempOverrideKeys(ui, &window);
    RefreshWorkspaceSwitcher(ui, window);
}

void ScheduleRebuild(bool reload)
{
    CHmMainFrame* frame = HmUI::MainFrame();
    QWidget* widget = frame ? frame->GetWidget() : nullptr;
    if (!widget)
        return;
    if (reload)
        g_reloadRequested = true;
    g_rebuildDone = false;
    QCoreApplication::postEvent(widget, new QEvent(QEvent::Type(kHmEventRebuildUserInterface)));
}

void SyncMode()
{
    CHmUIImpl* ui = Manager();
    if (!ui)
        return;
    CHmDocumentManager* manager = HmUI::DocumentManager();
    ui->SetStartupMode(!manager || manager->GetDocumentCount() == 0);
}

void FollowDocuments(CHmMainWindowImpl& window)
{
    if (CHmDocumentManager* manager = HmUI::DocumentManager())
        new ModeFollower(&window, manager);
    new UndoFollower(&window);
    InstallLiveServices();
}

void FollowModel(CHmUIImpl& ui)
{
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        new ToolbarFollower(*window, ui);
}

std::shared_ptr<CHmUIToolbarItemImpl> ToolbarOfWidget(CHmMainWindowImpl& window, const QString& objectName)
{
    auto* widget = objectName.isEmpty()
                       ? nullptr
                       : window.findChild<CHmToolBarImpl*>(objectName, Qt::FindDirectChildrenOnly);
    auto* live = widget ? dynamic_cast<LiveToolbarItem*>(widget->GetItem()) : nullptr;
    return live ? live->Item() : nullptr;
}

void RemoveToolbarWidget(CHmMainWindowImpl& window, const CHmUIToolbarItemImpl* toolbar)
{
    if (!toolbar)
        return;
    for (CHmToolBarImpl* widget : window.findChildren<CHmToolBarImpl*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* live = dynamic_cast<LiveToolbarItem*>(widget->GetItem());
        if (!live || !live->Holds(toolbar))
            continue;
        window.removeToolBar(widget);
        // Its own button may be what is running now.
        widget->setObjectName(QString());
        Dispose(widget);
    }
}

void OnRebuildEvent(CHmMainWindowImpl& window)
{
    if (std::exchange(g_rebuildDone, true))
        return;
    CHmUIImpl* ui = Manager();
    if (!ui)
        return;
    if (std::exchange(g_reloadRequested, false)) {
        ui->BeginReload();
        RemoveReleasedToolbars(window);
        RebuildAll(*ui, window);
        ui->EndReload();
        return;
    }
    // A change of mode or the first showing: the customization itself is
    // as it was, so tool bars already built keep their buttons.
    RebuildForMode(*ui, window);
}

} // namespace HmLiveUI
