/*
 * Keeps a list of action macros in step with two other places: the command stack, where a listed
 * macro is registered so that its name can be typed, and the files of the action folder. New names
 * are checked first, then the command is registered, and files are written after that; RenameMacro
 * takes its steps back when a later one fails. A macro remembers its file path and the content
 * last read or written, which SaveActionMacros compares to leave unchanged files alone.
 * LoadActionMacros fills the list from disk at the start, and SaveActionMacros empties it at the
 * end.
 */
#include "command/actions/CHmActionMacroManagerImpl.h"

#include "command/actions/HmActionMacroFile.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "host/CHmHostAppServicesImpl.h"
#include "host/CHmHostAppServicesImplSite.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Tr(const char* text)
{
    // The context string is the key under which translations are looked up; without a translation
    // Qt gives the source text back.
    return QCoreApplication::translate("CHmActionMacroManagerImpl", text);
}

CHmHostAppServicesImpl* Host()
{
    // Null when the current services are absent or of another class, so callers have to test it.
    return dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
}

QString Native(const CHmString& path)
{
    return QDir::toNativeSeparators(path.qstring());
}

} // namespace

CHmActionMacroManagerImpl::~CHmActionMacroManagerImpl()
{
    // After SaveActionMacros the list is empty and this loop does nothing; without that call the
    // commands would outlive the manager on the stack.
    for (const CHmActionMacroImplPtr& macro : m_macros)
        Unregister(macro);
}

CHmString CHmActionMacroManagerImpl::ActionFolder()
{
    CHmHostAppServicesImpl* host = Host();
    if (!host)
        return CHmString();
    // A folder set in ACTPATH wins. Otherwise the default is built from the user data folder and
    // stored in ACTPATH, so later calls return it from here. An empty result means that neither is
    // known, and nothing is stored then.
    CHmString folder(host->getACTPATH());
    if (!folder.isEmpty())
        return folder;
    const QString userData = host->GetSite().GetUserDataFolder().qstring();
    if (userData.isEmpty())
        return CHmString();
    // With user data in "/home/u/data" this gives "/home/u/data/Actions/". Only the path is made
    // here, not the directory.
    folder = CHmString(QDir::toNativeSeparators(userData + QStringLiteral("/Actions/")));
    host->setACTPATH(folder.toOdString());
    return folder;
}

CHmString CHmActionMacroManagerImpl::MacroFilePath(const CHmString& name)
{
    const CHmString folder = ActionFolder();
    CHmString path;
    if (folder.isEmpty() || !HmActionMacroFilePath(folder, name, path))
        return CHmString();
    return path;
}

int CHmActionMacroManagerImpl::FindMacroIndex(const CHmString& name) const
{
    // At most one entry can match, as CheckNewName refuses a name that differs from a listed one
    // in letter case only.
    for (size_t i = 0; i < m_macros.size(); ++i)
        if (m_macros[i]->GetName().qstring().compare(name.qstring(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

CHmActionMacro* CHmActionMacroManagerImpl::FindMacro(const CHmString& name) const
{
    const int index = FindMacroIndex(name);
    // The pointer is borrowed from the list: a caller that keeps it past RemoveMacro or
    // SaveActionMacros needs a reference of its own.
    return index < 0 ? nullptr : m_macros[size_t(index)].get();
}

CHmActionMacro* CHmActionMacroManagerImpl::GetMacroAt(int index) const
{
    if (index < 0 || index >= GetMacroCount())
        return nullptr;
    return m_macros[size_t(index)].get();
}

CHmString CHmActionMacroManagerImpl::NewMacroName()
{
    OdEdCommandStackPtr stack = odedRegCmds();
    for (;;) {
        // The number is padded to three digits and grows beyond them when needed: 1 gives
        // "ActionMacro001", 1000 gives "ActionMacro1000". The counter moves on for rejected names
        // too, so no number is tried twice by the same manager.
        const CHmString name(QStringLiteral("ActionMacro%1").arg(m_nameCounter++, 3, 10, QLatin1Char('0')));
        const CHmString path = MacroFilePath(name);
        // A name in use by a macro, a command or a file of the folder would
        // replace or clash with it.
        if (FindMacro(name) || (stack && !stack->lookupCmd(name.toOdString()).isNull())
            || (!path.isEmpty() && QFileInfo::exists(path.qstring())))
            continue;
        return name;
    }
}

bool CHmActionMacroManagerImpl::Register(const CHmActionMacroImplPtr& macro, CHmString& problem)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack) {
        problem = Tr("Commands cannot be registered now.");
        return false;
    }
    // The stack refuses a command by throwing; here that becomes false with a reason, so callers
    // can drop the macro or restore its old name.
    try {
        stack->addCommand(macro.get());
    } catch (const OdError&) {
        problem = Tr("A command named \"%1\" exists already.").arg(macro->GetName().qstring());
        return false;
    }
    return true;
}

void CHmActionMacroManagerImpl::Unregister(const CHmActionMacroImplPtr& macro)
{
    // Does nothing when there is no stack or when the macro is not registered, so it can be called
    // after a failed Register as well.
    OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack)
        return;
    // Only the macro's own command: another one of that name stays.
    OdEdCommandPtr registered =
        stack->lookupCmd(macro->globalName(), OdEdCommandStack::kGlobalName, CHmActionMacro::GroupName());
    if (registered.get() == static_cast<OdEdCommand*>(macro.get()))
        stack->removeCmd(CHmActionMacro::GroupName(), macro->globalName());
}

int CHmActionMacroManagerImpl::FindMacroIndex(const CHmString& name, CHmString& problem) const
{
    const int index = FindMacroIndex(name);
    if (index < 0)
        problem = Tr("There is no action macro named \"%1\".").arg(name.qstring());
    return index;
}

bool CHmActionMacroManagerImpl::CheckNewName(const CHmString& name, CHmString& problem) const
{
    // The order decides which reason the user reads: a malformed name first, then a macro of that
    // name, then a command of that name.
    if (!HmIsValidActionMacroName(name)) {
        problem = Tr("\"%1\" is not a valid action macro name.").arg(name.qstring());
        return false;
    }
    if (FindMacro(name)) {
        problem = Tr("An action macro named \"%1\" exists already.").arg(name.qstring());
        return false;
    }
    // A macro registered under a command's name would be found before the
    // command, and typing the command would play the macro from then on.
    return CheckNotCommandName(name, nullptr, problem);
}

bool CHmActionMacroManagerImpl::CheckNotCommandName(const CHmString& name, const CHmActionMacroImpl* macro,
                                                   CHmString& problem) const
{
    OdEdCommandStackPtr stack = odedRegCmds();
    // Without a stack there is no command to clash with; a later Register still fails and gives
    // the reason.
    if (!stack)
        return true;
    // Typed, "_LINE", ".LINE" and "LINE" all reach the command LINE.
    QString bare = name.qstring();
    // Strips all leading prefix characters, in whatever order they stand: "'_.LINE" becomes
    // "LINE". A name made of prefixes only ends up empty and is passed over below.
    while (!bare.isEmpty() && QStringLiteral("_.+-'").contains(bare.front()))
        bare.remove(0, 1);
    for (const QString& candidate : {name.qstring(), bare}) {
        if (candidate.isEmpty())
            continue;
        const OdEdCommandPtr found = stack->lookupCmd(OdString(candidate));
        if (found.isNull() || found.get() == static_cast<const OdEdCommand*>(macro))
            continue;
        if (found->groupName() == CHmActionMacro::GroupName())
            continue; // another macro: the name check of the list says so
        problem = Tr("\"%1\" is the name of a command: give the action macro another name.").arg(name.qstring());
        return false;
    }
    return true;
}

bool CHmActionMacroManagerImpl::WriteMacroFile(CHmActionMacroImpl& macro, const CHmString& path, CHmString& problem,
                                               const CHmString& keepFrom)
{
    QByteArray content;
    if (!HmActionMacroFileContent(macro.GetName(), macro.GetRecords(), content, problem)
        || !HmWriteActionMacroFile(path, content, problem, macro.GetFileContent(), keepFrom))
        return false;
    // Noted only after the write succeeded. After a failure the macro keeps its former path and
    // content, so SaveActionMacros still sees it as changed and tries again.
    macro.SetFile(path, content);
    return true;
}

CHmString CHmActionMacroManagerImpl::FileOf(const CHmActionMacroImpl& macro)
{
    // The remembered path comes first because file name and macro name may differ: a macro "B"
    // read from "a.am" goes on living in "a.am".
    return macro.GetFilePath().isEmpty() ? MacroFilePath(macro.GetName()) : macro.GetFilePath();
}

bool CHmActionMacroManagerImpl::AddMacro(const CHmActionRecordArray& records, const CHmString& name, bool save,
                                         CHmString& problem)
{
    problem.Empty();
    if (!CheckNewName(name, problem))
        return false;
    CHmActionMacroImplPtr macro = OdRxObjectImpl<CHmActionMacroImpl>::createObject();
    macro->SetNames(name);
    macro->SetRecords(records);
    // Registered before it is listed, so a refused macro leaves no trace in m_macros.
    if (!Register(macro, problem))
        return false;
    m_macros.push_back(macro);
    // A macro added without saving has no file path yet, which makes SaveActionMacros write it at
    // the end.
    if (!save)
        return true;
    // From here on false means only that the file is missing. The macro is already registered and
    // listed, and a second AddMacro with the same name is refused as a duplicate.
    const CHmString path = MacroFilePath(name);
    if (path.isEmpty()) {
        problem = Tr("There is no folder for action macros (ACTPATH).");
        return false;
    }
    // The macro stays: it can be played, and saved again under another name.
    return WriteMacroFile(*macro, path, problem);
}

bool CHmActionMacroManagerImpl::RemoveMacro(const CHmString& name, CHmString& problem)
{
    problem.Empty();
    const int index = FindMacroIndex(name, problem);
    if (index < 0)
        return false;
    // This reference keeps the macro alive while its list entry is erased below.
    CHmActionMacroImplPtr macro = m_macros[size_t(index)];
    // The file it came from, whatever name the caller typed.
    const CHmString path = FileOf(*macro);
    // The file goes first: if it cannot be deleted, the macro stays listed and registered as
    // before. A file that is already gone is no failure.
    if (!path.isEmpty() && QFileInfo::exists(path.qstring()) && !QFile::remove(path.qstring())) {
        problem = Tr("The action macro file \"%1\" cannot be deleted.").arg(Native(path));
        return false;
    }
    Unregister(macro);
    m_macros.erase(m_macros.begin() + index);
    return true;
}

bool CHmActionMacroManagerImpl::RenameMacro(const CHmString& oldName, const CHmString& newName, CHmString& problem)
{
    problem.Empty();
    const int index = FindMacroIndex(oldName, problem);
    if (index < 0)
        return false;
    CHmActionMacroImplPtr macro = m_macros[size_t(index)];
    const CHmString storedName = macro->GetName();
    // A change of letter case only, such as "Door" to "DOOR", would be refused by CheckNewName
    // because it finds the macro itself; then only the form of the name is checked here.
    const bool sameMacro = storedName.qstring().compare(newName.qstring(), Qt::CaseInsensitive) == 0;
    if (sameMacro ? !HmIsValidActionMacroName(newName) : !CheckNewName(newName, problem)) {
        if (problem.isEmpty())
            problem = Tr("\"%1\" is not a valid action macro name.").arg(newName.qstring());
        return false;
    }
    if (!CheckNotCommandName(newName, macro.get(), problem))
        return false;
    const CHmString oldPath = FileOf(*macro);
    const CHmString newPath = MacroFilePath(newName);
    // Has to come before SetNames: Unregister looks the command up by the macro's current global
    // name and would miss the old entry afterwards.
    Unregister(macro);
    macro->SetNames(newName);
    if (!Register(macro, problem)) {
        macro->SetNames(storedName);
        CHmString ignored;
        Register(macro, ignored);
        return false;
    }
    // The file carries the name inside it too: it is written anew under the
    // new name, with what the user added to the old one, and only then is
    // the old one deleted.
    const CHmString keepFrom = !oldPath.isEmpty() && QFileInfo::exists(oldPath.qstring()) ? oldPath : CHmString();
    // When writing fails, name and command are put back; the macro's file path and content were
    // not touched, so it is again what it was before the call.
    if (!newPath.isEmpty() && !WriteMacroFile(*macro, newPath, problem, keepFrom)) {
        Unregister(macro);
        macro->SetNames(storedName);
        CHmString ignored;
        Register(macro, ignored);
        return false;
    }
    const bool sameFile = !oldPath.isEmpty() && QFileInfo(oldPath.qstring()).absoluteFilePath()
                                                    == QFileInfo(newPath.qstring()).absoluteFilePath();
    // A leftover old file does not undo the rename: the result stays true, and problem carries the
    // text as a warning.
    if (!sameFile && !oldPath.isEmpty() && QFileInfo::exists(oldPath.qstring()) && !QFile::remove(oldPath.qstring()))
        problem = Tr("The old action macro file \"%1\" cannot be deleted.").arg(Native(oldPath));
    return true;
}

bool CHmActionMacroManagerImpl::CopyMacro(const CHmString& sourceName, const CHmString& newName, CHmString& problem)
{
    problem.Empty();
    const int index = FindMacroIndex(sourceName, problem);
    if (index < 0)
        return false;
    if (!CheckNotCommandName(newName, nullptr, problem))
        return false;
    // Written with its own name: a copy of the source's file would come back
    // under the source's name at the next start.
    return AddMacro(m_macros[size_t(index)]->GetRecords(), newName, true, problem);
}

bool CHmActionMacroManagerImpl::PlayMacro(const CHmString& name)
{
    CHmActionMacro* macro = FindMacro(name);
    CHmSystemServices* services = GetHmSystemServices();
    if (!macro || !services || !HmActiveDocument())
        return false;
    const CHmString stored = macro->GetName();
    // The name is posted as if typed and reaches the macro through its registered command. True
    // therefore says that the request was posted, not that the macro has run. The stored spelling
    // is used, and kRtNone closes the argument list.
    services->PostRequestList(OdResBuf::kRtString, stored.utf16(), OdResBuf::kRtNone);
    return true;
}

void CHmActionMacroManagerImpl::LoadActionMacros(std::vector<CHmString>* problems)
{
    HmRegisterActionRecordClasses();
    const CHmString folder = ActionFolder();
    if (folder.isEmpty())
        return;
    const QDir directory(folder.qstring());
    // Sorted by name so that the outcome is the same in each run: if "a.am" and "b.am" give the
    // same macro name, the one from "a.am" is loaded and the other is reported.
    const QFileInfoList files =
        directory.entryInfoList(QStringList(QStringLiteral("*.am")), QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const CHmString path(file.absoluteFilePath());
        CHmString name;
        CHmActionRecordArray records;
        CHmString problem;
        const auto skip = [&]() {
            if (problems)
                problems->push_back(problem);
        };
        if (!HmLoadActionMacroFile(path, name, records, problem)) {
            skip();
            continue;
        }
        if (!CheckNewName(name, problem) || !CheckNotCommandName(name, nullptr, problem)) {
            // The name checks know nothing of files, so their reason is wrapped in a text that
            // names the file.
            problem = Tr("The action macro file \"%1\" is not loaded: %2").arg(Native(path), problem.qstring());
            skip();
            continue;
        }
        CHmActionMacroImplPtr macro = OdRxObjectImpl<CHmActionMacroImpl>::createObject();
        macro->SetNames(name);
        macro->SetRecords(records);
        // What this macro would write now: unless it changes, the file is
        // left as it stands, with whatever else it holds.
        QByteArray content;
        CHmString ignored;
        HmActionMacroFileContent(name, macro->GetRecords(), content, ignored);
        macro->SetFile(path, content);
        if (!Register(macro, problem)) {
            skip();
            continue;
        }
        m_macros.push_back(macro);
    }
}

void CHmActionMacroManagerImpl::SaveActionMacros(std::vector<CHmString>* problems)
{
    ActionFolder();
    for (const CHmActionMacroImplPtr& macro : m_macros) {
        QByteArray content;
        CHmString problem;
        // A macro without a file path is written even if nothing changed since it was added. When
        // the content cannot be made, problem is set and the write below is skipped, which leaves
        // the old file alone.
        if (HmActionMacroFileContent(macro->GetName(), macro->GetRecords(), content, problem)
            && !macro->GetFilePath().isEmpty() && content == macro->GetFileContent())
            continue; // unchanged since it was read or written
        const CHmString path = FileOf(*macro);
        if (problem.isEmpty() && path.isEmpty())
            problem = Tr("There is no folder for action macros (ACTPATH).");
        if (problem.isEmpty())
            WriteMacroFile(*macro, path, problem);
        if (!problem.isEmpty() && problems)
            problems->push_back(problem);
    }
    // The commands leave the stack only after all macros had their turn at being written, and
    // those that failed are dropped from the list as well.
    for (const CHmActionMacroImplPtr& macro : m_macros)
        Unregister(macro);
    m_macros.clear();
}
