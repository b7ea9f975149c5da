/*
 * Words five result codes itself, ignoring argList, and passes any other code with its arguments
 * to the base class.
 */
#include "app/CODASystemServices.h"

#include <QCoreApplication>

OdString CODASystemServices::formatMessage(unsigned int code, va_list* argList)
{
    const char* text = nullptr;
    switch (code) {
    case 0: text = "No error"; break;
    case 4: text = "Not Applicable"; break;
    case 5: text = "Invalid input"; break;
    case 48: text = "Can't open file"; break;
    case 51: text = "No filename"; break;
    default: return OdBasicSystemServices::formatMessage(code, argList);
    }
    // Looked up at each call, so the translators installed by then apply.
    return OdString(QCoreApplication::translate("CODASystemServices", text));
}
