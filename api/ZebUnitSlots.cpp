// Modules convert values between the units of the unit file and format and
// read numbers and angles in the drawing's units.

#include "api/ZebInputSlots.h"

#include "api/CHmUnitsFormatter.h"
#include "api/CZEBWrapper.h"
#include "api/ZebSystemCalls.h"
#include "api/ZebUnits.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmString.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

using ZebSystem::Text;

constexpr int kNormal = ZEB_RTNORM;
constexpr int kError = ZEB_RTERROR;
const char* const kUnitFile = "zuma.unt";

// CHmAPIImpl is the translation context and so part of the lookup key: under another name Qt would
// find no entry and return the source text.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

// Reads the unit file found on the support paths into the table. Its lines
// are read whole, however long.
int LoadUnitFile(CZEBWrapper& wrapper, ZebUnits::Table& table)
{
    // Each failure before the parse leaves the table as it was, so on a first load it is still
    // empty and the next conversion tries the file again.
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return kError;
    CHmString found;
    services->FindFile(found, CHmString(QString::fromLatin1(kUnitFile)), false, nullptr, 0);
    QFile file(found.qstring());
    if (found.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return kError;
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    // Numbers are read by the drawing's formatter, so the load depends on a bound drawing: without
    // one each number is refused with -5001, and ParseUnitLines stops at the first relation line
    // that bears one and returns that code.
    const CHmUnitsFormatter formatter(wrapper.GetDatabase());
    const ZebUnits::NumberReader read = [&](const QString& text, double& value) {
        return wrapper.GetDatabase() ? formatter.StringToReal(value, text) : kError;
    };
    const ZebUnits::Complaint complain = [services](const QString& message) {
        services->MessageBox(CHmString(message), CHmString(Tr("WARNING")), 8208);
    };
    return ZebUnits::ParseUnitLines(lines, QString::fromLatin1(kUnitFile), read, complain, table);
}

// Zeroes the result before anything can fail, fills the wrapper's table on first need and then
// hands over to ZebUnits::Convert. A null result is allowed: the caller then gets just the code.
int Convert(ZebApi api, double value, const QString& from, const QString& to, double* result)
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        if (result)
            *result = 0.0;
        ZebUnits::Table& table = wrapper.UnitTable();
        // The table is kept in the wrapper, so the file is read for the first conversion and not
        // again while the table holds records.
        if (table.empty()) {
            const int loaded = LoadUnitFile(wrapper, table);
            if (loaded != kNormal)
                return loaded;
        }
        // Tested after the load, so a null name still causes the file to be read. An empty name
        // that is not null goes on to the table search.
        if (from.isNull() || to.isNull())
            return kError;
        double converted = 0.0;
        const int code = ZebUnits::Convert(table, value, from, to, converted);
        // Written on failure too: when no chain relates the units, the caller gets the value as
        // far as it was carried, not the 0.0 set above.
        if (result)
            *result = converted;
        return code;
    });
}

// Runs work with the bound drawing's formatter; -5001 without a drawing.
template <class Work> int Formatted(ZebApi api, Work work)
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        if (!wrapper.GetDatabase())
            return kError;
        const CHmUnitsFormatter formatter(wrapper.GetDatabase());
        return work(formatter);
    });
}

// format is RealToString or AngleToString: the text goes into the buffer
// only when the value was written.
template <class Char>
int Written(ZebApi api, int (CHmUnitsFormatter::*format)(QString&, double, int, int) const, double value, int unit,
            int precision, Char* buffer, int size)
{
    return Formatted(api, [&](const CHmUnitsFormatter& formatter) {
        QString text;
        // RealToString and AngleToString share one signature, so a pointer to member picks the
        // formatter's method and the rest of the body serves lengths and angles alike.
        const int code = (formatter.*format)(text, value, unit, precision);
        if (code == kNormal)
            ZebSystem::CopyOut(text, buffer, size);
        return code;
    });
}

// read(formatter, value, text): the formatter's code; the value is written
// only when it was read.
template <class Read> int ReadValue(ZebApi api, const QString& text, double* out, Read read)
{
    return Formatted(api, [&](const CHmUnitsFormatter& formatter) {
        double value = 0.0;
        // A null text is refused before the reader sees it. A null out is accepted, which lets a
        // caller test a text by its code alone.
        const int code = text.isNull() ? kError : read(formatter, value, text);
        if (code == kNormal && out)
            *out = value;
        return code;
    });
}

} // namespace

// Makes the table on first use and keeps it in m_units for later calls. It starts empty, which
// Convert takes as the sign to load the file.
std::vector<ZebUnits::Record>& CZEBWrapper::UnitTable()
{
    if (!m_units)
        m_units = std::make_shared<ZebUnits::Table>();
    return *m_units;
}

int Slot_CvUnitW(ZebApi api, double value, const zeb_wchar* from, const zeb_wchar* to, double* result)
{
    return Convert(api, value, Text(from), Text(to), result);
}
int Slot_CvUnitA(ZebApi api, double value, const char* from, const char* to, double* result)
{
    return Convert(api, value, Text(from), Text(to), result);
}
int Slot_RToSW(ZebApi api, double value, int unit, int precision, zeb_wchar* buffer, int size)
{
    return Written(api, &CHmUnitsFormatter::RealToString, value, unit, precision, buffer, size);
}
int Slot_RToSA(ZebApi api, double value, int unit, int precision, char* buffer, int size)
{
    return Written(api, &CHmUnitsFormatter::RealToString, value, unit, precision, buffer, size);
}
int Slot_AngToSW(ZebApi api, double angle, int unit, int precision, zeb_wchar* buffer, int size)
{
    return Written(api, &CHmUnitsFormatter::AngleToString, angle, unit, precision, buffer, size);
}
int Slot_AngToSA(ZebApi api, double angle, int unit, int precision, char* buffer, int size)
{
    return Written(api, &CHmUnitsFormatter::AngleToString, angle, unit, precision, buffer, size);
}

// The mode is the caller's wish only: texts are read in the drawing's units.
int Slot_DistOfW(ZebApi api, const zeb_wchar* text, int, double* value)
{
    return ReadValue(api, Text(text), value,
                     [](const CHmUnitsFormatter& f, double& v, const QString& t) { return f.StringToReal(v, t); });
}
int Slot_DistOfA(ZebApi api, const char* text, int mode, double* value)
{
    // A null text is passed on as null, so the wide form treats it just as it treats a null of its
    // own.
    const std::u16string wide = ZebSlot::FromNarrow(text);
    return Slot_DistOfW(api, text ? ZebSlot::AsZeb(wide) : nullptr, mode, value);
}
int Slot_AngToFW(ZebApi api, const zeb_wchar* text, int unit, double* angle)
{
    return ReadValue(api, Text(text), angle, [unit](const CHmUnitsFormatter& f, double& v, const QString& t) {
        return f.StringToAngle(v, t, unit);
    });
}
int Slot_AngToFA(ZebApi api, const char* text, int unit, double* angle)
{
    const std::u16string wide = ZebSlot::FromNarrow(text);
    return Slot_AngToFW(api, text ? ZebSlot::AsZeb(wide) : nullptr, unit, angle);
}
int Slot_ReadDoubleW(ZebApi api, const zeb_wchar* text, double* value)
{
    // ReadDouble is static and needs no formatter, but ReadValue builds one all the same, so this
    // slot too answers -5001 without a drawing.
    return ReadValue(api, Text(text), value, [](const CHmUnitsFormatter&, double& v, const QString& t) {
        return CHmUnitsFormatter::ReadDouble(v, t);
    });
}
int Slot_ReadDoubleA(ZebApi api, const char* text, double* value)
{
    const std::u16string wide = ZebSlot::FromNarrow(text);
    return Slot_ReadDoubleW(api, text ? ZebSlot::AsZeb(wide) : nullptr, value);
}
