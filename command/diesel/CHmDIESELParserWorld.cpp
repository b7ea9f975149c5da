// The DIESEL functions that read the world outside the text: EDTIME, TIME,
// GETENV and GETVAR.

#include "command/diesel/CHmDIESELParser.h"
#include "command/diesel/HmDieselEnvironment.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"

#include <cmath>

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
// Starts with Sunday because weekday 0 is looked up as Sunday.
const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The Julian dates EDTIME shows: from day 0 to the end of the year 9999.
constexpr double kLastJulianDate = 5373484.0 + 1.0;

// The parts of the moment a picture can show.
struct Moment
{
    short month = 1;
    short day = 1;
    short year = 0;
    short hour = 0;      // as shown: 1 to 12 in a picture with AM/PM or A/P
    short hour24 = 0;    // decides between A and P
    short minute = 0;
    short second = 0;
    short weekday = 0;
};

// Pads to at least two digits and never cuts: 5 gives "05" and 2024 stays "2024", which is why the
// four-digit year can use it too.
QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Reads hour24 because hour may already be reduced to the 12-hour form, where 3 could be morning
// or afternoon. The case follows the letter written in the picture.
QString MeridianLetter(const Moment& moment, QChar written)
{
    const QChar letter = moment.hour24 < 12 ? QLatin1Char('A') : QLatin1Char('P');
    return written.isLower() ? letter.toLower() : letter;
}

bool CodeAt(const QString& picture, int pos, QLatin1String code)
{
    return picture.size() - pos >= code.size()
        && QStringView(picture).mid(pos, code.size()).compare(code, Qt::CaseInsensitive) == 0;
}

// The text of the code at the position of the picture and its length, or 0
// when no code starts there. Codes are tried in this order.
int FormatCode(const QString& picture, int pos, const Moment& moment, QString& text)
{
    struct Code
    {
        QLatin1String code;
        int kind;
    };
    // A longer code must stand before any code that is its beginning: with "M" first, "MONTH"
    // would print the month's number followed by "ONTH". Note that MM is the minute, while MO and
    // M are the month.
    static const Code codes[] = {
        {QLatin1String("MONTH"), 0}, {QLatin1String("MON"), 1},   {QLatin1String("DDDD"), 2},
        {QLatin1String("DDD"), 3},   {QLatin1String("AM/PM"), 4}, {QLatin1String("A/P"), 5},
        {QLatin1String("YYYY"), 6},  {QLatin1String("DD"), 7},    {QLatin1String("HH"), 8},
        {QLatin1String("MM"), 9},    {QLatin1String("MO"), 10},   {QLatin1String("SS"), 11},
        {QLatin1String("YY"), 12},   {QLatin1String("D"), 13},    {QLatin1String("H"), 14},
        {QLatin1String("M"), 15},
    };
    for (const Code& code : codes) {
        if (!CodeAt(picture, pos, code.code))
            continue;
        // The remainder keeps the index inside the table when the date gives a month of 0, which
        // would read as December; the weekday below is wrapped the same way.
        const QString month = QLatin1String(kMonths[(moment.month - 1 + 12) % 12]);
        const QString weekday = QLatin1String(kWeekdays[(moment.weekday % 7 + 7) % 7]);
        switch (code.kind) {
        case 0: text = month; break;
        case 1: text = month.left(3); break;
        case 2: text = weekday; break;
        case 3: text = weekday.left(3); break;
        // Five characters of picture become two of text. The second letter is copied from the
        // picture, so "am/pm" gives "am" or "pm".
        case 4: text = MeridianLetter(moment, picture.at(pos)) + picture.at(pos + 1); break;
        case 5: text = MeridianLetter(moment, picture.at(pos)); break;
        case 6: text = TwoDigits(moment.year); break;
        case 7: text = TwoDigits(moment.day); break;
        case 8: text = TwoDigits(moment.hour); break;
        case 9: text = TwoDigits(moment.minute); break;
        case 10: text = TwoDigits(moment.month); break;
        case 11: text = TwoDigits(moment.second); break;
        case 12: text = TwoDigits(moment.year % 100); break;
        case 13: text = QString::number(moment.day); break;
        case 14: text = QString::number(moment.hour); break;
        default: text = QString::number(moment.month); break;
        }
        // The length of the code, not of the text it produced: the caller advances through the
        // picture by it.
        return int(code.code.size());
    }
    return 0;
}

// Looks through the whole picture before formatting starts, because the hour usually stands before
// the code that makes it a 12-hour one.
bool TwelveHourPicture(const QString& picture)
{
    for (const char* code : {"AM/PM", "A/P", "am/pm", "a/p"})
        if (picture.contains(QLatin1String(code)))
            return true;
    return false;
}

} // namespace

// Reads the date and the picture, splits the date into a Moment, then walks the picture once,
// replacing codes and copying other characters. On the 5th of March 2024, "DD MON YYYY" gives "05
// Mar 2024".
int CHmDIESELParser::EdTime(int count, const Arguments& args, QString& out)
{
    double julian = 0.0;
    QString picture;
    if (count != 2 || !RealArgument(args[0], julian) || !EvaluateArgument(args[1], picture))
        return kFailed;

    OdTimeStamp stamp;
    // A date of 0 stands for the present moment, taken as universal time and converted to local
    // time for display.
    if (std::fabs(julian) < 1e-10) {
        stamp.getUniversalTime();
        stamp.universalToLocal();
    } else {
        // A date such as DATE or TDUPDATE gives: local time, shown with its
        // day and time of day as they are.
        if (!(julian >= 0.0 && julian < kLastJulianDate))
            return kFailed;
        stamp.setJulianFraction(julian);
    }

    Moment moment;
    short millisecond = 0;
    stamp.getDate(moment.month, moment.day, moment.year);
    stamp.getTime(moment.hour, moment.minute, moment.second, millisecond);
    // Kept apart from moment.hour, which the 12-hour step below overwrites.
    moment.hour24 = stamp.hour();
    moment.weekday = stamp.weekday();
    if (TwelveHourPicture(picture)) {
        // 13 becomes 1, while 0 and 12 both leave 0 and are shown as 12.
        moment.hour = short(moment.hour % 12);
        if (moment.hour == 0)
            moment.hour = 12;
    }

    out.clear();
    int pos = 0;
    while (pos < picture.size()) {
        if (out.size() > kMaxText) {
            out = QStringLiteral(" $(++)");
            return kMarked;
        }
        QString text;
        // A result of 0 means that no code starts here. Codes are also found inside ordinary
        // words: "Date" in a picture comes out as "5ate" on the 5th.
        if (const int used = FormatCode(picture, pos, moment, text)) {
            out += text;
            pos += used;
        } else {
            out += picture.at(pos);
            ++pos;
        }
    }
    return kDone;
}

// Takes no arguments; even one makes the call fail. The stamp is universal time, unlike the local
// time that EdTime shows.
int CHmDIESELParser::Time(int count, const Arguments&, QString& out)
{
    if (count != 0)
        return kFailed;
    const OdTimeStamp now(OdTimeStamp::kInitUniversalTime);
    out = QString::number(qint64(now.packedValue()));
    return kDone;
}

int CHmDIESELParser::GetEnv(int count, const Arguments& args, QString& out)
{
    QString name;
    if (count != 1 || !EvaluateArgument(args[0], name))
        return kFailed;
    CHmString value;
    // The returned flag is not needed: an undefined name leaves value empty, and the call then
    // succeeds with empty text.
    HmReadDieselEnvironment(CHmString(name), value);
    // A value of up to 235 characters passes. A longer one is replaced by the marker as a whole,
    // not shortened.
    if (value.getLength() > kMaxText - 1) {
        out = QStringLiteral(" $(++)");
        return kMarked;
    }
    out = value.qstring();
    return kDone;
}

// Asks the system variable dictionary first and the application variables only for names it does
// not know. A name found in neither fails the call.
int CHmDIESELParser::GetVar(int count, const Arguments& args, QString& out)
{
    QString name;
    if (count != 1 || !EvaluateArgument(args[0], name))
        return kFailed;
    out.clear();
    OdDbDatabase* database = Database();
    // Without a drawing to read, the call succeeds with empty text.
    if (!database)
        return kDone;

    CHmString key(name);
    // Blanks and quotes around the name are dropped and case does not matter, so "dwgname" in
    // quotes looks up DWGNAME.
    key.trimLeft(CHmString(" \"'")).trimRight(CHmString(" \"'")).makeUpper();
    OdResBufPtr value;
    try {
        if (OdSysVarInfoPtr entry = oddbSysVarInfo(key.toOdString())) {
            // An entry without a read function has no value to give, so the call fails and the
            // application variables are not tried.
            if (!entry->m_getFunc)
                return kFailed;
            value = entry->m_getFunc(database);
            // Turns the stored value into the form shown to the user, so it has to come after the
            // read and before the conversion to text.
            if (entry->m_mapFunc && !value.isNull())
                entry->m_mapFunc(database, value.get(), OdSysVarInfo::kToUser);
        } else {
            // Application variables the dictionary does not hold yet.
            CHmSystemServices* services = GetHmSystemServices();
            CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
            if (variables)
                value = variables->GetValue(key.toOdString());
            if (value.isNull())
                return kFailed;
        }
    } catch (const OdError&) {
        return kFailed;
    }
    CHmString text;
    CHmUtils::ConvertToString(text, value.get(), nullptr, 0);
    out = text.qstring();
    return kDone;
}
