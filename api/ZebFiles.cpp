// Files and folders for modules: delete, copy, rename, size and time a file,
// test for and list a folder, split a name, make a temporary file.
//
// Files that must exist are found through the support search; a relative
// destination is joined (with a separator) to LASTOPENFOLDER, or to the first
// drawings folder while that is empty. A delete touches only the path it is
// given, never what the support search finds elsewhere. A temporary name is
// created, exclusively, as it is handed out, so no one else can take it.

#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"

#include "api/ZebLists.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ZebSystem;

namespace {

// Bytes read at a time, 65536, so that appending a large file does not load it whole.
const qint64 kChunk = 1 << 16;

// The full native path the support search finds for a name, or empty.
QString Resolve(const QString& name)
{
    CHmSystemServices* services = GetHmSystemServices();
    // Missing services look the same to callers as a file not found.
    if (name.isEmpty() || !services)
        return QString();
    CHmString full;
    const QString found = services->FindFile(full, CHmString(name), false, nullptr, 0).qstring();
    return found.isEmpty() ? QString() : QDir::toNativeSeparators(found);
}

// Read anew on each call, so a changed LASTOPENFOLDER counts at once. Empty when neither source
// gives a folder, which Destination passes on and its callers refuse.
QString BaseFolder()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    QString folder = variables ? variables->GetString(OdString("LASTOPENFOLDER")).qstring() : QString();
    if (folder.isEmpty())
        if (CHmSystemFiles* files = ActiveSystemFiles()) {
            const std::vector<CHmString> drawings = files->GetDrawingsPaths();
            if (!drawings.empty())
                folder = drawings.front().qstring();
        }
    return folder;
}

// A relative destination lies in the base folder; empty when there is none.
QString Destination(const QString& name)
{
    if (QFileInfo(name).isAbsolute())
        return QDir::toNativeSeparators(QDir::cleanPath(name));
    const QString base = BaseFolder();
    // The cleaning follows ".." in the text alone, so a relative name can leave the base folder:
    // "../out/a.dwg" under "C:/Drawings" becomes "C:/out/a.dwg", in native separators.
    return base.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(QDir(base).filePath(name)));
}

// Keeps the low 32 bits, as the modules' size is an int32_t. Sizes from 2 GiB up do not come out
// as they are: 3 GiB reads as -1073741824 and 5 GiB as 1073741824.
int32_t Low32(qint64 size)
{
    return int32_t(uint32_t(quint64(size) & 0xffffffffu));
}

int Result(bool ok)
{
    return ok ? ZEB_RTNORM : ZEB_RTERROR;
}

// ---- the operations -------------------------------------------------------

int FileDelete(const QString& name)
{
    // A relative name is taken from the process's current folder, not from LASTOPENFOLDER as a
    // destination would be.
    const QFileInfo file(name);
    // Folders are refused, and so is a link whose target is gone, because exists() follows links.
    if (name.isEmpty() || !file.exists() || file.isDir())
        return ZEB_RTERROR;
    return Result(QFile::remove(file.absoluteFilePath()));
}

// Appends the source to the destination, made only once the source is open.
bool Append(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Canonical paths see through links and "..", so two spellings of one file are caught. A
    // destination not there yet has no canonical path, hence the test for existence first.
    if (QFileInfo::exists(destination)
        && QFileInfo(destination).canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return false; // would read what it writes, without end
    QFile out(destination);
    // Append mode keeps what the destination holds and creates the file when it is missing.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty read alone is no failure; only the file's error state tells a broken read from
        // the end.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        // A failure here leaves the chunks already written in the destination; nothing is rolled
        // back.
        if (out.write(chunk) != chunk.size())
            return false;
    }
    // Writes are buffered, so a full disk may show only now; without the flush the copy could be
    // reported as done too early.
    return out.flush();
}

// The source goes through the support search, the destination does not. On failure size keeps its
// old value.
int FileCopy(const QString& source, const QString& destination, bool append, int32_t* size)
{
    if (source.isNull() || destination.isNull())
        return ZEB_RTERROR;
    const QString from = Resolve(source);
    // An empty destination is stopped here, as Destination would turn it into the base folder
    // itself.
    const QString to = destination.isEmpty() ? QString() : Destination(destination);
    if (from.isEmpty() || to.isEmpty())
        return ZEB_RTERROR;
    if (append) {
        if (!Append(from, to))
            return ZEB_RTERROR;
        // Reports the source's size, not the grown file's: 100 bytes appended to 900 answer 100.
        if (size)
            *size = Low32(QFileInfo(from).size());
        return ZEB_RTNORM;
    }
    // A plain copy never replaces a file; the module has to delete the old one first.
    if (QFileInfo::exists(to) || !QFile::copy(from, to))
        return ZEB_RTERROR;
    if (size)
        *size = Low32(QFileInfo(to).size());
    return ZEB_RTNORM;
}

// Can also move the file: "a.dwg" found on a support path and renamed to "b.dwg" ends up in the
// base folder, since only the old name is searched for.
int FileRename(const QString& oldName, const QString& newName)
{
    if (oldName.isNull() || newName.isEmpty())
        return ZEB_RTERROR;
    const QString from = Resolve(oldName);
    const QString to = Destination(newName);
    // An existing file of the new name is never replaced.
    if (from.isEmpty() || to.isEmpty() || QFileInfo::exists(to))
        return ZEB_RTERROR;
    return Result(QFile::rename(from, to));
}

int FileSize(const QString& name, int32_t* size)
{
    // Only a wide null is refused. An empty name, which is also what an ANSI null becomes, goes on
    // and answers size 0.
    if (name.isNull() || !size)
        return ZEB_RTERROR;
    const QString found = Resolve(name);
    *size = found.isEmpty() ? 0 : Low32(QFileInfo(found).size());
    // A file not found is a success with size 0, so this call cannot tell it from an empty file.
    return ZEB_RTNORM;
}

// The order of parts is year, month, day of the week, day, hour, minute, second, millisecond; both
// slots and the values below must keep to it.
int FileSysTime(const QString& name, int* parts[8])
{
    if (name.isNull())
        return ZEB_RTERROR;
    const QString found = Resolve(name);
    if (found.isEmpty())
        return ZEB_RTERROR;
    const QDateTime time = QFileInfo(found).lastModified().toLocalTime();
    // QDate counts Monday as 1 to Sunday as 7, so the remainder by 7 changes Sunday alone, to 0.
    // Date and clock come from one reading, so they belong together even if the file changes
    // meanwhile.
    const QDate date = time.date();
    const QTime clock = time.time();
    // Sunday is 0.
    const int values[8] = {date.year(), date.month(), date.dayOfWeek() % 7, date.day(),
                           clock.hour(), clock.minute(), clock.second(), clock.msec()};
    // A null pointer means the caller does not want that part.
    for (int i = 0; i < 8; ++i)
        if (parts[i])
            *parts[i] = values[i];
    return ZEB_RTNORM;
}

int FileDirectoryP(const QString& name)
{
    if (name.isEmpty())
        return ZEB_RTERROR;
    // The name is tried as it stands first, a relative one from the current folder; the support
    // search comes second.
    if (QFileInfo(name).isDir())
        return ZEB_RTNORM;
    const QString found = Resolve(name);
    return Result(!found.isEmpty() && QFileInfo(found).isDir());
}

// The names of a folder's entries (hidden ones too, "." and ".." included,
// no links, no special files) in the file system's order.
bool DirectoryFiles(const QString& folder, const QString& pattern, int mode, QStringList& names)
{
    QDir::Filters filters;
    // -1 lists folders, 1 files, 0 both. Another mode leaves names as it was and answers false.
    switch (mode) {
    case -1: filters = QDir::Dirs; break;
    case 0: filters = QDir::Dirs | QDir::Files; break;
    case 1: filters = QDir::Files; break;
    default: return false;
    }
    QDir dir(folder.isNull() ? QDir::currentPath() : folder);
    // QDir::Dirs, unlike AllDirs, puts folder names through the pattern too: with "*.lsp" a folder
    // "old" is left out.
    dir.setFilter(filters | QDir::Hidden | QDir::NoSymLinks);
    dir.setSorting(QDir::Unsorted);
    dir.setNameFilters({pattern.isNull() ? QStringLiteral("*") : pattern});
    names = dir.entryList();
    return true;
}

// Qt takes a backslash for a separator on Windows only; turning it into a slash makes names split
// alike on every platform.
QString SlashedName(const QString& name)
{
    QString slashed = name;
    return slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The answer has slashes and no closing one: "C:\work\plan.dwg" gives "C:/work". A name without a
// folder gives ".".
QString FilenameDirectory(const QString& name)
{
    return QFileInfo(SlashedName(name)).path();
}

// Cuts at the first dot, while the extension starts after the last: "plan.v2.dwg" has the base
// "plan" and the extension "dwg", and "v2" is in neither.
QString FilenameBase(const QString& name)
{
    const QString file = QFileInfo(SlashedName(name)).fileName();
    return file.left(file.indexOf(QLatin1Char('.')) < 0 ? file.size() : file.indexOf(QLatin1Char('.')));
}

// The extension comes without its dot, and is empty for "plan" and for "plan." alike.
QString FilenameExtension(const QString& name)
{
    const QString file = QFileInfo(SlashedName(name)).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot + 1);
}

// Counts every name tried, for the life of the process.
int32_t g_tempCounter = 1;

// Makes the file and answers its full native path; empty when the folder
// cannot take one.
QString FilenameMktemp(const QString& pattern, const QString& folder, const QString& extension)
{
    QString prefix, suffix;
    // Without a pattern the folder and extension arguments are not used: the file goes into the
    // temporary folder and has no suffix, as in "$VL~~001".
    if (pattern.isNull()) {
        prefix = QDir::tempPath() + QStringLiteral("/$VL~~");
    } else {
        const QFileInfo info(SlashedName(pattern));
        const QString base = FilenameBase(pattern);
        // An absolute pattern brings its own folder, which wins over the folder argument.
        if (info.isAbsolute())
            prefix = info.absolutePath() + QLatin1Char('/') + base;
        else
            prefix = (folder.isNull() ? QDir::tempPath() : SlashedName(folder)) + QLatin1Char('/') + base;
        const QString own = FilenameExtension(pattern);
        // The pattern's own extension wins. The argument is joined as it is and must bring its
        // dot: "part" with ".tmp" and the count 7 gives "part007.tmp", with "tmp" it gives
        // "part007tmp".
        suffix = !own.isEmpty() ? QLatin1Char('.') + own : extension;
    }
    // Bounded: a folder that refuses every name must not hold the program.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // The count moves on even when a name is taken, so a later call does not try it again.
        // Three digits are the least, not the limit: 7 gives "007", 1234 gives "1234".
        const int32_t value = g_tempCounter++;
        const QString name = QFileInfo(prefix + QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')) + suffix)
                                 .absoluteFilePath();
        QFile file(name);
        // NewOnly tests and creates in one step, failing when the file exists. The QFile closes as
        // it leaves scope, and an empty file stays behind to hold the name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QDir::toNativeSeparators(name);
        // A name that exists was merely taken, so the next number is tried.
        if (!QFileInfo::exists(name))
            return QString(); // not there, yet not made: the folder refuses
    }
    return QString();
}

// A text answer in the caller's buffer: the whole text, or -5001 and an empty
// text when it does not fit.
template <class Char> int Answer(const QString& text, Char* buffer, int size)
{
    if (!buffer)
        return ZEB_RTERROR;
    if (!Fits(text, buffer, size)) {
        // Emptied rather than cut, so that a caller who ignores the code does not use part of a
        // path.
        CopyOut(QString(), buffer, size);
        return ZEB_RTERROR;
    }
    CopyOut(text, buffer, size);
    return ZEB_RTNORM;
}

template <class Char, class Split> int SplitName(ZebApi api, const Char* name, Char* buffer, int size, Split split)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!buffer)
            return int(ZEB_RTERROR);
        // The pointer itself is tested, because an ANSI null would reach split as an empty text
        // and pass for a name.
        if (!name) {
            CopyOut(QString(), buffer, size);
            return int(ZEB_RTERROR);
        }
        return Answer(split(Text(name)), buffer, size);
    });
}

template <class Char> int Mktemp(ZebApi api, const Char* pattern, const Char* folder, const Char* extension,
                                 Char* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        // Checked before the file is made, so a call without a buffer leaves nothing on the disk.
        if (!buffer)
            return int(ZEB_RTERROR);
        // An ANSI null arrives as an empty text (Text), so its defaults differ.
        const QString name = FilenameMktemp(Text(pattern), Text(folder), Text(extension));
        if (name.isEmpty())
            return int(ZEB_RTERROR);
        const int result = Answer(name, buffer, size);
        // A caller who did not get the name could not find the file, so it is removed again.
        if (result != ZEB_RTNORM)
            QFile::remove(name);
        return result;
    });
}

template <class Char, class Rb> int ListFolder(ZebApi api, const Char* folder, const Char* pattern, int mode, Rb** out)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!out)
            return int(ZEB_RTERROR);
        // The width of the character tells the two forms apart; they differ in what an empty
        // listing does to the caller's list.
        const bool ansi = sizeof(Char) == 1;
        QStringList names;
        // An unknown mode is not reported: names stays empty and the call answers 5100, as for an
        // empty folder.
        DirectoryFiles(Text(folder), Text(pattern), mode, names);
        zeb_resbufW* list = StringList(names);
        // The wide form leaves the caller's list alone when nothing is listed.
        if (list || ansi)
            HandOut(list, out);
        return int(ZEB_RTNORM);
    });
}

} // namespace

// ---- slots ----------------------------------------------------------------

int Slot_FileDeleteW(ZebApi api, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileDelete(Text(name)); });
}
int Slot_FileDeleteA(ZebApi api, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileDelete(Text(name)); });
}
int Slot_FileCopyW(ZebApi api, const zeb_wchar* source, const zeb_wchar* destination, int append, int32_t* size)
{
    // Any value but 0 means append.
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return FileCopy(Text(source), Text(destination), append != 0, size); });
}
int Slot_FileCopyA(ZebApi api, const char* source, const char* destination, int append, int32_t* size)
{
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return FileCopy(Text(source), Text(destination), append != 0, size); });
}
int Slot_FileRenameW(ZebApi api, const zeb_wchar* oldName, const zeb_wchar* newName)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileRename(Text(oldName), Text(newName)); });
}
int Slot_FileRenameA(ZebApi api, const char* oldName, const char* newName)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileRename(Text(oldName), Text(newName)); });
}
int Slot_FileSizeW(ZebApi api, const zeb_wchar* name, int32_t* size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileSize(Text(name), size); });
}
int Slot_FileSizeA(ZebApi api, const char* name, int32_t* size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileSize(Text(name), size); });
}
int Slot_FileSysTimeW(ZebApi api, const zeb_wchar* name, int* year, int* month, int* dayOfWeek, int* day, int* hour,
                      int* minute, int* second, int* milliseconds)
{
    // The day of the week comes before the day, the order FileSysTime fills.
    int* parts[8] = {year, month, dayOfWeek, day, hour, minute, second, milliseconds};
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileSysTime(Text(name), parts); });
}
int Slot_FileSysTimeA(ZebApi api, const char* name, int* year, int* month, int* dayOfWeek, int* day, int* hour,
                      int* minute, int* second, int* milliseconds)
{
    int* parts[8] = {year, month, dayOfWeek, day, hour, minute, second, milliseconds};
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileSysTime(Text(name), parts); });
}
int Slot_FileDirectoryPW(ZebApi api, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileDirectoryP(Text(name)); });
}
int Slot_FileDirectoryPA(ZebApi api, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return FileDirectoryP(Text(name)); });
}
int Slot_DirectoryFilesW(ZebApi api, const zeb_wchar* folder, const zeb_wchar* pattern, int mode, zeb_resbufW** list)
{
    return ListFolder(api, folder, pattern, mode, list);
}
int Slot_DirectoryFilesA(ZebApi api, const char* folder, const char* pattern, int mode, zeb_resbufA** list)
{
    return ListFolder(api, folder, pattern, mode, list);
}
int Slot_FilenameDirectoryW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size)
{
    // One split function serves both forms; the type of the name and buffer picks the conversion.
    return SplitName(api, name, buffer, size, &FilenameDirectory);
}
int Slot_FilenameDirectoryA(ZebApi api, const char* name, char* buffer, int size)
{
    return SplitName(api, name, buffer, size, &FilenameDirectory);
}
int Slot_FilenameBaseW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size)
{
    return SplitName(api, name, buffer, size, &FilenameBase);
}
int Slot_FilenameBaseA(ZebApi api, const char* name, char* buffer, int size)
{
    return SplitName(api, name, buffer, size, &FilenameBase);
}
int Slot_FilenameExtensionW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size)
{
    return SplitName(api, name, buffer, size, &FilenameExtension);
}
int Slot_FilenameExtensionA(ZebApi api, const char* name, char* buffer, int size)
{
    return SplitName(api, name, buffer, size, &FilenameExtension);
}
int Slot_FilenameMktempW(ZebApi api, const zeb_wchar* pattern, const zeb_wchar* folder, const zeb_wchar* extension,
                         zeb_wchar* buffer, int size)
{
    // A null stays null here, so a null pattern selects the "$VL~~" name and a null folder the
    // temporary folder.
    return Mktemp(api, pattern, folder, extension, buffer, size);
}
int Slot_FilenameMktempA(ZebApi api, const char* pattern, const char* folder, const char* extension, char* buffer,
                         int size)
{
    // A null pattern arrives as an empty text and so does not select the "$VL~~" name: with the
    // folder "C:/t", the extension ".tmp" and the count 7 the file is "007.tmp" in that folder.
    return Mktemp(api, pattern, folder, extension, buffer, size);
}
