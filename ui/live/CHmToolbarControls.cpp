/*
 * Makes the tool-bar buttons whose usability depends on the state of the active drawing.
 * HmCreateControl matches a definition's id against fixed names, builds the fitting subclass and
 * refreshes it once; from then on each Refresh asks the subclass's IsUsable about the document
 * active at that moment. The answers are read from the database on each call and nothing is
 * cached, so a button is only as current as its last Refresh. ComponentAllows holds the
 * reference-edit rule for both the buttons and HmRefEditAllows, which keeps the two in step.
 */
#include "ui/live/CHmToolbarControls.h"

#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmHistoryEntries.h"
#include "document/CHmHistoryStacks.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabaseHistory.h"
#include "kernel/CHmDocument.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/live/CHmLiveUI.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>

namespace {

// A missing document and a database of another type both give null, which each caller here takes
// as "not usable".
OdDbDatabase* DatabaseOf(CHmDocument* document)
{
    return document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
}

// The reference edit running in the drawing: its name (REFEDITNAME) and
// whether it edits an external reference.
struct RefEdit
{
    bool running = false;
    bool xref = false;
};

// A missing database, an unset or empty REFEDITNAME and a failed read all count as no edit
// running. The xref flag comes from the top entry of the "REFEDIT" history and is looked at only
// while an edit runs; with no history or an empty one it stays false.
RefEdit RefEditOf(OdDbDatabase* database)
{
    RefEdit edit;
    if (!database)
        return edit;
    try {
        const OdResBufPtr name = database->getSysVar(OdString(u"REFEDITNAME"));
        edit.running = name && !name->getString().isEmpty();
    } catch (const OdError&) {
        return edit;
    }
    CHmDatabaseHistory* history = HmGetDatabaseHistory(*database);
    auto* stack = history ? dynamic_cast<CHmRefEditHistory*>(history->GetHistory(CHmString(u"REFEDIT"))) : nullptr;
    if (edit.running && stack && !stack->IsEmpty())
        if (auto* settings = dynamic_cast<CHmRefEditSettings*>(&stack->Top()))
            edit.xref = settings->IsXref();
    return edit;
}

// Yields 0 when there is no database, no value or the read throws, so a caller can't tell these
// from an idle recorder.
int RecorderState(OdDbDatabase* database)
{
    if (!database)
        return 0;
    try {
        const OdResBufPtr state = database->getSysVar(OdString(u"ACTRECORDERSTATE"));
        return state ? state->getInt16() : 0;
    } catch (const OdError&) {
        return 0;
    }
}

// The reference edit's steps by id: 0 edit, 1 add, 2 remove, 3 base point,
// 4 save, 5 close; -1 for any other id.
int ComponentAction(const QString& id)
{
    // A name's position is the action number that ComponentAllows tests (0 and 3), so the order
    // matters, and the loop's bound must match the number of names.
    static const char* const ids[] = {"ID_EDITCOMPONENT", "ID_ADDELEMENTS",  "ID_REMOVEELEMENTS",
                                      "ID_EDITBASEPOINT", "ID_SAVECOMPONENT", "ID_CLOSECOMPONENT"};
    for (int i = 0; i < 6; ++i)
        if (id.compare(QLatin1String(ids[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MacroAction(const QString& id)
{
    // Position 1 has to stay the stop action, for CHmComponentMacroControl::IsUsable picks it out
    // by that number.
    static const char* const ids[] = {"ID_RECORDMACRO", "ID_STOPMACRO", "ID_RUNMACRO", "ID_LAUNCHEDITOR",
                                      "ID_DELETEMACRO"};
    for (int i = 0; i < 5; ++i)
        if (id.compare(QLatin1String(ids[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ComponentAllows(int action, OdDbDatabase* database)
{
    if (!database)
        return false;
    const RefEdit edit = RefEditOf(database);
    // Starting is the reverse of the other steps. With an edit of an external reference running,
    // action 0 gives false, action 3 gives false because both parts of the exception hold, and
    // action 4 gives true.
    if (action == 0)
        return !edit.running;
    return edit.running && !(action == 3 && edit.xref);
}

} // namespace

// The button gets no enabled state here: IsUsable is pure virtual and the derived part doesn't
// exist yet, so Refresh has to wait until the subclass is built.
CHmToolbarControl::CHmToolbarControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text,
                                     bool markedDisabled, bool large, QWidget* parent)
    : QWidget(parent), m_button(new QToolButton(this)), m_markedDisabled(markedDisabled)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setAutoRaise(true);
    m_button->setText(text);
    // Without an item or a definition the button carries its text alone, with no icon or tips.
    if (CHmUIItemDefinitionImpl* definition = item ? item->GetDefinition().get() : nullptr) {
        m_button->setIcon(definition->GetDisplayIcon(large));
        m_button->setToolTip(text.isEmpty() ? definition->GetName() : text);
        m_button->setStatusTip(definition->GetDescription());
    }
    // The tool bar's buttons are all of one size.
    if (auto* toolbar = qobject_cast<QToolBar*>(parent)) {
        // The present size and style are copied first because the signals tell only of later
        // changes.
        m_button->setIconSize(toolbar->iconSize());
        m_button->setToolButtonStyle(toolbar->toolButtonStyle());
        connect(toolbar, &QToolBar::iconSizeChanged, m_button, &QToolButton::setIconSize);
        connect(toolbar, &QToolBar::toolButtonStyleChanged, m_button, &QToolButton::setToolButtonStyle);
    }
    // Held weakly so that the button doesn't keep its item alive. The queued call may run after
    // the item is gone, and then does nothing.
    std::weak_ptr<CHmUIToolbarItemImpl> weak = item;
    // The command starts once the click is over.
    connect(
        m_button, &QToolButton::clicked, this,
        [weak] {
            if (const auto current = weak.lock())
                HmRunDefinition(current->GetDefinition().get());
        },
        Qt::QueuedConnection);
}

void CHmToolbarControl::Refresh()
{
    // A control marked disabled stays off whatever its rule says; the rule isn't even asked.
    m_button->setEnabled(!m_markedDisabled && IsUsable(HmUI::ActiveDocument()));
}

CHmUndoRedoControl::CHmUndoRedoControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text,
                                       bool markedDisabled, bool large, bool redo, QWidget* parent)
    : CHmToolbarControl(item, text, markedDisabled, large, parent), m_redo(redo)
{
}

bool CHmUndoRedoControl::IsUsable(CHmDocument* document) const
{
    OdDbDatabase* database = DatabaseOf(document);
    // Undo and redo need an idle document as well as a step to take, so a running command turns
    // them off even when hasUndo or hasRedo would say yes.
    return database && HmUI::IsIdle(document) && (m_redo ? database->hasRedo() : database->hasUndo());
}

CHmComponentControl::CHmComponentControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text,
                                         bool markedDisabled, bool large, int action, QWidget* parent)
    : CHmToolbarControl(item, text, markedDisabled, large, parent), m_action(action)
{
}

bool CHmComponentControl::IsUsable(CHmDocument* document) const
{
    return ComponentAllows(m_action, DatabaseOf(document));
}

CHmComponentMacroControl::CHmComponentMacroControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item,
                                                   const QString& text, bool markedDisabled, bool large,
                                                   int action, QWidget* parent)
    : CHmToolbarControl(item, text, markedDisabled, large, parent), m_action(action)
{
}

bool CHmComponentMacroControl::IsUsable(CHmDocument* document) const
{
    OdDbDatabase* database = DatabaseOf(document);
    // This test can't be left to RecorderState: its 0 for a null database would turn on every
    // action but stop.
    if (!database)
        return false;
    // Stop while recording; the others while nothing records or plays.
    const int state = RecorderState(database);
    // In state 1 only action 1 is usable; in state 0 actions 0, 2, 3 and 4 are; in any other state
    // none is.
    return m_action == 1 ? state == 1 : state == 0;
}

CHmToolbarControl* HmCreateControl(const std::shared_ptr<CHmUIToolbarItemImpl>& item, const QString& text,
                                   bool markedDisabled, bool large, QWidget* parent)
{
    // With no item or definition the id is empty, matches none of the names below, and the caller
    // gets null.
    const QString id = item && item->GetDefinition() ? item->GetDefinition()->GetId() : QString();
    CHmToolbarControl* control = nullptr;
    if (id.compare(QLatin1String("ID_U"), Qt::CaseInsensitive) == 0)
        control = new CHmUndoRedoControl(item, text, markedDisabled, large, false, parent);
    else if (id.compare(QLatin1String("ID_REDO"), Qt::CaseInsensitive) == 0)
        control = new CHmUndoRedoControl(item, text, markedDisabled, large, true, parent);
    else if (const int component = ComponentAction(id); component >= 0)
        control = new CHmComponentControl(item, text, markedDisabled, large, component, parent);
    else if (const int macro = MacroAction(id); macro >= 0)
        control = new CHmComponentMacroControl(item, text, markedDisabled, large, macro, parent);
    if (!control)
        return nullptr;
    // Done for each kind of control in one place; the Refresh after it gives the button its first
    // state, now that the virtual call reaches the subclass.
    control->SetDisabledOnCommand(true);
    control->Refresh();
    return control;
}

bool HmRefEditAllows(const QString& id, CHmDocument* document)
{
    const int action = ComponentAction(id);
    // An id outside the table passes even with no document. One of the six steps needs a drawing:
    // with none, ComponentAllows refuses it.
    return action < 0 || ComponentAllows(action, DatabaseOf(document));
}
