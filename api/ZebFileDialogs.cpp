// Finding a file on the support paths, picking one in the file dialog, and
// running menu-command strings, for modules.
//
// The file dialog proposes the module's default and its extensions; a name
// picked without a suffix gets the default one, and one whose suffix is not
// in the list is refused with a message, unless the module switched the
// check off.

#include "api/ZebDocumentSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmDatabase.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

using ZebSystem::Call;
using ZebSystem::Text;

namespace {

// ERRNO: the file was found nowhere.
const int kErrnoFileNotFound = 57;
// The longest name copied into a string buffer that a result record carries.
const int kCarriedNameLength = 515;
// The longest name FindFile copies into a module's buffer.
const int kFoundNameLength = 259;

// Bits of the flags a module passes, tested one by one; a bit not listed here is passed over
// without an error.
enum GetFiledFlags
{
    // Asks the dialog for a name to save under instead of a file to open.
    kNewFile = 1,
    // Leaves the picked name as it is: no suffix is added and none is refused.
    kAnyExtension = 4,
    // Sends the picked name through the file search and lets the answer go into a buffer the
    // result record already carries.
    kFindFullPath = 8
};

// One separator serves the whole list: a line break if there is one, else a semicolon, else a
// comma. So "dwg;dxf,txt" gives "dwg" and "dxf,txt", not three entries.
QStringList Extensions(const QString& list)
{
    if (list.isEmpty())
        return {};
    const QChar separator = list.contains(QLatin1Char('\n'))  ? QLatin1Char('\n')
                            : list.contains(QLatin1Char(';')) ? QLatin1Char(';')
                                                              : QLatin1Char(',');
    QStringList parts;
    // Blank parts are dropped, so callers can take an empty answer to mean that no extension was
    // named.
    for (const QString& part : list.split(separator))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts;
}

// Entries may be wildcards and must cover the whole suffix, in either case: "dw?" takes "DWG",
// while "dw" does not. An empty list matches nothing.
bool SuffixListed(const QString& suffix, const QStringList& extensions)
{
    for (const QString& extension : extensions) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(extension),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(suffix).hasMatch())
            return true;
    }
    return false;
}

// Answers just 5100 or -5001; the other codes of the menu command are folded into these two, and
// its output text is dropped.
int MenuCmd(const QString& text)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmUI* ui = services ? services->GetUI() : nullptr;
    // The empty text has to be turned away here, since the first character is read below.
    if (text.isEmpty() || !ui)
        return ZEB_RTERROR;
    CHmString out;
    const int result = ui->ExecuteMenuCommand(CHmString(text), out);
    if (result == ZEB_RTNORM)
        return ZEB_RTNORM;
    // A change of an entry's marks answers like an entry not found: asking
    // the same entry for its marks tells which it was.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QChar form = text.front().toUpper();
    if (result != ZEB_RTNONE || equals < 0 || (form != QLatin1Char('P') && form != QLatin1Char('G')))
        return ZEB_RTERROR;
    // The second question keeps the text up to and including the equals sign: "P1=abc" is asked
    // again as "P1=?". An answer of 5100 means the entry exists, so the first command counts as
    // done.
    return ui->ExecuteMenuCommand(CHmString(text.left(equals + 1) + QLatin1Char('?')), out) == ZEB_RTNORM
               ? ZEB_RTNORM
               : ZEB_RTERROR;
}

// The full name of a file the support search finds, or empty; ERRNO 57
// when there is none (the search tells the user of it).
QString FindFile(CZEBWrapper& wrapper, const QString& name)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return QString();
    // A file just made must be found, not a remembered absence.
    services->ForgetFoundFiles();
    CHmString full;
    // An empty name skips the search but still ends in ERRNO 57.
    const QString found = name.isEmpty() ? QString()
                                         : services->FindFile(full, CHmString(name), true, wrapper.GetDatabase(),
                                                              CHmSystemServices::kDefault)
                                               .qstring();
    if (found.isEmpty())
        wrapper.SetErrno(kErrnoFileNotFound);
    return found;
}

// The slots take no buffer size, so the module must provide room for 260 characters: 259 of the
// name and the closing zero. When nothing is found the buffer is left untouched.
template <class Char> int FindFileInto(ZebApi api, const QString& name, Char* buffer)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        const QString found = FindFile(w, name);
        if (found.isEmpty())
            return int(ZEB_RTERROR);
        ZebSystem::CopyOut(found, buffer, kFoundNameLength + 1);
        return int(ZEB_RTNORM);
    });
}

// Asks the user for a file; 5100 with the chosen name, or the dialog's code.
int AskFile(const QString& title, const QString& defaultName, const QString& extensions, int flags, QString& chosen,
            QString& defaultSuffix, QString& baseName)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return ZEB_RTERROR;
    // The request is filled before the dialog opens; defaultSuffix and baseName go back to
    // GetFiled, which needs them to judge the picked name.
    CHmFileDialogRequest request;
    request.title = CHmString(title);
    request.filter = CHmString(ZebFileDialogs::FileFilter(extensions));
    request.save = (flags & kNewFile) != 0;
    request.folderKind = CHmSystemServices::kDialogLisp;
    if (!defaultName.isEmpty()) {
        // Only the last dot parts the two: "plan.old.dwg" gives the base name "plan.old" and the
        // suffix "dwg".
        const QFileInfo info(defaultName);
        baseName = info.completeBaseName();
        defaultSuffix = info.suffix();
        QString path = defaultName;
        // Closing separators are cut, but a path of one character stays, so that "/" is not
        // emptied.
        while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
            path.chop(1);
        // An existing folder only sets where the dialog starts; any other default is proposed as
        // the file name.
        if (info.isDir())
            request.folder = CHmString(path);
        else
            request.fileName = CHmString(path);
    }
    // The default name's own suffix wins; without one the first listed extension serves, "dwg" for
    // "dwg;dxf".
    if (defaultSuffix.isEmpty() && !Extensions(extensions).isEmpty())
        defaultSuffix = Extensions(extensions).front();
    request.defaultSuffix = CHmString(defaultSuffix);
    CHmString name;
    const int code = services->GetFileName(&name, request);
    chosen = name.qstring();
    return code;
}

// Every dialog code but 5100 goes back unchanged, with the result record untouched.
int GetFiled(CZEBWrapper& wrapper, const QString& title, const QString& defaultName, const QString& extensions,
             int flags, zeb_resbufW* result)
{
    QString chosen, defaultSuffix, baseName;
    const int code = AskFile(title, defaultName, extensions, flags, chosen, defaultSuffix, baseName);
    if (code != ZEB_RTNORM)
        return code;
    // Looked at after the dialog, so a dialog that ends without a name reports its own code even
    // when no record was given.
    if (!result) {
        wrapper.SetErrno(ZEB_ERRNO_NO_MEMORY);
        return ZEB_RTERROR;
    }
    const QFileInfo picked(chosen);
    // The default suffix passes even when the list lacks it: with the default "a.bak" and the list
    // "dwg", "b.bak" is taken. The whole suffix is compared here, "tar.gz" for "a.tar.gz", but
    // only the last part, "gz", is looked up in the list.
    if (!extensions.isEmpty() && !(flags & kAnyExtension)
        && picked.completeSuffix().compare(defaultSuffix, Qt::CaseInsensitive) != 0) {
        // With the default suffix "dwg", "plan" becomes "plan.dwg". From here on picked describes
        // the old name, so later steps must start from chosen.
        if (picked.suffix().isEmpty()) {
            chosen += QLatin1Char('.') + defaultSuffix;
        } else if (!SuffixListed(picked.suffix(), Extensions(extensions))) {
            // The message names the module's default when there was one, and the picked file
            // otherwise.
            const QString text = QCoreApplication::translate("CHmAPIImpl", "%1 : Invalid file type.")
                                     .arg(baseName.isEmpty() ? picked.completeBaseName() : baseName);
            if (CHmSystemServices* services = GetHmSystemServices())
                services->MessageBox(CHmString(text), CHmString(QStringLiteral("WARNING")),
                                     CHmSystemServices::kMbOk | CHmSystemServices::kMbIconWarning);
            return ZEB_RTERROR;
        }
    }
    QString name = chosen;
    // A name the search does not find stays as picked, as it must for a file still to be made.
    if (flags & kFindFullPath) {
        CHmString full;
        const QString found = GetHmSystemServices()->FindFile(full, CHmString(QFileInfo(chosen).absoluteFilePath()),
                                                             false, nullptr, CHmSystemServices::kDefault)
                                  .qstring();
        if (!found.isEmpty())
            name = found;
    }
    const std::u16string text = name.toStdU16String();
    if ((flags & kFindFullPath) && result->restype == ZEB_RTSTR && result->resval.rstring) {
        // The record carries a buffer of its own: the name goes into it.
        const std::size_t length = std::min<std::size_t>(text.size(), kCarriedNameLength);
        // The module must set up the record before the call when it asks for the full path,
        // because its type and pointer are read. Its buffer needs room for 516 characters, 515 and
        // the zero; a longer name is cut.
        std::memcpy(result->resval.rstring, text.data(), length * sizeof(zeb_wchar));
        result->resval.rstring[length] = 0;
    } else {
        // This string comes from ZebMemory and is to be released there as a String, as the ANSI
        // slot does.
        result->resval.rstring = reinterpret_cast<zeb_wchar*>(ZebMemory::NewString(text.c_str(), text.size()));
    }
    result->restype = ZEB_RTSTR;
    return ZEB_RTNORM;
}

} // namespace

QString ZebFileDialogs::FileFilter(const QString& extensions)
{
    QStringList entries;
    for (const QString& extension : Extensions(extensions))
        entries << QStringLiteral("*.%1 (*.%1)").arg(extension);
    if (entries.isEmpty())
        entries << QStringLiteral("*.* (*)");
    return entries.join(QStringLiteral(";;"));
}

// ---- slots ----------------------------------------------------------------

int Slot_MenuCmdW(ZebApi api, const zeb_wchar* text)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MenuCmd(Text(text)); });
}
int Slot_MenuCmdA(ZebApi api, const char* text)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MenuCmd(Text(text)); });
}
int Slot_FindFileW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer)
{
    return FindFileInto(api, Text(name), buffer);
}
int Slot_FindFileA(ZebApi api, const char* name, char* buffer)
{
    return FindFileInto(api, Text(name), buffer);
}
int Slot_GetFiledW(ZebApi api, const zeb_wchar* title, const zeb_wchar* defaultName, const zeb_wchar* extensions,
                   int flags, zeb_resbufW* result)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return GetFiled(w, Text(title), Text(defaultName), Text(extensions), flags, result);
    });
}
int Slot_GetFiledA(ZebApi api, const char* title, const char* defaultName, const char* extensions, int flags,
                   zeb_resbufA* result)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        zeb_resbufW wide;
        // The null string pointer makes GetFiled allocate the name; uncleared memory could pass
        // for a buffer to write into.
        std::memset(&wide, 0, sizeof(wide));
        // A missing record is passed on as null, so both forms fail alike, after the dialog.
        const int code = GetFiled(w, Text(title), Text(defaultName), Text(extensions), flags,
                                  result ? &wide : nullptr);
        if (code == ZEB_RTNORM && result) {
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.resval.rstring));
            // The name was copied into the QString first, so the wide string can go before the
            // UTF-8 one is made.
            ZebMemory::Release(wide.resval.rstring, ZebMemory::Kind::String);
            const QByteArray narrow = name.toUtf8();
            result->restype = ZEB_RTSTR;
            result->resval.rstring = ZebMemory::NewString(narrow.constData(), std::size_t(narrow.size()));
        }
        return code;
    });
}
