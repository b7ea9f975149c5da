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
    return QCoreApplication::translate("CHmActionMacroManagerImpl", text);
}

CHmHostAppServicesImpl* Host()
{
    return dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
}

QString Native(const CHmString& path)
{
    return QDir::toNativeSeparators(path.qstring());
}

} // namespace

CHmActionMacroManagerImpl::~CHmActionMacroManagerImpl()
{
    for (const CHmActionMacroImplPtr& macro : m_macros)
        Unregister(macro);
}

CHmString CHmActionMacroManagerImpl::ActionFolder()
{
    CHmHostAppServicesImpl* host = Host();
    if (!host)
        return CHmString();
    CHmString folder(host->getACTPATH());
    if (!folder.isEmpty())
        return folder;
    const QString userData = host->GetSite().GetUserDataFolder().qstring();
    if (userData.isEmpty())
        return CHmString();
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
    for (size_t i = 0; i < m_macros.size(); ++i)
        if (m_macros[i]->GetName().qstring().compare(name.qstring(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

CHmActionMacro* CHmActionMacroManagerImpl::FindMacro(const CHmString& name) const
{
    const int index = FindMacroIndex(name);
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
    if (IsCommandName(name)) {
        problem = Tr("\"%1\" is the name of a command: give the action macro another name.").arg(name.qstring());
        return false;
    }
    return true;
}

bool CHmActionMacroManagerImpl::IsCommandName(const CHmString& name)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull() || name.isEmpty())
        return false;
    return !stack->lookupCmd(name.toOdString()).isNull()
           || !stack->lookupCmd(OdString(u"_") + name.toOdString(), OdEdCommandStack::kGlobalName).isNull();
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
    if (!Register(macro, problem))
        return false;
    m_macros.push_back(macro);
    if (!save)
        return true;
    const CHmString path = MacroFilePath(name);
    if (path.isEmpty()) {
        problem = Tr("There is no folder for action macros (ACTPATH).");
        return false;
    }
    // The macro stays: it can be played, and saved again under another name.
    return HmSaveActionMacroFile(path, name, macro->GetRecords(), problem);
}

bool CHmActionMacroManagerImpl::RemoveMacro(const CHmString& name, CHmString& problem)
{
    problem.Empty();
    const int index = FindMacroIndex(name, problem);
    if (index < 0)
        return false;
    CHmActionMacroImplPtr macro = m_macros[size_t(index)];
    // The stored name names the file, whatever case the caller typed.
    const CHmString path = MacroFilePath(macro->GetName());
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
    const bool sameMacro = storedName.qstring().compare(newName.qstring(), Qt::CaseInsensitive) == 0;
    if (sameMacro ? !HmIsValidActionMacroName(newName) : !CheckNewName(newName, problem)) {
        if (problem.isEmpty())
            problem = Tr("\"%1\" is not a valid action macro name.").arg(newName.qstring());
        return false;
    }
    const CHmString oldPath = MacroFilePath(storedName);
    const CHmString newPath = MacroFilePath(newName);
    Unregister(macro);
    macro->SetNames(newName);
    if (!Register(macro, problem)) {
        macro->SetNames(storedName);
        CHmString ignored;
        Register(macro, ignored);
        return false;
    }
    // The file carries the name inside it too: it is written anew under the
    // new name, and only then is the old one deleted.
    if (!newPath.isEmpty() && !HmSaveActionMacroFile(newPath, newName, macro->GetRecords(), problem)) {
        Unregister(macro);
        macro->SetNames(storedName);
        CHmString ignored;
        Register(macro, ignored);
        return false;
    }
    const bool sameFile = !oldPath.isEmpty() && QFileInfo(oldPath.qstring()).absoluteFilePath()
                                                    == QFileInfo(newPath.qstring()).absoluteFilePath();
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
    const QFileInfoList files =
        directory.entryInfoList(QStringList(QStringLiteral("*.am")), QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        CHmString name;
        CHmActionRecordArray records;
        CHmString problem;
        if (!HmLoadActionMacroFile(CHmString(file.absoluteFilePath()), name, records, problem)
            || !CheckNewName(name, problem)) {
            if (problems)
                problems->push_back(problem);
            continue;
        }
        CHmActionMacroImplPtr macro = OdRxObjectImpl<CHmActionMacroImpl>::createObject();
        macro->SetNames(name);
        macro->SetRecords(records);
        if (!Register(macro, problem)) {
            if (problems)
                problems->push_back(problem);
            continue;
        }
        m_macros.push_back(macro);
    }
}

void CHmActionMacroManagerImpl::SaveActionMacros(std::vector<CHmString>* problems)
{
    ActionFolder();
    for (const CHmActionMacroImplPtr& macro : m_macros) {
        const CHmString path = MacroFilePath(macro->GetName());
        CHmString problem;
        if (path.isEmpty() || !HmSaveActionMacroFile(path, macro->GetName(), macro->GetRecords(), problem))
            if (problems)
                problems->push_back(problem.isEmpty() ? CHmString(Tr("There is no folder for action macros (ACTPATH)."))
                                                      : problem);
    }
    for (const CHmActionMacroImplPtr& macro : m_macros)
        Unregister(macro);
    m_macros.clear();
}
