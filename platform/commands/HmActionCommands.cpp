/*
 * Adds three commands that work on the active document's action recorder and on the action macro
 * manager. Recording starts on the recorder; stopping takes the records out of it and hands them
 * to the manager under a name the user gives. Listing, playing, renaming, copying and deleting go
 * to the manager alone. A missing manager or user-input object ends a command with an exception,
 * while a recorder in the wrong state only gives a message.
 */
#include "commands/HmActionCommands.h"

#include "commands/HmCommandModules.h"

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmActionCommands", text);
}

void Say(const QString& text)
{
    // Without the services the message is dropped, and the command goes on as if it had been
    // shown.
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), HmActiveDocument());
}

CHmActionRecorder* Recorder()
{
    // Looked up at each use, so a command acts on the document that is active at that moment. Null
    // without one, which the callers test.
    CHmDocument* document = HmActiveDocument();
    return document ? document->GetHmActionRecorder() : nullptr;
}

// Gives a reference so that callers need no null test: a missing manager is reported here and the
// exception ends the command.
CHmActionMacroManager& Manager()
{
    CHmActionMacroManager* manager = GetHmActionMacroManager();
    if (!manager) {
        Say(Tr("Action macros are not available."));
        throw OdError(eNotInitializedYet);
    }
    return *manager;
}

OdEdUserIO& UserIO(OdEdCommandContext* context)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io)
        throw OdError(eNotInitializedYet);
    return *io;
}

void Record(OdEdCommandContext*)
{
    CHmActionRecorder* recorder = Recorder();
    if (!recorder) {
        Say(Tr("There is no drawing whose actions could be recorded."));
        return;
    }
    // Both states are refused before Start is called, so a running recording is not started a
    // second time and the actions of a playing macro are not taken up.
    if (recorder->IsRecording()) {
        Say(Tr("The action recorder is recording already."));
        return;
    }
    if (recorder->IsPlaying()) {
        Say(Tr("An action macro plays: recording cannot start now."));
        return;
    }
    recorder->Start(true, 0);
    Say(Tr("Recording actions. ACTSTOP stops recording and keeps them as an action macro."));
}

void Stop(OdEdCommandContext* context)
{
    CHmActionRecorder* recorder = Recorder();
    if (!recorder || !recorder->IsRecording()) {
        Say(Tr("The action recorder is not recording."));
        return;
    }
    // Fetched before the recorder is stopped: if the manager is missing, the exception leaves here
    // and the recording goes on with its records intact.
    CHmActionMacroManager& manager = Manager();
    // Stopped before the name is asked for, so that the answer is not
    // recorded as well.
    CHmActionRecordArray records;
    recorder->Stop(records);
    // One interactive record or one property change is enough, and the loop ends at the first
    // found; null records are passed over. A list without either is dropped before a name is asked
    // for, and the recorder has stopped by then.
    bool saveable = false;
    for (CHmActionRecordArray::size_type i = 0; i < records.size() && !saveable; ++i)
        saveable = !records[i].isNull() && (records[i]->IsInteractive() || dynamic_cast<const CHmPropertyChanged*>(records[i].get()));
    if (!saveable) {
        Say(Tr("Nothing was recorded that an action macro could play."));
        return;
    }
    OdEdUserIO& io = UserIO(context);
    // Made once before the loop, so that each repeat of the prompt offers the same default.
    const CHmString proposed = manager.NewMacroName();
    for (;;) {
        OdString name;
        try {
            name = io.getString(OdString(Tr("Action macro name <%1>: ").arg(proposed.qstring())), OdEd::kInpDefault,
                                proposed.toOdString());
        } catch (const OdEdCancel&) {
            // The records live only in this call and the recorder has already given them up, so a
            // cancelled prompt loses them. The exception is passed on so that the command still
            // ends as cancelled.
            Say(Tr("The recorded actions were discarded."));
            throw;
        }
        // New in each round, so the reason shown belongs to the name just tried. The records are
        // kept across rounds, and a refused name leads back to the prompt.
        CHmString problem;
        if (manager.AddMacro(records, CHmString(name), true, problem)) {
            Say(Tr("Action macro %1 was saved.").arg(name.qString()));
            return;
        }
        Say(problem.qstring());
        // A macro that exists now could not be saved: it still plays, and
        // the end of the session tries to save it again.
        if (manager.FindMacro(CHmString(name)))
            return;
    }
}

CHmString AskName(OdEdUserIO& io, const char* prompt)
{
    // The prompt comes in untranslated and is translated here. An empty answer is refused by the
    // request itself, so the callers do not test for one.
    return CHmString(io.getString(OdString(Tr(prompt)), OdEd::kInpRefuseEmpty));
}

void Manage(OdEdCommandContext* context)
{
    CHmActionMacroManager& manager = Manager();
    OdEdUserIO& io = UserIO(context);
    // The answer is the position of the word in the keyword list, from 0 for List to 4 for Delete.
    // The order of the words must therefore match the case labels below.
    const int option = io.getKeyword(OdString(Tr("Enter an option [List/Play/Rename/Copy/Delete] <List>: ")),
                                     OdString(u"List Play Rename Copy Delete"), 0);
    CHmString problem;
    switch (option) {
    case 0: {
        if (manager.GetMacroCount() == 0)
            Say(Tr("There are no action macros."));
        // An entry that comes back null is skipped, so fewer lines than the count may be printed.
        for (int i = 0; i < manager.GetMacroCount(); ++i)
            if (CHmActionMacro* macro = manager.GetMacroAt(i))
                Say(Tr("%1 (%2 actions)").arg(macro->GetName().qstring()).arg(macro->GetRecordCount()));
        return;
    }
    case 1: {
        const CHmString name = AskName(io, "Action macro to play: ");
        if (!manager.PlayMacro(name))
            Say(Tr("There is no action macro named \"%1\".").arg(name.qstring()));
        return;
    }
    case 2: {
        const CHmString from = AskName(io, "Action macro to rename: ");
        const CHmString to = AskName(io, "New name: ");
        // The result and the problem text are looked at separately: a rename that succeeds can
        // still have something to report, and then both lines are printed.
        const bool done = manager.RenameMacro(from, to, problem);
        if (!problem.isEmpty())
            Say(problem.qstring());
        if (done)
            Say(Tr("Action macro %1 is now %2.").arg(from.qstring(), to.qstring()));
        return;
    }
    case 3: {
        const CHmString from = AskName(io, "Action macro to copy: ");
        const CHmString to = AskName(io, "Name of the copy: ");
        if (manager.CopyMacro(from, to, problem))
            Say(Tr("Action macro %1 was copied to %2.").arg(from.qstring(), to.qstring()));
        else
            Say(problem.qstring());
        return;
    }
    case 4: {
        const CHmString name = AskName(io, "Action macro to delete: ");
        if (manager.RemoveMacro(name, problem))
            Say(Tr("Action macro %1 was deleted.").arg(name.qstring()));
        else
            Say(problem.qstring());
        return;
    }
    default:
        return;
    }
}

} // namespace

void RegisterHmActionCommands(OdEdCommandStack* stack)
{
    // None of them is part of what it records.
    static const CHmCommandEntry commands[] = {
        {u"_ACTRECORD", u"ACTRECORD", OdEdCommand::kNoActionRecord, &Record},
        {u"_ACTSTOP", u"ACTSTOP", OdEdCommand::kNoActionRecord, &Stop},
        {u"_-ACTMANAGER", u"-ACTMANAGER", OdEdCommand::kNoActionRecord, &Manage},
    };
    HmAddCommands(stack, commands);
}
