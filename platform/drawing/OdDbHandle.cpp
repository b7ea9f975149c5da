/*
 * Converts handles to and from hexadecimal text; both text constructors and isValidText share
 * parseHex, so they accept the same texts.
 */
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbObjectId.h"

const OdDbObjectId OdDbObjectId::kNull;

namespace {

bool parseHex(const QString& text, OdUInt64& value)
{
    const QString trimmed = text.trimmed();
    // Sixteen hexadecimal digits fill 64 bits, so longer text is refused, even if its extra digits
    // are only leading zeros.
    if (trimmed.isEmpty() || trimmed.size() > 16)
        return false;
    bool ok = false;
    value = trimmed.toULongLong(&ok, 16);
    // toULongLong also takes a leading "0x" and signs; a handle is digits only.
    for (QChar c : trimmed) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    return ok;
}

} // namespace

OdDbHandle::OdDbHandle(const OdString& hexText)
{
    OdUInt64 value = 0;
    m_value = parseHex(hexText.qString(), value) ? value : 0;
}

OdDbHandle::OdDbHandle(const char* hexText) : OdDbHandle(OdString(hexText)) {}

OdString OdDbHandle::ascii() const
{
    return QString::number(quint64(m_value), 16).toUpper();
}

bool OdDbHandle::isValidText(const OdString& hexText)
{
    // The parsed value is dropped: "0" is valid text although it gives the null handle.
    OdUInt64 value = 0;
    return parseHex(hexText.qString(), value);
}
