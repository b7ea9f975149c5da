/*
 * Decides whether a user's file may be written, read or copied, and carries that out with a
 * translated reason for each refusal. WriteRefusal is the gate in front of OpenForSave and Save,
 * while Save, Copy and KeepUnreadableCopy take file content in through Read and its size limit. An
 * empty string from WriteRefusal means nothing stands against writing, and the optional why
 * pointers are filled on failure only. No state is kept between calls, so each answer rests on
 * what the file system shows at that moment.
 */
#include "drawing/HmUserFile.h"

#include "drawing/HmRegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <algorithm>

namespace HmUserFile {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmUserFile", text);
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool Inside(const QString& path, const QString& folder)
{
    // An empty folder is what canonicalFilePath gives for a path that does not exist. Without this
    // test the prefix would become "/" and every absolute path would count as inside.
    if (folder.isEmpty())
        return false;
    // The slash keeps siblings apart: "/home/ab/x" does not lie in "/home/a", as it does not begin
    // with "/home/a/". A folder that ends in a slash already, such as the root, gets no second
    // one, which no canonical path would match.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// A link is followed only into the user's own folders: the home folder, or
// the folder the link itself lies in.
bool InUsersFolders(const QString& linkPath, const QString& target)
{
    // Canonical paths have their links and ".." parts resolved, so comparing prefixes compares
    // real places. All three paths must be in that form, or a home folder reached through a link
    // would not match its own files.
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    if (canonicalTarget.isEmpty())
        return false;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    const QString linkFolder = QFileInfo(QFileInfo(linkPath).absolutePath()).canonicalFilePath();
    return Inside(canonicalTarget, home) || Inside(canonicalTarget, linkFolder);
}

// Whole units, rounded down: 1536 bytes read as "1 KB", and Copy's default limit of 1 << 28 as
// "256 MB".
QString SizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return Tr("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return Tr("%1 KB").arg(bytes / 1024);
    return Tr("%1 bytes").arg(bytes);
}

} // namespace

QString WriteRefusal(const QString& path)
{
    if (path.isEmpty())
        return Tr("No file name was given.");
    // The system calls below take a C string, which ends at the first NUL: they would examine a
    // shorter name than the one given.
    if (HmRegularFile::HasNul(path))
        return Tr("The file name holds a NUL character, which no file name can hold.");
    const QByteArray native = QFile::encodeName(path);
    struct stat facts {};
    // lstat looks at the link itself where stat would follow it, so links reach their own tests
    // further down. Any failure here counts as an absent file; an unreachable folder then shows up
    // when the file is opened.
    if (::lstat(native.constData(), &facts) != 0)
        return QString(); // nothing there yet
    if (S_ISREG(facts.st_mode))
        return QString();
    if (S_ISDIR(facts.st_mode))
        return Tr("%1 is a folder, not a file: nothing is written in its place.").arg(Shown(path));
    if (!S_ISLNK(facts.st_mode))
        return Tr("%1 is not a regular file (it is a named pipe, a device or a socket): it is left as it is and "
                  "nothing is written to it.")
            .arg(Shown(path));

    const QString target = QFileInfo(path).symLinkTarget();
    struct stat targetFacts {};
    // stat follows a whole chain of links, so failure means that the chain ends nowhere or cannot
    // be followed. The path read from the link serves the messages and the folder test.
    if (::stat(native.constData(), &targetFacts) != 0)
        return Tr("%1 is a link to %2, which does not exist: the link is left as it is and nothing is written.")
            .arg(Shown(path), Shown(target));
    if (!S_ISREG(targetFacts.st_mode))
        return Tr("%1 is a link to %2, which is not a regular file: the link and what it points at are left as "
                  "they are and nothing is written.")
            .arg(Shown(path), Shown(target));
    if (!InUsersFolders(path, target))
        return Tr("%1 is a link to %2, which lies outside your folders: the link and what it points at are left "
                  "as they are and nothing is written.")
            .arg(Shown(path), Shown(target));
    return QString();
}

// On success the file is open but nothing at path has changed yet: the caller has to write and
// then commit. A QSaveFile destroyed without a commit drops its temporary file and leaves the old
// content standing.
bool OpenForSave(QSaveFile& file, const QString& path, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString refusal = WriteRefusal(path);
    if (!refusal.isEmpty())
        return refuse(refusal);
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly))
        return refuse(Tr("%1 cannot be written: %2").arg(Shown(path), file.errorString()));
    return true;
}

Saved Save(const QString& path, const QByteArray& content, QString* why)
{
    const QString refusal = WriteRefusal(path);
    if (!refusal.isEmpty()) {
        if (why)
            *why = refusal;
        return Saved::kRefused;
    }
    // The sizes are compared first, as that spares reading a file that must differ anyway. Read
    // gets the content's size as its limit, so a file that has grown since is refused there and
    // simply written anew. Its reason is not asked for, because a failed comparison is no failure
    // of the save.
    if (HmRegularFile::KindOf(path) == HmRegularFile::Kind::kRegular && QFileInfo(path).size() == content.size()) {
        QByteArray held;
        if (Read(path, content.size(), held) && held == content)
            return Saved::kUnchanged;
    }
    QSaveFile file;
    if (!OpenForSave(file, path, why))
        return Saved::kRefused;
    // A short write returns before commit is tried, so a partial file does not replace the old
    // one. Errors that appear only when the data is finished or renamed come out of commit.
    if (file.write(content) != content.size() || !file.commit()) {
        if (why)
            *why = Tr("%1 cannot be written: %2").arg(Shown(path), file.errorString());
        return Saved::kRefused;
    }
    return Saved::kWritten;
}

bool Read(const QString& path, qint64 limit, QByteArray& content, QString* why, bool* exists)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Cleared before the first refusal, and again when too much was read, so a false return leaves
    // no bytes from an earlier call or a partial read.
    content.clear();
    // Set before the other tests: a file that is there but is refused for its kind or size still
    // reports that it exists.
    const bool there = HmRegularFile::KindOf(path) != HmRegularFile::Kind::kMissing;
    if (exists)
        *exists = there;
    if (!there)
        return refuse(Tr("%1 does not exist.").arg(Shown(path)));
    QFile file;
    QString reason;
    // Opened without waiting: a named pipe or a device is refused here.
    if (!HmRegularFile::Open(file, path, QIODevice::ReadOnly, &reason))
        return refuse(Tr("%1 cannot be read: %2").arg(Shown(path), reason));
    if (file.size() > limit)
        return refuse(Tr("%1 is larger than %2, more than a file of its kind holds, and is not read.")
                          .arg(Shown(path), SizeText(limit)));
    // The file may grow while it is read: no more than the limit is taken.
    // What is asked for at once is kept to the file's size, as the read
    // holds room for all it asks.
    content = file.read(std::min(limit, file.size()) + 1);
    // The first read asks for one byte more than the reported size, and this loop fetches what
    // came since. With a limit of 100 and a reported size of 40 it asks for 41 bytes, then for at
    // most 60 more. Reaching 101 proves the file too large without reading the rest, and the steps
    // of at most 1 MiB bound the room taken at once.
    while (content.size() <= limit && !file.atEnd()) {
        const QByteArray more = file.read(std::min<qint64>(limit + 1 - content.size(), qint64(1) << 20));
        // An empty read ends the loop even where atEnd does not turn true, so it cannot spin.
        if (more.isEmpty())
            break;
        content += more;
    }
    if (content.size() > limit) {
        content.clear();
        return refuse(Tr("%1 is larger than %2, more than a file of its kind holds, and is not read.")
                          .arg(Shown(path), SizeText(limit)));
    }
    return true;
}

bool Copy(const QString& from, const QString& to, QString* why, qint64 limit)
{
    // The source is read whole before the destination is made, so a refused source leaves no empty
    // file behind.
    QByteArray content;
    if (!Read(from, limit, content, why))
        return false;
    QFile out(to);
    // NewOnly: made here or not at all, never through a link.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (why)
            *why = Tr("%1 cannot be written: %2").arg(Shown(to), out.errorString());
        return false;
    }
    // QFile buffers what it is given: a full disk may show only at the flush, not at the write.
    if (out.write(content) != content.size() || !out.flush()) {
        if (why)
            *why = Tr("%1 cannot be written: %2").arg(Shown(to), out.errorString());
        // NewOnly guarantees that this call made the file, so removing the partial copy takes
        // nothing that was there before.
        out.close();
        out.remove();
        return false;
    }
    out.setPermissions(QFile::permissions(from));
    return true;
}

QString XmlNestingRefusal(const QByteArray& content, int maxDepth, const QString& path)
{
    QXmlStreamReader xml(content);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root counts as depth 1. With maxDepth 2, the third start tag of <a><b><c> is
            // refused at once, and the rest of the text is not parsed.
            if (++depth > maxDepth)
                return Tr("%1 nests its elements more than %2 deep, deeper than a file of its kind does, and is "
                          "not read.")
                    .arg(Shown(path))
                    .arg(maxDepth);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A file that does not parse is left to the reader that reports it.
    return QString();
}

QString KeepUnreadableCopy(const QString& path)
{
    if (HmRegularFile::KindOf(path) != HmRegularFile::Kind::kRegular)
        return QString();
    QByteArray original;
    // A copy is only as large as the file: one that cannot be read whole is
    // left in its place (and then nothing is written there either).
    if (!Read(path, qint64(1) << 31, original))
        return QString();
    // Tries ".unreadable", then "-2" up to "-99". A free name gets the copy; a taken one is reused
    // if it holds the same bytes, so repeated failures on one damaged file do not pile up copies.
    // When all 99 names hold something else, nothing is kept and the result is empty.
    for (int i = 1; i < 100; ++i) {
        const QString copy = path + (i == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable-%1").arg(i));
        if (HmRegularFile::KindOf(copy) == HmRegularFile::Kind::kMissing) {
            QFile out(copy);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(original) != original.size())
                return QString();
            return copy;
        }
        QByteArray held;
        // The limit is the original's size, so a larger file under this name is refused without
        // being compared.
        if (Read(copy, original.size(), held) && held == original)
            return copy; // kept before
    }
    return QString();
}

} // namespace HmUserFile
