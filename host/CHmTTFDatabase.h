#pragma once

// The TrueType faces this system can name to the drawing library: every face
// of the font files (.ttf, .ttc, .otf) in a list of folders, read from the
// files themselves (family and style names, bold, italic, pitch and family,
// the face's index in a collection), and the families Qt's font database
// knows whose files are not among them. Qt does not tell which file holds a
// family, so those faces have no file: they answer whether a face exists,
// its style and which characters it has, but no path.
//
// Folders are read on the first lookup, not before. GUI thread only.

#include "drawing/OdDbHostAppServicesSupport.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CHmTTFStyle
{
public:
    QString family;       // the face name a descriptor gives
    QString styleName;    // "Bold Italic"
    QString fontFilePath; // full path; empty for a face Qt knows without a file
    int32_t faceIndex = 0;
    bool bold = false;
    bool italic = false;
    uint8_t pitchAndFamily = 0; // low bits: 1 fixed, 2 variable pitch; high: the family kind

    const QString& faceNameForDescriptor() const { return family; }
    // The file name without its folder ("simsun.ttc"); empty without a file.
    QString fileNameForDescriptor() const;
    // Whether the face comes from the file named, folder left out, compared
    // without regard to case; a name without extension matches the file's
    // base name ("simsun" and "simsun.ttc").
    bool isFromFile(const QString& fileName) const;
    // Whether the face has a glyph for the character, or for each of them
    // (the face is loaded once for all).
    bool supportsCharacter(char32_t character) const;
    bool supportsCharacters(const std::vector<char32_t>& characters) const;
};

class CHmTTFDatabase
{
public:
    // folders: where font files are looked for (sub-folders included);
    // withInstalledFamilies: whether Qt's families without a file found are
    // faces too.
    explicit CHmTTFDatabase(QStringList folders, bool withInstalledFamilies = true);

    // The process's database, made on first use over the program's Fonts
    // folder and the system's and the user's font folders. setInstance
    // replaces it (null: made again on next use).
    static CHmTTFDatabase* instance();
    static void setInstance(std::unique_ptr<CHmTTFDatabase> database);

    // The face a descriptor names: by its file name when it has one (a
    // typeface that is no family of that file then takes the file's first
    // face), else by family. exactStyle: only a face whose bold and italic
    // are the descriptor's; otherwise the closest, the regular one first.
    // Null when nothing matches.
    const CHmTTFStyle* findByDescriptor(const OdTtfDescriptor& descriptor, bool exactStyle);

    // Every face, files first in the order read, then Qt's families.
    const std::vector<CHmTTFStyle>& faces();

    // The faces of one font file; empty when it is none (or unreadable).
    static std::vector<CHmTTFStyle> readFontFile(const QString& path);

private:
    void load();

    QStringList m_folders;
    bool m_withInstalledFamilies;
    bool m_loaded = false;
    std::vector<CHmTTFStyle> m_faces;
};
