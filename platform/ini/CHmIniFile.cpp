/*
 * Holds an ini file in memory as lines grouped by section, so that comments, blank lines and the
 * order of entries survive a load and a save. The constructor sorts the lines into a head, for
 * those before the first section, and the sections; lookups and edits reach them through Find()
 * and FindKey(), which ignore case. Edits stay in memory until Save() writes everything out. A
 * file that exists but could not be read blocks Save(), so that it is not replaced by a nearly
 * empty one.
 */
#include "ini/CHmIniFile.h"

#include "drawing/HmUserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmIniFile", text);
}

bool BreaksLines(const QString& name)
{
    return name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || name.contains(QChar(0));
}

} // namespace

CHmIniFile::CHmIniFile(const QString& path) : m_path(path)
{
    if (path.isEmpty())
        return;
    QByteArray content;
    bool exists = false;
    if (!HmUserFile::Read(path, kLargestFile, content, &m_error, &exists)) {
        // A file that does not exist yet is no error: the object starts empty and Save() can
        // create it.
        if (!exists) {
            m_error.clear();
            return;
        }
        m_readable = false;
        return;
    }
    const QString text = QString::fromUtf8(content);
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line entry;
        const int equals = line.indexOf(QLatin1Char('='));
        // Only the first "=" divides, so "a=b=c" is the key "a" with the value "b=c". Comments and
        // lines without "=" are kept as plain text.
        if (equals >= 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            entry.isKey = true;
            entry.key = line.left(equals).trimmed();
            entry.text = line.mid(equals + 1).trimmed();
        } else {
            entry.text = line;
        }
        (m_sections.empty() ? m_head : m_sections.back().lines).push_back(entry);
    }
    // The split leaves an empty last line behind the final line break.
    std::vector<Line>& last = m_sections.empty() ? m_head : m_sections.back().lines;
    // "a=1" with a line break after it splits into "a=1" and an empty piece; kept, that piece
    // would add a blank line at each load and save.
    if (!last.empty() && !last.back().isKey && last.back().text.isEmpty())
        last.pop_back();
}

// The first match wins: if a file holds the same section twice, the second is kept and saved, but
// its keys are not found here.
CHmIniFile::Section* CHmIniFile::Find(const QString& name)
{
    for (Section& section : m_sections)
        if (SameName(section.name, name))
            return &section;
    return nullptr;
}

const CHmIniFile::Section* CHmIniFile::Find(const QString& name) const
{
    return const_cast<CHmIniFile*>(this)->Find(name);
}

CHmIniFile::Line* CHmIniFile::FindKey(Section& section, const QString& key)
{
    for (Line& line : section.lines)
        if (line.isKey && SameName(line.key, key))
            return &line;
    return nullptr;
}

QStringList CHmIniFile::Sections() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names << section.name;
    return names;
}

QStringList CHmIniFile::Keys(const QString& section) const
{
    QStringList keys;
    if (const Section* found = Find(section))
        for (const Line& line : found->lines)
            if (line.isKey)
                keys << line.key;
    return keys;
}

bool CHmIniFile::Contains(const QString& section, const QString& key) const
{
    Section* found = const_cast<CHmIniFile*>(this)->Find(section);
    return found && FindKey(*found, key);
}

// The fallback is for a missing key only; a key with nothing after its "=" gives an empty text.
QString CHmIniFile::Value(const QString& section, const QString& key, const QString& fallback) const
{
    Section* found = const_cast<CHmIniFile*>(this)->Find(section);
    const Line* line = found ? FindKey(*found, key) : nullptr;
    return line ? line->text : fallback;
}

// An empty result means that both names are accepted; SetValue() refuses otherwise.
QString CHmIniFile::NameRefusal(const QString& section, const QString& key)
{
    if (BreaksLines(section))
        return Tr("The section name holds a line break or a NUL character, which a line of the file cannot hold.");
    if (BreaksLines(key))
        return Tr("The name holds a line break or a NUL character, which a line of the file cannot hold.");
    if (key.contains(QLatin1Char('=')))
        return Tr("The name holds \"=\", which ends a name in the file.");
    // Trimmed first because loading ignores leading blanks as well. A key "[a" with the value "b]"
    // would come back as the section "a=b".
    const QString trimmed = key.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('[')))
        return Tr("The name begins with \";\" or \"[\", which the file reads as a comment or a section.");
    return QString();
}

bool CHmIniFile::SetValue(const QString& section, const QString& key, const QString& value)
{
    if (!NameRefusal(section, key).isEmpty())
        return false;
    Section* found = Find(section);
    if (!found) {
        m_sections.push_back({section, {}});
        // Taken after the push, which may move the sections in memory.
        found = &m_sections.back();
    }
    // A line break in a value would start a line of its own when read back.
    QString text = value;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (Line* line = FindKey(*found, key)) {
        line->text = text.trimmed();
        return true;
    }
    // After the section's last key, so trailing blank lines stay between sections.
    auto at = found->lines.end();
    // Only blank lines are stepped over; a comment at the section's end stops the walk, and the
    // new key goes below it.
    while (at != found->lines.begin() && !(at - 1)->isKey && (at - 1)->text.trimmed().isEmpty())
        --at;
    found->lines.insert(at, Line{key.trimmed(), text.trimmed(), true});
    return true;
}

bool CHmIniFile::RemoveKey(const QString& section, const QString& key)
{
    Section* found = Find(section);
    if (!found)
        return false;
    for (auto line = found->lines.begin(); line != found->lines.end(); ++line)
        if (line->isKey && SameName(line->key, key)) {
            found->lines.erase(line);
            // Returns at once, as the erase invalidates the iterator; a second key of the same
            // name stays and becomes the one found.
            return true;
        }
    return false;
}

bool CHmIniFile::RemoveSection(const QString& section)
{
    for (auto found = m_sections.begin(); found != m_sections.end(); ++found)
        if (SameName(found->name, section)) {
            m_sections.erase(found);
            return true;
        }
    return false;
}

// Gives false with the file not written when the object has no path, the load failed, the folder
// cannot be made or the text is too large.
bool CHmIniFile::Save()
{
    if (!m_readable || m_path.isEmpty())
        return false;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = Tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    QString text;
    const auto write = [&text](const std::vector<Line>& lines) {
        // Keys are rebuilt from their trimmed halves, so "a = 1" is saved as "a=1"; line ends
        // become a single line feed.
        for (const Line& line : lines)
            text += (line.isKey ? line.key + QLatin1Char('=') + line.text : line.text) + QLatin1Char('\n');
    };
    write(m_head);
    for (const Section& section : m_sections) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        write(section.lines);
    }
    const QByteArray bytes = text.toUtf8();
    // The same limit as for loading, so what is saved can be read again. It is measured on the
    // UTF-8 bytes, which may outnumber the characters.
    if (bytes.size() > kLargestFile) {
        m_error = Tr("%1 would grow larger than a file of its kind may be, and is left as it was.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    m_error.clear();
    return HmUserFile::Save(m_path, bytes, &m_error) != HmUserFile::Saved::kRefused;
}
