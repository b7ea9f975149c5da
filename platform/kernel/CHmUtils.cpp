/*
 * Reads environment variables and the login name, joins and splits lists, and decorates text,
 * passing between CHmString and Qt's types. The two getenv forms share one lookup, which is also
 * the fallback of getUserName.
 */
#include "kernel/CHmUtils.h"

#include <QLocale>

#include <pwd.h>
#include <unistd.h>

#include <vector>

bool CHmUtilsBase::getenv(const CHmString& name, CHmString& value)
{
    const QByteArray key = name.toUtf8();
    // Tested separately because an empty value from qgetenv could also mean an unset variable.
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
    // sysconf gives -1 when it has no limit to report, hence the fallback size. The name found
    // points into this buffer.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* found = nullptr;
    // A user without an entry yields 0 with found null, so both are checked.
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
    // Splitting at an empty separator would cut between characters, so the text stays whole.
    if (separator.isEmpty())
        return text.isEmpty() ? QStringList() : QStringList{text.qstring()};
    // "a;;b" gives a and b, so joining does not restore it.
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
