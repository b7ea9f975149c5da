#pragma once

// The files the program keeps for the user besides drawings: settings and
// profiles, customization and workspace files, action macros, the command
// history, recovery copies, the proxy file. All of them are read and written
// here, so that one rule holds for each:
//
// - A file is written only where a regular file is or where nothing is. A
//   link may be followed to a regular file in the user's own folders (the
//   home folder, or the link's folder); a link to anything else, a device, a
//   named pipe or a folder is refused with a reason and left as it was.
// - Writing goes to a temporary file beside the target that replaces it only
//   when complete; content equal to what the file holds is not written.
// - Reading opens without waiting (a named pipe in a file's place is refused,
//   not waited on), only regular files, up to a limit that fits the kind of
//   file; beyond it the file is refused with a reason.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace HmUserFile {

// Why nothing may be written at path (translated, naming the path); empty
// when it may.
QString WriteRefusal(const QString& path);

// Opens a save file for path after that check (the folder must exist).
// False with the reason in why otherwise.
bool OpenForSave(QSaveFile& file, const QString& path, QString* why = nullptr);

// What Save did.
enum class Saved
{
    kWritten,
    kUnchanged, // the file held that content already: it was not touched
    kRefused    // the reason is in why
};

// Writes content as the whole file at path.
Saved Save(const QString& path, const QByteArray& content, QString* why = nullptr);

// Reads the whole file when it is a regular file of at most limit bytes.
// False with the reason in why (naming the file) otherwise; a missing file
// says so through exists (when given) as well.
bool Read(const QString& path, qint64 limit, QByteArray& content, QString* why = nullptr, bool* exists = nullptr);

// Copies the regular file at from to a new file at to (nothing of that name
// may be there yet; the copy keeps the file's permissions), reading as Read
// does: a named pipe, a device or a file larger than limit in from's place
// is refused with a reason, never waited on.
bool Copy(const QString& from, const QString& to, QString* why = nullptr, qint64 limit = qint64(1) << 28);

// Why XML content nests deeper than maxDepth elements (naming the file at
// path); empty when it does not. Found in one pass over the text, before
// anything builds a tree of it.
QString XmlNestingRefusal(const QByteArray& content, int maxDepth, const QString& path);

// Keeps a copy of a file that could not be read beside it, before anything
// is written in its place: "name.unreadable", or "name.unreadable-2", ...
// when that is taken. Returns the copy's path, empty when nothing was kept.
QString KeepUnreadableCopy(const QString& path);

// The XML content a program writes in place of previous (the file as it
// stands), keeping what the program does not understand: comments, elements
// of names it never writes and attributes it never writes on an element,
// each beside the element it followed. What the program understands is what
// content and known (what it wrote of the file when it read it) hold.
// Elements are matched by name and their uid, id, name or file_name, in
// order; the root is the root. Content itself when nothing is kept or either
// does not parse.
QByteArray KeepForeignXml(const QByteArray& content, const QByteArray& previous, const QByteArray& known);

} // namespace HmUserFile
