/*
 * Looks a name up in a process-wide table of definitions first, then among a fixed set of values
 * worked out at each read. Reading, defining and removing all upper-case the name through the same
 * helper, so they agree on the key. Built-in values are never put in the table, which is why a
 * definition can hide one and removing it brings it back.
 */
#include "command/diesel/HmDieselEnvironment.h"

#include "kernel/CHmUtils.h"

#include <QDir>
#include <QHash>
#include <QSysInfo>

namespace {

// Defined values by upper-cased name.
QHash<QString, QString>& Defined()
{
    // Created at the first call, so definitions can be made at any point of start-up.
    static QHash<QString, QString> values;
    return values;
}

QString Key(const CHmString& name)
{
    return name.qstring().toUpper();
}

bool BuiltIn(const QString& key, QString& value)
{
    if (key == QLatin1String("USERNAME") || key == QLatin1String("USER")) {
        value = CHmUtilsBase::getUserName().qstring();
        return true;
    }
    if (key == QLatin1String("COMPUTERNAME") || key == QLatin1String("HOSTNAME")) {
        value = QSysInfo::machineHostName();
        return true;
    }
    if (key == QLatin1String("HOME") || key == QLatin1String("USERPROFILE")) {
        value = QDir::toNativeSeparators(QDir::homePath());
        return true;
    }
    if (key == QLatin1String("TEMP") || key == QLatin1String("TMP") || key == QLatin1String("TMPDIR")) {
        value = QDir::toNativeSeparators(QDir::tempPath());
        return true;
    }
    return false;
}

} // namespace

bool HmReadDieselEnvironment(const CHmString& name, CHmString& value)
{
    const QString key = Key(name);
    const auto found = Defined().constFind(key);
    // A name defined with an empty value counts as found and still hides a built-in one.
    if (found != Defined().constEnd()) {
        value = *found;
        return true;
    }
    QString builtIn;
    if (!key.isEmpty() && BuiltIn(key, builtIn)) {
        value = builtIn;
        return true;
    }
    // Clears whatever the caller's string held before.
    value.Empty();
    return false;
}

bool HmDefineDieselEnvironment(const CHmString& name, const CHmString& value)
{
    const QString key = Key(name);
    if (key.isEmpty())
        return false;
    Defined().insert(key, value.qstring());
    return true;
}

void HmRemoveDieselEnvironment(const CHmString& name)
{
    Defined().remove(Key(name));
}
