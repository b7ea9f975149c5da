// The string functions and the conversions between numbers and text.

#include "lisp/HmLispInterpreter.h"
#include "lisp/HmLispUnits.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"

#include <QRegularExpression>

#include <algorithm>

namespace HmLisp {

namespace {

Value Strcat(Interpreter&, const Args& args)
{
    QString out;
    for (const Value& a : args)
        out += StringArg(a);
    return MakeString(out);
}

Value Strlen(Interpreter&, const Args& args)
{
    qsizetype length = 0;
    for (const Value& a : args)
        length += StringArg(a).size();
    return MakeInt(int32_t(length));
}

Value Substr(Interpreter&, const Args& args)
{
    const QString& text = StringArg(args[0]);
    const int32_t start = IntArg(args[1]);
    if (start < 1)
        Fail(Tr("bad argument value: positive %1").arg(start));
    int32_t length = -1;
    if (args.size() > 2) {
        length = IntArg(args[2]);
        if (length < 0)
            Fail(Tr("bad argument value: non-negative %1").arg(length));
    }
    if (start > text.size())
        return MakeString(QString());
    return MakeString(text.mid(start - 1, length));
}

Value Strcase(Interpreter&, const Args& args)
{
    const QString& text = StringArg(args[0]);
    return MakeString(args.size() > 1 && args[1] ? text.toLower() : text.toUpper());
}

Value Itoa(Interpreter&, const Args& args)
{
    return MakeString(QString::number(IntArg(args[0])));
}

// The number at the start of the text, like C's atoi and atof: 0 when there is none.
QString LeadingNumber(const QString& text, bool real)
{
    static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    return (real ? decimal : integer).match(text).captured(0).trimmed();
}

Value Atoi(Interpreter&, const Args& args)
{
    const qlonglong value = LeadingNumber(StringArg(args[0]), false).toLongLong();
    return MakeInt(int32_t(std::clamp<qlonglong>(value, INT32_MIN, INT32_MAX)));
}

Value Atof(Interpreter&, const Args& args)
{
    return MakeReal(LeadingNumber(StringArg(args[0]), true).toDouble());
}

// The drawing's LUNITS or LUPREC, or the fallback without a drawing.
int UnitsVariable(Interpreter& lisp, const char* name, int fallback)
{
    if (OdDbDatabase* db = lisp.Database()) {
        try {
            return db->getSysVar(OdString(name))->getInt16();
        } catch (const OdError&) {
        }
    }
    return fallback;
}

int ModeArg(Interpreter& lisp, const Args& args, size_t index)
{
    if (args.size() <= index || !args[index])
        return UnitsVariable(lisp, "LUNITS", 2);
    const int32_t mode = IntArg(args[index]);
    if (mode < 1 || mode > 5)
        Fail(Tr("bad argument value: %1").arg(mode));
    return mode;
}

Value Rtos(Interpreter& lisp, const Args& args)
{
    const double value = NumberArg(args[0]);
    const int mode = ModeArg(lisp, args, 1);
    int precision = args.size() > 2 && args[2] ? IntArg(args[2]) : UnitsVariable(lisp, "LUPREC", 4);
    if (precision < 0 || precision > 8)
        Fail(Tr("bad argument value: %1").arg(precision));
    return MakeString(FormatDistance(value, mode, precision));
}

Value Distof(Interpreter& lisp, const Args& args)
{
    double value = 0;
    if (!ParseDistance(StringArg(args[0]), ModeArg(lisp, args, 1), value))
        return Value();
    return MakeReal(value);
}

Value Chr(Interpreter&, const Args& args)
{
    const int32_t code = IntArg(args[0]);
    return MakeString(code > 0 && code <= 0xffff ? QString(QChar(code)) : QString());
}

Value Ascii(Interpreter&, const Args& args)
{
    const QString& text = StringArg(args[0]);
    return MakeInt(text.isEmpty() ? 0 : text.at(0).unicode());
}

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
    {"chr", &Chr, nullptr, 1, 1},
    {"ascii", &Ascii, nullptr, 1, 1},
};

} // namespace

void RegisterStringFunctions(Interpreter& lisp)
{
    lisp.Define(kStrings, int(sizeof(kStrings) / sizeof(kStrings[0])));
}

} // namespace HmLisp
