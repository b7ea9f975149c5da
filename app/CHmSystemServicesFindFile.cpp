// The support-file search: every search for a support file ends here. The
// drawing library's own search is asked first, then the current drawing's
// folder and the profile's folder lists, with a default extension by kind of
// file. Results are remembered in a cache (and, for references and images, in
// the drawing's own find-file data); a missing file is reported once.

#include "app/CHmSystemServicesImpl.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"

#include "kernel/CHmDocument.h"
#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFindFileDatabaseData.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// A relative path is completed from the process's current folder.
QString AbsoluteNative(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// An empty folder stays empty: with a separator added, the joined name would point at the root
// instead of the current folder.
QString WithSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}

// The entry of the folder whose name equals the name but for letter case;
// support files are named without regard to case ("txt.shx", "TXT.SHX").
QString FindIgnoringCase(const QString& folder, const QString& name)
{
    // The name is used as a filter pattern below, so a wildcard in it would match other files, and
    // a slash could match no entry.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('*'))
        || name.contains(QLatin1Char('?')) || name.contains(QLatin1Char('[')))
        return QString();
    // Name filters match without regard to case.
    const QStringList matches =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Where several entries differ in letter case alone, the first in name order is taken.
    return matches.isEmpty() ? QString() : WithSeparator(folder) + matches.front();
}

// One entry may itself hold several folders, split at ";".
void AppendFolders(QStringList& folders, const CHmString& entry)
{
    folders += entry.qstring().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void AppendFolders(QStringList& folders, const std::vector<CHmString>& entries)
{
    for (const CHmString& entry : entries)
        AppendFolders(folders, entry);
}

} // namespace

// The disk is asked again at each use, so a remembered file that has since been deleted leads to a
// new search instead of a dead path.
bool CHmSystemServicesImpl::FindFileEntry::IsValid() const
{
    return found && !fullPath.isEmpty() && HmRegularFile::Exists(fullPath);
}

// Makes the cache key. Spellings of one path meet in one entry: "fonts/../txt.shx" and "TXT.SHX"
// both give "TXT.SHX".
QString CHmSystemServicesImpl::NormalizePath(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)).toUpper();
}

// The pointer leads into the cache itself, so FindFile can mark an entry as reported through it.
// While the cache is off the result is null even for a stored key.
CHmSystemServicesImpl::FindFileEntry* CHmSystemServicesImpl::LookupCache(const QString& key)
{
    if (!m_findFileCacheEnabled)
        return nullptr;
    auto found = m_findFileCache.find(key);
    return found == m_findFileCache.end() ? nullptr : &found->second;
}

void CHmSystemServicesImpl::StoreCache(const QString& key, const CHmString& path, bool found, bool reported)
{
    FindFileEntry entry;
    entry.name = key;
    entry.fullPath = path;
    // An entry whose file has gone is kept as not found.
    entry.found = found && !path.isEmpty() && HmRegularFile::Exists(path);
    // A later quiet search does not forget that the file was reported missing.
    const auto earlier = m_findFileCache.find(key);
    entry.reported = reported || (earlier != m_findFileCache.end() && earlier->second.reported);
    m_findFileCache[key] = entry;
}

// False sends the caller on to a real search: the drawing has no find-file data, nothing is stored
// for the name, or the stored file is gone.
bool CHmSystemServicesImpl::LookupDatabaseFile(OdRxObject* database, const CHmString& name, CHmString& path)
{
    CHmFindFileDatabaseData* data = HmFindFileDataOf(database);
    if (!data)
        return false;
    QString stored = data->Lookup(name);
    // A file named with its own path wins over the one remembered.
    if (!stored.isEmpty() && HmRegularFile::KindOf(name) == HmRegularFile::Kind::kRegular
        && stored.compare(name, Qt::CaseInsensitive) != 0) {
        data->Store(name, name);
        stored = name;
    }
    if (stored.isEmpty() || !HmRegularFile::Exists(stored))
        return false;
    path = stored;
    return true;
}

void CHmSystemServicesImpl::StoreDatabaseFile(OdRxObject* database, const CHmString& name, const CHmString& path)
{
    if (CHmFindFileDatabaseData* data = HmFindFileDataOf(database))
        data->Store(name, path);
}

// Answers from what is remembered, then from the library's search, then from the support folders;
// a reference gets one more try in the profile's reference folder. The path is both returned and
// left in fullPath, and empty text means that nothing was found.
CHmString CHmSystemServicesImpl::FindFile(CHmString& fullPath, const CHmString& name, bool reportWhenMissing,
                                          OdRxObject* database, int hint)
{
    fullPath.Empty();
    if (name.isEmpty())
        return fullPath;
    if (hint < kDefault || hint > kFontMapFile)
        hint = kDefault;
    const QString key = NormalizePath(name);
    // References and images found are kept with their drawing and not in the shared cache, so a
    // path remembered for one drawing is not handed to another. Without a drawing they use the
    // shared cache like other files.
    const bool perDatabase = database && (hint == kXRefDrawing || hint == kEmbeddedImageFile);

    if (m_findFileCacheEnabled) {
        CHmString remembered;
        if (perDatabase && LookupDatabaseFile(database, name, remembered)) {
            fullPath = remembered;
            return fullPath;
        }
        if (!perDatabase)
            if (FindFileEntry* entry = LookupCache(key); entry && entry->IsValid()) {
                fullPath = entry->fullPath;
                return fullPath;
            }
    }

    // The library gets the name as given, before a default extension is added.
    if (m_librarySearch) {
        const CHmString found = m_librarySearch(name, database, hint);
        if (!found.isEmpty()) {
            const CHmString path = AbsoluteNative(found);
            if (perDatabase)
                StoreDatabaseFile(database, name, path);
            else if (m_findFileCacheEnabled)
                StoreCache(key, path, true, false);
            fullPath = path;
            return fullPath;
        }
    }

    // A default extension is added to a name without one: "txt" asked for as a font is searched as
    // "txt.SHX", and the search without regard to case then also finds "txt.shx" in the listed
    // folders. The cache key stays that of the name as given.
    const QString suffix = QFileInfo(name).suffix();
    const bool hasSuffix = !suffix.isEmpty();
    CHmString searchName = name;
    int kind = 0;
    switch (hint) {
    case kEmbeddedImageFile: {
        CHmString local;
        // When the download does not succeed, the name itself is searched like a plain file name.
        if (DownloadIfUrl(name, local))
            searchName = local;
        break;
    }
    case kFontFile:
    case kCompiledShapeFile:
        if (!hasSuffix)
            searchName += ".SHX";
        // Kind 2 adds the profile's font folders to the search and refuses a folder of that name.
        kind = 2;
        break;
    case kTrueTypeFontFile:
        if (!hasSuffix)
            searchName += ".TTF";
        kind = 2;
        break;
    case kPatternFile:
        if (!hasSuffix)
            searchName += ".PAT";
        break;
    case kFontMapFile:
        if (!hasSuffix)
            searchName += ".FMP";
        kind = 2;
        break;
    default:
        break;
    }

    CHmString path;
    bool failed = SearchSupportFolders(searchName, path, kind) != 0;
    // A missing font falls back to a substitute: not worth a message.
    if (failed && (hint == kFontFile || hint == kTrueTypeFontFile)) {
        failed = false;
        // A failed search can leave the path of a refused folder here, which must not be passed on
        // as the font. The emptied path is cached as not found, so the next request searches
        // again.
        path.Empty();
    }
    if (failed && hint == kXRefDrawing) {
        CHmProfile* profile = GetActiveProfile();
        CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        // This setting is used as one folder and is not split at ";".
        const QString folder = files ? QString(files->GetXrefPath()) : QString();
        if (!folder.isEmpty()) {
            const QString candidate = WithSeparator(folder) + name.qstring();
            if (HmRegularFile::Exists(candidate)) {
                path = candidate;
                failed = false;
            }
        }
    }
    if (!failed) {
        // The path is still empty here for a missing font and must stay so, since callers take
        // empty text as not found.
        if (!path.isEmpty())
            path = AbsoluteNative(path);
        if (!perDatabase && m_findFileCacheEnabled)
            StoreCache(key, path, true, false);
        fullPath = path;
        return fullPath;
    }

    // While the cache is on, its entry limits the message to one per name. With the cache off
    // LookupCache gives null, so a missing file is reported at each request that asks for it.
    bool report = reportWhenMissing;
    FindFileEntry* entry = LookupCache(key);
    if (!entry) {
        // Kept even while the cache is off; lookups then do not see it.
        FindFileEntry negative;
        negative.name = key;
        negative.reported = report;
        m_findFileCache[key] = negative;
    } else if (entry->reported) {
        report = false;
    }
    if (FindFileEntry* now = LookupCache(key))
        now->reported = true;
    if (report && IsReportedWhenMissing(name)) {
        const QString message = Translate("\nFile not found - %1\n").arg(HmFileName::Shown(name.qstring()));
        // Before the command window exists (start-up, a drawing named on the
        // command line) the report goes to the error stream.
        CHmMainFrame* frame = GetMainFrame();
        if (frame && frame->GetCommandWindow())
            Print(CHmString(message));
        else
            std::fprintf(stderr, "%s", message.toUtf8().constData());
    }
    // Still empty: the failed search wrote to the local path, not to this one.
    return fullPath;
}

// Gives 0 when the file exists or could be created at that place, and 5 when not.
int CHmSystemServicesImpl::CheckFileAccess(const CHmString& name)
{
    if (HmRegularFile::Exists(name))
        return 0;
    // QFile would probe another name than the one of these bytes: the
    // folder is asked instead.
    if (HmFileName::HasUndecodedBytes(name))
        return HmRegularFile::IsWritable(QFileInfo(name.qstring()).absolutePath()) ? 0 : 5;
    // Opening for reading and writing creates the missing file, which shows that the place can be
    // written to; removing it leaves no trace. The check for an existing file has to stay ahead of
    // this, or the removal would delete a real one.
    QFile probe(name);
    if (!probe.open(QIODevice::ReadWrite))
        return 5;
    probe.close();
    probe.remove();
    return 0;
}

bool CHmSystemServicesImpl::CanAccessFile(const CHmString& name)
{
    return CheckFileAccess(name) == 0;
}

// Gives 0 when found and -1 when not. Kind 1 adds the menu folders, kind 2 the font folders, and
// kind 0 neither.
int CHmSystemServicesImpl::SearchSupportFolders(const CHmString& name, CHmString& fullPath, int kind)
{
    if (name.isEmpty() || kind < 0 || kind > 2)
        return -1;
    return SearchFile(name, fullPath, kind);
}

// Tries the name as given, then the current drawing's folder, then the folder lists. Callers must
// go by the result and not by fullPath, which may hold a refused folder after a failure.
int CHmSystemServicesImpl::SearchFile(const CHmString& name, CHmString& fullPath, int kind)
{
    const QFileInfo asGiven(name);
    if (HmRegularFile::Exists(name)) {
        fullPath = asGiven.absoluteFilePath();
        return 0;
    }
    // A bare name such as "txt.shx" has the folder "." and skips this check. A relative one such
    // as "fonts/a.shx" is looked for in the lists even when its own folder cannot be reached.
    const QString folder = asGiven.path();
    if (!folder.isEmpty() && folder != QLatin1String(".") && CheckFileAccess(name) != 0) {
        // An absolute place that cannot be reached is not looked for elsewhere.
        if (QDir::isAbsolutePath(folder) || folder.startsWith(QLatin1Char('\\')))
            return -1;
    }

    if (CHmDocument* document = m_documentManager->GetCurrentDocument()) {
        const QString drawing = document->GetFileName();
        if (!drawing.isEmpty()) {
            const QString candidate = WithSeparator(QFileInfo(drawing).absolutePath()) + name.qstring();
            if (HmRegularFile::Exists(candidate)) {
                fullPath = QFileInfo(candidate).absoluteFilePath();
                return 0;
            }
        }
    }

    // The order of the list is the order of preference, as the first hit ends the loop. The menu
    // and font folders come last, so a file of the same name in a support folder wins over them.
    QStringList folders;
    CHmProfile* profile = GetActiveProfile();
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    if (files) {
        AppendFolders(folders, files->GetDrawingsPaths());
        AppendFolders(folders, files->GetTemplateDwgPath());
        AppendFolders(folders, files->GetPlotStyleTablesPath());
        AppendFolders(folders, files->GetSupportPaths());
        AppendFolders(folders, files->GetLinetypesPath());
        AppendFolders(folders, files->GetMultilineStylePath());
        AppendFolders(folders, CHmUtils::applicationDirPath());
    }
    // Added outside the block above, so that there is a folder to search even without a profile.
    AppendFolders(folders, CHmUtils::workingDirPath());
    if (files && kind == 1)
        AppendFolders(folders, files->GetMenusPaths());
    if (files && kind == 2)
        AppendFolders(folders, files->GetFontsPaths());

    for (const QString& entry : folders) {
        // The exact name is tried first, and the folder is listed only when that fails. For kind 0
        // a folder of that name counts as found too.
        QFileInfo candidate(WithSeparator(entry) + name.qstring());
        if (!candidate.exists()) {
            const QString other = FindIgnoringCase(entry, name);
            if (other.isEmpty())
                continue;
            candidate = QFileInfo(other);
        }
        fullPath = candidate.absoluteFilePath();
        // A folder of the name is no font or menu.
        if ((kind == 1 || kind == 2) && candidate.isDir())
            continue;
        return 0;
    }
    return -1;
}

// True means that localPath is a downloaded copy; on false it holds the name as given. A name is
// fetched once and answered from m_downloadedFiles afterwards, without a check that the copy still
// exists.
bool CHmSystemServicesImpl::DownloadIfUrl(const CHmString& name, CHmString& localPath)
{
    auto known = m_downloadedFiles.find(name.qstring());
    if (known != m_downloadedFiles.end()) {
        localPath = known->second;
        return true;
    }
    localPath = name;
    if (!name.contains("://"))
        return false;
    const QUrl url(name.qstring(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !m_downloader)
        return false;

    if (!m_downloadFolder) {
        m_downloadFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orlix-downloads-XXXXXX"));
        if (!m_downloadFolder->isValid()) {
            // Dropped again so that the next download makes a new attempt at the folder.
            m_downloadFolder.reset();
            return false;
        }
    }
    // A unique name keeps two documents of the same name apart; the file's
    // own name stays at its end for the readers that go by the extension.
    QString fileName = url.fileName();
    fileName.remove(QLatin1Char('/'));
    QTemporaryFile target(m_downloadFolder->path() + QStringLiteral("/XXXXXX-") + fileName);
    // The copy has to outlive this object, which would otherwise delete it on return. Its file is
    // closed below before the downloader writes to the path.
    target.setAutoRemove(false);
    if (!target.open())
        return false;
    const QString path = target.fileName();
    target.close();
    if (!m_downloader(url, path)) {
        // Removes the file made for the unique name. Nothing is remembered, so a later request
        // tries the download again.
        QFile::remove(path);
        return false;
    }
    m_downloadedFiles[name.qstring()] = path;
    localPath = path;
    return true;
}

bool CHmSystemServicesImpl::IsReportedWhenMissing(const CHmString& name)
{
    static const char* const kOptional[] = {"CAD.RX", "STARTUP.RX", "CAD.PAT", "CADISO.PAT", "TXT.SHX"};
    // The folder and letter case do not count: "/lib/txt.shx" is compared as "TXT.SHX" and goes
    // unreported.
    const QString fileName = QFileInfo(name).fileName().toUpper();
    for (const char* optional : kOptional)
        if (fileName == QLatin1String(optional))
            return false;
    return true;
}

// Kind 1 lists the shape fonts in the profile's font folders, kind 2 the font families known to
// Qt, and kind 0 both, shape fonts first. Other kinds give an empty list. The result is the
// caller's own vector, cleared first.
std::vector<CHmString>& CHmSystemServicesImpl::GetShxFontFiles(std::vector<CHmString>& files, int kind)
{
    files.clear();
    if (kind == 0 || kind == 1) {
        CHmProfile* profile = GetActiveProfile();
        if (CHmSystemFiles* systemFiles = profile ? profile->GetSystemFiles() : nullptr) {
            QStringList folders;
            AppendFolders(folders, systemFiles->GetFontsPaths());
            for (const QString& folder : folders)
                for (const QString& file :
                     QDir(folder).entryList({QStringLiteral("*.shx")}, QDir::Files, QDir::Name))
                    files.emplace_back(file);
        }
    }
    if (kind == 0 || kind == 2)
        for (const QString& family : QFontDatabase::families())
            files.emplace_back(family);
    return files;
}
