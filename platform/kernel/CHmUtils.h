#pragma once

// Small helpers of the kernel that many subsystems share: process facts,
// environment, path lists, quoting and the text form of values.

#include "drawing/OdArray.h"
#include "kernel/CHmString.h"

#include <QByteArray>
#include <QStringList>

class CHmUnitsFormatter;
class OdGeMatrix3d;
class OdGeTol;
class OdResBuf;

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

    // The text form of a result buffer's value (its first link). False, with
    // empty text, for a buffer that has none: no value, a selection set, a
    // null buffer. Reals are written in the shortest form that reads back to
    // the same value, points as "x,y" or "x,y,z", handles in hexadecimal,
    // bytes as hexadecimal pairs. The units formatter and the string format
    // are reserved for formatting by the drawing's units; without a formatter
    // (and with format 0) values are written as above.
    static bool ConvertToString(CHmString& text, const OdResBuf* value,
                                CHmUnitsFormatter* formatter = nullptr, int format = 0);

    // A real in the shortest text that reads back to the same value, sign of
    // zero included ("-0", "nan", "inf").
    static CHmString RealToText(double value);

    // The tolerance of a view whose world-to-device matrix is given: points
    // within half a device pixel of each other are one point on its screen.
    // The vector tolerance is kept. False, with the tolerance unchanged, for
    // a matrix that maps no length to the device (singular or not finite).
    static bool GetViewportTolerance(const OdGeMatrix3d& worldToDevice, OdGeTol& tolerance);

    // Bytes between Qt and the drawing library.
    static OdBinaryData ConvertToBinaryData(const QByteArray& bytes);
    static QByteArray ConvertToByteArray(const OdBinaryData& data);
};
