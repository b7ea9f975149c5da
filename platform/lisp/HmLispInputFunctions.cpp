// Asking the user from LISP: (initget [bits] [keywords]) and getpoint,
// getcorner, getdist, getangle, getorient, getint, getreal, getstring and
// getkword, over the document's own input requests: typed input, picks in
// the view, object snap, the rubber band from a base point, keywords and
// the checks initget sets up (a refused value is asked again).

#include "lisp/HmLispInterpreter.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmUcs.h"

#include <functional>

namespace HmLisp {

namespace {

using Asked = CHmUserIO::AskKind;

CHmUserIO* InputOf(Interpreter& lisp)
{
    CHmDocument* document = lisp.Document();
    return document ? document->GetHmUserIO() : nullptr;
}

// The optional base point and prompt of (getpoint [point] [prompt]) and its
// kin; a base point is a list of two or three numbers. The program's points
// are in the current user coordinate system, the request's in the world.
struct PointArgs
{
    bool hasBase = false;
    OdGePoint3d base;
    QString prompt;
};

PointArgs PointArguments(Interpreter& lisp, const Args& args)
{
    PointArgs out;
    for (const Value& arg : args) {
        if (IsKind(arg, Kind::String)) {
            out.prompt = StringArg(arg);
            continue;
        }
        if (!arg)
            continue;
        double xyz[3] = {0.0, 0.0, 0.0};
        if (!IsPointList(arg, xyz))
            Fail(Tr("bad argument type: 2D/3D point: %1").arg(Prin1(arg)));
        out.hasBase = true;
        out.base = CHmUcs::Of(lisp.Database()).ToWorld(OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    }
    return out;
}

// Runs the request: 5100 with the value, -5005 for a keyword (its text in
// the answer) or Enter, other codes for no value; -5001 without input.
// Escape cancels the program.
int Run(Interpreter& lisp, Asked kind, const QString& prompt, const OdGePoint3d* base,
        CHmUserIO::AskedValue& answer)
{
    CHmUserIO* io = InputOf(lisp);
    if (!io)
        return -5001;
    const int code = io->AskValue(kind, CHmString(prompt), base, answer);
    if (code == -5002)
        Cancel();
    if (code == -5005 && kind != Asked::Keyword && kind != Asked::String && kind != Asked::Text)
        answer.text = io->GetLastInputText();
    return code;
}

// The value as the caller makes it, a keyword as its string, nil for Enter
// or when there is no input.
Value Ask(Interpreter& lisp, Asked kind, const QString& prompt, const OdGePoint3d* base,
          const std::function<Value(const CHmUserIO::AskedValue&)>& valueOf)
{
    CHmUserIO::AskedValue answer;
    const int code = Run(lisp, kind, prompt, base, answer);
    if (code == 5100)
        return valueOf(answer);
    const QString& keyword = answer.text.qstring();
    return code == -5005 && !keyword.isEmpty() ? MakeString(keyword) : Value();
}

// The answered point in the user coordinate system.
std::function<Value(const CHmUserIO::AskedValue&)> PointValue(Interpreter& lisp)
{
    return [&lisp](const CHmUserIO::AskedValue& answer) {
        return PointList(CHmUcs::Of(lisp.Database()).FromWorld(answer.point));
    };
}

Value RealValue(const CHmUserIO::AskedValue& answer)
{
    return MakeReal(answer.real);
}

Value AskAtPoint(Interpreter& lisp, Asked kind, const Args& args,
                 const std::function<Value(const CHmUserIO::AskedValue&)>& valueOf)
{
    const PointArgs given = PointArguments(lisp, args);
    return Ask(lisp, kind, given.prompt, given.hasBase ? &given.base : nullptr, valueOf);
}

Value GetPoint(Interpreter& lisp, const Args& args)
{
    return AskAtPoint(lisp, Asked::Point, args, PointValue(lisp));
}

// The base point is needed: the frame is drawn from it.
Value GetCorner(Interpreter& lisp, const Args& args)
{
    const PointArgs given = PointArguments(lisp, args);
    if (!given.hasBase)
        Fail(Tr("bad argument type: 2D/3D point: nil"));
    return Ask(lisp, Asked::Corner, given.prompt, &given.base, PointValue(lisp));
}

Value GetDist(Interpreter& lisp, const Args& args)
{
    return AskAtPoint(lisp, Asked::Distance, args, &RealValue);
}

Value GetAngle(Interpreter& lisp, const Args& args)
{
    return AskAtPoint(lisp, Asked::Angle, args, &RealValue);
}

Value GetOrient(Interpreter& lisp, const Args& args)
{
    return AskAtPoint(lisp, Asked::Orientation, args, &RealValue);
}

QString PromptArg(const Args& args)
{
    return args.empty() || !args[0] ? QString() : StringArg(args[0]);
}

Value GetInt(Interpreter& lisp, const Args& args)
{
    return Ask(lisp, Asked::Integer, PromptArg(args), nullptr,
               [](const CHmUserIO::AskedValue& answer) { return MakeInt(answer.integer); });
}

Value GetReal(Interpreter& lisp, const Args& args)
{
    return Ask(lisp, Asked::Real, PromptArg(args), nullptr, &RealValue);
}

// (getstring [spaces] [prompt]): a non-nil first argument lets the answer
// hold spaces (Enter ends it); Enter alone answers "".
Value GetString(Interpreter& lisp, const Args& args)
{
    bool spaces = false;
    QString prompt;
    if (args.size() == 2) {
        spaces = bool(args[0]);
        prompt = args[1] ? StringArg(args[1]) : QString();
    } else if (args.size() == 1 && IsKind(args[0], Kind::String)) {
        prompt = StringArg(args[0]);
    } else if (args.size() == 1) {
        spaces = bool(args[0]);
    }
    CHmUserIO::AskedValue answer;
    const int code = Run(lisp, spaces ? Asked::Text : Asked::String, prompt, nullptr, answer);
    return code == 5100 || code == -5005 ? MakeString(answer.text.qstring()) : Value();
}

// One of the keywords initget set up, as its string; nil for Enter.
Value GetKword(Interpreter& lisp, const Args& args)
{
    return Ask(lisp, Asked::Keyword, PromptArg(args), nullptr, [](const CHmUserIO::AskedValue& answer) {
        const QString& text = answer.text.qstring();
        return text.isEmpty() ? Value() : MakeString(text);
    });
}

// (initget [bits] [keywords]): the conditions and keywords of the next
// request; either may be left out. Answers nil.
Value InitGet(Interpreter& lisp, const Args& args)
{
    int32_t bits = 0;
    QString keywords;
    for (const Value& arg : args) {
        if (!arg)
            continue;
        if (IsKind(arg, Kind::String))
            keywords = StringArg(arg);
        else
            bits = IntArg(arg);
    }
    if (CHmUserIO* io = InputOf(lisp))
        io->InitGet(uint32_t(bits), CHmString(keywords));
    return Value();
}

const Builtin kInput[] = {
    {"initget", &InitGet, nullptr, 0, 2},     {"getpoint", &GetPoint, nullptr, 0, 2},
    {"getcorner", &GetCorner, nullptr, 1, 2}, {"getdist", &GetDist, nullptr, 0, 2},
    {"getangle", &GetAngle, nullptr, 0, 2},   {"getorient", &GetOrient, nullptr, 0, 2},
    {"getint", &GetInt, nullptr, 0, 1},       {"getreal", &GetReal, nullptr, 0, 1},
    {"getstring", &GetString, nullptr, 0, 2}, {"getkword", &GetKword, nullptr, 0, 1},
};

} // namespace

void RegisterInputFunctions(Interpreter& lisp)
{
    lisp.Define(kInput, int(sizeof(kInput) / sizeof(kInput[0])));
}

} // namespace HmLisp
