/*
 * Builds the translated refusal text, filling both places in one call so that a "%2" inside the
 * name stays as it is.
 */
#include "kernel/HmVariableRefusal.h"

#include <QCoreApplication>

QString HmVariableRejectedMessage(const QString& name, const QString& givenValue)
{
    return QCoreApplication::translate("HmVariables", "variable setting rejected: \"%1\" %2")
        .arg(name.toUpper(), givenValue);
}
