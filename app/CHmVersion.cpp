/*
 * Turns the compiled-in version into numbers or display text, and answers two small requests of
 * the system services. GetProductVersion and GetFileVersionString both go through
 * ReadProductVersionNumbers, so they agree on what a readable version is; when it is not readable,
 * the first falls back to the built-in text and the second returns false.
 */
#include "app/CHmVersion.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

namespace {

// Used when the compiled-in version is not three numbers.
const char kBuiltInVersion[] = "2013.4.82";

} // namespace

bool CHmVersion::ReadProductVersionNumbers(const QString& version, int32_t* major,
                                           int32_t* minor, int32_t* build)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    bool okMajor = false;
    bool okMinor = false;
    bool okBuild = false;
    // The last two digits are read as a number, so a leading zero is lost: "2005" gives "05", then
    // 5.
    const int32_t majorNumber = parts[0].right(2).toInt(&okMajor);
    const int32_t minorNumber = parts[1].toInt(&okMinor);
    const int32_t buildNumber = parts[2].toInt(&okBuild);
    // All three are parsed before any out value is written, so a failure leaves the caller's
    // numbers alone.
    if (!okMajor || !okMinor || !okBuild)
        return false;
    if (major)
        *major = majorNumber;
    if (minor)
        *minor = minorNumber;
    if (build)
        *build = buildNumber;
    return true;
}

QString CHmVersion::FormatProductVersion(const QString& version)
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
    QString text = ReadProductVersionNumbers(version, &major, &minor, &build)
                       ? QStringLiteral("%1.%2.%3")
                             .arg(major)
                             .arg(minor)
                             .arg(build, 3, 10, QLatin1Char('0'))
                       : QString::fromLatin1(kBuiltInVersion);
    QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() == 3) {
        // Matters for the built-in text, which skips the formatting above: "2013.4.82" becomes
        // "13.4.82", its build number unpadded.
        if (parts[0].size() > 2)
            parts[0] = parts[0].right(2);
        text = parts.join(QLatin1Char('.'));
    }
    return text;
}

QString CHmVersion::GetProductVersion()
{
    return FormatProductVersion(QStringLiteral(ORLIX_VERSION));
}

bool CHmVersion::GetFileVersionString(int32_t* major, int32_t* minor, int32_t* build)
{
    return ReadProductVersionNumbers(QStringLiteral(ORLIX_VERSION), major, minor, build);
}

QString CHmVersion::GetDefaultDrawingExtension(int openFilterIndex, bool displayLegacyFormat,
                                               const QString& legacyFormatExtension)
{
    // Index 0, negative ones and those above 5 give .dwg, as does 5 when the legacy format is
    // hidden or has no extension.
    switch (openFilterIndex) {
    case 1: return QStringLiteral(".dxf");
    case 2: return QStringLiteral(".dwf");
    case 3: return QStringLiteral(".dwt");
    case 4: return QStringLiteral(".shp");
    case 5:
        if (displayLegacyFormat && !legacyFormatExtension.isEmpty())
            return legacyFormatExtension;
        return QStringLiteral(".dwg");
    default: return QStringLiteral(".dwg");
    }
}

bool CHmVersion::ActivateOleObject(const OdDbObjectId& /*frameId*/, const MessageSink& report)
{
    const QString title = QCoreApplication::applicationName();
    const QString text = QCoreApplication::translate(
        "CHmVersion", "Embedded OLE objects cannot be opened for editing on this system.");
    if (report)
        report(title, text);
    else
        qWarning("%s", qPrintable(text));
    return false;
}
