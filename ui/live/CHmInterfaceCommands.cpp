// Commands of the main window's look: CLEANSCREENON and CLEANSCREENOFF (the
// drawing on the whole screen with only the command line beside it, and back),
// WORKSPACE (another workspace's menus, tool bars and palettes, the current
// one kept under a new name, or a workspace deleted), and the palettes shown
// and hidden: PROPERTIESCLOSE, COMMANDLINE and COMMANDLINEHIDE, TOOLMATRIX
// and TOOLMATRIXCLOSE.

#include "ui/live/CHmToolbarsDialog.h"

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmMainFrame.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>

#include <utility>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmInterfaceCommands", text);
}

void SetCleanScreen(bool on)
{
    if (CHmUIImpl* ui = HmLiveUI::Manager())
        ui->SetCleanScreen(on);
}

// The palettes of the main frame shown or hidden by the commands named after them.
template <void (CHmMainFrame::*Show)(bool), bool show> void PaletteCommand(OdEdCommandContext*)
{
    if (CHmMainFrame* frame = HmUI::MainFrame())
        (frame->*Show)(show);
}

void CleanScreenOnCommand(OdEdCommandContext*)
{
    SetCleanScreen(true);
}

void CleanScreenOffCommand(OdEdCommandContext*)
{
    SetCleanScreen(false);
}

// Asks for a workspace's name (the current one offered) and makes it
// current; the menus, tool bars and palettes follow from the event loop.
void SetCurrentWorkspace(OdEdUserIO* io, CHmUIImpl* ui)
{
    CHmUI& manager = *ui;
    CHmUIWorkspace* current = manager.GetCurrentWorkspace();
    const QString now = current ? current->GetName() : QString();
    QStringList names;
    const std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> workspaces = manager.GetWorkspaceIterator(false);
    for (workspaces->Reset(); !workspaces->IsDone(); workspaces->Next())
        names << workspaces->Current()->GetName();
    io->putString(OdString(QLatin1Char('\n') + Tr("Workspaces: %1").arg(names.join(QStringLiteral(", ")))));
    const QString wanted =
        io->getString(OdString(Tr("Enter name of workspace to make current <%1>: ").arg(now)),
                      OdEd::kInpArbitraryText, OdString(now))
            .qString()
            .trimmed();
    if (wanted.isEmpty() || wanted.compare(now, Qt::CaseInsensitive) == 0)
        return;
    CHmUIWorkspace* chosen = manager.FindWorkspace(wanted);
    for (workspaces->Reset(); !chosen && !workspaces->IsDone(); workspaces->Next())
        if (workspaces->Current()->GetName().compare(wanted, Qt::CaseInsensitive) == 0)
            chosen = workspaces->Current();
    if (!chosen) {
        io->putString(OdString(QLatin1Char('\n') + Tr("Workspace \"%1\" not found.").arg(wanted)));
        return;
    }
    ui->SwitchWorkspace(dynamic_cast<CHmUIWorkspaceImpl*>(chosen));
}

// Makes the current workspace current, keeps it under a new name, or
// deletes another workspace with its file.
void WorkspaceCommand(OdEdCommandContext* context)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (!io || !ui)
        throw OdError(eNotInitializedYet);
    int option = 0;
    try {
        option = io->getKeyword(OdString(Tr("Enter workspace option [setCurrent/SAveas/Delete] <setCurrent>: ")),
                                OdString(u"setCurrent SAveas Delete"), 0);
    } catch (const OdEdEmptyInput&) {
        option = 0; // Enter: the offered option
    }
    if (option == 0) {
        SetCurrentWorkspace(io, ui);
        return;
    }
    const QString name = io->getString(OdString(option == 1 ? Tr("Enter name of the new workspace: ")
                                                            : Tr("Enter name of workspace to delete: ")),
                                       OdEd::kInpArbitraryText)
                             .qString()
                             .trimmed();
    if (name.isEmpty())
        return;
    const QString problem = option == 1 ? ui->SaveWorkspaceAs(name) : ui->DeleteWorkspace(name);
    if (!problem.isEmpty())
        io->putString(OdString(QLatin1Char('\n') + problem));
}

void Register(OdEdCommandStack* stack, const char16_t* global, const char16_t* local, OdUInt32 flags,
              OdEdFunctionCommand::Function run)
{
    if (stack->lookupCmd(OdString(global), OdEdCommandStack::kGlobalName).isNull())
        stack->addCommand(OdEdFunctionCommand::createObject(OdString(u"HMUserInterface"), OdString(global),
                                                            OdString(local), flags, std::move(run))
                              .get());
}

} // namespace

namespace HmLiveUI {

void RegisterInterfaceCommands()
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull())
        return;
    const OdUInt32 transparent = OdEdCommand::kTransparent | OdEdCommand::kNoUndoMarker | OdEdCommand::kNoDocument;
    Register(stack.get(), u"_CLEANSCREENON", u"CLEANSCREENON", transparent, &CleanScreenOnCommand);
    Register(stack.get(), u"_CLEANSCREENOFF", u"CLEANSCREENOFF", transparent, &CleanScreenOffCommand);
    Register(stack.get(), u"_WORKSPACE", u"WORKSPACE", OdEdCommand::kNoUndoMarker, &WorkspaceCommand);
    Register(stack.get(), u"_PROPERTIESCLOSE", u"PROPERTIESCLOSE", transparent,
             &PaletteCommand<&CHmMainFrame::ShowPropertiesWindow, false>);
    Register(stack.get(), u"_COMMANDLINE", u"COMMANDLINE", transparent,
             &PaletteCommand<&CHmMainFrame::ShowCommandWindow, true>);
    Register(stack.get(), u"_COMMANDLINEHIDE", u"COMMANDLINEHIDE", transparent,
             &PaletteCommand<&CHmMainFrame::ShowCommandWindow, false>);
    Register(stack.get(), u"_TOOLMATRIX", u"TOOLMATRIX", transparent,
             &PaletteCommand<&CHmMainFrame::ShowToolMatrix, true>);
    Register(stack.get(), u"_TOOLMATRIXCLOSE", u"TOOLMATRIXCLOSE", transparent,
             &PaletteCommand<&CHmMainFrame::ShowToolMatrix, false>);
}

} // namespace HmLiveUI
