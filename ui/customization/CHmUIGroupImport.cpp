// Imports of the older customization formats into a group: files of the
// older XML format, text menu files (section format) and palette files.

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUuid>

#include <algorithm>

namespace {

// Turns foreign file layouts into the group's own collections; ImportMenuFile, ImportPaletteFile
// and ImportCuiFile are the ways in. The readers create definitions (command, name, icons) and
// then menu items, tool bar items, buttons and shortcuts that point at them. The group's
// definition collection ties these together: an entry found again by its id or its command is
// shared instead of made twice. The text and palette readers make a definition when they meet the
// line that uses it, whereas the XML reader must load the macros first, because its menus name
// them by id only. An import that answers false can leave the group partly filled.
QString NewUid()
{
    return QUuid::createUuid().toString();
}

// Strips blanks and tabs at the front only; what stands at the end of the line stays, so text
// after a "]" reaches the caller as it was written.
QString TrimLeft(const QString& text)
{
    int start = 0;
    while (start < text.size() && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t')))
        ++start;
    return text.mid(start);
}

// The text between the first `open` and the next `close` after it, and what
// follows that; empty parts when a delimiter is missing.
struct Cut
{
    QString before;
    QString inside;
    QString after;
};

Cut CutAt(const QString& text, QChar open, QChar close)
{
    // "ID_New [New]^C^C_new" cut at "[" and "]" gives before "ID_New ", inside "New" and after
    // "^C^C_new". The blanks are kept, so callers trim the tag themselves.
    const int from = text.indexOf(open);
    if (from < 0)
        return {text, QString(), QString()};
    // The search starts one past the opening character, so open and close may be the same one, as
    // with the quotes of a caption. Without a closing character, everything behind the opening one
    // counts as inside.
    const int to = text.indexOf(close, from + 1);
    if (to < 0)
        return {text.left(from), text.mid(from + 1), QString()};
    return {text.left(from), text.mid(from + 1, to - from - 1), text.mid(to + 1)};
}

// Lines of a text menu file: a line ending in "+" continues on the next;
// one line can be pushed back for the next reader.
class MenuLines
{
public:
    explicit MenuLines(QTextStream& stream) : m_stream(stream) {}
    bool Next(QString& line)
    {
        // The pushed-back line is m_current, which has its continuations joined already, so it
        // must not go through the joining below again.
        if (m_pushedBack) {
            m_pushedBack = false;
            line = m_current;
            return true;
        }
        if (m_stream.atEnd())
            return false;
        line = m_stream.readLine();
        // A loop, because the line just joined on may end in "+" itself. A "+" on the last line of
        // the file has nothing to continue with and stays in the text.
        while (line.endsWith(QLatin1Char('+')) && !m_stream.atEnd()) {
            line.chop(1);
            line += m_stream.readLine();
        }
        m_current = line;
        return true;
    }
    // Holds one line only: a second call before the next read changes nothing.
    void PushBack() { m_pushedBack = true; }
    // The next line of an item list, leading blanks removed; false at the
    // end of the list: an empty line, the end of the file, or a line that
    // begins with `end` (pushed back for the header loop). Comments are skipped.
    bool NextListLine(QString& line, const QString& end)
    {
        while (Next(line)) {
            if (line.isEmpty())
                return false;
            line = TrimLeft(line);
            if (line.startsWith(QLatin1Char('/')))
                continue;
            if (line.startsWith(end)) {
                // m_current still has its leading blanks, since only the caller's copy was
                // trimmed; whoever reads the line again has to trim it again.
                PushBack();
                return false;
            }
            return true;
        }
        return false;
    }

private:
    QTextStream& m_stream;
    // The line delivered last, continuations joined and untrimmed.
    QString m_current;
    bool m_pushedBack = false;
};

// Reader for the section format. Parse looks for "***" headers and hands the lines below each to a
// section parser. All of them read from the one m_lines, so a parser that runs into the next
// header must push it back, or Parse would miss that section.
class MenuFileImport
{
public:
    MenuFileImport(CHmUIGroupImpl& group, QTextStream& stream) : m_group(group), m_lines(stream) {}
    bool Parse();

private:
    CHmUIDefinitionPtr Definition(const QString& id, const QString& command, const QString& name);
    void ParsePopup(int number);
    void ParseItems(CHmUIMenuItemCollectionImpl& list);
    void ParseButtons(CHmUIButtonsCollectionImpl& target);
    void ParseToolbars();

    CHmUIGroupImpl& m_group;
    MenuLines m_lines;
    // Counts through all button sections of the file, so the names "Button Macro 1", "Button Macro
    // 2" and so on do not repeat between sections.
    int m_buttonMacro = 1;
};

// A section header's word and number ("POP12" -> POP, 12).
std::pair<QString, int> Classify(const QString& header)
{
    // Compares the beginning of the header without regard to case. None of the words begins with
    // another, so their order is free. What follows must be a plain number: "POP12" gives 12,
    // while "TOOLBARS" or "POPx" gives 0. An unknown header yields an empty word, which Parse
    // passes over.
    for (const char* word : {"BUTTONS", "AUX", "POP", "TABLET", "HELPSTRINGS", "TOOLBARS"}) {
        const QString key = QLatin1String(word);
        if (header.toUpper().startsWith(key))
            return {key, header.mid(key.size()).trimmed().toInt()};
    }
    return {QString(), 0};
}

bool MenuFileImport::Parse()
{
    QString line;
    while (m_lines.Next(line)) {
        line = TrimLeft(line);
        // Also skips the content of sections no parser takes, such as HELPSTRINGS: their lines run
        // through here until the next header.
        if (!line.startsWith(QLatin1String("***")))
            continue;
        const QStringList parts = line.mid(3).split(QLatin1Char('='));
        if (parts.size() == 2 && parts[0].trimmed() == QLatin1String("MENUGROUP")) {
            // A file of a group that is loaded already is not read twice.
            if (m_group.GetManager() && m_group.GetManager()->FindGroup(parts[1].trimmed()))
                return false;
            // Only a header of the form "***MENUGROUP=name" renames the group; other headers with
            // a "=" are ignored. The name is checked against the manager's groups first, and a
            // group without a manager skips that check.
            m_group.SetName(parts[1].trimmed());
            continue;
        }
        if (parts.size() != 1)
            continue;
        // The number picks the click collection: AUX1 to AUX4 go to 0 to 3 and BUTTONS1 to
        // BUTTONS4 to 4 to 7, so "***BUTTONS2" fills GetClicks(5). The range tests matter, since
        // GetClicks indexes an array of eight with at(), which throws outside it.
        const auto [word, number] = Classify(parts[0].trimmed());
        if (word == QLatin1String("POP"))
            ParsePopup(number);
        else if (word == QLatin1String("AUX") && number >= 1 && number <= 4)
            ParseButtons(m_group.GetClicks(number - 1));
        else if (word == QLatin1String("BUTTONS") && number >= 1 && number <= 4)
            ParseButtons(m_group.GetClicks(number + 3));
        else if (word == QLatin1String("TOOLBARS"))
            ParseToolbars();
    }
    return true;
}

// Finds or makes the definition of an id. The first use of an id wins: when it exists already, the
// command and name passed in are ignored, so later lines with the same tag share what the first
// one set.
CHmUIDefinitionPtr MenuFileImport::Definition(const QString& id, const QString& command, const QString& name)
{
    if (CHmUIDefinitionPtr existing = m_group.GetDefinitions().Find(id))
        return existing;
    auto definition = CHmUINewDefinition(&m_group, id);
    definition->SetCommand(command);
    definition->SetName(name);
    m_group.GetDefinitions().Add(definition);
    return definition;
}

// Reads one POP section: optional "**" alias lines, a title line, then the items. The title is the
// first line that is neither empty, a comment nor a header, and the function ends after the item
// list that follows it.
void MenuFileImport::ParsePopup(int number)
{
    // Numbers 1 to 499 are pull-down menus; everything else, POP0 and POP500 included, goes to the
    // context menus. ImportPopups draws the same border for the XML format.
    CHmUIMenuItemCollectionImpl& target =
        number >= 1 && number <= 499 ? m_group.GetMenus() : m_group.GetContextMenus();
    QString alias;
    QString line;
    while (m_lines.Next(line)) {
        line = TrimLeft(line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1String("***"))) {
            // A section without a title line makes no popup; the header goes back so that Parse
            // can start the next section with it.
            m_lines.PushBack();
            return;
        }
        if (line.startsWith(QLatin1String("**"))) {
            // Of several "**" lines before the title, the last one gives the alias.
            alias = line.mid(2).trimmed();
            continue;
        }
        const Cut title = CutAt(line, QLatin1Char('['), QLatin1Char(']'));
        auto popup = CHmUINewMenuItem(&m_group);
        // A title such as "ID_MnFile [&File]" brings its own id; a bare "[&File]" gets a generated
        // one, so that the popup has a uid either way.
        popup->SetUid(title.before.trimmed().isEmpty() ? NewUid() : title.before.trimmed());
        popup->SetName(title.inside);
        popup->AddAlias(QStringLiteral("POP%1").arg(number));
        popup->AddAlias(alias);
        target.Append(popup);
        for (const QString& text : popup->GetAliases())
            m_group.RegisterAlias(text, popup);
        ParseItems(popup->GetSubItems());
        return;
    }
}

// Reads one menu level and calls itself for a submenu. For "[->Zoom]", "[In]", "[<-Out]", "[Pan]"
// the first line opens a level that takes In and Out, the "<-" closes it after Out, and Pan lands
// beside Zoom. A "***" line is pushed back, so the open levels end on it one after the other and
// Parse still gets it.
void MenuFileImport::ParseItems(CHmUIMenuItemCollectionImpl& list)
{
    QString line;
    while (m_lines.NextListLine(line, QStringLiteral("***"))) {
        const Cut parts = CutAt(line, QLatin1Char('['), QLatin1Char(']'));
        QString label = parts.inside;
        auto item = CHmUINewMenuItem(&m_group);
        bool last = false;
        if (label == QLatin1String("~--") || label == QLatin1String("--")) {
            item->MakeSeparator();
        } else if (label.startsWith(QLatin1String("->"))) {
            item->SetName(label.mid(2));
            // Appended here because the continue below bypasses the common append at the end of
            // the loop. A submenu entry gets a name but no definition.
            list.Append(item);
            ParseItems(item->GetSubItems());
            continue;
        } else {
            const QString tag = parts.before.trimmed().isEmpty() ? NewUid() : parts.before.trimmed();
            if (label.startsWith(QLatin1String("<-"))) {
                label = label.mid(2);
                // Only remembered for now: the entry marked "<-" still belongs to this level and
                // must be appended before the level ends.
                last = true;
            }
            QString key;
            // Looks for the two characters backslash and "t", not for a tab. "New\tCtrl+N" is
            // split into the label "New" and the key "Ctrl+N", hence the 2 that is skipped.
            const int tab = label.indexOf(QLatin1String("\\t"));
            if (tab >= 0) {
                key = label.mid(tab + 2);
                label = label.left(tab);
            }
            // A label written with a "/" mnemonic marker ("/NNew") names the
            // definition without the marker; any other label names it whole.
            const QString name = label.startsWith(QLatin1Char('/')) ? label.mid(2) : label;
            // Needs the label without its key and marker, so this comes after both were cut off.
            // The command is the text behind the "]".
            const CHmUIDefinitionPtr definition = Definition(tag, parts.after, name);
            if (!key.isEmpty()) {
                auto shortcut = std::make_shared<CHmUIAcceleratorImpl>();
                shortcut->SetDefinition(definition);
                shortcut->key = QKeySequence(key, QKeySequence::PortableText);
                shortcut->SetName(label);
                m_group.GetAccelerators().Append(shortcut);
            }
            item->SetDefinition(definition);
            if (label.startsWith(QLatin1Char('/'))) {
                // Turns the marker into the "&" form: "/NNew" becomes "&NNew", and removing the
                // character at index 1 leaves "&New".
                label.replace(QLatin1Char('/'), QLatin1Char('&'));
                label.remove(1, 1);
            }
            item->SetName(label);
        }
        list.Append(item);
        if (last)
            return;
    }
}

void MenuFileImport::ParseButtons(CHmUIButtonsCollectionImpl& target)
{
    // Restarts with each section, unlike m_buttonMacro. If AUX1 has two lines and AUX2 has one,
    // the buttons are numbered 1, 2 and 1, while their names end in 1, 2 and 3.
    int number = 1;
    QString line;
    while (m_lines.NextListLine(line, QStringLiteral("*"))) {
        const QString name = QStringLiteral("Button Macro %1").arg(m_buttonMacro++);
        // The fresh id means that Definition always makes a new entry here; two buttons with the
        // same command do not share one.
        const CHmUIDefinitionPtr definition = Definition(NewUid(), line.trimmed(), name);
        auto button = std::make_shared<CHmUIButtonImpl>();
        button->SetDefinition(definition);
        button->buttonNumber = number++;
        button->SetName(name);
        target.Append(button);
    }
}

// Reads the TOOLBARS section. A "_Toolbar" record starts a tool bar, "_Button" records and "[--]"
// fill it, and a "**" line or the end of the section stores it. Empty lines do not end the
// section, which is why it reads with Next and not with NextListLine.
void MenuFileImport::ParseToolbars()
{
    std::shared_ptr<CHmUIToolbarItemImpl> current;
    // Stores the tool bar being built, if there is one. The reset keeps it from being stored twice
    // when a "**" line is followed directly by the end of the section.
    const auto close = [this, &current] {
        if (current)
            m_group.GetToolbars().Append(current);
        current.reset();
    };
    QString line;
    while (m_lines.Next(line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1String("***"))) {
            m_lines.PushBack();
            break;
        }
        if (line.startsWith(QLatin1String("**"))) {
            close();
            continue;
        }
        if (line == QLatin1String("[--]")) {
            if (current) {
                auto separator = CHmUINewToolbarItem(&m_group);
                // A separator is an item left as it was made, without name or definition.
                current->GetSubItems().Append(separator);
            }
            continue;
        }
        const Cut parts = CutAt(line, QLatin1Char('['), QLatin1Char(']'));
        const QString tag = parts.before.trimmed().isEmpty() ? NewUid() : parts.before.trimmed();
        // Second cut, inside the brackets: _Button("New", "small", "large") gives before "_Button"
        // and inside the argument list. A line without arguments is skipped, as there would be
        // neither name nor icons to take.
        const Cut record = CutAt(parts.inside, QLatin1Char('('), QLatin1Char(')'));
        if (record.inside.isEmpty())
            continue;
        QStringList arguments = record.inside.split(QLatin1Char(','));
        for (QString& argument : arguments)
            argument = argument.remove(QLatin1Char('"')).trimmed();
        if (record.before.trimmed() == QLatin1String("_Toolbar")) {
            current = CHmUINewToolbarItem(&m_group);
            current->SetUid(tag);
            current->SetName(arguments[0]);
            current->SetObjectName(m_group.GetId() + QLatin1Char('_') + tag);
        } else if (record.before.trimmed() == QLatin1String("_Button") && current) {
            // Looked up here although Definition does so too: the icons below may only be set on a
            // definition made by this very line, so that one shared with a menu keeps what it has.
            CHmUIDefinitionPtr definition = m_group.GetDefinitions().Find(tag);
            if (!definition) {
                definition = Definition(tag, parts.after, arguments[0]);
                // The arguments are name, small icon, large icon. With only one icon given, it
                // serves for both sizes; with three or more, the second is the small and the third
                // the large one.
                if (arguments.size() == 2)
                    definition->SetIcon(arguments[1], QString());
                if (arguments.size() >= 2)
                    definition->SetSmallIcon(arguments[1], QString());
                if (arguments.size() >= 3)
                    definition->SetIcon(arguments[2], QString());
            }
            auto button = CHmUINewToolbarItem(&m_group);
            button->SetDefinition(definition);
            button->SetName(arguments[0]);
            current->GetSubItems().Append(button);
        }
    }
    // The last tool bar has no "**" line behind it, so it is stored here, whether the loop ended
    // at a header or at the end of the file.
    close();
}

// The format of a text menu file: sections ("***") or a resource script ("MENU").
enum class MenuFormat { None, Sections, Resource };

// Reads ahead until a line's first word decides, passing over comments and lines that say nothing
// about the format. None means that the whole file was read without finding either sign.
MenuFormat DetectFormat(QTextStream& stream)
{
    MenuFormat format = MenuFormat::None;
    while (!stream.atEnd() && format == MenuFormat::None) {
        const QString line = TrimLeft(stream.readLine());
        if (line.startsWith(QLatin1Char('/')))
            continue;
        const QString word = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (word.startsWith(QLatin1String("***")))
            format = MenuFormat::Sections;
        else if (word == QLatin1String("MENU"))
            format = MenuFormat::Resource;
    }
    // Back to the start, since the importer built on the same stream has to see the lines consumed
    // here, the first header among them.
    stream.seek(0);
    return format;
}

// A display condition of a resource-script menu item ("#|var|value",
// "?|var|!value", ...) as the DIESEL prefix of its label.
QString ConvertDieselCondition(const QString& condition)
{
    const QStringList parts = condition.split(QLatin1Char('|'));
    QString mark = parts.value(0);
    if (mark.startsWith(QLatin1Char('#')))
        mark = QStringLiteral("~");
    else if (mark.startsWith(QLatin1Char('?')))
        mark = QStringLiteral("!.");
    // Without the three parts there is nothing to compare, so the mark applies unconditionally: a
    // bare "#" gives "~".
    if (parts.size() != 3)
        return mark;
    QString op;
    QString value;
    // Operator characters are collected apart from the value, so ">=5" gives the operator ">=" and
    // the value "5".
    for (const QChar c : parts[2]) {
        if (c == QLatin1Char('!') || c == QLatin1Char('<') || c == QLatin1Char('=') || c == QLatin1Char('>'))
            op += c;
        else
            value += c;
    }
    if (op == QLatin1String("!"))
        op = QStringLiteral("!=");
    else if (op.isEmpty() || op == QLatin1String("="))
        op = QStringLiteral("eq");
    // Traced for "#|VAR|0": the operator is empty and becomes "eq", giving "$(if,
    // $(eq,$(getvar,VAR),0),~,)". For "?|VAR|!0" it is "$(if, $(!=,$(getvar,VAR),0),!.,)". In both
    // cases the mark appears only while the comparison holds.
    return QStringLiteral("$(if, $(") + op + QStringLiteral(",$(getvar,") + parts[1] + QStringLiteral("),") + value
           + QStringLiteral("),") + mark + QStringLiteral(",)");
}

// The id of a definition a resource-script menu makes for a command.
QString MakeMenuMacroId(const QString& topLabel, QString command, const QString& baseName)
{
    // With base name "base", top label "&File" and command "^C^C_new" the id is
    // "ID_MNU_base_File__new". The "&" is removed before the command is added, so one inside the
    // command survives.
    QString id = QStringLiteral("ID_MNU_") + baseName + QLatin1Char('_') + topLabel;
    id.remove(QLatin1Char('&'));
    command.remove(QLatin1String("^P")).remove(QLatin1String("^C"));
    return id + QLatin1Char('_') + command;
}

// The text after the first `delimiter` (all of it when there is none) and
// the part of it up to the next `end` (the rest when there is none).
QString CutAfter(QString& text, QChar delimiter, QChar end)
{
    // Works on the caller's string: each call eats the text up to and including `end`, so calls
    // with different delimiters walk through a line from left to right. When `end` is missing the
    // text is used up, and later cuts come back empty.
    text = text.mid(text.indexOf(delimiter) + 1);
    const int to = text.indexOf(end);
    const QString part = to < 0 ? text : text.left(to);
    text = to < 0 ? QString() : text.mid(to + 1);
    return part;
}

// Menus written as a resource script: a "MENU" block of nested "POPUP" and
// "MENUITEM" lines between "BEGIN" and "END".
class ResourceMenuImport
{
public:
    ResourceMenuImport(CHmUIGroupImpl& group, QTextStream& stream, const QString& baseName)
        : m_group(group), m_lines(stream), m_baseName(baseName)
    {
    }
    bool Parse()
    {
        QString line;
        // The first line is read here because ParseLevel expects to be given the line it starts
        // with. An empty stream leaves the group without menus, which is no failure.
        if (m_lines.Next(line))
            ParseLevel(m_group.GetMenus(), line, QString());
        return true;
    }

private:
    void ParseLevel(CHmUIMenuItemCollectionImpl& target, QString line, const QString& topLabel);
    void Convert(CHmUIMenuItemImpl& item, QString text, const QString& topLabel);
    // The text after a keyword of `length` characters, the blanks after it
    // and the one character that follows them.
    static QString AfterKeyword(const QString& line, int length)
    {
        return TrimLeft(TrimLeft(line.mid(length)).mid(1));
    }

    CHmUIGroupImpl& m_group;
    MenuLines m_lines;
    QString m_baseName;
};

// Handles one nesting level, beginning with a line its caller has read. MENU and BEGIN match no
// branch and are passed over; END returns to the level above, which goes on with the next line.
// Every POPUP thus needs its own END, or the entries after it become its children.
void ResourceMenuImport::ParseLevel(CHmUIMenuItemCollectionImpl& target, QString line, const QString& topLabel)
{
    for (;;) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("MENUITEM"), Qt::CaseInsensitive)) {
            auto item = CHmUINewMenuItem(&m_group);
            Convert(*item, AfterKeyword(line, 8), topLabel);
            target.Append(item);
        } else if (line.startsWith(QLatin1String("POPUP"), Qt::CaseInsensitive)) {
            auto popup = CHmUINewMenuItem(&m_group);
            Convert(*popup, AfterKeyword(line, 5), QString());
            target.Append(popup);
            QString next;
            if (!m_lines.Next(next))
                return;
            // The name of the outermost popup is handed down unchanged: an item in File > Recent
            // still gets "File" as its top label, and with it an id built from "File".
            ParseLevel(popup->GetSubItems(), next, topLabel.isEmpty() ? popup->GetName() : topLabel);
        } else if (line.startsWith(QLatin1String("END"), Qt::CaseInsensitive)) {
            return;
        }
        if (!m_lines.Next(line))
            return;
    }
}

// Takes a line apart in the fixed order condition, label, help, command. Every CutAfter consumes
// its part of `text`, so the calls cannot be reordered. A popup goes through here as well and
// usually ends up with a name only, having no command.
void ResourceMenuImport::Convert(CHmUIMenuItemImpl& item, QString text, const QString& topLabel)
{
    QString condition = CutAfter(text, QLatin1Char('('), QLatin1Char(')'));
    condition.remove(QLatin1Char(' '));
    if (condition.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
        item.MakeSeparator();
        return;
    }
    static const QStringList plain {QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("V"),
                                    QStringLiteral("T"), QStringLiteral("W")};
    // An empty condition or one of these letters leaves the label as it is; anything else is put
    // in front of it as an expression. Blanks were removed above, so the comparison sees the bare
    // letter.
    const QString prefix =
        condition.isEmpty() || plain.contains(condition, Qt::CaseInsensitive) ? QString() : ConvertDieselCondition(condition);
    QString label = CutAfter(text, QLatin1Char('"'), QLatin1Char('"'));
    const QStringList help = CutAfter(text, QLatin1Char('{'), QLatin1Char('}')).split(QLatin1Char('|'));
    QString command = text.contains(QLatin1Char('[')) ? text.mid(text.indexOf(QLatin1Char(']')) + 1) : QString();
    if (!command.isEmpty()) {
        // Must come before the search by command, because the definitions are stored with the long
        // form: "^^_line" is looked up as "^C^C_line".
        command.replace(QLatin1String("^^"), QLatin1String("^C^C"));
        CHmUIDefinitionPtr definition = m_group.GetDefinitions().FindByCommand(command);
        if (!definition) {
            definition = CHmUINewDefinition(&m_group, MakeMenuMacroId(topLabel, command, m_baseName));
            definition->SetName(label);
            definition->SetCommand(command);
            if (!help.value(0).isEmpty())
                definition->SetDescription(help.value(0));
            // Two commands that differ only in "^C" and "^P" make one id:
            // the first definition of it serves both.
            if (!m_group.GetDefinitions().Add(definition))
                definition = m_group.GetDefinitions().Find(definition->GetId());
        }
        const int tab = label.indexOf(QLatin1String("\\t"));
        if (tab >= 0 && definition) {
            const QString key = label.mid(tab + 2);
            label = label.left(tab);
            // The name set above still contained the key part. This also applies to a definition
            // found by its command, which takes the label of the entry that brings a shortcut.
            definition->SetName(label);
            auto shortcut = std::make_shared<CHmUIAcceleratorImpl>();
            shortcut->SetDefinition(definition);
            shortcut->key = QKeySequence(key, QKeySequence::PortableText);
            shortcut->SetName(label);
            m_group.GetAccelerators().Append(shortcut);
        }
        item.SetDefinition(definition);
    }
    // The condition belongs to this one entry, so it goes into the item's name and not into that
    // of the definition, which other entries may share.
    item.SetName(prefix + label);
}

} // namespace

// Picks the reader by content, not by suffix. A file in which neither format is recognized answers
// false with the group untouched; a section file also answers false when its group is loaded
// already.
bool CHmUIGroupImpl::ImportMenuFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    switch (DetectFormat(stream)) {
    case MenuFormat::Sections: {
        MenuFileImport import(*this, stream);
        return import.Parse();
    }
    case MenuFormat::Resource: {
        ResourceMenuImport import(*this, stream, QFileInfo(path).baseName());
        return import.Parse();
    }
    case MenuFormat::None: break;
    }
    return false;
}

// ---- palette files --------------------------------------------------------------------------

namespace {

bool Keyword(const QString& line, const char* keyword)
{
    return line.startsWith(QLatin1String(keyword), Qt::CaseInsensitive);
}

// Counterpart of MakeMenuMacroId for palettes: tool bar "Draw" and command "^C^C_line" give
// "ID_MNP_Draw__line".
QString PaletteMacroId(const QString& toolbar, QString command)
{
    command.remove(QLatin1String("^P")).remove(QLatin1String("^C"));
    return QStringLiteral("ID_MNP_") + toolbar + QLatin1Char('_') + command;
}

// Fills a button from the text behind its keyword: the first comma-separated field, the help text
// in braces, and the command behind the "]" that follows. Without a "=" or a command it returns
// early and leaves the button without name and definition; the caller appends it all the same.
void ConvertPaletteButton(CHmUIGroupImpl& group, CHmUIToolbarItemImpl& button, QString line, bool bitmap,
                          const QString& toolbar)
{
    if (!line.contains(QLatin1Char('=')))
        return;
    line = line.remove(QLatin1Char('=')).trimmed();
    // The first field is the image for a bitmap button and the quoted caption for a text button,
    // so only the latter loses its quotes. A bitmap button has no caption and is named by its help
    // text instead.
    QString field = line.section(QLatin1Char(','), 0, 0);
    if (!bitmap)
        field.remove(QLatin1Char('"'));
    const Cut help = CutAt(line, QLatin1Char('{'), QLatin1Char('}'));
    const QString helpText = help.inside.split(QLatin1Char('|')).value(0);
    const QString rest = help.after;
    QString command = rest.contains(QLatin1Char('[')) ? rest.mid(rest.indexOf(QLatin1Char(']')) + 1) : QString();
    if (command.isEmpty())
        return;
    command.replace(QLatin1String("^^"), QLatin1String("^C^C"));
    // A command known to the group is reused with its name, description and icon as they are; only
    // the button itself takes the name found on this line.
    CHmUIDefinitionPtr definition = group.GetDefinitions().FindByCommand(command);
    if (!definition) {
        definition = CHmUINewDefinition(&group, PaletteMacroId(toolbar, command));
        definition->SetCommand(command);
        definition->SetDescription(helpText);
        definition->SetName(bitmap ? helpText : field);
        if (bitmap)
            definition->SetIcon(field, QString());
        // The id leaves out "^C" and "^P", so commands that differ only in those collide. Add then
        // refuses the new definition and the button uses the one that holds the id.
        if (!group.GetDefinitions().Add(definition))
            definition = group.GetDefinitions().Find(definition->GetId());
    }
    button.SetDefinition(definition);
    button.SetName(bitmap ? helpText : field);
}

} // namespace

// Walks the file block by block: a SETTINGS block starts a tool bar and the BUTTONS blocks after
// it fill that one through `latest`. Both inner loops read from the same stream and stop at a line
// beginning with "E". A BUTTONS block before the first SETTINGS is not entered. Any file that can
// be opened counts as imported.
bool CHmUIGroupImpl::ImportPaletteFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    std::shared_ptr<CHmUIToolbarItemImpl> latest;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (Keyword(line, "SETTINGS")) {
            latest = CHmUINewToolbarItem(this);
            m_toolbars.Append(latest);
            while (!stream.atEnd()) {
                const QString setting = stream.readLine().trimmed();
                if (setting.startsWith(QLatin1Char('E'), Qt::CaseInsensitive))
                    break;
                if (Keyword(setting, "CAPTION")) {
                    latest->SetName(CutAt(setting, QLatin1Char('"'), QLatin1Char('"')).inside);
                    // The order counts: the object name is built from the uid, so the uid has to
                    // be given before it is read.
                    m_toolbars.GiveUid(*latest);
                    latest->SetObjectName(m_id + QLatin1Char('_') + latest->GetUid());
                }
            }
        } else if (Keyword(line, "BUTTONS") && latest) {
            while (!stream.atEnd()) {
                const QString entry = stream.readLine().trimmed();
                if (entry.startsWith(QLatin1Char('E'), Qt::CaseInsensitive))
                    break;
                const bool bitmap = Keyword(entry, "BITMAPBUTTON");
                if (!bitmap && !Keyword(entry, "TEXTBUTTON"))
                    continue;
                auto button = CHmUINewToolbarItem(this);
                // 12 and 10 are the lengths of "BITMAPBUTTON" and "TEXTBUTTON", so only the text
                // behind the keyword is passed on.
                ConvertPaletteButton(*this, *button, entry.mid(bitmap ? 12 : 10).trimmed(), bitmap, latest->GetName());
                latest->GetSubItems().Append(button);
            }
        }
    }
    return true;
}

// ---- files of the older XML customization format ---------------------------------------------

namespace {

// Searches at any depth and takes the first match in document order. With no match the element is
// null, and a null element has no children, attributes or text; that is why calls can be nested
// without a test in between.
QDomElement FirstBelow(const QDomElement& parent, const char* name)
{
    return parent.elementsByTagName(QLatin1String(name)).item(0).toElement();
}

// Only direct children, unlike FirstBelow, so elements of the same name deeper down are not mixed
// in. A null parent gives an empty list.
std::vector<QDomElement> ChildElements(const QDomElement& parent, const char* name)
{
    std::vector<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(QLatin1String(name)); !child.isNull();
         child = child.nextSiblingElement(QLatin1String(name)))
        children.push_back(child);
    return children;
}

QString LocalName(const QDomNode& node)
{
    // Qt leaves localName empty for nodes parsed without namespace processing; their plain node
    // name is used then.
    return node.localName().isEmpty() ? node.nodeName() : node.localName();
}

// Resolves a macro reference against the definitions read so far, so these must be complete before
// any menu is imported. Callers have to expect null for an id the group does not hold.
CHmUIDefinitionPtr MacroRef(CHmUIGroupImpl& group, const QDomElement& element)
{
    return group.GetDefinitions().Find(element.attribute(QStringLiteral("MenuMacroID")));
}

// A copy of a popup's content for the entry that refers to it; the entry keeps its uid.
void CopyMenuContent(CHmUIMenuItemImpl& target, const CHmUIMenuItemImpl& source)
{
    // The whole subtree is duplicated, so source and target share definitions but no items. The
    // uids below the target are those of the source.
    target.SetDefinition(source.GetDefinition().ptr());
    target.SetName(source.GetName());
    target.SetType(source.GetType());
    target.GetSubItems().Clear();
    for (const auto& sub : source.GetSubItems().Items()) {
        auto copy = CHmUINewMenuItem(target.GetGroup());
        copy->SetUid(sub->GetUid());
        // Kept on the copy so that ResolvePopupReferences, which descends into the target
        // afterwards, can fill references nested in the copied content.
        copy->SetPopupReference(sub->GetPopupReference());
        CopyMenuContent(*copy, *sub);
        target.GetSubItems().Append(copy);
    }
}

// Fills the children of an item that refer to a popup, then does the same for what was copied into
// them. The pool is shared by all calls and shrinks with each match: a popup goes to the first
// reference that reaches it. A reference with no match in the pool is left as it is.
void ResolvePopupReferences(CHmUIMenuItemImpl& item, std::vector<std::shared_ptr<CHmUIMenuItemImpl>>& pool)
{
    for (const auto& child : item.GetSubItems().Items()) {
        if (child->GetPopupReference().isEmpty())
            continue;
        const auto found = std::find_if(pool.begin(), pool.end(), [&child](const auto& popup) {
            return popup->GetUid() == child->GetPopupReference();
        });
        if (found == pool.end())
            continue;
        // A shared pointer of its own, because the erase below invalidates `found` and may drop
        // the pool's hold on the popup before it is copied.
        const auto popup = *found;
        // Taken out of the pool before descending: a popup that refers to
        // itself cannot make the walk endless.
        pool.erase(found);
        CopyMenuContent(*child, *popup);
        ResolvePopupReferences(*child, pool);
    }
}

// "POP12" gives 12; an alias without the prefix, or with something other than a number behind it,
// gives 0, which ImportPopups does not count as a pull-down menu.
int PopNumber(const QString& alias)
{
    return alias.startsWith(QLatin1String("POP")) ? alias.mid(3).toInt() : 0;
}

// Works in two passes. The first reads every popup and sorts it by its aliases: none puts it into
// the pool, one from POP1 to POP499 makes it a menu, other aliases make it a context menu. The
// second fills in the references. Pool popups that nothing refers to vanish with the pool.
void ImportPopups(CHmUIGroupImpl& group, const QDomElement& root)
{
    std::vector<std::shared_ptr<CHmUIMenuItemImpl>> pool;
    for (const QDomElement& element : ChildElements(root, "PopMenu")) {
        auto popup = CHmUINewMenuItem(&group);
        popup->SetUid(element.attribute(QStringLiteral("UID")));
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
            const QString name = LocalName(node);
            const QDomElement child = node.toElement();
            if (name == QLatin1String("Alias")) {
                popup->AddAlias(child.text());
                if (!child.text().isEmpty())
                    group.RegisterAlias(child.text(), popup);
            } else if (name == QLatin1String("Name")) {
                popup->SetName(child.text());
            } else if (name == QLatin1String("PopMenuItem")) {
                auto item = CHmUINewMenuItem(&group);
                item->SetUid(child.attribute(QStringLiteral("UID")));
                if (child.attribute(QStringLiteral("IsSeparator")) != QLatin1String("true")) {
                    item->SetName(FirstBelow(child, "NameRef").text());
                    item->SetDefinition(MacroRef(group, FirstBelow(child, "MacroRef")));
                }
                popup->GetSubItems().Append(item);
            } else if (name == QLatin1String("PopMenuRef")) {
                auto item = CHmUINewMenuItem(&group);
                item->SetUid(child.attribute(QStringLiteral("UID")));
                // Only noted here, since the popup referred to may come later in the file.
                item->SetPopupReference(child.attribute(QStringLiteral("pUID")));
                popup->GetSubItems().Append(item);
            }
        }
        const QStringList& aliases = popup->GetAliases();
        if (aliases.isEmpty())
            pool.push_back(popup);
        else if (std::any_of(aliases.begin(), aliases.end(), [](const QString& alias) {
                     const int n = PopNumber(alias);
                     return n >= 1 && n <= 499;
                 }))
            group.GetMenus().Append(popup);
        else
            group.GetContextMenus().Append(popup);
    }
    // Context menus go first, so where a context menu and a menu refer to the same pool popup, the
    // context menu's entry receives the content.
    for (const auto& item : group.GetContextMenus().Items())
        ResolvePopupReferences(*item, pool);
    for (const auto& item : group.GetMenus().Items())
        ResolvePopupReferences(*item, pool);
}

void ImportToolbars(CHmUIGroupImpl& group, const QDomElement& root)
{
    for (const QDomElement& element : ChildElements(root, "Toolbar")) {
        auto toolbar = CHmUINewToolbarItem(&group);
        toolbar->SetUid(element.attribute(QStringLiteral("UID")));
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
            const QString name = LocalName(node);
            const QDomElement child = node.toElement();
            if (name == QLatin1String("Alias")) {
                toolbar->AddAlias(child.text());
            } else if (name == QLatin1String("Name")) {
                toolbar->SetName(child.text());
            } else if (name == QLatin1String("ToolbarButton")) {
                auto button = CHmUINewToolbarItem(&group);
                button->SetUid(child.attribute(QStringLiteral("UID")));
                if (child.attribute(QStringLiteral("IsSeparator")) != QLatin1String("true")) {
                    // A button whose macro names no definition of the group
                    // would do nothing: it stays out.
                    const CHmUIDefinitionPtr definition = MacroRef(group, FirstBelow(child, "MacroRef"));
                    // Continues the node loop before anything is appended; the remaining buttons
                    // of the tool bar are still read.
                    if (!definition)
                        continue;
                    button->SetName(FirstBelow(child, "Name").text());
                    button->SetDefinition(definition);
                }
                toolbar->GetSubItems().Append(button);
            }
        }
        // Set after the child loop, but built from the element's own uid: group id "G" and uid
        // "TB1" give "G_TB1".
        toolbar->SetObjectName(group.GetId() + QLatin1Char('_') + toolbar->GetUid());
        group.GetToolbars().Append(toolbar);
    }
}

void ImportButtonGroups(CHmUIGroupImpl& group, const QDomElement& root, int firstCollection)
{
    const QDomNodeList groups = root.elementsByTagName(QStringLiteral("ButtonGroup"));
    // Four groups at most, taken in document order: with firstCollection 0 they fill the
    // collections 0 to 3, with 4 those from 4 to 7. A fifth mouse group would otherwise run into
    // the tablet collections, and a fifth tablet group past the array.
    for (int g = 0; g < std::min(4, groups.count()); ++g) {
        CHmUIButtonsCollectionImpl& target = group.GetClicks(firstCollection + g);
        // Numbering begins at 2 here, whereas ParseButtons begins at 1. The number advances only
        // for buttons actually made.
        int number = 2;
        for (const QDomElement& element : ChildElements(groups.item(g).toElement(), "ButtonItem")) {
            const CHmUIDefinitionPtr definition = MacroRef(group, FirstBelow(FirstBelow(element, "MenuItem"), "MacroRef"));
            if (!definition)
                continue;
            auto button = std::make_shared<CHmUIButtonImpl>();
            button->SetDefinition(definition);
            button->SetName(definition->GetName());
            button->buttonNumber = number++;
            target.Append(button);
        }
    }
}

// Imports one MenuRoot element section by section. Each section is looked up with FirstBelow, so a
// missing one gives a null element and its loop does not run. The group's definitions must be in
// place, as nearly everything here is bound through MacroRef.
void ImportMenuRoot(CHmUIGroupImpl& group, const QDomElement& menuRoot)
{
    for (const QDomElement& element : ChildElements(FirstBelow(menuRoot, "AcceleratorRoot"), "MenuAccelerator")) {
        const QDomElement accelerator = FirstBelow(element, "Accelerator");
        const QDomElement combo = FirstBelow(accelerator, "KeyCombo");
        const CHmUIDefinitionPtr definition =
            MacroRef(group, FirstBelow(FirstBelow(accelerator, "MenuItem"), "MacroRef"));
        if (!definition)
            continue;
        auto shortcut = std::make_shared<CHmUIAcceleratorImpl>();
        shortcut->SetDefinition(definition);
        shortcut->SetName(definition->GetName());
        // The modifiers and the character are separate attributes: "Ctrl" and "N" are joined to
        // "Ctrl+N", the portable form that is parsed independently of the user's language.
        shortcut->key = QKeySequence(combo.attribute(QStringLiteral("accKeys")) + QLatin1Char('+')
                                         + combo.attribute(QStringLiteral("AccelChar")),
                                     QKeySequence::PortableText);
        group.GetAccelerators().Append(shortcut);
    }
    for (const QDomElement& element : ChildElements(FirstBelow(menuRoot, "OverrideRoot"), "Override")) {
        auto key = std::make_shared<CHmUITempOverrideKeyImpl>();
        key->SetName(element.firstChildElement(QStringLiteral("Name")).text());
        key->description = element.firstChildElement(QStringLiteral("Description")).text();
        bool ok = false;
        // The code is hexadecimal. If it cannot be read, 0 is used, which gives an empty key text.
        const int code = element.firstChildElement(QStringLiteral("Key")).attribute(QStringLiteral("Code")).toInt(&ok, 16);
        key->accelerator = QKeySequence(ok ? code : 0).toString(QKeySequence::PortableText);
        for (const QDomElement& item : ChildElements(element, "OverrideItem")) {
            const CHmUIDefinitionPtr definition = MacroRef(
                group, item.firstChildElement(QStringLiteral("MenuItem")).firstChildElement(QStringLiteral("MacroRef")));
            if (!definition)
                continue;
            // An override key keeps the command text itself, not a reference, so later changes to
            // the definition do not reach it. One item supplies the command for pressing the key
            // and another that for releasing it.
            if (item.attribute(QStringLiteral("KeyState")) == QLatin1String("down"))
                key->macroDown = definition->GetCommand();
            else if (item.attribute(QStringLiteral("KeyState")) == QLatin1String("up"))
                key->macroUp = definition->GetCommand();
        }
        group.GetTempOverrideKeys().Append(key);
    }
    ImportButtonGroups(group, FirstBelow(menuRoot, "MouseButtonRoot"), 0);
    ImportButtonGroups(group, FirstBelow(menuRoot, "DigitizerButtonRoot"), 4);
    ImportPopups(group, FirstBelow(menuRoot, "PopMenuRoot"));
    ImportToolbars(group, FirstBelow(menuRoot, "ToolbarRoot"));
    group.GetTabletMenus().ImportCui(FirstBelow(menuRoot, "TabletMenuRoot"), group);
    for (const QDomElement& element : ChildElements(FirstBelow(menuRoot, "DoubleClickRoot"), "DoubleClickAction")) {
        auto action = std::make_shared<CHmUIDoubleClickActionImpl>();
        action->SetName(element.firstChildElement(QStringLiteral("Name")).text());
        // Unlike the shortcuts and buttons above, an action is kept even when its macro is
        // unknown; its definition may therefore be null.
        action->SetDefinition(MacroRef(
            group, element.firstChildElement(QStringLiteral("MenuItem")).firstChildElement(QStringLiteral("MacroRef"))));
        group.GetDoubleClickActions().Append(action);
    }
}

} // namespace

// Runs in a fixed order: parse, settle the group's name, read the macros, then the menu roots that
// refer to them. Only a parse error makes it answer false; a document without macros or menus
// imports as an empty group.
bool CHmUIGroupImpl::ImportCuiFile(const QString& path)
{
    QDomDocument document;
    if (!CHmUIParseXmlOrReport(path, document, QCoreApplication::translate("CHmUIGroupImpl", "Loading customization file")))
        return false;
    const QDomElement root = document.documentElement();
    // A group is known by its name: the menu group's the file holds, else
    // the file's.
    if (m_name.isEmpty()) {
        // The root is tested by itself because FirstBelow looks only beneath an element and would
        // not find it. If the name is missing or blank, "my.menu.cui" gives "my.menu".
        const QDomElement menuGroup =
            root.tagName() == QLatin1String("MenuGroup") ? root : FirstBelow(root, "MenuGroup");
        m_name = menuGroup.attribute(QStringLiteral("Name")).trimmed();
        if (m_name.isEmpty())
            m_name = QFileInfo(path).completeBaseName();
    }
    const QDomElement macros = FirstBelow(root, "MacroGroup");
    const QDomNodeList macroElements = macros.elementsByTagName(QStringLiteral("MenuMacro"));
    for (int i = 0; i < macroElements.count(); ++i) {
        const QDomElement element = macroElements.item(i).toElement();
        auto definition = CHmUINewDefinition(this, element.attribute(QStringLiteral("UID")));
        const QDomElement macro = FirstBelow(element, "Macro");
        definition->SetName(FirstBelow(macro, "Name").text());
        definition->SetDescription(FirstBelow(macro, "HelpString").text());
        definition->SetCommandUntrimmed(FirstBelow(macro, "Command").text());
        const QString small = FirstBelow(macro, "SmallImage").attribute(QStringLiteral("Name"));
        const QString large = FirstBelow(macro, "LargeImage").attribute(QStringLiteral("Name"));
        // Icons are set only when the file names them, so a missing image element leaves the
        // definition's icon as it was made.
        if (!small.isEmpty())
            definition->SetSmallIcon(small, QString());
        if (!large.isEmpty())
            definition->SetIcon(large, QString());
        // The result is not used: when an id occurs twice, the definition added first remains and
        // the later one is dropped.
        m_definitions.Add(definition);
    }
    const QDomNodeList menuRoots = root.elementsByTagName(QStringLiteral("MenuRoot"));
    for (int i = 0; i < menuRoots.count(); ++i)
        ImportMenuRoot(*this, menuRoots.item(i).toElement());
    return true;
}
