// The functions that reach the application: system variables of the
// document's drawing, commands, loading files and modules, DIESEL.

#include "lisp/HmLispInterpreter.h"
#include "lisp/HmLispResBuf.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"
#include "kernel/CVaVUVOKernel.h"
#include "kernel/HmCommandExecution.h"
#include "kernel/HmDieselHook.h"
#include "kernel/HmVariableRefusal.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace HmLisp {

namespace {

Value Getvar(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    OdDbDatabase* db = lisp.Database();
    OdSysVarInfoPtr info = oddbSysVarInfo(OdString(name));
    if (!db || info.isNull())
        return Value();
    try {
        OdResBufPtr value = db->getSysVar(OdString(name));
        if (!value.isNull() && info->m_mapFunc)
            info->m_mapFunc(db, value.get(), OdSysVarInfo::kToUser);
        return FromResBuf(lisp, value.get());
    } catch (const OdError&) {
        return Value();
    }
}

[[noreturn]] void Rejected(const QString& name, const Value& value)
{
    Fail(HmVariableRejectedMessage(name, Prin1(value)));
}

// The new value in the kind the variable keeps now; null when the value does
// not fit the variable.
OdResBufPtr TypedValue(const OdResBuf& current, const Value& value)
{
    OdResBufPtr item = OdResBuf::newRb(current.restype());
    double xyz[3];
    switch (current.valueKind()) {
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
        if (!IsKind(value, Kind::Int) || value->integer < INT16_MIN || value->integer > INT16_MAX)
            return OdResBufPtr();
        item->setInt16(OdInt16(value->integer));
        return item;
    case OdResBuf::kInt32:
        if (!IsKind(value, Kind::Int))
            return OdResBufPtr();
        item->setInt32(value->integer);
        return item;
    case OdResBuf::kDouble:
        if (!IsNumber(value))
            return OdResBufPtr();
        item->setDouble(NumberOf(value));
        return item;
    case OdResBuf::kString:
        if (!IsKind(value, Kind::String))
            return OdResBufPtr();
        item->setString(OdString(value->text));
        return item;
    case OdResBuf::kPoint2d:
    case OdResBuf::kPoint3d:
        if (!IsPointList(value, xyz))
            return OdResBufPtr();
        if (current.valueKind() == OdResBuf::kPoint2d)
            item->setPoint2d(OdGePoint2d(xyz[0], xyz[1]));
        else
            item->setPoint3d(OdGePoint3d(xyz[0], xyz[1], xyz[2]));
        return item;
    default: return ToResBuf(value);
    }
}

Value Setvar(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    OdDbDatabase* db = lisp.Database();
    OdSysVarInfoPtr info = oddbSysVarInfo(OdString(name));
    if (!db || info.isNull() || info->isReadOnly())
        Rejected(name, args[1]);
    try {
        OdResBufPtr current = db->getSysVar(OdString(name));
        if (!current.isNull() && info->m_mapFunc)
            info->m_mapFunc(db, current.get(), OdSysVarInfo::kToUser);
        OdResBufPtr item = current.isNull() ? ToResBuf(args[1]) : TypedValue(*current, args[1]);
        if (item.isNull())
            Rejected(name, args[1]);
        if (info->m_mapFunc)
            info->m_mapFunc(db, item.get(), OdSysVarInfo::kToKept);
        db->setSysVar(OdString(name), item.get());
    } catch (const OdError&) {
        Rejected(name, args[1]);
    }
    return args[1];
}

// One argument of command as a request item.
OdResBufPtr CommandItem(const Value& v)
{
    double xyz[3];
    if (IsPointList(v, xyz))
        return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    switch (v->kind) {
    case Kind::String: return OdResBuf::newRb(OdResBuf::kRtString, OdString(v->text));
    case Kind::Int: return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(v->integer));
    case Kind::Real: return OdResBuf::newRb(OdResBuf::kRtDouble, v->real);
    case Kind::Symbol: return OdResBuf::newRb(OdResBuf::kRtString, OdString(v->symbol->name));
    case Kind::Ename: return OdResBuf::newRb(OdResBuf::kRtEntName, v->id);
    case Kind::PickSet: {
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtPickSet);
        item->setPickSet(v->object.get());
        return item;
    }
    default: Fail(Tr("bad argument type: %1").arg(Prin1(v)));
    }
}

Value Command(Interpreter& lisp, const Args& args)
{
    // "" is Enter; nil adds nothing; no argument at all cancels the running command.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (const Value& a : args) {
        if (!a)
            continue;
        OdResBufPtr item = CommandItem(a);
        tail->setNext(item.get());
        tail = item.get();
    }
    OdResBufPtr request = args.empty() ? OdResBuf::newRb(OdResBuf::kRtCancel) : head->next();
    if (request.isNull())
        return Value();
    // As an add-on's command request: a command left at a prompt that the
    // arguments do not answer waits there while the expression goes on, and
    // the next command call (or the user, once the expression has ended)
    // answers it.
    // Its points are in the user coordinate system, as the program's are.
    CHmSystemServices::CHmExpressionParserData options;
    options.continuousCommand = true;
    options.ucs = true;
    OdResBufPtr result;
    ExecuteResBufList(result, true, lisp.Document(), &options, request.get());
    if (!result.isNull() && result->restype() == OdResBuf::kRtCancel && !args.empty())
        Cancel();
    if (HmIsErrorResult(result.get()))
        Fail(Tr("command failed: %1").arg(args.empty() ? QString() : Princ(args[0])));
    return Value();
}

} // namespace

QString FindProgramFile(Interpreter& lisp, const QString& name, const QString& suffix)
{
    QStringList candidates;
    if (QFileInfo(name).suffix().isEmpty())
        candidates << name + suffix;
    candidates << name;
    CHmSystemServices* services = GetHmSystemServices();
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isAbsolute()) {
            if (info.isFile())
                return candidate;
            continue;
        }
        if (!services)
            continue;
        CHmString fullPath;
        const CHmString found = services->FindFile(fullPath, CHmString(candidate), false, lisp.Database(),
                                                   CHmSystemServices::kDefault);
        if (!found.qstring().isEmpty() && QFileInfo(found.qstring()).isFile())
            return found.qstring();
    }
    return QString();
}

namespace {

Value Load(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    const QString path = name.isEmpty() ? QString() : FindProgramFile(lisp, name, QStringLiteral(".lsp"));
    QString text;
    {
        // Closed before its expressions run, so that nested loads hold no files open.
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            if (args.size() > 1)
                return args[1];
            Fail(Tr("LOAD failed: %1").arg(Prin1(args[0])));
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(file.readAll());
    }
    return lisp.EvaluateAll(text);
}

Value Findfile(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    CHmSystemServices* services = GetHmSystemServices();
    if (name.isEmpty() || !services)
        return Value();
    const QFileInfo info(name);
    if (info.isAbsolute())
        return info.exists() ? MakeString(name) : Value();
    CHmString fullPath;
    const CHmString found =
        services->FindFile(fullPath, CHmString(name), false, lisp.Database(), CHmSystemServices::kDefault);
    return found.qstring().isEmpty() ? Value() : MakeString(found.qstring());
}

// (menucmd "G<group>.<id>=<value>"), (menucmd "P<menu>.<item>=<value>") and
// (menucmd "M=<DIESEL>") go to the user-interface manager: a value changes
// the marks of a menu entry (the answer is nil), "?" and "#?" ask for them
// and "M=" evaluates its DIESEL text (the answer is the text). Without the
// manager only "M=" is answered, by the DIESEL evaluator itself.
Value Menucmd(Interpreter& lisp, const Args& args)
{
    const QString& text = StringArg(args[0]);
    CHmSystemServices* services = GetHmSystemServices();
    if (CHmUI* ui = services ? services->GetUI() : nullptr) {
        CHmString out;
        if (ui->ExecuteMenuCommand(CHmString(text), out) != 5100)
            return Value();
        return MakeString(out.qstring());
    }
    if (!text.startsWith(QLatin1String("M="), Qt::CaseInsensitive))
        return Value();
    CHmString result;
    if (!HmEvaluateDiesel(lisp.Document(), CHmString(text.mid(2)), result))
        return Value();
    return MakeString(result.qstring());
}

// Native modules are the bridge's to load: only from the program's module folder.
Value Xload(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    if (lisp.Kernel() && !name.isEmpty() && lisp.Kernel()->LoadModule(OdString(name).c_str()))
        return args[0];
    if (args.size() > 1)
        return args[1];
    Fail(Tr("xload failed: %1").arg(Prin1(args[0])));
}

// (xunload "name") gives the module up: its functions and commands go with it.
Value Xunload(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    if (lisp.Kernel() && !name.isEmpty() && lisp.Kernel()->UnloadModule(OdString(name).c_str()))
        return args[0];
    if (args.size() > 1)
        return args[1];
    Fail(Tr("xunload failed: %1").arg(Prin1(args[0])));
}

// (setfunhelp "C:NAME" [file [topic]]) gives a command defined by a C:
// function its help; the name of the function, or nil when it is none.
Value Setfunhelp(Interpreter& lisp, const Args& args)
{
    const QString name = StringArg(args[0]).toUpper();
    if (!name.startsWith(QLatin1String("C:")) || lisp.CommandId(name.mid(2)) < 0 || !lisp.Kernel())
        return Value();
    const QString file = args.size() > 1 ? StringArg(args[1]) : QString();
    const QString topic = args.size() > 2 ? StringArg(args[2]) : QString();
    // The bridge answers -1 even when it changed the help: nothing to learn from it.
    lisp.Kernel()->SetCommandHelp(OdString(name.mid(2)).c_str(), OdString(file).c_str(), OdString(topic).c_str());
    return args[0];
}

Value Alert(Interpreter&, const Args& args)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->MessageBox(CHmString(StringArg(args[0])), CHmString(), CHmSystemServices::kMbOk);
    return Value();
}

const Builtin kHost[] = {
    {"getvar", &Getvar, nullptr, 1, 1},
    {"setvar", &Setvar, nullptr, 2, 2},
    {"command", &Command, nullptr, 0, -1},
    {"load", &Load, nullptr, 1, 2},
    {"findfile", &Findfile, nullptr, 1, 1},
    {"menucmd", &Menucmd, nullptr, 1, 1},
    {"xload", &Xload, nullptr, 1, 2},
    {"xunload", &Xunload, nullptr, 1, 2},
    {"setfunhelp", &Setfunhelp, nullptr, 1, 4},
    {"alert", &Alert, nullptr, 1, 1},
};

} // namespace

void RegisterHostFunctions(Interpreter& lisp)
{
    lisp.Define(kHost, int(sizeof(kHost) / sizeof(kHost[0])));
    lisp.SetGlobal(QStringLiteral("PAUSE"), MakeString(QStringLiteral("\\")));
}

} // namespace HmLisp
