// Workspaces made and forgotten while the program runs: the current one kept
// under a new name, and one that is not current deleted with its file.

#include "ui/customization/CHmUIImpl.h"

#include "ui/CHmDockWidget.h"
#include "ui/CHmMainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmUIImpl", text);
}

// A file name made of the workspace's name: letters, digits, spaces, dots,
// dashes and underscores stay, anything else becomes an underscore.
QString FileStem(const QString& name)
{
    QString stem;
    for (const QChar c : name) {
        const bool kept = c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_';
        stem += kept ? c : QChar(u'_');
    }
    stem = stem.trimmed();
    return stem.isEmpty() ? QStringLiteral("workspace") : stem;
}

} // namespace

QString CHmUIImpl::SaveWorkspaceAs(const QString& wanted)
{
    const QString name = wanted.trimmed();
    if (name.isEmpty())
        return Tr("A workspace needs a name.");
    for (CHmUIWorkspaceImpl* workspace : WorkspaceList(true))
        if (workspace->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return Tr("A workspace named \"%1\" exists already.").arg(workspace->GetName());
    if (!m_currentWorkspace)
        return Tr("There is no current workspace.");
    const QString folder = m_files.workspaceFolders.isEmpty() ? QString() : m_files.workspaceFolders.first();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return Tr("There is no workspace folder to write to.");
    // A new file beside the others; an existing file is never written over.
    const QString stem = FileStem(name);
    QString path = QDir(folder).filePath(stem + QStringLiteral(".xml"));
    const auto taken = [&folder](const QString& file) {
        return QFileInfo::exists(file)
               || QFileInfo::exists(QDir(folder).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".bak")));
    };
    for (int n = 2; taken(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 %2.xml").arg(stem).arg(n));
    std::unique_ptr<CHmUIWorkspaceImpl> copy = m_currentWorkspace->CopyAs(name, QDir::toNativeSeparators(path));
    // The palettes as they show now.
    RefreshDockableWindows(*copy);
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance()) {
        QList<CHmDockWidgetImpl*> palettes;
        window->GetDockWidgets(palettes);
        CHmUIDockableWindowCollectionImpl& records = copy->GetDockableWindows();
        for (CHmDockWidgetImpl* palette : palettes)
            if (CHmUIDockableWindowImpl* record = records.FindByObjectName(palette->GetObjectName().qstring()))
                if (m_mode == 1 && !m_cleanScreen)
                    record->visible = !palette->GetWidget()->isHidden();
    }
    QString error;
    if (!copy->Save([this] { return GroupList(); }, &error))
        return error;
    CHmUIWorkspaceImpl* made = copy.get();
    if (!AddWorkspace(copy))
        return Tr("A workspace named \"%1\" exists already.").arg(name);
    SwitchWorkspace(made);
    return QString();
}

QString CHmUIImpl::DeleteWorkspace(const QString& wanted)
{
    CHmUIWorkspaceImpl* found = nullptr;
    for (CHmUIWorkspaceImpl* workspace : WorkspaceList())
        if (workspace->GetName().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0)
            found = workspace;
    if (!found)
        return Tr("Workspace \"%1\" not found.").arg(wanted.trimmed());
    if (found == m_currentWorkspace)
        return Tr("The current workspace cannot be deleted.");
    RemoveWorkspace(static_cast<CHmUIWorkspace*>(found));
    return QString();
}
