#pragma once

// Files named from outside (a drawing on the command line or handed over by
// a second start, a script, a save target) are read and written only when
// they are regular files. A named pipe would block the opening thread until a
// writer comes, a device may never end, a folder is no file: they are refused
// before they are opened, and the opening itself never waits, so a pipe put
// in a file's place after the check is refused too.

#include <QIODevice>
#include <QString>

class QFile;

namespace HmRegularFile {

enum class Kind
{
    kMissing,  // nothing of that name (or it cannot be looked at)
    kRegular,
    kFolder,
    kOther     // a named pipe, a device, a socket
};

// What the name stands for, links followed.
Kind KindOf(const QString& path);

// True when the name holds a NUL character, which no file name can hold: the
// system would cut the name there and reach another file.
bool HasNul(const QString& path);

// True when the name shows the replacement character where bytes that were
// not UTF-8 stood and no file has the name as it reads: the bytes were lost
// on the way (Qt's file dialog, a paste), and writing by this name would
// make another file beside the one meant.
bool ShowsLostBytes(const QString& path);

// Facts and steps by the name's own bytes (HmFileName), which QFile and
// QFileInfo would not reach when they are not UTF-8.
bool Exists(const QString& path);            // links followed
bool IsLink(const QString& path);            // the name itself is a link
QString Canonical(const QString& path);      // empty when nothing is there
bool Rename(const QString& from, const QString& to, QString* why = nullptr); // replaces to
bool Remove(const QString& path);
bool CopyPermissions(const QString& from, const QString& to);
bool IsWritable(const QString& path);
// The size in bytes and the time of the last change in nanoseconds since
// 1970; false (both -1) when nothing is there.
bool SizeAndTime(const QString& path, qint64& size, qint64& changed);

// Why the path cannot be used as a file, translated; empty for a regular file
// or a missing one whose name is sound.
QString Refusal(const QString& path);

// Opens the file with QFile's mode when it is a regular file, or when the mode
// writes and there is nothing of that name yet (it is created). The open does
// not wait for anything. False with the reason in why (when given) otherwise.
bool Open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* why = nullptr);

// The descriptor under Open, for places where nothing may allocate or wait
// (a crash): opens native (relative to the folder descriptor at, or
// AT_FDCWD) with the open(2) flags and keeps it only when it is a regular
// file; with ownOnly, only one of this user's that has no other name (a hard
// link would lead the writing elsewhere). A file made has createMode (less
// the umask). O_TRUNC empties the file once it
// has passed, never before. The open never waits; the descriptor returned
// blocks as usual. -1 when refused (errno tells why).
int OpenDescriptor(int at, const char* native, int flags, bool ownOnly = false, int createMode = 0666);

// A folder for per-user files written where nothing may allocate or wait:
// opened only when it is a folder this user owns and no one else may write
// to (a shared folder lets another user put links or pipes in it). With
// noLink the name itself may not be a link. A descriptor for
// OpenDescriptor, or -1.
int OpenOwnFolder(const char* native, bool noLink);

} // namespace HmRegularFile
