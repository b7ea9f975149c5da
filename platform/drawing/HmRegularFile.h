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

// Why the path cannot be used as a file, translated; empty for a regular file
// or a missing one whose name is sound.
QString Refusal(const QString& path);

// Opens the file with QFile's mode when it is a regular file, or when the mode
// writes and there is nothing of that name yet (it is created). The open does
// not wait for anything. False with the reason in why (when given) otherwise.
bool Open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* why = nullptr);

} // namespace HmRegularFile
