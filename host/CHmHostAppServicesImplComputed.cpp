/*
 * Builds text values from kernel strings and folder paths handed in by the caller, and takes the
 * process's memory use from the system. The functions share no changeable state and do not call
 * one another, so their order is free. Folder existence and memory are looked up at the call, so a
 * later call can answer differently.
 */
#include "host/CHmHostAppServicesImplComputed.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include <limits>

OdString HmPlatformText(const QString& kernelType, const QString& kernelVersion,
                        const QString& cpuArchitecture)
{
    // Anchored at the start only: "6.1.0-13" gives 6 and 1, while "6" alone does not match and
    // ends in the empty result.
    static const QRegularExpression majorMinor(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch version = majorMinor.match(kernelVersion);
    if (!version.hasMatch())
        return OdString();
    QString system = kernelType;
    if (!system.isEmpty())
        system[0] = system[0].toUpper();
    QString text = QStringLiteral("%1 Version %2.%3").arg(system, version.captured(1), version.captured(2));
    if (cpuArchitecture == QLatin1String("x86_64"))
        text += QStringLiteral(" (x64)");
    else if (cpuArchitecture == QLatin1String("i386"))
        text += QStringLiteral(" (x86)");
    else if (cpuArchitecture.startsWith(QLatin1String("arm")))
        text += QStringLiteral(" (ARM)");
    return OdString(text);
}

OdString HmTempPrefix(const CHmString& tempPath)
{
    QString path = tempPath.qstring();
    // Both kinds of slash go, so "/tmp//" becomes "/tmp"; a bare "/" is left empty and yields no
    // prefix.
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (path.isEmpty())
        return OdString();
    return OdString(path + QDir::separator());
}

OdString HmCadPrefix(const std::vector<CHmString>& supportPaths,
                      const std::vector<CHmString>& driversPaths)
{
    QString joined;
    // Support folders come first; a folder in both lists appears twice.
    for (const std::vector<CHmString>* list : {&supportPaths, &driversPaths})
        for (const CHmString& folder : *list)
            if (!folder.isEmpty() && QDir(folder.qstring()).exists())
                joined += folder.qstring() + QLatin1Char(';');
    while (joined.endsWith(QLatin1Char(';')))
        joined.chop(1);
    return OdString(joined);
}

OdString HmRoamableRootPrefix(const CHmString& userDataFolder)
{
    QString folder = QDir::toNativeSeparators(userDataFolder.qstring());
    // No data folder is no prefix: a lone separator would name the root.
    if (folder.isEmpty())
        return OdString();
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return OdString(folder);
}

OdInt32 HmProcessMemorySize()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool ok = false;
    // The second field counts resident pages; with fewer fields ok stays false.
    const qlonglong pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    if (!ok)
        return 0;
    // Multiplied in 64 bits before the cap: 600000 pages of 4096 bytes make 2457600000, which a
    // 32-bit value cannot hold.
    const qlonglong bytes = pages * qlonglong(sysconf(_SC_PAGESIZE));
    return OdInt32(qMin<qlonglong>(bytes, std::numeric_limits<OdInt32>::max()));
}
