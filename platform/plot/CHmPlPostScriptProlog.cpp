#include "plot/CHmPlPostScriptProlog.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HmPlPostScriptProlog {

const char* const kDefaultFileName = "prolog.ps";

namespace {

// A prolog is a page or two of code; a file far larger is not one.
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

const QByteArray kHeader = QByteArrayLiteral("%%Section:");

// The section's name when the line begins one.
bool IsHeader(const QByteArray& line, QString& name)
{
    if (!line.startsWith(kHeader))
        return false;
    name = QString::fromUtf8(line.mid(kHeader.size())).trimmed();
    return true;
}

// The prolog file the profile names: a folder means the default file in it,
// a bare name is looked for along the support paths.
QString PrologFile(CHmSystemServices& services)
{
    CHmProfileManager* manager = services.GetProfileManager();
    CHmProfile* profile = manager ? manager->GetActiveProfile() : nullptr;
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    QString name = files ? files->GetPostScriptPrologFile().qstring().trimmed() : QString();
    if (name.isEmpty() && files)
        name = files->GetUserDataFolder().qstring();
    if (name.isEmpty())
        return QString::fromLatin1(kDefaultFileName);
    const QFileInfo info(name);
    if (info.isDir())
        return QDir(name).filePath(QString::fromLatin1(kDefaultFileName));
    if (info.isRelative() && !info.exists()) {
        CHmString fullPath;
        const CHmString found =
            services.FindFile(fullPath, CHmString(name), false, nullptr, CHmSystemServices::kDefault);
        if (!found.qstring().isEmpty())
            return found.qstring();
    }
    return name;
}

} // namespace

bool ReadSection(const QString& fileName, const QString& section, QByteArray& code, QString& error)
{
    code.clear();
    const QString shown = QDir::toNativeSeparators(fileName);
    const QFileInfo info(fileName);
    // Only a plain file is read: a device or a pipe could give without end.
    if (!info.exists() || !info.isFile()) {
        error = QStringLiteral("The PostScript prolog file \"%1\" was not found.").arg(shown);
        return false;
    }
    if (info.size() > kLargestFile) {
        error = QStringLiteral("The PostScript prolog file \"%1\" is too large to be a prolog.").arg(shown);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The PostScript prolog file \"%1\" cannot be read.").arg(shown);
        return false;
    }
    const QByteArray text = file.read(kLargestFile + 1);
    const QString wanted = section.trimmed();
    bool found = false;
    bool inside = false;
    QList<QByteArray> lines = text.split('\n');
    // The file's last line break ends its last line, not a blank one.
    if (text.endsWith('\n'))
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        QString name;
        if (IsHeader(line, name)) {
            if (found)
                break;
            inside = name.compare(wanted, Qt::CaseInsensitive) == 0;
            found = inside;
            continue;
        }
        if (inside) {
            code += line;
            code += '\n';
        }
    }
    if (!found) {
        error = QStringLiteral("The PostScript prolog file \"%1\" has no section \"%2\".").arg(shown, wanted);
        return false;
    }
    return true;
}

QByteArray ProfileSection(QString& name, QString& warning)
{
    name.clear();
    warning.clear();
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    if (!variables)
        return QByteArray();
    name = variables->GetString(OdString(u"PSPROLOG")).qstring().trimmed();
    if (name.isEmpty())
        return QByteArray();
    QByteArray code;
    QString error;
    if (!ReadSection(PrologFile(*services), name, code, error)) {
        warning = error + QStringLiteral(" The PostScript file is written without it.");
        return QByteArray();
    }
    return code;
}

} // namespace HmPlPostScriptProlog
