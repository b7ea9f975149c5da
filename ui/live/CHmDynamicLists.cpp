/*
 * Fills menus with content that depends on the state of the running program, such as open
 * drawings, recent files, the last command, palettes, recent input and the keywords of the current
 * prompt. HmAddDynamicList chooses a filler by the id of the entry's definition, and the filler
 * appends its actions to the menu passed in. The lists are read afresh from the document, profile
 * and window objects on every call, and nothing is cached here. Two queries complete this: the
 * shortcut text to show for a command, and whether a command or LISP is running.
 */
#include "ui/live/CHmDynamicLists.h"

#include "drawing/HmFileName.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "document/CHmDocumentImpl.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmRecentFiles.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveActions.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>

#include <map>

namespace {

// Limits both the recent files and the recent input, so a change here alters both menus.
constexpr int kRecentInputCount = 10;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmUIMenuItemImpl", text);
}

// The ampersand makes the first digit the access key: 3 and "a.dwg" give "&3 a.dwg". From 10 on
// that digit is 1 again, shared with the first entry. The text is appended after arg() has run, so
// a percent sign in a file name stays as it is.
QString Numbered(int n, const QString& text)
{
    return QStringLiteral("&%1 ").arg(n) + text;
}

// The open drawings, numbered from 1, the current one checked.
void AddOpenDrawings(QMenu* menu)
{
    // A separator goes before and after the list. QMenu by default draws neighbouring separators
    // as one, so an empty list leaves no double line.
    menu->addSeparator();
    CHmDocumentManager* manager = HmUI::DocumentManager();
    CHmDocumentIteratorPtr documents = manager ? manager->NewIterator() : CHmDocumentIteratorPtr();
    // The comma operator starts the iterator before Done() is asked, and the null test before it
    // keeps both from being called without a manager.
    if (documents.isNull() || (documents->Start(), documents->Done())) {
        menu->addSeparator();
        return;
    }
    CHmDocument* current = manager->GetCurrentDocument();
    int n = 1;
    for (; !documents->Done(); documents->Next(), ++n) {
        CHmDocument* document = documents->GetHmDocument();
        CHmDatabase* database = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
        if (!database)
            return; // a drawing still being read ends the list
        CHmFileData* file = database->GetHmFileData();
        // The name comes from the drawing's file data where there is some, otherwise from the
        // document.
        QString text = Numbered(n, file ? file->GetFileName().qString() : document->GetFileName().qstring());
        if (file && file->IsReadOnly())
            text += Tr(" - Read Only");
        auto* action = new CHmOpenedDocumentAction(text, document, menu);
        // Only the current drawing's action is made checkable, so the others show no check box.
        if (document == current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        menu->addAction(action);
    }
    menu->addSeparator();
}

// The fixed profile's recent files, numbered from 1.
void AddRecentFiles(QMenu* menu)
{
    menu->addSeparator();
    // Any missing link in this chain leaves recent null, and the menu then gets just its two
    // separators.
    CHmSystemServices* services = GetHmSystemServices();
    CHmProfileManager* profiles = services ? services->GetProfileManager() : nullptr;
    CHmProfile* fixed = profiles ? profiles->GetFixedProfile() : nullptr;
    CHmRecentFiles* recent = fixed ? fixed->GetRecentFiles() : nullptr;
    if (recent) {
        int n = 1;
        for (const CHmString& path : recent->GetFiles()) {
            // n is the number the next entry would get, so the loop stops at 11, after ten
            // entries.
            if (n > kRecentInputCount)
                break;
            // Only the label uses the converted path; the action keeps the path as it was stored.
            const QString native = HmFileName::Shown(QDir::toNativeSeparators(path.qstring()));
            menu->addAction(new CHmRecentFileAction(Numbered(n++, native), path.qstring(), menu));
        }
    }
    menu->addSeparator();
}

// The last command again, or help when there was none.
void AddRepeat(QMenu* menu, const CHmUIItemDefinitionImpl& definition)
{
    // No active document, no history and an empty history all lead to an empty name, and so to the
    // help entry.
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmUI::ActiveDocument());
    CHmCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    QString name = history ? history->GetLastCommand().qstring() : QString();
    QString text;
    if (name.isEmpty()) {
        name = QStringLiteral("_HELP");
        text = name;
    } else {
        name = name.toUpper();
        text = Tr("Repeat ") + name;
    }
    auto* action = new QAction(text, menu);
    action->setStatusTip(definition.GetDescription());
    // The blank ends the command name as the space bar would at the prompt. A last command "line"
    // gives the label "Repeat LINE" and the macro "LINE ". The lambda holds its own copy, because
    // it runs long after this function has returned.
    const QString macro = name + QLatin1Char(' ');
    QObject::connect(action, &QAction::triggered, action, [macro] { HmRunRequest(OdResBuf::kRtString, macro, true); });
    menu->addAction(action);
}

void AddPalettes(QMenu* menu)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window)
        return;
    QList<CHmDockWidgetImpl*> palettes;
    window->GetDockWidgets(palettes);
    // These are the palettes' own toggle actions. QMenu does not take ownership of an action added
    // this way, so they outlive the menu and must not be deleted with it.
    for (CHmDockWidgetImpl* palette : palettes)
        if (QAction* toggle = palette ? palette->GetToggleViewAction() : nullptr)
            menu->addAction(toggle);
}

} // namespace

// True means that the id is one of those handled here, even if its list turned out empty; false
// means that nothing was added and the entry is left to the caller.
bool HmAddDynamicList(QMenu* menu, const CHmUIMenuItemImpl& entry)
{
    const CHmUIItemDefinitionImpl* definition = entry.GetDefinition().get();
    if (!menu || !definition)
        return false;
    const QString& id = definition->GetId();
    if (id == QLatin1String("menu_MOD"))
        AddOpenDrawings(menu);
    else if (id == QLatin1String("menu_MRU"))
        AddRecentFiles(menu);
    else if (id == QLatin1String("ID_REPEAT"))
        AddRepeat(menu, *definition);
    else if (id == QLatin1String("ID_TOOLBAR"))
        menu->addAction(new CHmToolbarAction(HmSplitMenuLabel(entry.GetName(), nullptr, nullptr),
                                             definition->GetDescription(), menu));
    else if (id == QLatin1String("menu_MTW"))
        AddPalettes(menu);
    else
        return false;
    return true;
}

// The submenu is made only once at least one text has been found, so an empty one never appears.
void HmFillRecentInput(QMenu* menu, const QString& title)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmUI::ActiveDocument());
    auto* history = document ? dynamic_cast<CHmCommandsHistoryImpl*>(document->GetCommandsHistory()) : nullptr;
    if (!menu || !history)
        return;
    // A negative kind means that there is no current one; the command inputs are offered then.
    const int kind = history->GetCurrentInputKind() >= 0 ? history->GetCurrentInputKind()
                                                         : int(CHmCommandsHistoryImpl::kCommandInput);
    // What Up would recall at this prompt, newest first.
    const std::vector<OdResBufPtr> inputs = history->RecentInputs(kRecentInputCount, document->GetDatabase() != nullptr);
    QStringList texts;
    // Counts every input looked at, including those InputText turns down. An empty text therefore
    // ends the search only as the very newest input; further back it is just skipped.
    for (size_t examined = 0; examined < inputs.size(); ++examined) {
        CHmString text;
        if (!CHmCommandsHistoryImpl::InputText(text, inputs[examined].get(), kind, document->GetDatabase()))
            continue;
        const QString value = text.qstring();
        if (value.isEmpty()) {
            if (examined == 0)
                return; // the newest is empty: nothing to offer
            continue;
        }
        // The first occurrence stays, which is the newest: "10", "20", "10" become "10", "20".
        if (!texts.contains(value))
            texts.append(value);
    }
    if (texts.isEmpty())
        return;
    QMenu* sub = menu->addMenu(title);
    for (const QString& value : texts)
        sub->addAction(new CHmRecentInputAction(value, sub));
}

// The separator is added only after BuildKeywordMenu has reported success, so a prompt without
// keywords leaves the menu unchanged.
void HmAppendPromptKeywords(QMenu* menu)
{
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (!menu || !ui)
        return;
    QList<QAction*> keywords;
    if (!ui->BuildKeywordMenu(keywords, false, menu))
        return;
    menu->addSeparator();
    menu->addActions(keywords);
}

// Works in two passes: the first finds out which command each key runs in the end, the second
// looks for a key that still runs this one. If an earlier group binds Ctrl+E to command A and a
// later one binds it to B, B shows Ctrl+E and A shows nothing, unless A has another key.
QString HmShortcutText(const CHmUIItemDefinitionImpl* definition)
{
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (!ui || !definition)
        return QString();
    // Only a key that runs this command is shown: one that a later group
    // gave to another command is not this command's any more.
    const std::vector<CHmUIGroupImpl*> groups = HmLiveUI::ShortcutGroups(*ui);
    const auto live = [](const auto& key) {
        return key && !key->IsObsolete() && !key->key.isEmpty() && key->GetDefinition();
    };
    std::map<QString, QString> owners; // key's portable text -> id of the command it runs
    // A later group overwrites the entry of an earlier one, so the order of ShortcutGroups decides
    // who owns a key.
    for (CHmUIGroupImpl* group : groups)
        for (const auto& key : group->GetAccelerators().Items())
            if (live(key))
                owners[key->key.toString(QKeySequence::PortableText)] = key->GetDefinition()->GetId();
    QKeySequence found;
    // Must pass over the same keys with the same portable text as the first loop; each lookup then
    // meets an existing entry and operator[] inserts none.
    for (CHmUIGroupImpl* group : groups)
        for (const auto& key : group->GetAccelerators().Items())
            if (live(key) && owners[key->key.toString(QKeySequence::PortableText)] == definition->GetId())
                found = key->key; // the last group that binds it wins
    // An empty sequence gives empty text, so a command without a key of its own shows no shortcut.
    return found.toString(QKeySequence::NativeText);
}

bool HmIsCommandRunning()
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (!document)
        return false;
    // Asked first, as it covers ordinary commands; if the document is not of this class or is
    // idle, the command context still tells whether LISP is active.
    if (CHmDocumentImpl* own = CHmDocumentImpl::From(document); own && own->IsCommandActive())
        return true;
    CHmCommandContext* context = document->GetHmCommandContext();
    return context && context->IsLISPActive();
}
