#pragma once

// The text a second start sends to the running instance: its arguments as a
// list in which every argument arrives exactly as it was sent, whatever it
// holds (blanks, runs of blanks, quotes, line breaks, NULs). Each argument is
// written as its length in UTF-16 code units, in decimal, a colon and the
// argument itself: "5:orlix7:a  b.dxf". Only this program writes and reads
// it.

#include <QStringList>

namespace CHmHandOverMessage {

QString Encode(const QStringList& arguments);
// The arguments of a message; false (and an empty list) when the message is
// not such a list.
bool Decode(const QString& message, QStringList& arguments);

} // namespace CHmHandOverMessage
