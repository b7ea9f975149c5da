#pragma once

// Small helpers of the kernel that many subsystems share: process facts,
// environment, path lists, quoting and the text form of values.

#include "kernel/CHmString.h"

#include <QByteArray>
#include <QStringList>

class CHmUtilsBase
{
public:
    // True when the variable exists, even with an empty value; the value is
    // read as UTF-8.
    static bool getenv(const CHmString& name, CHmString& value);
    // The value, or empty text when the variable does not exist.
    static CHmString getenv(const CHmString& name);
    // The login name of the user running the program.
    static CHmString getUserName();
};

class CHmUtils : public CHmUtilsBase
{
public:
    // The program's folder (no trailing separator), its file and the working
    // folder, as the application set them at start-up (HmKernel.h).
    static CHmString applicationDirPath();
    static CHmString applicationFilePath();
    static CHmString workingDirPath();

    // A list joined into one text, and one text split at the separator
    // (empty entries dropped).
    static CHmString ConvertFromArray(const QStringList& items, const CHmString& separator = ";");
    static QStringList ConvertToArray(const CHmString& text, const CHmString& separator = ";");

    // A message word set off for the command line: "*text*". With html the
    // text is escaped so it can be put into a rich-text prompt.
    static CHmString quoteString(const CHmString& text, bool html = false);

    // True when the system locale is Chinese in the simplified script.
    static bool isChineseSimplified();
};
