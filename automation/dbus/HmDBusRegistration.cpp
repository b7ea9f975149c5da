/*
 * Scans the command line for a registration switch and, when it finds one, writes or removes the
 * user's D-Bus service file and prints the outcome on standard output. FindSwitch picks the
 * action, Register or Unregister carries it out on the path from HmServiceFilePath, and the result
 * of either becomes the exit code. No state is kept in memory; the service file holds the
 * registration.
 */
#include "automation/dbus/HmDBusRegistration.h"

#include "automation/CHmAutomationModule.h"
#include "dispatch/HmResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

enum class Switch
{
    kNone,
    kUnregister,
    kRegister
};

// In the order they are compared. There is no machine-wide registration
// without root rights here: both forms register for the user.
const std::pair<const char*, Switch> kSwitches[] = {{"UnregServer", Switch::kUnregister},
                                                    {"RegServer", Switch::kRegister},
                                                    {"UnregServerPerUser", Switch::kUnregister},
                                                    {"RegServerPerUser", Switch::kRegister}};

Switch FindSwitch(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // The length test comes first because front() needs a non-empty string; it also skips a
        // lone "-" or "/".
        if (argument.size() < 2 || (argument.front() != QLatin1Char('-') && argument.front() != QLatin1Char('/')))
            continue;
        const QString word = argument.mid(1);
        // The whole word must match, so "UnregServerPerUser" is not taken for "UnregServer". The
        // first argument that matches decides, and later switches are ignored.
        for (const auto& known : kSwitches)
            if (word.compare(QLatin1String(known.first), Qt::CaseInsensitive) == 0)
                return known.second;
    }
    return Switch::kNone;
}

// The Exec line's quoting: the bus splits it as a shell would.
QString Quoted(const QString& path)
{
    QString escaped = path;
    // Backslashes must be doubled before quotes are escaped: a"b becomes a\"b, while the reverse
    // order would double the new backslash and leave the quote bare.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void Say(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int Register(const QString& programPath)
{
    const QString path = HmServiceFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        Say(QStringLiteral("Cannot make the folder of %1.").arg(path));
        return E_ACCESSDENIED;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves an earlier registration intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        Say(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return E_ACCESSDENIED;
    }
    // Both values go in through one arg() call, so a "%1" inside the program path is not
    // substituted again.
    const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 /embedding\n")
                             .arg(QLatin1String(kHmApplicationProgId), Quoted(programPath));
    // The result needs no check here, since commit() fails after a write error.
    file.write(text.toUtf8());
    if (!file.commit()) {
        Say(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return E_ACCESSDENIED;
    }
    Say(QStringLiteral("Registered the automation server in %1.").arg(path));
    return S_OK;
}

int Unregister()
{
    const QString path = HmServiceFilePath();
    // A file that does not exist counts as success, so unregistering twice is harmless.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        Say(QStringLiteral("Cannot remove %1.").arg(path));
        return E_ACCESSDENIED;
    }
    Say(QStringLiteral("The automation server is not registered (%1 removed).").arg(path));
    return S_OK;
}

} // namespace

QString HmServiceFilePath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an empty one; otherwise the path would depend on
    // the working directory.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/dbus-1/services/") + QLatin1String(kHmApplicationProgId)
         + QStringLiteral(".service");
}

bool HmHandleRegistrationSwitches(const QStringList& arguments, const QString& programPath, int& exitCode)
{
    switch (FindSwitch(arguments)) {
    // exitCode stays untouched here, so the caller may read it only after true.
    case Switch::kNone: return false;
    case Switch::kRegister: exitCode = Register(programPath); return true;
    case Switch::kUnregister: exitCode = Unregister(); return true;
    }
    return false;
}
