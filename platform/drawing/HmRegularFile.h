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

// True when the name shows bytes that were not UTF-8 (the replacement
// character stands in for them) and no file has the name as it reads: the
// file it came from has other bytes in its name, which no QString holds, and
// writing by this name would make another file beside it.
bool HasUndecodedBytes(const QString& path);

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
