/*
 * Turns dialog-language text into trees of tiles with their prototypes filled in, or into one
 * error with file, line and cause. A lexer and a recursive parser first collect the definitions as
 * written, from the base text, the includes and the file itself; only then are names looked up and
 * prototypes copied, so a tile may use a definition that stands later or in another file. Trouble
 * is thrown as a Failure and caught in ReadText or ReadFile, which fill the caller's result only
 * on success.
 */
#include "CHmDclReader.h"

#include "CHmDclAttributes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <memory>

namespace {

// Bounds that keep a hostile or broken file from exhausting the stack or memory.
constexpr int kMaxNesting = 100;
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxTiles = 20000;
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDclReader", text);
}

// A tile as written, before its prototype is looked up.
struct RawTile
{
    QString type;
    QString name;
    QList<QPair<QString, QString>> attributes;
    std::vector<RawTile> children;
    // Kept with each tile because definitions from several files end up in one map, and an error
    // found while resolving must still name the right file.
    QString file;
    int line = 0;
};

// Carries the error out of the nested parser and resolver calls up to ReadText or ReadFile,
// without a result check at each level.
struct Failure
{
    CHmDclError error;
};

[[noreturn]] void Fail(const QString& file, int line, const QString& cause)
{
    throw Failure{CHmDclError{file, line, cause}};
}

enum class Token { End, Name, String, Number, Punct };

class Lexer
{
public:
    Lexer(const QString& text, const QString& file) : m_text(text), m_file(file) {}

    Token Next()
    {
        SkipBlanks();
        m_tokenLine = m_line;
        m_value.clear();
        if (m_pos >= m_text.size())
            return m_token = Token::End;
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('"'))
            return m_token = ReadString();
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')
                                              || m_text[m_pos] == QLatin1Char('$')))
                m_value += m_text[m_pos++];
            return m_token = Token::Name;
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) {
            m_value += m_text[m_pos++];
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                m_value += m_text[m_pos++];
            return m_token = Token::Number;
        }
        if (QStringLiteral(":{}=;@").contains(c)) {
            m_value = c;
            ++m_pos;
            return m_token = Token::Punct;
        }
        Fail(m_file, m_line, Tr("unexpected character \"%1\"").arg(c));
    }

    Token token() const { return m_token; }
    const QString& value() const { return m_value; }
    int line() const { return m_tokenLine; }
    // Compares the kind as well as the text, since a quoted ";" has the same value as the sign
    // itself.
    bool Is(const char* punct) const { return m_token == Token::Punct && m_value == QLatin1String(punct); }
    const QString& file() const { return m_file; }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // Tested before isSpace, which is true for a line end too and would skip it without
            // counting the line.
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("/*")) {
                const int start = m_line;
                m_pos += 2;
                while (m_pos < m_text.size() && m_text.mid(m_pos, 2) != QLatin1String("*/")) {
                    if (m_text[m_pos] == QLatin1Char('\n'))
                        ++m_line;
                    ++m_pos;
                }
                if (m_pos >= m_text.size())
                    Fail(m_file, start, Tr("the comment is not closed"));
                m_pos += 2;
            } else {
                return;
            }
        }
    }

    // Fills m_value with the text between the quotes, escapes already replaced. A bare line end is
    // an error, so a forgotten quote cannot swallow the lines after it.
    Token ReadString()
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"'))
                return Token::String;
            if (c == QLatin1Char('\n'))
                break;
            // An escaped n or t becomes a line end or a tab; other escaped characters stand for
            // themselves, so \" adds a quote without ending the string.
            if (c == QLatin1Char('\\') && m_pos < m_text.size()) {
                const QChar e = m_text[m_pos++];
                m_value += e == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                           : e == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                                   : e;
                continue;
            }
            m_value += c;
        }
        Fail(m_file, m_tokenLine, Tr("the string is not closed on its line"));
    }

    // A reference, not a copy: the string must outlive the lexer, as the text parameter of
    // Loader::Parse does.
    const QString& m_text;
    QString m_file;
    int m_pos = 0;
    int m_line = 1;
    int m_tokenLine = 1;
    Token m_token = Token::End;
    QString m_value;
};

QString Describe(const Lexer& lexer)
{
    switch (lexer.token()) {
    case Token::End:
        return Tr("the end of the file");
    case Token::String:
        return QStringLiteral("\"%1\"").arg(lexer.value());
    default:
        return QStringLiteral("\"%1\"").arg(lexer.value());
    }
}

// The lexer's current token is the only look-ahead. ReadTyped starts on the ":" and leaves the
// first token after the tile current; ReadBody starts on the "{" and stops on the matching "}".
// Callers test the current token directly, so one call of Next too many would lose a token.
class Parser
{
public:
    explicit Parser(Lexer& lexer) : m_lexer(lexer) {}

    // Reads the file's top level: definitions and include lines.
    void ReadTop(std::vector<RawTile>& definitions, QStringList& includes, QList<int>& includeLines)
    {
        m_lexer.Next();
        while (m_lexer.token() != Token::End) {
            if (m_lexer.Is("@")) {
                const int line = m_lexer.line();
                if (m_lexer.Next() != Token::Name || m_lexer.value() != QLatin1String("include"))
                    Fail(m_lexer.file(), line, Tr("\"@\" must begin an include line"));
                if (m_lexer.Next() != Token::String)
                    Fail(m_lexer.file(), line, Tr("the file name of an include must be a quoted string"));
                includes << m_lexer.value();
                includeLines << line;
                m_lexer.Next();
                if (m_lexer.Is(";"))
                    m_lexer.Next();
                continue;
            }
            if (m_lexer.token() != Token::Name)
                Fail(m_lexer.file(), m_lexer.line(), Tr("a tile definition was expected, not %1").arg(Describe(m_lexer)));
            RawTile tile;
            tile.name = m_lexer.value();
            tile.line = m_lexer.line();
            tile.file = m_lexer.file();
            m_lexer.Next();
            if (!m_lexer.Is(":"))
                Fail(m_lexer.file(), m_lexer.line(),
                     Tr("\":\" was expected after the tile name \"%1\", not %2").arg(tile.name, Describe(m_lexer)));
            // Starting at 0 gives the outermost body depth 1, so bodies may nest 100 deep and the
            // 101st is refused.
            ReadTyped(tile, 0);
            definitions.push_back(std::move(tile));
        }
    }

private:
    // After ":": the type, then the body in braces.
    void ReadTyped(RawTile& tile, int depth)
    {
        if (m_lexer.Next() != Token::Name)
            Fail(m_lexer.file(), m_lexer.line(), Tr("a tile type was expected after \":\", not %1").arg(Describe(m_lexer)));
        tile.type = m_lexer.value();
        m_lexer.Next();
        if (!m_lexer.Is("{"))
            Fail(m_lexer.file(), m_lexer.line(),
                 Tr("\"{\" was expected after the tile type \"%1\", not %2").arg(tile.type, Describe(m_lexer)));
        ReadBody(tile, depth + 1);
        m_lexer.Next();
        if (m_lexer.Is(";"))
            m_lexer.Next();
    }

    // The attributes and children up to the closing brace (left current).
    void ReadBody(RawTile& tile, int depth)
    {
        if (depth > kMaxNesting)
            Fail(m_lexer.file(), m_lexer.line(), Tr("tiles nest more than %1 deep").arg(kMaxNesting));
        m_lexer.Next();
        while (!m_lexer.Is("}")) {
            if (m_lexer.token() == Token::End)
                Fail(m_lexer.file(), tile.line, Tr("the tile \"%1\" is not closed with \"}\"").arg(tile.name.isEmpty() ? tile.type : tile.name));
            RawTile child;
            child.file = m_lexer.file();
            child.line = m_lexer.line();
            if (m_lexer.Is(":")) {
                ReadTyped(child, depth);
                tile.children.push_back(std::move(child));
                continue;
            }
            if (m_lexer.token() != Token::Name)
                Fail(m_lexer.file(), m_lexer.line(), Tr("an attribute or a tile was expected, not %1").arg(Describe(m_lexer)));
            // The word alone does not tell what it is; the next token decides. "ok_cancel;" is a
            // child of that type, "b1 : button {" starts a named child, and "width = 20;" is an
            // attribute.
            const QString word = m_lexer.value();
            m_lexer.Next();
            if (m_lexer.Is(";")) {
                child.type = word;
                tile.children.push_back(std::move(child));
                m_lexer.Next();
            } else if (m_lexer.Is(":")) {
                child.name = word;
                ReadTyped(child, depth);
                tile.children.push_back(std::move(child));
            } else if (m_lexer.Is("=")) {
                const int line = m_lexer.line();
                const Token value = m_lexer.Next();
                if (value != Token::String && value != Token::Name && value != Token::Number)
                    Fail(m_lexer.file(), line, Tr("the attribute \"%1\" has no value").arg(word));
                const QString text = m_lexer.value();
                m_lexer.Next();
                if (!m_lexer.Is(";"))
                    Fail(m_lexer.file(), line, Tr("\";\" was expected after the value of \"%1\", not %2").arg(word, Describe(m_lexer)));
                QString cause;
                // The value is stored without its quotes, so this is the last point where "20" and
                // 20 can be told apart.
                if (!HmDcl::CheckAttribute(word, value == Token::String, text, cause))
                    Fail(m_lexer.file(), line, cause);
                Set(tile.attributes, word, text);
                m_lexer.Next();
            } else {
                Fail(m_lexer.file(), child.line,
                     Tr("\"=\", \";\" or \":\" was expected after \"%1\", not %2").arg(word, Describe(m_lexer)));
            }
        }
    }

public:
    // Replaces the value where the name already stands and appends it otherwise, so the last value
    // written wins. Resolve relies on this to lay a tile's own values over the inherited ones.
    static void Set(QList<QPair<QString, QString>>& attributes, const QString& name, const QString& value)
    {
        for (auto& attribute : attributes) {
            if (attribute.first == name) {
                attribute.second = value;
                return;
            }
        }
        attributes.append({name, value});
    }

private:
    Lexer& m_lexer;
};

// `from` and `line` tell where the include line stands; a file that cannot be opened is reported
// there, one that is too large under its own name. For the top file `from` is empty.
QString ReadWholeFile(const QString& path, const QString& shownAs, int line, const QString& from)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        Fail(from.isEmpty() ? shownAs : from, line, Tr("the file \"%1\" cannot be read").arg(shownAs));
    if (file.size() > kMaxFileSize)
        Fail(shownAs, 0, Tr("the file is larger than 8 MB"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(file.readAll());
}

// Serves one load: Parse adds definitions to m_raw, later ones replacing earlier ones of the same
// name, and ResolveAll comes last. After a Failure its sets stay half filled, so it must be
// dropped.
class Loader
{
public:
    void Parse(const QString& text, const QString& path, int depth)
    {
        if (depth > kMaxIncludeDepth)
            Fail(path, 0, Tr("includes nest more than %1 deep").arg(kMaxIncludeDepth));
        Lexer lexer(text, path);
        Parser parser(lexer);
        std::vector<RawTile> definitions;
        QStringList includes;
        QList<int> lines;
        parser.ReadTop(definitions, includes, lines);
        // Included definitions come first, so the including file's own win.
        for (int i = 0; i < includes.size(); ++i) {
            QString name = includes[i];
            const QString folder = path.isEmpty() ? QDir::currentPath() : QFileInfo(path).absolutePath();
            QString full = QFileInfo(name).isAbsolute() ? name : QDir(folder).filePath(name);
            // The name as written goes first: "parts" becomes "parts.dcl" only when no "parts"
            // exists, and "parts.txt" is never extended.
            if (!QFileInfo(full).exists() && QFileInfo(full).suffix().isEmpty())
                full += QStringLiteral(".dcl");
            // The canonical path makes two spellings of one file compare equal. It is empty for a
            // file that does not exist, which ReadWholeFile then reports.
            const QString key = QFileInfo(full).canonicalFilePath();
            if (!key.isEmpty() && m_including.contains(key))
                Fail(path, lines[i], Tr("the file \"%1\" includes itself").arg(name));
            const QString included = ReadWholeFile(full, name, lines[i], path);
            m_including.insert(key);
            Parse(included, full, depth + 1);
            // Taken out again so that only the current chain of includes is marked: two files may
            // both include a third, but none may lead back to itself.
            m_including.remove(key);
        }
        // Nothing is resolved yet at this point, so a base tile that uses a name redefined here
        // gets the new definition too.
        for (RawTile& tile : definitions)
            m_raw[tile.name] = std::move(tile);
    }

    // Parse marks only the files it reaches through an include, so the top file is entered here;
    // otherwise one that includes itself would be read a second time before the loop was noticed.
    void MarkIncluding(const QString& path)
    {
        const QString key = QFileInfo(path).canonicalFilePath();
        if (!key.isEmpty())
            m_including.insert(key);
    }

    void ResolveAll(CHmDclFile& file)
    {
        for (auto it = m_raw.cbegin(); it != m_raw.cend(); ++it)
            file.definitions.insert(it.key(), Definition(it.key(), it.value().file, it.value().line));
    }

private:
    // Resolves a definition on first use and keeps the result, so the order of definitions does
    // not matter. `file` and `line` are where the name is used, for the messages.
    const CHmDclTile& Definition(const QString& name, const QString& file, int line)
    {
        auto done = m_resolved.find(name);
        if (done != m_resolved.end())
            return *done;
        auto raw = m_raw.find(name);
        if (raw == m_raw.end())
            Fail(file, line, Tr("the tile \"%1\" is not defined").arg(name));
        // The name is still being resolved further up the call chain: "a : b {}" with "b : a {}"
        // goes from a to b and is stopped here on its return to a.
        if (m_resolving.contains(name))
            Fail(file, line, Tr("the tile \"%1\" is defined in terms of itself").arg(name));
        m_resolving.insert(name);
        const int before = m_tiles;
        CHmDclTile tile = Resolve(*raw);
        tile.name = name;
        m_resolving.remove(name);
        // The counter's growth also covers definitions first resolved on the way. With "b : button
        // {}" and "a : row { b; b; }", the row counts 1, the first b 3 (itself, resolving b, the
        // copy) and the second b 2, so a gets 6, not less than the 3 tiles it holds.
        m_sizes.insert(name, m_tiles - before);
        return *m_resolved.insert(name, std::move(tile));
    }

    // Works in a fixed order: a copy of the prototype, the tile's own attributes over it, then its
    // own children behind the inherited ones. With a prototype of width 10 and label "A", a tile
    // that sets label "B" ends with width 10 and label "B".
    CHmDclTile Resolve(const RawTile& raw)
    {
        if (++m_tiles > kMaxTiles)
            Fail(raw.file, raw.line, Tr("the dialogs hold more than %1 tiles").arg(kMaxTiles));
        CHmDclTile tile;
        // Built-in kinds are tested first and end the chain of prototypes, so a definition named
        // "row" is never used as a prototype.
        if (!HmDcl::IsBuiltinType(raw.type)) {
            const CHmDclTile& definition = Definition(raw.type, raw.file, raw.line);
            // Counted before the copy, so that definitions built on each
            // other several times over cannot fill the memory.
            m_tiles += m_sizes.value(raw.type);
            if (m_tiles > kMaxTiles)
                Fail(raw.file, raw.line, Tr("the dialogs hold more than %1 tiles").arg(kMaxTiles));
            tile = definition;
            tile.name.clear();
        } else {
            tile.type = raw.type;
        }
        tile.line = raw.line;
        for (const auto& attribute : raw.attributes)
            Parser::Set(tile.attributes, attribute.first, attribute.second);
        for (const RawTile& child : raw.children) {
            CHmDclTile resolved = Resolve(child);
            // Tested on the resolved type, so a child whose definition is built on a dialog is
            // refused as well.
            if (resolved.type == QLatin1String("dialog"))
                Fail(child.file, child.line, Tr("a dialog cannot stand inside another tile"));
            tile.children.push_back(std::move(resolved));
        }
        return tile;
    }

    QMap<QString, RawTile> m_raw;
    QMap<QString, CHmDclTile> m_resolved;
    QMap<QString, int> m_sizes; // tiles in each resolved definition
    QSet<QString> m_resolving;
    QSet<QString> m_including;
    int m_tiles = 0;
};

const char* const kBuiltinTypes[] = {
    "dialog", "row", "column", "boxed_row", "boxed_column", "radio_row", "radio_column", "boxed_radio_row",
    "boxed_radio_column", "concatenation", "paragraph", "text", "text_part", "button", "edit_box", "list_box",
    "popup_list", "toggle", "radio_button", "slider", "image", "image_button", "spacer", "spacer_0", "spacer_1",
};

} // namespace

QString CHmDclTile::Attribute(const QString& name, const QString& fallback) const
{
    for (const auto& attribute : attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return fallback;
}

bool CHmDclTile::HasAttribute(const QString& name) const
{
    for (const auto& attribute : attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

bool CHmDclTile::Flag(const QString& name) const
{
    return Attribute(name).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

double CHmDclTile::Number(const QString& name, double fallback) const
{
    bool ok = false;
    const double value = Attribute(name).toDouble(&ok);
    return ok ? value : fallback;
}

void CHmDclTile::SetAttribute(const QString& name, const QString& value)
{
    Parser::Set(attributes, name, value);
}

QString CHmDclError::Text() const
{
    if (line > 0)
        return Tr("Dialog file \"%1\", line %2: %3").arg(file).arg(line).arg(cause);
    return Tr("Dialog file \"%1\": %2").arg(file, cause);
}

namespace HmDcl {

bool IsBuiltinType(const QString& type)
{
    for (const char* builtin : kBuiltinTypes) {
        if (type == QLatin1String(builtin))
            return true;
    }
    return false;
}

// The base definitions go in first so that the text can override them. `file` is written only
// after everything has resolved; on failure it keeps its old content and only `error` is set.
bool ReadText(const QString& text, const QString& path, CHmDclFile& file, CHmDclError& error)
{
    try {
        Loader loader;
        loader.Parse(BaseDefinitions(), QStringLiteral("base.dcl"), 0);
        loader.MarkIncluding(path);
        loader.Parse(text, path, 0);
        CHmDclFile result;
        result.path = path;
        loader.ResolveAll(result);
        file = std::move(result);
        return true;
    } catch (const Failure& failure) {
        error = failure.error;
        return false;
    }
}

bool ReadFile(const QString& path, CHmDclFile& file, CHmDclError& error)
{
    try {
        const QString text = ReadWholeFile(path, path, 0, QString());
        return ReadText(text, path, file, error);
    } catch (const Failure& failure) {
        error = failure.error;
        return false;
    }
}

} // namespace HmDcl
