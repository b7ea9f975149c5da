#pragma once

// The shipped customization's files for a user-interface manager of a test:
// the profile's workspace folder starts as a copy of the shipped one.

#include "ui/customization/CHmUIImpl.h"

#include <QDir>
#include <QFile>

namespace LiveTest {

inline const QString kShipped = QStringLiteral(ORLIX_SHIPPED_DEFAULTS);

inline CHmUIStartupFiles ShippedFiles()
{
    CHmUIStartupFiles files;
    files.startupMenuFile = kShipped + QStringLiteral("/StartupMenu/english/menu.xml");
    files.mainFile = QDir::tempPath() + QStringLiteral("/orlix.xml");
    files.shippedMainFile = kShipped + QStringLiteral("/UI/english/orlix.xml");
    files.shippedWorkspaceFile = kShipped + QStringLiteral("/Workspace/default.xml");
    const QString workspaces = QDir::tempPath() + QStringLiteral("/Workspace");
    QDir().mkpath(workspaces);
    QFile::copy(files.shippedWorkspaceFile, workspaces + QStringLiteral("/default.xml"));
    files.workspaceFolders = QStringList {workspaces};
    files.shippedIconFolder = kShipped + QStringLiteral("/Icons");
    return files;
}

} // namespace LiveTest
