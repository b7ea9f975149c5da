#pragma once

// The per-user data folder and the user folders inside it, seeded from the
// default files shipped with the program.
//
// The per-user data folder is the program's folder in the user's data home
// (XDG_DATA_HOME, usually ~/.local/share/<program>), with a sub-folder per
// version of the per-user data. The shipped default files lie beside the
// program: "<program folder>/../Default Files/...", or, for a program run
// from its build folder, "<program folder>/Default Files/...".

#include "kernel/CHmString.h"

#include <QStringList>

// The per-user data folder, in native separators without a trailing one;
// with the profile sub-folder it ends in the version's folder. Empty when the
// version is not known or a folder is missing and may not be created.
CHmString GetUserDataFolder(bool withProfileFolder, bool create, bool preferPrevious);

// The program folder joined with a path relative to it ("../Fonts/"),
// cleaned; the folder beside the program when only that one exists.
CHmString GetShippedFolder(const CHmString& relative);

// A user folder: the per-user data folder (of this version, or the previous
// one when asked and known) + the sub-folder ("Support/"), created when
// missing, with a trailing separator. With copyWhenEmpty a folder holding no
// file is seeded from the shipped folder (relative to the program folder);
// no existing file is replaced. Empty when the per-user data folder is.
CHmString PrepareUserFolder(const CHmString& subFolder, const CHmString& shippedFolder,
                            bool copyWhenEmpty, bool preferPrevious);

// Copies the tree below source into destination, keeping every file that
// exists there already. Copies are writable by their owner.
void CopyFolderTree(const CHmString& source, const CHmString& destination);

// The language variant of a user folder: "<user folder>/<language>/" when it
// exists, else the English one when it exists, else the user folder itself;
// empty when the user folder does not exist.
CHmString GetLanguageVariantFolder(const CHmString& subFolder, int language, bool preferPrevious);

// An absolute path as it is; a relative one below the program folder.
// Native separators.
CHmString MakeAbsolutePath(const CHmString& path);

// Makes the folder (and its parents) when missing and limits it to its
// owner. False when it cannot be had.
bool MakePrivateFolder(const CHmString& path);

// A folder with exactly one trailing native separator; empty stays empty.
QString WithOneSeparator(const QString& path);

// What makes two paths name the same file: the canonical path, or the
// cleaned absolute path of a file that does not exist. Case counts.
QString PathIdentity(const QString& path);

// Appends the path unless it is empty or the list names that file already.
void AppendUniquePath(QStringList& list, const QString& path);
