#include "ui/properties/CHmPropertiesWindow.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "render/CHmViewWidget.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmSettings.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>
#include <memory>

namespace {

// What the user selected in the drawing: the set clicks and windows at idle
// build and grips show.
OdDbObjectIdArray PickFirstIds(CHmDocument* document)
{
    OdDbObjectIdArray ids;
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    if (CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr)
        for (const OdDbObjectId& id : main->GetIds())
            ids.push_back(id);
    return ids;
}

int AppInt(const char16_t* name, int fallback)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    try {
        return variables ? variables->GetInt(OdString(name)) : fallback;
    } catch (const OdError&) {
        return fallback;
    }
}

void RunCommand(const char16_t* text)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return;
    try {
        OdResBufPtr result;
        services->ExecuteString(result, CHmString(text), nullptr);
    } catch (...) {
        // the command reports its own failures
    }
}

} // namespace

// ---- the line editor -------------------------------------------------------------------------

CHmPropertiesWindowLineEdit::CHmPropertiesWindowLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CHmPropertiesWindowLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        selectAll();
}

void CHmPropertiesWindowLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The typed text is dropped; leaving the editor afterwards finds
        // nothing changed and sets nothing.
        setText(m_committed);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- form --------------------------------------------------------------------------------------

CHmPropertiesWindow::CHmPropertiesWindow(QWidget* parent) : QWidget(parent)
{
    m_listener.owner = this;
    SetupUi();
    m_comboBox->setFocusPolicy(Qt::ClickFocus);
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CHmPropertiesWindow::ClassNameChanged);
    connect(m_tbSmartSelect, &QToolButton::clicked, this, &CHmPropertiesWindow::onSmartSelectClicked);
    connect(m_tbPICKADD, &QToolButton::clicked, this, &CHmPropertiesWindow::OnPICKADDPressed);
    connect(m_tbSelect, &QToolButton::clicked, this, &CHmPropertiesWindow::OnSelectPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CHmPropertiesWindow::OnContextMenuRequested);
    ClearRows();
    // The rows follow the active drawing's selection as the user changes it;
    // a change elsewhere waits until that drawing is made active.
    m_selectionWatcher = CHmMainSelectionSet::AddWatcher([this](const CHmMainSelectionSet& set) {
        if (set.GetDocument() == HmUI::ActiveDocument())
            Invalidate();
    });
    m_documentListener.owner = this;
    m_documentManager = HmUI::DocumentManager();
    if (m_documentManager)
        m_documentManager->AddReactor(&m_documentListener);
    m_commandListener.owner = this;
    if (OdRxEventPtr editor = odedEditor()) {
        editor->addReactor(&m_commandListener);
        m_listeningToCommands = true;
    }
}

CHmPropertiesWindow::~CHmPropertiesWindow()
{
    CHmMainSelectionSet::RemoveWatcher(m_selectionWatcher);
    if (m_documentManager && HmUI::DocumentManager() == m_documentManager)
        m_documentManager->RemoveReactor(&m_documentListener);
    if (m_listeningToCommands)
        if (OdRxEventPtr editor = odedEditor())
            editor->removeReactor(&m_commandListener);
    AttachDatabase(nullptr);
}

void CHmPropertiesWindow::CommandListener::commandWillStart(OdEdCommand*, OdEdCommandContext*)
{
    // At once: no edit may reach the drawing while the command works on it.
    if (owner)
        owner->SetEnabled(false);
}

void CHmPropertiesWindow::CommandListener::commandEnded(OdEdCommand*, OdEdCommandContext*)
{
    // The ending command is still on its context's stack here: look again
    // once it has gone.
    if (owner)
        QTimer::singleShot(0, owner, [palette = owner] { palette->UpdateInternal(); });
}

void CHmPropertiesWindow::CommandListener::commandCancelled(OdEdCommand* command, OdEdCommandContext* context)
{
    commandEnded(command, context);
}

void CHmPropertiesWindow::CommandListener::commandFailed(OdEdCommand* command, OdEdCommandContext* context)
{
    commandEnded(command, context);
}

void CHmPropertiesWindow::DocumentListener::Changed()
{
    if (!owner)
        return;
    owner->Invalidate();
    QTimer::singleShot(0, owner, [palette = owner] { palette->UpdateInternal(); });
}

void CHmPropertiesWindow::UpdateInternal()
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (!document) {
        SetEnabled(false);
        return;
    }
    SetEnabled(HmUI::IsIdle(document));
    update();
}

void CHmPropertiesWindow::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    // Enter ends an edit here (editors let it pass on); passed on to the
    // main window, it would reach the command line and repeat the last
    // command.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Typing over the palette outside an editor goes to the command line.
    QWidget* commandLine = HmUI::CommandLine();
    if (!commandLine || event->text().isEmpty() || !event->text().at(0).isPrint())
        return;
    commandLine->setFocus();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QCoreApplication::sendEvent(commandLine, &copy);
    // Taken: passed on as well, the main window would type it a second time.
    event->accept();
}

void CHmPropertiesWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    QWidget* focus = QApplication::focusWidget();
    const auto editableCombo = [](QWidget* widget) {
        auto* box = qobject_cast<QComboBox*>(widget);
        return box && box->isEditable();
    };
    // An editor keeps the focus: a line edit of a row, an editable combo box
    // or the line edit inside one.
    QWidget* parent = focus ? focus->parentWidget() : nullptr;
    if (qobject_cast<CHmPropertiesWindowLineEdit*>(focus) || editableCombo(focus) || editableCombo(parent)
        || (parent && editableCombo(parent->parentWidget())))
        return;
    CHmMainFrame* frame = HmUI::MainFrame();
    if (QWidget* workspace = frame ? frame->GetWorkspace() : nullptr)
        workspace->setFocus();
}

void CHmPropertiesWindow::AttachDatabase(OdDbDatabase* database)
{
    if (database == m_database)
        return;
    if (m_database)
        m_database->removeReactor(&m_listener);
    m_database = database;
    if (m_database)
        m_database->addReactor(&m_listener);
}

void CHmPropertiesWindow::FollowView(OdDbDatabase* database)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    CHmDocument* document = manager && database ? manager->FindDocumentByDatabase(database) : nullptr;
    auto* view = document ? qobject_cast<CHmViewWidget*>(document->GetWidget()) : nullptr;
    if (view == m_followedView.data() && (!view || m_viewConnection))
        return;
    QObject::disconnect(m_viewConnection);
    QObject::disconnect(m_viewGoneConnection);
    m_viewConnection = {};
    m_viewGoneConnection = {};
    m_followedView = view;
    if (!view)
        return;
    m_viewConnection = connect(view, &CHmViewWidget::viewChanged, this, &CHmPropertiesWindow::OnViewChanged);
    // The view goes when another layout is shown: the rows are then of that
    // layout's view.
    m_viewGoneConnection = connect(view, &QObject::destroyed, this, [this] { Invalidate(); });
}

void CHmPropertiesWindow::OnViewChanged()
{
    // After the view has been kept in its viewport, and once for a run of
    // changes (a real-time pan).
    if (std::exchange(m_viewRefreshAsked, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_viewRefreshAsked = false;
            if (!m_database || !m_selection.empty() || m_ids.empty()
                || m_ids[0] != m_database->activeViewportId())
                return;
            OdDbObjectPtr viewport = m_ids[0].openObject();
            if (!viewport.isNull())
                RefreshViewportRows(viewport.get());
        },
        Qt::QueuedConnection);
}

void CHmPropertiesWindow::Listener::objectModified(const OdDbDatabase* db, const OdDbObject* object)
{
    if (!owner || owner->m_applying || !owner->m_valid)
        return;
    // A zoom or pan changes the active viewport: with nothing selected its
    // rows follow in place, with a selection it changes nothing shown.
    // A command may change a million entities: the class's own chain is
    // asked, not a dynamic_cast, which compares the classes' names.
    const bool viewportKind = object
        && (object->isKindOf(OdDbViewportTableRecord::desc()) || object->isKindOf(OdDbViewport::desc()));
    if (viewportKind && db && object->objectId() == db->activeViewportId()) {
        if (!owner->m_selection.empty())
            return;
        if (!owner->m_ids.empty() && owner->m_ids[0] == object->objectId()) {
            owner->RefreshViewportRows(object);
            return;
        }
    }
    owner->Invalidate();
}

void CHmPropertiesWindow::Listener::objectErased(const OdDbDatabase* db, const OdDbObject* object, bool)
{
    objectModified(db, object);
}

void CHmPropertiesWindow::Listener::goodbye(const OdDbDatabase* db)
{
    if (!owner || owner->m_database != db)
        return;
    // The drawing is going: its ids must not stay behind the rows. The
    // drawing shown next is looked at once this one has gone.
    owner->m_database = nullptr;
    owner->ShowObjects(nullptr, OdDbObjectIdArray());
    owner->Invalidate();
}

void CHmPropertiesWindow::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CHmPropertiesWindow"));
    resize(416, 561);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(6);
    m_gridLayout->setContentsMargins(11, 11, 11, 11);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("comboBox"));
    m_comboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_gridLayout->addWidget(m_comboBox, 0, 0);
    m_tbSmartSelect = new QToolButton(this);
    m_tbSmartSelect->setObjectName(QStringLiteral("tbSmartSelect"));
    m_tbSmartSelect->setIcon(QIcon(QStringLiteral(":/images/QSELECT.png")));
    m_gridLayout->addWidget(m_tbSmartSelect, 0, 3);
    m_frameProperties = new QScrollArea(this);
    m_frameProperties->setObjectName(QStringLiteral("frame_properties"));
    m_frameProperties->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_frameProperties->setBaseSize(0, 0);
    m_frameProperties->setFocusPolicy(Qt::ClickFocus);
    m_gridLayout->addWidget(m_frameProperties, 1, 0, 1, 4);
    m_tbSelect = new QToolButton(this);
    m_tbSelect->setObjectName(QStringLiteral("tbSelect"));
    m_tbSelect->setIcon(QIcon(QStringLiteral(":/images/Select_Entities.png")));
    m_gridLayout->addWidget(m_tbSelect, 0, 2);
    m_tbPICKADD = new QToolButton(this);
    m_tbPICKADD->setObjectName(QStringLiteral("tbPICKADD"));
    m_tbPICKADD->setIcon(QIcon(QStringLiteral(":/images/PICKADD_Single.png")));
    m_gridLayout->addWidget(m_tbPICKADD, 0, 1);
    RetranslateUi();
}

void CHmPropertiesWindow::RetranslateUi()
{
    setWindowTitle(tr("Properties window"));
    m_tbSmartSelect->setToolTip(tr("Smart Select"));
    m_tbSelect->setToolTip(tr("Select Entities"));
    m_tbPICKADD->setToolTip(tr("Toggle PickAdd Variable"));
}

// ---- refresh -----------------------------------------------------------------------------------

void CHmPropertiesWindow::Invalidate()
{
    m_valid = false;
    update();
}

void CHmPropertiesWindow::RefreshNow()
{
    Invalidate();
    Update();
}

void CHmPropertiesWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_valid && !m_updatePosted) {
        m_updatePosted = true;
        QCoreApplication::postEvent(this, new CHmPropertiesUpdateEvent);
    }
}

bool CHmPropertiesWindow::event(QEvent* event)
{
    try {
        if (event->type() == QEvent::Type(CHmPropertiesUpdateEvent::kType)) {
            m_updatePosted = false;
            Update();
        } else if (event->type() == QEvent::ShortcutOverride) {
            if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                event->accept();
        } else if (event->type() == QEvent::Show) {
            Invalidate();
        }
    } catch (const std::exception&) {
        Report(tr("The properties could not be shown."));
    } catch (const OdError&) {
        Report(tr("The properties could not be shown."));
    }
    return QWidget::event(event);
}

void CHmPropertiesWindow::Update()
{
    if (QApplication::activeModalWidget())
        return;
    CHmDocument* document = HmUI::ActiveDocument();
    if (!isVisible()) {
        // A hidden palette counts as up to date; it keeps no rows, so no edit
        // can reach objects that are no longer selected. Showing it again
        // invalidates it.
        if (!m_ids.empty() || m_content)
            ShowObjects(nullptr, OdDbObjectIdArray());
        m_valid = true;
        return;
    }
    if (!document) {
        // No drawing, no rows: nothing may be edited behind the user's back.
        if (m_database || !m_ids.empty())
            ShowObjects(nullptr, OdDbObjectIdArray());
        m_valid = false;
        return;
    }
    if (!isEnabled())
        return;
    auto* database = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    const OdDbObjectIdArray selection = database ? PickFirstIds(document) : OdDbObjectIdArray();
    if (m_valid && database == m_database && selection == m_selection)
        return;
    ShowObjects(database, selection);
    UpdatePickAddButton();
}

void CHmPropertiesWindow::ShowObjects(OdDbDatabase* database, const OdDbObjectIdArray& ids)
{
    m_valid = true;
    AttachDatabase(database);
    m_units = CHmPropertyUnits::FromDatabase(database);
    Fill(database ? ids : OdDbObjectIdArray());
}

void CHmPropertiesWindow::Fill(const OdDbObjectIdArray& selection)
{
    m_selection = selection;
    int previous = m_comboBox->currentIndex();
    const OdRxClass* filter =
        previous > 0 ? static_cast<const OdRxClass*>(m_comboBox->itemData(previous).value<void*>()) : nullptr;
    m_ids.clear();
    m_wholeSelection = true;

    QList<const OdRxClass*> classes;
    QList<int> counts;
    OdDbObjectIdArray all;
    OdDbObjectIdArray ofFilter;
    all.reserve(selection.size());
    for (const OdDbObjectId& id : selection) {
        OdDbObjectPtr object = id.openObject();
        if (object.isNull() || !CHmPropertyBase::HasProperties(object.get()))
            continue;
        const OdRxClass* cls = object->isA();
        const qsizetype at = classes.indexOf(cls);
        if (at < 0) {
            classes << cls;
            counts << 1;
        } else {
            ++counts[at];
        }
        all.push_back(id);
        if (cls == filter)
            ofFilter.push_back(id);
    }
    const OdRxClass* show =
        CHmPropertyBase::CommonClass(std::vector<const OdRxClass*>(classes.begin(), classes.end()));
    FollowView(all.empty() ? m_database : nullptr);
    if (all.empty()) {
        // Nothing selected: the active viewport's size and centre.
        FillClassSelector(classes, counts, 0);
        const OdDbObjectId viewport = m_database ? m_database->activeViewportId() : OdDbObjectId();
        OdDbObjectPtr object = viewport.isNull() ? OdDbObjectPtr() : viewport.openObject();
        if (!object.isNull() && CHmPropertyBase::HasProperties(object.get()))
            m_ids.push_back(viewport);
        BuildRows(object.isNull() ? nullptr : object->isA(), m_ids);
        return;
    }
    if (!ofFilter.empty() && classes.size() > 1) {
        m_ids = ofFilter;
        show = filter;
        m_wholeSelection = false;
    } else {
        previous = 0;
        m_ids = all;
    }
    FillClassSelector(classes, counts, int(all.size()));
    if (!m_wholeSelection)
        previous = int(classes.indexOf(filter)) + 1;
    if (previous >= 0 && previous < m_comboBox->count()) {
        const QSignalBlocker blocker(m_comboBox);
        m_comboBox->setCurrentIndex(previous);
    }
    BuildRows(show, m_ids);
}

void CHmPropertiesWindow::FillClassSelector(const QList<const OdRxClass*>& classes, const QList<int>& counts,
                                            int total)
{
    const QSignalBlocker blocker(m_comboBox);
    m_comboBox->clear();
    if (classes.isEmpty()) {
        m_comboBox->addItem(tr("No Selection"), 0);
        return;
    }
    if (classes.size() >= 2)
        m_comboBox->addItem(tr("All (%1)").arg(total), 0);
    for (qsizetype i = 0; i < classes.size(); ++i)
        m_comboBox->addItem(tr("%1 (%2)").arg(CHmPropertyBase::GetClassName(classes[i]).qstring()).arg(counts[i]),
                            QVariant::fromValue(static_cast<void*>(const_cast<OdRxClass*>(classes[i]))));
}

void CHmPropertiesWindow::ClassNameChanged(int index)
{
    if (index < 0)
        return;
    // The selector's own refill is made with its signals blocked: only the
    // user's choice gets here, and it takes effect at once.
    ShowObjects(m_database, m_selection);
}

void CHmPropertiesWindow::SetEnabled(bool enabled)
{
    m_comboBox->setEnabled(enabled);
    m_frameProperties->setEnabled(enabled);
    m_tbPICKADD->setEnabled(enabled);
    m_tbSelect->setEnabled(enabled);
}

QWidget* CHmPropertiesWindow::FindEditor(const QString& name) const
{
    for (QGroupBox* group : m_groups)
        if (QWidget* editor = group->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            return editor;
    return nullptr;
}

void CHmPropertiesWindow::Report(const QString& message)
{
    m_lastError = message;
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(message));
}

// ---- tool buttons and display modes ------------------------------------------------------------

void CHmPropertiesWindow::OnSelectPressed()
{
    RunCommand(u"_PSELECT");
}

void CHmPropertiesWindow::onSmartSelectClicked()
{
    RunCommand(u"'_SMARTSELECT");
}

void CHmPropertiesWindow::OnPICKADDPressed()
{
    const int value = AppInt(u"PICKADD", -1);
    if (value != 0 && value != 1)
        return;
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    try {
        if (variables)
            variables->SetInt(OdString(QStringLiteral("PICKADD")), value == 0 ? 1 : 0);
    } catch (const OdError&) {
    }
    // The button follows the variable when its change is announced; show it
    // at once as well, for a program whose reactor is not there.
    UpdatePickAddButton();
}

void CHmPropertiesWindow::UpdatePickAddButton()
{
    switch (AppInt(u"PICKADD", -1)) {
    case 0:
        m_tbPICKADD->setText(QStringLiteral("1"));
        m_tbPICKADD->setToolTip(tr("Add to current Selection Set"));
        m_tbPICKADD->setIcon(QIcon(QStringLiteral(":/images/PICKADD_Single.png")));
        break;
    case 1:
        m_tbPICKADD->setText(QStringLiteral("+"));
        m_tbPICKADD->setToolTip(tr("Replace current Selection Set"));
        m_tbPICKADD->setIcon(QIcon(QStringLiteral(":/images/PICKADD_Multi.png")));
        break;
    default:
        break;
    }
}

int CHmPropertiesWindow::DisplayMode()
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    return std::clamp(int(display ? display->GetPropertiesWindowDisplayMode() : 2), 0, 2);
}

void CHmPropertiesWindow::OnContextMenuRequested(const QPoint& position)
{
    // One menu at a time: the previous one goes when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    const int mode = display ? int(display->GetPropertiesWindowDisplayMode()) : -1;
    const char* texts[] = {QT_TR_NOOP("Display only icons"), QT_TR_NOOP("Display only labels"),
                           QT_TR_NOOP("Display icons and labels")};
    for (int i = 0; i < 3; ++i) {
        QAction* action = menu->addAction(tr(texts[i]));
        action->setCheckable(true);
        action->setData(i);
        action->setChecked(i == mode);
        connect(action, &QAction::triggered, this, &CHmPropertiesWindow::OnAction);
    }
    menu->popup(mapToGlobal(position));
}

void CHmPropertiesWindow::OnAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    if (!action || !display)
        return;
    display->SetPropertiesWindowDisplayMode(action->data().toInt());
    ShowObjects(m_database, m_selection);
}

// ---- installing in the main window ------------------------------------------------------------

namespace {

// PROPERTIES: shows the palette when it is hidden, hides it when it shows.
void PropertiesCommand(OdEdCommandContext*)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    auto* palette = window ? window->findChild<CHmPropertiesWindow*>() : nullptr;
    CHmDockWidgetImpl* dock = palette ? window->FindDockWidget(palette->parentWidget()) : nullptr;
    QWidget* shell = dock ? dock->GetWidget() : nullptr;
    if (!shell)
        return;
    window->ShowPropertiesWindow(!shell->isVisible());
}

// Wide enough for a row's name and a value with its decimals.
constexpr int kReadableWidth = 320;

// Whether the profile keeps the palette's place from an earlier session.
bool HasSavedPlace(const CHmString& objectName)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmSettings* settings = services ? services->GetCurrentProfileSettings() : nullptr;
    return settings && settings->Contains(CHmString(u"window"), objectName);
}

// A first start shows the palette in front of the palettes that share its
// dock area and wide enough to read; a layout the user made is restored as
// it was left instead.
void ShowInFrontOnFirstStart(CHmMainWindowImpl* mainWindow, QWidget* shell)
{
    auto* dock = qobject_cast<CHmDockWidgetWin*>(shell);
    if (!dock)
        return;
    QPointer<CHmDockWidgetWin> guarded(dock);
    QPointer<CHmMainWindowImpl> window(mainWindow);
    auto arrange = [guarded, window] {
        if (!guarded || !window || !guarded->isVisibleTo(window) || guarded->isFloating())
            return;
        guarded->raise();
        window->resizeDocks({guarded.data()}, {kReadableWidth}, Qt::Horizontal);
    };
    // Arranged once shown and once again when a palette shown after it
    // (the Tool Matrix) joins it in a tab: the newcomer would come first.
    auto shown = std::make_shared<QMetaObject::Connection>();
    *shown = QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [shown, arrange](bool visible) {
        if (!visible)
            return;
        QObject::disconnect(*shown);
        QTimer::singleShot(0, arrange);
    });
    auto joined = std::make_shared<QMetaObject::Connection>();
    *joined = QObject::connect(dock, &CHmDockWidgetWin::tabified, dock, [joined, arrange](bool tabbed) {
        if (!tabbed)
            return;
        QObject::disconnect(*joined);
        QTimer::singleShot(0, arrange);
    });
}

} // namespace

void InstallPropertiesWindow(CHmMainWindowImpl* mainWindow)
{
    if (!mainWindow || mainWindow->findChild<CHmPropertiesWindow*>())
        return;
    OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack.isNull() && stack->lookupCmd(OdString(u"_PROPERTIES"), OdEdCommandStack::kGlobalName).isNull())
        stack->addCommand(OdEdFunctionCommand::createObject(
                              OdString(u"HMUserInterface"), OdString(u"_PROPERTIES"), OdString(u"PROPERTIES"),
                              OdEdCommand::kTransparent | OdEdCommand::kNoUndoMarker | OdEdCommand::kNoDocument,
                              &PropertiesCommand)
                              .get());
    auto* palette = new CHmPropertiesWindow(nullptr);
    const CHmString objectName(QStringLiteral("PropertyWindow"));
    const bool firstStart = !HasSavedPlace(objectName);
    QWidget* shell = mainWindow->AddDockWidget(palette, Qt::RightDockWidgetArea,
                                               Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                                               CHmString(palette->windowTitle()), objectName, 174, 142, -1, -1, -1,
                                               -1, true);
    if (firstStart)
        ShowInFrontOnFirstStart(mainWindow, shell);
    // Another drawing made active shows its own pick-first set.
    QObject::connect(mainWindow->GetDocumentWindowManager(), &CHmDocumentWindowManager::subWindowActivated, palette,
                     [palette] {
                         palette->UpdateInternal();
                         palette->Invalidate();
                     });
}
