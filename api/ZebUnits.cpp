/*
 * Turns the lines of the unit file into a table of records and converts values by searching that
 * table. One Parser takes the lines in order, gathers a definition over several of them and adds
 * it when the next name line or the end of the file closes it. Convert first looks for a single
 * definition that joins the two units, then follows definitions from unit to unit. Names carry a
 * blank on either side, so a plain substring search matches whole words.
 */
#include "api/ZebUnits.h"

#include <QCoreApplication>

namespace ZebUnits {

namespace {

constexpr int kNormal = 5100;
constexpr int kError = -5001;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

QString Padded(const QString& name)
{
    return QLatin1Char(' ') + name.toUpper() + QLatin1Char(' ');
}

// " INCH IN " holds " IN " and " INCH ", never " I ".
bool Holds(const QString& names, const QString& padded)
{
    return names.contains(padded);
}

QString Canonical(const Record& record)
{
    const QStringList names = record.names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return names.isEmpty() ? record.names : Padded(names.first());
}

// The number at the start of a relation line (its mark already a blank).
QString NumberRun(const QString& text)
{
    // For "=25.4 mm" the run is " 25.4 " and "mm" is left as the target. A letter ends the run.
    static const QString numberCharacters = QStringLiteral(" +-.0123456789");
    int end = 0;
    while (end < text.size() && numberCharacters.contains(text.at(end)))
        ++end;
    return text.left(end);
}

// Holds at most one open definition. Line must be called in file order and Close after the last
// line; the reader, complaint and table are references and must outlive the parser.
class Parser
{
public:
    Parser(const QString& fileName, const NumberReader& read, const Complaint& complain, Table& table)
        : m_fileName(fileName), m_read(read), m_complain(complain), m_table(table)
    {
    }

    int Line(QString line, int number)
    {
        m_line = number;
        if (line.startsWith(QLatin1Char(';')))
            return kNormal;
        // Trims only the end. A leading blank stays as the mark and the line falls to the default
        // case, which ignores it.
        while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\n')
                                   || line.back() == QLatin1Char('\r') || line.back() == QLatin1Char('\t')))
            line.chop(1);
        if (line.isEmpty())
            return kNormal;
        const QChar mark = line.front();
        QString rest = line.mid(1);
        rest.replace(QLatin1Char(','), QLatin1Char(' '));
        const QString names = (QLatin1Char(' ') + rest + QLatin1Char(' ')).toUpper();
        switch (mark.unicode()) {
        case '%': {
            const int closed = Close();
            if (closed != kNormal)
                return closed;
            Record record;
            record.names = names;
            record.kind = 'V';
            m_table.push_back(record);
            return kNormal;
        }
        case '$': {
            const int closed = Close();
            if (closed != kNormal)
                return closed;
            m_open = true;
            // A fresh record has no target and a factor of 0.0, so a definition that never gets
            // its "=" line fails the test in Close.
            m_record = Record();
            m_record.names = names;
            m_record.kind = 'F';
            return kNormal;
        }
        case '=':
        case '>': return Relation(mark == QLatin1Char('='), QLatin1Char(' ') + rest);
        default: return kNormal;
        }
    }

    // A definition still open when the file ends.
    int Close()
    {
        if (!m_open)
            return kNormal;
        m_open = false;
        // A zero factor is refused because Convert divides by it when going from the target back
        // to the unit.
        if (m_record.target.trimmed().isEmpty() || m_record.factor == 0.0) {
            m_complain(Tr("Invalid relation in line %1.").arg(m_line));
            return kError;
        }
        m_table.push_back(m_record);
        return kNormal;
    }

private:
    int Relation(bool factor, const QString& text)
    {
        if (!m_open) {
            m_complain(Tr("Error in file %1 (line: %2).").arg(m_fileName).arg(m_line));
            return kError;
        }
        const QString run = NumberRun(text);
        // A relation without a number means factor 1 or offset 0: "=mm" makes the unit equal to
        // mm.
        double value = factor ? 1.0 : 0.0;
        if (!run.trimmed().isEmpty()) {
            const int read = m_read(run.trimmed(), value);
            if (read != kNormal) {
                m_open = false;
                return read;
            }
        }
        if (factor) {
            m_record.factor = value;
            const QString target = text.mid(run.size()).trimmed();
            m_record.target = target.isEmpty() ? QString() : Padded(target);
        } else {
            m_record.offset = value;
        }
        return kNormal;
    }

    QString m_fileName;
    const NumberReader& m_read;
    const Complaint& m_complain;
    Table& m_table;
    Record m_record;
    bool m_open = false;
    int m_line = 0;
};

// Follows the definitions from `unit` until one's target holds `goal`; each
// step applies step(record). A chain longer than the table goes round a
// cycle and is given up.
template <class Step> bool Chain(const Table& table, QString& unit, const QString& goal, Step step)
{
    // With foot defined as 12 inch and inch as 25.4 mm, 1 foot to mm takes two steps: 1 x 12 = 12,
    // then 12 x 25.4 = 304.8.
    std::size_t steps = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Record& record = table[i];
        if (record.kind != 'F' || !Holds(record.names, unit))
            continue;
        step(record);
        if (Holds(record.target, goal))
            return true;
        if (++steps > table.size())
            return false;
        // unit is the caller's variable: after a failed walk it names the last unit reached, which
        // Convert uses as the goal of its second walk.
        unit = record.target;
        // Wraps to 0 at the loop's ++i, so the next unit is sought from the top of the table.
        i = std::size_t(-1);
    }
    return false;
}

} // namespace

int ParseUnitLines(const QStringList& lines, const QString& fileName, const NumberReader& read,
                   const Complaint& complain, Table& table)
{
    Parser parser(fileName, read, complain, table);
    int number = 0;
    for (const QString& line : lines) {
        const int code = parser.Line(line, ++number);
        if (code != kNormal)
            return code;
    }
    return parser.Close();
}

int Convert(const Table& table, double value, const QString& fromName, const QString& toName, double& result)
{
    QString from = Padded(fromName);
    QString to = Padded(toName);
    result = value;
    if (from == to)
        return kNormal;
    // from and to can change during the scan, so in this pass a synonym list counts for the
    // definitions after it; the chains below start from the names left at the end.
    for (const Record& record : table) {
        if (record.kind == 'V') {
            if (Holds(record.names, from))
                from = Canonical(record);
            else if (Holds(record.names, to))
                to = Canonical(record);
        } else if (record.kind == 'F') {
            if (Holds(record.names, from) && Holds(record.target, to)) {
                // 2 inch at 25.4 mm per inch gives 2 x 25.4 + 0 = 50.8; the branch below takes
                // 50.8 mm back as (50.8 - 0) / 25.4 = 2.
                result = value * record.factor + record.offset;
                return kNormal;
            }
            if (Holds(record.names, to) && Holds(record.target, from)) {
                result = (value - record.offset) / record.factor;
                return kNormal;
            }
        }
    }
    // Down the from-unit's chain to its base, then back up the to-unit's.
    if (Chain(table, from, to, [&](const Record& r) { result = result * r.factor + r.offset; }))
        return kNormal;
    if (Chain(table, to, from, [&](const Record& r) { result = (result - r.offset) / r.factor; }))
        return kNormal;
    return kError;
}

} // namespace ZebUnits
