// Commands that change the customization while the program runs, through
// the user-interface manager's interface: CUILOAD loads a partial
// customization file, CUIUNLOAD unloads a customization group, -TOOLBAR
// shows, hides, makes or deletes a tool bar by name.

#include "ui/live/CHmToolbarsDialog.h"

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QStringList>

#include <utility>

namespace {

// Looks the text up in this file's own translation context. Without a translation Qt returns the
// English source text, so the prompts work in any language setting.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCustomizationCommands", text);
}

CHmUI* Interface()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetUI() : nullptr;
}

// Each command calls this before its first use of the interface: it throws eNotInitializedYet when
// either the user input or the interface is missing, so the commands need no null test of their
// own afterwards.
OdEdUserIO* UserIO(OdEdCommandContext* context, CHmUI* ui)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io || !ui)
        throw OdError(eNotInitializedYet);
    return io;
}

void Say(OdEdUserIO* io, const QString& text)
{
    io->putString(OdString(QLatin1Char('\n') + text));
}

// The answer is trimmed, so one made of blanks counts as empty, which the commands take as a wish
// to leave without changing anything.
QString AskText(OdEdUserIO* io, const QString& prompt)
{
    return io->getString(OdString(prompt), OdEd::kInpArbitraryText).qString().trimmed();
}

// The rebuild is scheduled only after a successful load; an empty answer ends the command silently
// and a failed load ends it with a message.
void CuiLoadCommand(OdEdCommandContext* context)
{
    CHmUI* ui = Interface();
    OdEdUserIO* io = UserIO(context, ui);
    const QString file = AskText(io, Tr("Enter name of customization file to load: "));
    if (file.isEmpty())
        return;
    if (!ui->LoadPartialCustomizationFile(CHmString(file))) {
        Say(io, Tr("Customization file \"%1\" could not be loaded.").arg(file));
        return;
    }
    ui->ScheduleRebuild(false);
}

// The group of that name, letter case aside; null when none.
CHmUIGroup* FindGroupByName(CHmUI& ui, const QString& name)
{
    // The exact spelling goes first, so that of two groups named "Tools" and "TOOLS" the one typed
    // is found and not merely the first in the list.
    if (CHmUIGroup* exact = ui.FindGroup(name))
        return exact;
    const std::unique_ptr<CHmUIIterator<CHmUIGroup>> groups = ui.GetGroupIterator(false);
    for (groups->Reset(); !groups->IsDone(); groups->Next())
        if (groups->Current()->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return groups->Current();
    return nullptr;
}

void CuiUnloadCommand(OdEdCommandContext* context)
{
    CHmUI* ui = Interface();
    OdEdUserIO* io = UserIO(context, ui);
    QStringList names;
    const std::unique_ptr<CHmUIIterator<CHmUIGroup>> groups = ui->GetGroupIterator(false);
    for (groups->Reset(); !groups->IsDone(); groups->Next())
        names << groups->Current()->GetName();
    // The names are filled in last, so a percent sign in a group name is not taken for a
    // placeholder. Two groups A and B give "Customization groups loaded (2): A, B".
    Say(io, Tr("Customization groups loaded (%1): %2").arg(ui->GetGroupCount()).arg(names.join(QStringLiteral(", "))));
    const QString name = AskText(io, Tr("Enter name of customization group to unload: "));
    if (name.isEmpty())
        return;
    CHmUIGroup* group = FindGroupByName(*ui, name);
    if (!group) {
        Say(io, Tr("Customization group \"%1\" not found.").arg(name));
        return;
    }
    // The group is compared by pointer and not by name, so the main group is refused in whatever
    // letter case it was typed.
    if (group == ui->GetMainGroup()) {
        Say(io, Tr("The main customization group cannot be unloaded."));
        return;
    }
    // Passes the group's own name, since the typed one may differ in letter case. The user
    // interface is rebuilt only when the group was really removed.
    if (ui->RemoveGroup(group->GetName()))
        ui->ScheduleRebuild(false);
}

// The root tool bars of every group with that name, letter case aside.
std::vector<std::shared_ptr<CHmUIToolbarItemImpl>> ToolbarsNamed(const QString& name)
{
    // Shared pointers keep the tool bars alive for the caller, even while its loop has them
    // removed from the interface.
    std::vector<std::shared_ptr<CHmUIToolbarItemImpl>> found;
    CHmUIImpl* manager = CHmUIImpl::From(Interface());
    if (!manager)
        return found;
    for (CHmUIGroupImpl* group : manager->GroupList(true))
        for (const auto& toolbar : group->GetToolbars().Items())
            if (toolbar && !toolbar->IsObsolete() && toolbar->GetName().compare(name, Qt::CaseInsensitive) == 0)
                found.push_back(toolbar);
    return found;
}

void ToolbarCommand(OdEdCommandContext* context)
{
    CHmUI* ui = Interface();
    OdEdUserIO* io = UserIO(context, ui);
    const QString name = AskText(io, Tr("Enter toolbar name: "));
    if (name.isEmpty())
        return;
    int option = 0;
    try {
        // The result is the keyword's position in the list: Show 0, Hide 1, New 2, Delete 3. The
        // tests below rely on these numbers, so the order of the keywords must not change alone.
        option = io->getKeyword(OdString(Tr("Enter an option [Show/Hide/New/Delete] <Show>: ")),
                                OdString(u"Show Hide New Delete"), 0);
    } catch (const OdEdEmptyInput&) {
        // Plain Enter arrives as an exception and stands for the default in the prompt, Show.
        option = 0;
    }
    // New comes before the search by name, because a tool bar yet to be made would end in the "not
    // found" message.
    if (option == 2) {
        const QString objectName = ui->CreateToolbar(name);
        if (objectName.isEmpty())
            Say(io, Tr("Toolbar \"%1\" could not be made.").arg(name));
        return;
    }
    const auto toolbars = ToolbarsNamed(name);
    if (toolbars.empty()) {
        Say(io, Tr("Toolbar \"%1\" not found.").arg(name));
        return;
    }
    if (option == 3) {
        // Only what was made here goes: the customization's own tool bars
        // are taken out with the Customize dialog.
        bool deleted = false;
        for (const auto& toolbar : toolbars)
            if (toolbar->IsTransient() && !toolbar->GetObjectName().isEmpty()) {
                // Removal goes by object name, not by the name typed, which several tool bars may
                // share.
                ui->RemoveToolbar(toolbar->GetObjectName());
                deleted = true;
            }
        // Said only when nothing was deleted; if some of the matches were made here, those go and
        // the others stay without a message.
        if (!deleted)
            Say(io, Tr("Toolbar \"%1\" belongs to a customization file and is not deleted.").arg(name));
        return;
    }
    // Needs no null test: ToolbarsNamed finds tool bars only through this same manager, and the
    // list is not empty here.
    CHmUIImpl* manager = CHmUIImpl::From(ui);
    for (const auto& toolbar : toolbars)
        manager->SetToolbarShown(toolbar, option == 0);
}

// A global name already on the stack is left as it is, so registering a second time adds no
// duplicates.
void Register(OdEdCommandStack* stack, const char16_t* global, const char16_t* local,
              OdEdFunctionCommand::Function run)
{
    if (stack->lookupCmd(OdString(global), OdEdCommandStack::kGlobalName).isNull())
        stack->addCommand(OdEdFunctionCommand::createObject(OdString(u"HMUserInterface"), OdString(global),
                                                            OdString(local), OdEdCommand::kNoUndoMarker,
                                                            std::move(run))
                              .get());
}

} // namespace

namespace HmLiveUI {

void RegisterCustomizationCommands()
{
    // Without a command stack nothing is registered and no error is raised, so the call has to
    // come once the stack exists.
    OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull())
        return;
    Register(stack.get(), u"_CUILOAD", u"CUILOAD", &CuiLoadCommand);
    Register(stack.get(), u"_CUIUNLOAD", u"CUIUNLOAD", &CuiUnloadCommand);
    Register(stack.get(), u"_-TOOLBAR", u"-TOOLBAR", &ToolbarCommand);
}

} // namespace HmLiveUI
