#pragma once

// The texts of the drawing library's message codes: the result codes its
// errors carry and the lines of its audit, recovery and loading reports. The
// library asks for them through the system services' formatMessage
// (CODASystemServices.h); they are this application's words, translated in the
// context "CODASystemServices".
//
// A text is a printf-style format (OdString.h): %ls takes a const OdChar*, %s a
// UTF-8 char*, %d an int, %g and %f a double, %X, %08X and %#x an unsigned.
// The arguments are filled in after translation, so a translation whose
// conversions differ from those of its source text is never used as a format:
// the source text is used instead.

#include "drawing/OdString.h"

#include <QString>
#include <QStringList>

#include <cstdarg>

class CHmResultMessages
{
public:
    // Codes below this have an entry, though some entries have no text.
    static constexpr unsigned int kCodeCount = 838;

    static bool HasText(unsigned int code);
    // The text as the user reads it, still a format: translated unless the
    // entry says otherwise, its fixed words filled in. Empty for a code without
    // text; "Unknown message (code: %u)" from kCodeCount up.
    static QString Text(unsigned int code);
    // The same, untranslated.
    static QString SourceText(unsigned int code);
    // The message: the text, formatted with the arguments when a list is given.
    // From kCodeCount up the unknown-message text with the code, whatever the
    // arguments.
    static OdString Format(unsigned int code, va_list* argList);

    // The kind of argument each conversion of a format takes, in order
    // ("int", "double", "wstr", "str", ...; "count" for %n, "?" and the
    // character for what the formatter does not convert). Two formats with
    // equal lists take the same arguments.
    static QStringList Conversions(const QString& format);
};
