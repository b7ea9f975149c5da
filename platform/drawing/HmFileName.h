#pragma once

// File names are bytes on this system, and any bytes but '/' and NUL may
// name a file: a name written on another system (Latin-1, a code page) need
// not be UTF-8. A QString holds such a name without loss when each byte that
// is not part of valid UTF-8 stands as a lone surrogate U+DC80..U+DCFF (the
// byte plus U+DC00); the name is turned back into its own bytes where it
// reaches the file system. Qt's own conversion would write U+FFFD's bytes
// there and reach another file, so every open and save path converts names
// here instead.

#include <QByteArray>
#include <QString>

namespace HmFileName {

// The name for bytes from the file system, the command line or a file:
// valid UTF-8 decodes as UTF-8, every other byte as its lone surrogate.
// Overlong forms, encoded surrogates, code points past U+10FFFF and cut
// sequences are not valid UTF-8: each of their bytes stands for itself.
QString Decode(const QByteArray& bytes);
QString Decode(const char* bytes);

// The bytes of the name: UTF-8, with each lone surrogate U+DC80..U+DCFF as
// its byte. Empty when the name holds another lone surrogate, which stands
// for no byte (no file has that name).
QByteArray Encode(const QString& name);

// True when the name holds bytes that are not UTF-8 (stands for them).
bool HasUndecodedBytes(const QString& name);

// The name as a user reads it: each byte that is not UTF-8 shown as the
// replacement character U+FFFD (a lone surrogate cannot be drawn).
QString Shown(const QString& name);

// The text a user meant by a line read from bytes that were not all UTF-8,
// where it answers anything but a file name: each byte that is not UTF-8 as
// its 8-bit letter (Latin-1), as text in an 8-bit code page reads.
QString EightBitLetters(const QString& name);

} // namespace HmFileName
