// The string functions and the conversions between numbers and text.

#include "lisp/HmLispInterpreter.h"
#include "lisp/HmLispUnits.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmLispDrawing.h"
#include "kernel/CVaVUVOKernel.h"

#include <QRegularExpression>

#include <algorithm>

namespace HmLisp {

namespace {

// With no arguments the loop does not run and the result is an empty string.
Value Strcat(Interpreter&, const Args& args)
{
    QString out;
    for (const Value& a : args)
        out += StringArg(a);
    return MakeString(out);
}

Value Strlen(Interpreter&, const Args& args)
{
    // Adds up the lengths of all the arguments in UTF-16 units, so a character outside the 16-bit
    // range counts as two.
    qsizetype length = 0;
    for (const Value& a : args)
        length += StringArg(a).size();
    return MakeInt(int32_t(length));
}

Value Substr(Interpreter&, const Args& args)
{
    const QString& text = StringArg(args[0]);
    const int32_t start = IntArg(args[1]);
    // Positions count from 1, while mid counts from 0: (substr "abcdef" 3 2) calls mid(2, 2) and
    // gives "cd".
    if (start < 1)
        Fail(Tr("bad argument value: positive %1").arg(start));
    // For mid, -1 means up to the end of the text. An explicit negative length is refused below,
    // so it cannot be mistaken for an absent one.
    int32_t length = -1;
    if (args.size() > 2) {
        length = IntArg(args[2]);
        if (length < 0)
            Fail(Tr("bad argument value: non-negative %1").arg(length));
    }
    // A start past the last character is no error and gives an empty string.
    if (start > text.size())
        return MakeString(QString());
    return MakeString(text.mid(start - 1, length));
}

Value Strcase(Interpreter&, const Args& args)
{
    const QString& text = StringArg(args[0]);
    // The second argument counts by being non-nil, whatever its type; absent or nil means upper
    // case.
    return MakeString(args.size() > 1 && args[1] ? text.toLower() : text.toUpper());
}

Value Itoa(Interpreter&, const Args& args)
{
    return MakeString(QString::number(IntArg(args[0])));
}

// The number at the start of the text, like C's atoi and atof: 0 when there is none.
QString LeadingNumber(const QString& text, bool real)
{
    // The patterns are static so that they are compiled once. Leading blanks are accepted and then
    // trimmed. Without a match the capture is empty, which the callers' conversions turn into 0.
    // An exponent without digits is left out: "1e" yields "1".
    static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    return (real ? decimal : integer).match(text).captured(0).trimmed();
}

Value Atoi(Interpreter&, const Args& args)
{
    const qlonglong value = LeadingNumber(StringArg(args[0]), false).toLongLong();
    // A value outside 32 bits stops at the nearest limit: "3000000000" gives 2147483647.
    return MakeInt(int32_t(std::clamp<qlonglong>(value, INT32_MIN, INT32_MAX)));
}

Value Atof(Interpreter&, const Args& args)
{
    // Text after the number is ignored, so "1.5mm" gives 1.5.
    return MakeReal(LeadingNumber(StringArg(args[0]), true).toDouble());
}

// The drawing's LUNITS or LUPREC, or the fallback without a drawing.
int UnitsVariable(Interpreter& lisp, const char* name, int fallback)
{
    if (OdDbDatabase* db = lisp.Database()) {
        try {
            // A variable that cannot be read is handled like a missing drawing: the error is
            // swallowed and the fallback returned.
            return db->getSysVar(OdString(name))->getInt16();
        } catch (const OdError&) {
        }
    }
    return fallback;
}

// A mode or precision argument: -1 (the drawing's) when absent or nil;
// outside [lowest, highest] it is refused.
int UnitArg(const Args& args, size_t index, int lowest, int highest)
{
    // The -1 cannot collide with a real argument as long as the callers' ranges start at 0 or
    // higher.
    if (args.size() <= index || !args[index])
        return -1;
    const int32_t value = IntArg(args[index]);
    if (value < lowest || value > highest)
        Fail(Tr("bad argument value: %1").arg(value));
    return value;
}

// The drawing's conversions, which add-on modules share; null without a
// document.
CHmLispDrawing* Units(Interpreter& lisp)
{
    // Callers take null as the sign to do without the drawing, either with the plain conversions
    // or by answering nil.
    return lisp.Kernel() ? lisp.Kernel()->GetLispDrawing() : nullptr;
}

// Prefers the drawing's own conversion and passes -1 on to it for an absent mode or precision.
// Without one, the -1 is resolved here from LUNITS and LUPREC before FormatDistance is called. A
// conversion that is not done answers nil.
Value Rtos(Interpreter& lisp, const Args& args)
{
    const double value = NumberArg(args[0]);
    const int mode = UnitArg(args, 1, 1, 5);
    const int precision = UnitArg(args, 2, 0, 8);
    if (CHmLispDrawing* drawing = Units(lisp)) {
        QString text;
        return drawing->RealToString(value, mode, precision, text) == CHmLispDrawing::kDone ? MakeString(text)
                                                                                           : Value();
    }
    // With neither drawing nor database, (rtos 2.5) uses mode 2 and precision 4 and gives
    // "2.5000".
    return MakeString(FormatDistance(value, mode < 0 ? UnitsVariable(lisp, "LUNITS", 2) : mode,
                                     precision < 0 ? UnitsVariable(lisp, "LUPREC", 4) : precision));
}

// The reverse of Rtos with the same two routes. Text that holds no distance answers nil and raises
// no error.
Value Distof(Interpreter& lisp, const Args& args)
{
    const QString& text = StringArg(args[0]);
    const int mode = UnitArg(args, 1, 1, 5);
    double value = 0;
    if (CHmLispDrawing* drawing = Units(lisp))
        return drawing->StringToDistance(text, mode, value) == CHmLispDrawing::kDone ? MakeReal(value) : Value();
    if (!ParseDistance(text, mode < 0 ? UnitsVariable(lisp, "LUNITS", 2) : mode, value))
        return Value();
    return MakeReal(value);
}

// Angles need the drawing's units formatter: without a document they
// answer nil.
Value Angtos(Interpreter& lisp, const Args& args)
{
    const double angle = NumberArg(args[0]);
    // Angle modes start at 0, unlike the linear ones. The arguments are checked before the drawing
    // is asked for, so a bad mode is refused even without a document.
    const int mode = UnitArg(args, 1, 0, 4);
    const int precision = UnitArg(args, 2, 0, 8);
    QString text;
    CHmLispDrawing* drawing = Units(lisp);
    return drawing && drawing->AngleToString(angle, mode, precision, text) == CHmLispDrawing::kDone
               ? MakeString(text)
               : Value();
}

Value Angtof(Interpreter& lisp, const Args& args)
{
    const QString& text = StringArg(args[0]);
    const int mode = UnitArg(args, 1, 0, 4);
    double angle = 0;
    CHmLispDrawing* drawing = Units(lisp);
    // The drawing is tested first, so the call is skipped when it is null, and the angle is used
    // when the conversion reports success.
    return drawing && drawing->StringToAngle(text, mode, angle) == CHmLispDrawing::kDone ? MakeReal(angle)
                                                                                          : Value();
}

Value Chr(Interpreter&, const Args& args)
{
    const int32_t code = IntArg(args[0]);
    // One QChar holds 16 bits, so codes from 1 to 65535 give one character; zero, negative and
    // larger codes give an empty string.
    return MakeString(code > 0 && code <= 0xffff ? QString(QChar(code)) : QString());
}

Value Ascii(Interpreter&, const Args& args)
{
    const QString& text = StringArg(args[0]);
    // The code of the first UTF-16 unit, the counterpart of Chr; an empty string gives 0.
    return MakeInt(text.isEmpty() ? 0 : text.at(0).unicode());
}

// The last two columns are the least and greatest number of arguments, -1 for no upper limit. The
// functions index args on the strength of the minimum: Substr reads args[0] and args[1] without a
// check because its row demands two.
const Builtin kStrings[] = {
    {"strcat", &Strcat, nullptr, 0, -1},
    {"strlen", &Strlen, nullptr, 0, -1},
    {"substr", &Substr, nullptr, 2, 3},
    {"strcase", &Strcase, nullptr, 1, 2},
    {"itoa", &Itoa, nullptr, 1, 1},
    {"atoi", &Atoi, nullptr, 1, 1},
    {"atof", &Atof, nullptr, 1, 1},
    {"rtos", &Rtos, nullptr, 1, 3},
    {"distof", &Distof, nullptr, 1, 2},
    {"angtos", &Angtos, nullptr, 1, 3},
    {"angtof", &Angtof, nullptr, 1, 2},
    {"chr", &Chr, nullptr, 1, 1},
    {"ascii", &Ascii, nullptr, 1, 1},
};

} // namespace

void RegisterStringFunctions(Interpreter& lisp)
{
    // The count is taken from the array itself, so a new row needs no other change here.
    lisp.Define(kStrings, int(sizeof(kStrings) / sizeof(kStrings[0])));
}

} // namespace HmLisp
