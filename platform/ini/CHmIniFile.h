#pragma once

// One initialisation file: sections in square brackets, each followed by its
// "name=value" lines. Section and key names are matched without regard to
// case and keep the case they were first written in; a section name may hold
// "/" ("APPDATA/Tools") and is never split. Lines that are neither (comments,
// blank lines) are kept where they stand when the file is written again.
//
// Nothing is cached between uses: an object reads the file when it is made
// and writes it whole, atomically, on Save, by the rules of the user's files
// (HmUserFile): a named pipe, a device, a folder, a link out of the user's
// folders or a file larger than kLargestFile in its place is refused with
// a reason, never waited on, read or written through.

#include <QString>
#include <QStringList>

#include <vector>

class CHmIniFile
{
public:
    // Files larger than this are not read (nor written over).
    static constexpr qint64 kLargestFile = 8 * 1024 * 1024;

    // Reads the file; a missing file is an empty one.
    explicit CHmIniFile(const QString& path);

    const QString& Path() const { return m_path; }
    // False when the file exists but could not be read: such a file is
    // never written over.
    bool IsReadable() const { return m_readable; }
    // Why the file could not be read, or the last Save failed (translated,
    // naming the file); empty when nothing failed.
    const QString& Error() const { return m_error; }

    // Why a key of a section cannot be written as given: it would read back
    // as another key, as a comment or a section, or break the file's lines
    // (a line break or NUL in either name, "=" in the key, a key beginning
    // with ";" or "["). Empty when it can.
    static QString NameRefusal(const QString& section, const QString& key);

    QStringList Sections() const;
    // The keys of a section in file order; empty for a missing section.
    QStringList Keys(const QString& section) const;
    bool Contains(const QString& section, const QString& key) const;
    // The value with the spaces around it removed; fallback when missing.
    QString Value(const QString& section, const QString& key, const QString& fallback = QString()) const;

    // Sets the value, making the section (at the end) and the key when
    // missing; false (and nothing changed) for names NameRefusal refuses.
    bool SetValue(const QString& section, const QString& key, const QString& value);
    // True when the key was there.
    bool RemoveKey(const QString& section, const QString& key);
    // True when the section was there.
    bool RemoveSection(const QString& section);

    // Writes the file (and its folder when missing); false when it cannot.
    bool Save();

private:
    struct Line
    {
        QString key;  // empty for a line that holds no key
        QString text; // the value, or the whole line of a non-key line
        bool isKey = false;
    };
    struct Section
    {
        QString name;
        std::vector<Line> lines;
    };

    Section* Find(const QString& name);
    const Section* Find(const QString& name) const;
    static Line* FindKey(Section& section, const QString& key);

    QString m_path;
    bool m_readable = true;
    QString m_error;
    std::vector<Line> m_head; // lines before the first section
    std::vector<Section> m_sections;
};
