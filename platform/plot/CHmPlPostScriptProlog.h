#pragma once

// The user's own PostScript that a PostScript plot carries in its prolog:
// PSPROLOG names a section of the profile's prolog file ("PostScript prolog
// file" among the profile's files; a folder there means the file
// "prolog.ps" in it). The file holds any number of sections, each begun by
// a line
//
//     %%Section: name
//
// and running to the next such line or the end of the file; names compare
// without regard to case, and text before the first section belongs to
// none. With PSPROLOG empty no section is written and nothing is said.

#include <QByteArray>
#include <QString>

namespace HmPlPostScriptProlog {

// The name of the prolog file looked for in a folder.
extern const char* const kDefaultFileName;

// The code of the section named in the file, lines ended by "\n"; false
// and error says why when the file cannot be read, is not a plain file of
// reasonable size, or has no such section.
bool ReadSection(const QString& fileName, const QString& section, QByteArray& code, QString& error);

// The section PSPROLOG names in the current profile's prolog file, as
// ReadSection reads it; empty with warning set when the file or the
// section is missing, so the plot goes on with its own prolog alone.
// name is the section's name, empty when PSPROLOG is.
QByteArray ProfileSection(QString& name, QString& warning);

} // namespace HmPlPostScriptProlog
