/*
 * Turns variable values into text and back, and reads and sets variables by name. The
 * application's variables are tried first, the drawing's when the application has no value under
 * that name. Setting a number goes through the current value: it is read for its type, the number
 * is written as text, and the text is parsed into a new value of that type. An OdError on the way
 * becomes a null value on reading, or a message and false on setting.
 */
#include "commands/HmCommandValues.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

QString HmShownValue(const OdResBuf* value)
{
    if (!value)
        return QString();
    switch (value->valueKind()) {
    case OdResBuf::kString:
        return value->getString().qString();
    case OdResBuf::kDouble:
        // Ten digits are for reading: 1/3 shows as 0.3333333333, so the text does not always give
        // back the exact value.
        return QString::number(value->getDouble(), 'g', 10);
    case OdResBuf::kPoint2d:
    case OdResBuf::kPoint3d: {
        const OdGePoint3d point = value->getPoint3d();
        // Only x and y are shown, for a 3D point as well; parsing this text again gives z as 0.
        return QStringLiteral("%1,%2").arg(point.x, 0, 'g', 10).arg(point.y, 0, 'g', 10);
    }
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
        return QString::number(value->getInt32());
    default:
        return QString();
    }
}

OdResBufPtr HmValueLike(const OdResBuf& current, const QString& text)
{
    bool ok = false;
    switch (current.valueKind()) {
    case OdResBuf::kString:
        // Each new value keeps the type code of the current one, so the variable does not change
        // its type.
        return OdResBuf::newRb(current.restype(), OdString(text));
    case OdResBuf::kDouble: {
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? OdResBuf::newRb(current.restype(), value) : OdResBufPtr();
    }
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16: {
        // Read as a 16-bit number, never cut down to one: 70000 would
        // otherwise store 4464.
        const short value = text.toShort(&ok);
        return ok ? OdResBuf::newRb(current.restype(), OdInt16(value)) : OdResBufPtr();
    }
    case OdResBuf::kInt32: {
        const int value = text.toInt(&ok);
        return ok ? OdResBuf::newRb(current.restype(), OdInt32(value)) : OdResBufPtr();
    }
    case OdResBuf::kPoint2d:
    case OdResBuf::kPoint3d: {
        const QStringList parts = text.split(QLatin1Char(','));
        // Two or three parts make a point: "3,4" gives (3, 4, 0), while "3" or four parts give
        // null.
        if (parts.size() < 2 || parts.size() > 3)
            return OdResBufPtr();
        double xyz[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < parts.size(); ++i) {
            xyz[i] = parts[i].trimmed().toDouble(&ok);
            if (!ok)
                return OdResBufPtr();
        }
        return OdResBuf::newRb(current.restype(), OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    }
    default:
        return OdResBufPtr();
    }
}

OdResBufPtr HmNumberLike(const OdResBuf& current, double number)
{
    // 17 digits carry a double through the text unchanged. For the other kinds the number is
    // rounded first, so 2.6 is parsed as "3"; a point variable gets null, because a single number
    // has too few parts.
    return HmValueLike(current, current.valueKind() == OdResBuf::kDouble ? QString::number(number, 'g', 17)
                                                                         : QString::number(qRound(number)));
}

namespace {

CHmAppVariables* AppVariables()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetAppVariables() : nullptr;
}

} // namespace

OdResBufPtr HmGetVariable(const CHmCommandSite& site, const char16_t* name)
{
    try {
        // A null value means that the application does not have the variable, and the search goes
        // on in the drawing. The site must hold a drawing for that step.
        if (CHmAppVariables* variables = AppVariables())
            if (OdResBufPtr value = variables->GetValue(OdString(name)); !value.isNull())
                return value;
        return site.database->getSysVar(OdString(name));
    } catch (const OdError&) {
        return OdResBufPtr();
    }
}

double HmGetNumber(const CHmCommandSite& site, const char16_t* name)
{
    OdResBufPtr value = HmGetVariable(site, name);
    // A variable that cannot be read counts as 0, so callers cannot tell it from one that is set
    // to 0.
    if (value.isNull())
        return 0.0;
    return value->valueKind() == OdResBuf::kDouble ? value->getDouble() : double(value->getInt32());
}

bool HmSetVariable(const CHmCommandSite& site, const char16_t* name, const OdResBuf* value)
{
    // A null value is raised as an error inside the try, so it ends in the same message and false
    // as a value that is refused.
    try {
        CHmAppVariables* variables = AppVariables();
        // Tests for the name just as HmGetVariable does, so a setting goes to the same place that
        // a read takes its value from.
        if (value && variables && !variables->GetValue(OdString(name)).isNull())
            variables->SetValue(OdString(name), value);
        else if (value)
            site.database->setSysVar(OdString(name), value);
        else
            throw OdError(eInvalidInput);
        return true;
    } catch (const OdError&) {
        HmCommandSay(site, QCoreApplication::translate("HmDrawCommands", "Invalid value for %1.")
                               .arg(QString::fromUtf16(name)));
        return false;
    }
}

bool HmSetNumber(const CHmCommandSite& site, const char16_t* name, double number)
{
    OdResBufPtr current = HmGetVariable(site, name);
    // Without a current value there is no type to convert to; the null is passed on and
    // HmSetVariable reports it.
    OdResBufPtr value = current.isNull() ? OdResBufPtr() : HmNumberLike(*current, number);
    return HmSetVariable(site, name, value.get());
}
