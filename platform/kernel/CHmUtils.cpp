#include "kernel/CHmUtils.h"

#include "drawing/OdResBuf.h"

#include <QLocale>

#include <cmath>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

#include <vector>

bool CHmUtilsBase::getenv(const CHmString& name, CHmString& value)
{
    const QByteArray key = name.toUtf8();
    if (!qEnvironmentVariableIsSet(key.constData())) {
        value.Empty();
        return false;
    }
    value = CHmString::fromUtf8(qgetenv(key.constData()));
    return true;
}

CHmString CHmUtilsBase::getenv(const CHmString& name)
{
    CHmString value;
    getenv(name, value);
    return value;
}

CHmString CHmUtilsBase::getUserName()
{
    // The password database is the authority; the environment can be changed
    // by anyone who starts the program.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name)
        return CHmString::fromUtf8(found->pw_name);
    return getenv("USER");
}

CHmString CHmUtils::ConvertFromArray(const QStringList& items, const CHmString& separator)
{
    return items.join(separator.qstring());
}

QStringList CHmUtils::ConvertToArray(const CHmString& text, const CHmString& separator)
{
    if (separator.isEmpty())
        return text.isEmpty() ? QStringList() : QStringList{text.qstring()};
    return text.qstring().split(separator.qstring(), Qt::SkipEmptyParts);
}

CHmString CHmUtils::quoteString(const CHmString& text, bool html)
{
    const QString body = html ? text.qstring().toHtmlEscaped() : text.qstring();
    return QLatin1Char('*') + body + QLatin1Char('*');
}

bool CHmUtils::isChineseSimplified()
{
    const QLocale locale = QLocale::system();
    return locale.language() == QLocale::Chinese && locale.script() == QLocale::SimplifiedHanScript;
}

CHmString CHmUtils::RealToText(double value)
{
    // Qt writes a negative zero as "0".
    if (value == 0.0 && std::signbit(value))
        return "-0";
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool CHmUtils::ConvertToString(CHmString& text, const OdResBuf* value, CHmUnitsFormatter*, int)
{
    text.Empty();
    if (!value || value->restype() == OdResBuf::kRtNone)
        return false;
    switch (value->valueKind()) {
    case OdResBuf::kNoValue:
    case OdResBuf::kObject:
        return false;
    case OdResBuf::kString:
        text = value->getString();
        return true;
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64:
        text = QString::number(value->getInt64());
        return true;
    case OdResBuf::kDouble:
        text = RealToText(value->getDouble());
        return true;
    case OdResBuf::kPoint2d: {
        const OdGePoint2d p = value->getPoint2d();
        text = RealToText(p.x) + QLatin1Char(',') + RealToText(p.y);
        return true;
    }
    case OdResBuf::kPoint3d:
    case OdResBuf::kVector3d: {
        const OdGePoint3d p = value->getPoint3d();
        text = RealToText(p.x) + QLatin1Char(',') + RealToText(p.y) + QLatin1Char(',') + RealToText(p.z);
        return true;
    }
    case OdResBuf::kHandle:
        text = value->getHandle().ascii();
        return true;
    case OdResBuf::kObjectId:
        // An id only means something inside this run; shown as such.
        text = QStringLiteral("<Entity name: %1>").arg(value->getObjectId().asOldId(), 0, 16);
        return true;
    case OdResBuf::kBinaryChunk:
        text = QString::fromLatin1(ConvertToByteArray(value->getBinaryChunk()).toHex().toUpper());
        return true;
    }
    return false;
}

OdBinaryData CHmUtils::ConvertToBinaryData(const QByteArray& bytes)
{
    OdBinaryData data;
    data.resize(OdBinaryData::size_type(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(data.asArrayPtr(), bytes.constData(), size_t(bytes.size()));
    return data;
}

QByteArray CHmUtils::ConvertToByteArray(const OdBinaryData& data)
{
    if (data.isEmpty())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(data.asArrayPtr()), qsizetype(data.size()));
}
