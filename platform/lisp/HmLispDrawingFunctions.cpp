// The functions that read and change the drawing: entities as association
// lists (entget, entmod, entmake ...), selection sets (ssget, sslength ...),
// symbol tables (tblsearch, tblnext) and the environment (getenv, setenv).
// The document answers them (CHmLispDrawing, the add-on operations' code);
// without a document they answer nil.

#include "lisp/HmLispInterpreter.h"
#include "lisp/HmLispResBuf.h"

#include "drawing/OdDxfCode.h"
#include "kernel/CHmLispDrawing.h"
#include "kernel/CVaVUVOKernel.h"

#include <QtGlobal>

namespace HmLisp {

namespace {

// The marker starts the extended data in a chain, and within that data each 1001 item starts the
// groups of one application.
constexpr int kXDataMarker = -3;
constexpr int kXDataApplication = 1001;

// Null when there is no kernel or it has no drawing to offer; callers test for it and answer nil.
CHmLispDrawing* DrawingOf(Interpreter& lisp)
{
    return lisp.Kernel() ? lisp.Kernel()->GetLispDrawing() : nullptr;
}

// Turns a result code into a yes or no. Cancelling counts as not done, so Ssget has to look at its
// code separately.
bool Done(int result)
{
    return result == CHmLispDrawing::kDone;
}

// The reference points into the value itself and is good just as long as that value lives; the
// arguments of the running call keep it alive.
const OdDbObjectId& EnameArg(const Value& v)
{
    if (!IsKind(v, Kind::Ename))
        Fail(Tr("bad argument type: lentityp %1").arg(Prin1(v)));
    return v->id;
}

// The value keeps ownership of the set; the pointer is borrowed for the call.
const OdRxObject* PickSetArg(const Value& v)
{
    if (!IsKind(v, Kind::PickSet))
        Fail(Tr("bad argument type: lselsetp %1").arg(Prin1(v)));
    return v->object.get();
}

// ---- association lists and group-coded chains ----

// (code . value), or (code x y z) for a point.
Value GroupPair(Interpreter& lisp, const OdResBuf* item)
{
    // Joining the code onto a point's list is what gives (10 1.0 2.0 3.0) and not a nested list.
    return Cons(MakeInt(item->restype()), FromResBuf(lisp, item));
}

// The association list of a group-coded chain. Extended data after the -3
// marker is gathered by application: (-3 ("APP" (1000 . "text") ...) ...).
Value AssocList(Interpreter& lisp, const OdResBuf* chain)
{
    Args pairs;
    const OdResBuf* item = chain;
    // Bare pointers are enough for the walk, as the caller holds the chain and each item holds the
    // next.
    for (; item && item->restype() != kXDataMarker; item = item->next().get())
        pairs.push_back(GroupPair(lisp, item));
    // An item left over here is the marker, since the loop ends either there or at the end of the
    // chain.
    if (item) {
        Args applications;
        Args current;
        // Files the application gathered so far. The empty check matters at the first 1001, when
        // nothing has been gathered yet.
        auto close = [&]() {
            if (!current.empty())
                applications.push_back(List(current));
            current.clear();
        };
        for (item = item->next().get(); item; item = item->next().get()) {
            if (item->restype() == kXDataApplication) {
                close();
                current.push_back(MakeString(item->getString().qString()));
            } else if (!current.empty()) {
                current.push_back(GroupPair(lisp, item));
            }
        }
        // No 1001 follows the last application, so it is filed here. The items -3, 1001 "A", 1000
        // "x", 1001 "B" become (-3 ("A" (1000 . "x")) ("B")).
        close();
        pairs.push_back(Cons(MakeInt(kXDataMarker), List(applications)));
    }
    return List(pairs);
}

// Rebuilds the pair for the message, so the user sees it as written. It does not return, which
// lets GroupItem end without a value.
[[noreturn]] void BadGroup(int code, const Value& value)
{
    Fail(Tr("bad DXF group: %1").arg(Prin1(Cons(MakeInt(code), value))));
}

// Whether the value is of a kind the group code holds; codes the drawing
// gives no kind (filter operators, extended data) take any value.
bool Suits(int code, const Value& value)
{
    double xyz[3];
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
    case OdDxfCode::Handle:
    case OdDxfCode::BinaryChunk:
    // Handles, binary data and 64-bit integers travel as text; a LISP integer is passed on as 32
    // bits and could not hold the last of these.
    case OdDxfCode::Integer64: return IsKind(value, Kind::String);
    case OdDxfCode::Bool:
    case OdDxfCode::Integer8:
    case OdDxfCode::Integer16:
    case OdDxfCode::Integer32: return IsKind(value, Kind::Int);
    case OdDxfCode::Double:
    // Integers are accepted too, so (40 . 5) passes as well as (40 . 5.0).
    case OdDxfCode::Angle: return IsNumber(value);
    // A single number is allowed besides a point of coordinates.
    case OdDxfCode::Point: return IsPointList(value, xyz) || IsNumber(value);
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId: return IsKind(value, Kind::Ename) || IsKind(value, Kind::String);
    default: return true;
    }
}

// The item of one (code . value) pair.
OdResBufPtr GroupItem(int code, const Value& value)
{
    double xyz[3];
    // A nil value gives an item that has a code and no content. It must be caught first, because
    // the lines below read the value's kind.
    if (!value)
        return OdResBuf::newRb(code);
    // Only codes from 0 to 4999 are held against their kind. Negative codes and those from 5000 up
    // skip this test but still need a value that the lines below can turn into an item.
    if (code >= 0 && code < 5000 && !Suits(code, value))
        BadGroup(code, value);
    // Tested before the switch: a point is a cons, and the switch has no case for one.
    if (IsPointList(value, xyz))
        return OdResBuf::newRb(code, OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    switch (value->kind) {
    case Kind::Int: return OdResBuf::newRb(code, OdInt32(value->integer));
    case Kind::Real: return OdResBuf::newRb(code, value->real);
    case Kind::String: return OdResBuf::newRb(code, OdString(value->text));
    case Kind::Ename: return OdResBuf::newRb(code, value->id);
    default: break;
    }
    // Reached by symbols, by lists that are not points and by selection sets, none of which can be
    // a group's value.
    BadGroup(code, value);
}

// Links the item and moves the caller's tail to it. The tail is a bare pointer; the item lives on
// because its predecessor now holds it, so the head of the chain must be kept in a smart pointer.
void AppendItem(OdResBuf*& tail, OdResBufPtr item)
{
    tail->setNext(item.get());
    tail = item.get();
}

// The group-coded chain of an association list; the extended data of a
// (-3 ("APP" ...) ...) entry follows its marker as 1001 and the application's groups.
OdResBufPtr GroupChain(const Value& list)
{
    Args pairs;
    // An empty list is refused as well, so a chain returned from here has at least one item.
    if (!ListToArgs(list, pairs) || pairs.empty())
        Fail(Tr("bad argument type: consp %1").arg(Prin1(list)));
    // A placeholder in front of the real items, so that appending needs no special case for an
    // empty chain. It is left behind by returning what follows it.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (const Value& pair : pairs) {
        if (!IsKind(pair, Kind::Cons) || !IsKind(pair->car, Kind::Int))
            Fail(Tr("bad DXF group: %1").arg(Prin1(pair)));
        const int code = pair->car->integer;
        if (code != kXDataMarker) {
            AppendItem(tail, GroupItem(code, pair->cdr));
            continue;
        }
        // The marker goes in first and the applications after it. (-3 ("APP" (1000 . "x")))
        // becomes the items -3, 1001 "APP", 1000 "x", the reverse of what AssocList does.
        AppendItem(tail, OdResBuf::newRb(kXDataMarker));
        Args applications;
        if (!ListToArgs(pair->cdr, applications))
            Fail(Tr("bad DXF group: %1").arg(Prin1(pair)));
        for (const Value& application : applications) {
            Args groups;
            // The application's name must be the first entry; an entry without one is refused,
            // whatever groups it holds.
            if (!ListToArgs(application, groups) || groups.empty() || !IsKind(groups[0], Kind::String))
                Fail(Tr("bad DXF group: %1").arg(Prin1(application)));
            AppendItem(tail, OdResBuf::newRb(kXDataApplication, OdString(groups[0]->text)));
            for (size_t i = 1; i < groups.size(); ++i) {
                if (!IsKind(groups[i], Kind::Cons) || !IsKind(groups[i]->car, Kind::Int))
                    Fail(Tr("bad DXF group: %1").arg(Prin1(groups[i])));
                // Goes through GroupItem as ordinary groups do, so the same rules for values hold
                // here.
                AppendItem(tail, GroupItem(groups[i]->car->integer, groups[i]->cdr));
            }
        }
    }
    return head->next();
}

// A list of names as a chain of strings (the applications entget asks for).
OdResBufPtr NameChain(const Value& list)
{
    Args names;
    if (!ListToArgs(list, names))
        Fail(Tr("bad argument type: listp %1").arg(Prin1(list)));
    // The same placeholder as in GroupChain. Here an empty list is allowed and gives a null chain.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (const Value& name : names)
        AppendItem(tail, OdResBuf::newRb(OdResBuf::kRtString, OdString(StringArg(name))));
    return head->next();
}

// Needs both a good result and an id that is not null. The id comes by reference, so callers can
// fill it in the call that makes the first argument: it is read here, after both arguments are
// evaluated.
Value EnameOr(int result, const OdDbObjectId& id)
{
    return Done(result) && !id.isNull() ? MakeEname(id) : Value();
}

// ---- entities ----

Value Entget(Interpreter& lisp, const Args& args)
{
    // The argument is checked before the drawing is looked up, so a wrong type is an error even
    // where there is no document. Most functions below keep this order.
    const OdDbObjectId& id = EnameArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    if (!drawing)
        return Value();
    // Declared outside the if, because EntGet is given a bare pointer and the chain has to live
    // until that call is over.
    OdResBufPtr applications;
    const bool withXData = args.size() > 1 && args[1];
    if (withXData)
        applications = NameChain(args[1]);
    OdResBufPtr chain = drawing->EntGet(id, withXData ? applications.get() : nullptr);
    return chain.isNull() ? Value() : AssocList(lisp, chain.get());
}

// Converts the list before it looks for the drawing, so a malformed list fails in any case. The
// answer is the argument itself and not a list read back from the drawing.
Value Entmod(Interpreter& lisp, const Args& args)
{
    OdResBufPtr chain = GroupChain(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    return drawing && Done(drawing->EntMod(chain.get())) ? args[0] : Value();
}

// The common part of entmake and entmakex. A null id is the one sign of failure, whether the
// argument was missing, there was no drawing or the drawing refused.
OdDbObjectId Make(Interpreter& lisp, const Args& args)
{
    OdDbObjectId made;
    if (args.empty() || !args[0])
        return made;
    OdResBufPtr chain = GroupChain(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    if (!drawing || !Done(drawing->EntMake(chain.get(), made)))
        made = OdDbObjectId();
    return made;
}

// (entmake list): the list when an entity was made (or a complex one ended).
Value Entmake(Interpreter& lisp, const Args& args)
{
    const OdDbObjectId made = Make(lisp, args);
    return made.isNull() ? Value() : args[0];
}

// Differs from entmake just in its answer: the new entity's name and not the list.
Value Entmakex(Interpreter& lisp, const Args& args)
{
    const OdDbObjectId made = Make(lisp, args);
    return made.isNull() ? Value() : MakeEname(made);
}

Value Entdel(Interpreter& lisp, const Args& args)
{
    const OdDbObjectId& id = EnameArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    return drawing && Done(drawing->EntDel(id)) ? args[0] : Value();
}

Value Entnext(Interpreter& lisp, const Args& args)
{
    // A null id stands for no starting entity, which is what a missing argument and nil both give.
    const OdDbObjectId after = args.empty() || !args[0] ? OdDbObjectId() : EnameArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdDbObjectId next;
    return drawing ? EnameOr(drawing->EntNext(after, next), next) : Value();
}

Value Entlast(Interpreter& lisp, const Args&)
{
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdDbObjectId last;
    return drawing ? EnameOr(drawing->EntLast(last), last) : Value();
}

// The view draws every change as it is made: updating an entity only
// confirms that it is there to be drawn.
Value Entupd(Interpreter& lisp, const Args& args)
{
    // Reads the entity without extended data and throws the data away; just whether there was any
    // counts.
    const OdDbObjectId& id = EnameArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    return drawing && !drawing->EntGet(id, nullptr).isNull() ? args[0] : Value();
}

// Turns a handle written as text into an entity name, or nil when the drawing knows no such
// handle.
Value Handent(Interpreter& lisp, const Args& args)
{
    const QString& handle = StringArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdDbObjectId id;
    return drawing ? EnameOr(drawing->HandEnt(handle, id), id) : Value();
}

// ---- selection sets ----

// A filter: a list of (code . value) pairs.
bool IsFilter(const Value& v)
{
    // Looks at the first pair alone; GroupChain checks the others later. A list of points with
    // whole coordinates, such as ((1 2) (3 4)), has this shape too, which is why Ssget needs more
    // than this test.
    return IsKind(v, Kind::Cons) && IsKind(v->car, Kind::Cons) && IsKind(v->car->car, Kind::Int);
}

// (ssget [mode] [point [point]] [points] [filter])
Value Ssget(Interpreter& lisp, const Args& args)
{
    // The arguments still to be read are those from at up to end: the mode is taken off the front
    // and the filter off the back, and what is left between them is points.
    size_t at = 0;
    QString mode;
    if (at < args.size() && IsKind(args[at], Kind::String))
        mode = args[at++]->text;
    // A polygon or a fence reads one list of points, which may look like a
    // filter; a filter is the argument after it.
    const QString key = mode.toUpper().remove(QLatin1Char('_'));
    const bool readsList = key == QLatin1String("F") || key == QLatin1String("CP") || key == QLatin1String("WP");
    Value filter;
    size_t end = args.size();
    double xyz[3];
    // In the list modes, anything behind the first argument after the mode is the filter: (ssget
    // "CP" pts) has none, (ssget "CP" pts f) has f. In the other modes the last argument is the
    // filter if it has the shape of one and is not a point.
    if (readsList ? end > at + 1 : (end > at && IsFilter(args[end - 1]) && !IsPointList(args[end - 1], xyz)))
        filter = args[--end];
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (; at < end; ++at) {
        Args points;
        // The single point is tried first, because a point is itself a list and would otherwise be
        // taken apart as a list of points. Both kinds end up as point items in one flat chain, and
        // nil arguments are skipped.
        if (IsPointList(args[at], xyz)) {
            AppendItem(tail, OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(xyz[0], xyz[1], xyz[2])));
        } else if (args[at] && ListToArgs(args[at], points)) {
            for (const Value& point : points) {
                if (!IsPointList(point, xyz))
                    Fail(Tr("bad point argument: %1").arg(Prin1(point)));
                AppendItem(tail, OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(xyz[0], xyz[1], xyz[2])));
            }
        } else if (args[at]) {
            Fail(Tr("bad point argument: %1").arg(Prin1(args[at])));
        }
    }
    OdResBufPtr filterChain = filter ? GroupChain(filter) : OdResBufPtr();
    CHmLispDrawing* drawing = DrawingOf(lisp);
    if (!drawing)
        return Value();
    OdRxObjectPtr set;
    const int result = drawing->SsGet(mode, head->next().get(), filterChain.get(), set);
    // A cancelled selection goes through Cancel and is not reported as an ordinary nil, so a
    // program does not take it for a selection that found nothing.
    if (result == CHmLispDrawing::kCancelled)
        Cancel();
    return Done(result) && !set.isNull() ? MakePickSet(set.get()) : Value();
}

Value Sslength(Interpreter& lisp, const Args& args)
{
    const OdRxObject* set = PickSetArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    int32_t count = 0;
    return drawing && Done(drawing->SsLength(set, count)) ? MakeInt(count) : Value();
}

Value Ssname(Interpreter& lisp, const Args& args)
{
    const OdRxObject* set = PickSetArg(args[0]);
    // The index may be a real number and is cut to a whole one: 1.9 names the item at 1.
    const double index = NumberArg(args[1]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdDbObjectId id;
    // The range is checked while the index is still a double, since converting one too large for
    // int32_t is undefined in C++. A negative index gives nil, not an error.
    if (!drawing || index < 0 || index > double(INT32_MAX))
        return Value();
    return EnameOr(drawing->SsName(set, int32_t(index), id), id);
}

// Both arguments are optional: a missing or nil entity is passed as a null id and a missing or nil
// set as a null pointer, and the drawing decides what to make of them.
Value Ssadd(Interpreter& lisp, const Args& args)
{
    const OdDbObjectId id = args.empty() || !args[0] ? OdDbObjectId() : EnameArg(args[0]);
    const OdRxObject* set = args.size() > 1 && args[1] ? PickSetArg(args[1]) : nullptr;
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdRxObjectPtr out;
    if (!drawing || !Done(drawing->SsAdd(id, set, out)) || out.isNull())
        return Value();
    // With a set given, the answer is the caller's own value, so variables that hold it go on
    // naming the same set. A new value is made only when no set was passed.
    return set ? args[1] : MakePickSet(out.get());
}

// Answers the set on success and nil when the drawing could not take the entity out.
Value Ssdel(Interpreter& lisp, const Args& args)
{
    const OdDbObjectId& id = EnameArg(args[0]);
    const OdRxObject* set = PickSetArg(args[1]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    return drawing && Done(drawing->SsDel(id, set)) ? args[1] : Value();
}

// Answers the entity's name and not T, so the result can be used directly.
Value Ssmemb(Interpreter& lisp, const Args& args)
{
    const OdDbObjectId& id = EnameArg(args[0]);
    const OdRxObject* set = PickSetArg(args[1]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    return drawing && Done(drawing->SsMemb(id, set)) ? args[0] : Value();
}

// (sssetfirst gripset [pickset]): the pick-first set becomes pickset (nil
// clears it); the answer is the list of the two arguments.
Value Sssetfirst(Interpreter& lisp, const Args& args)
{
    // Just this argument reaches the drawing; the first one is handed back in the answer and not
    // acted on.
    const Value pickset = args.size() > 1 ? args[1] : Value();
    const OdRxObject* set = pickset ? PickSetArg(pickset) : nullptr;
    CHmLispDrawing* drawing = DrawingOf(lisp);
    if (!drawing || !Done(drawing->SsSetFirst(set)))
        return Value();
    return List({args[0], pickset});
}

// ---- symbol tables and the environment ----

Value Tblnext(Interpreter& lisp, const Args& args)
{
    const QString& table = StringArg(args[0]);
    // Any second argument other than nil asks the drawing to start the table again. The place
    // reached in a table is not kept here but behind TblNext, so it carries over from one call to
    // the next.
    const bool rewind = args.size() > 1 && args[1];
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdResBufPtr chain = drawing ? drawing->TblNext(table, rewind) : OdResBufPtr();
    return chain.isNull() ? Value() : AssocList(lisp, chain.get());
}

Value Tblsearch(Interpreter& lisp, const Args& args)
{
    const QString& table = StringArg(args[0]);
    const QString& name = StringArg(args[1]);
    // The flag is passed on with the search and does not change the answer's form, which is the
    // same association list that entget gives.
    const bool next = args.size() > 2 && args[2];
    CHmLispDrawing* drawing = DrawingOf(lisp);
    OdResBufPtr chain = drawing ? drawing->TblSearch(table, name, next) : OdResBufPtr();
    return chain.isNull() ? Value() : AssocList(lisp, chain.get());
}

// What kept an environment value from being read or written, on a line of
// its own; the function still answers nil, as for a value not there.
void TellRefused(Interpreter& lisp, const QString& what, const QString& name, const QString& why)
{
    // An empty reason means a plain failure, such as a value not there, and is passed over in
    // silence.
    if (!why.isEmpty())
        lisp.Output(QStringLiteral("\n") + Tr("%1 \"%2\" refused: %3").arg(what, name, why) + QLatin1Char('\n'));
}

// The document's environment values; a name it keeps none for is looked up
// in the program's own environment.
Value Getenv(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    QString value;
    QString why;
    if (drawing && Done(drawing->GetEnv(name, value, why)))
        return MakeString(value);
    TellRefused(lisp, QStringLiteral("getenv"), name, why);
    // The Qt environment functions take the name as a plain character string, so it is converted
    // once and kept for both calls.
    const QByteArray local = name.toLocal8Bit();
    // Asking first whether the variable is set tells a variable with an empty value, which gives
    // an empty string, from a missing one, which gives nil.
    if (!local.isEmpty() && qEnvironmentVariableIsSet(local.constData()))
        return MakeString(qEnvironmentVariable(local.constData()));
    return Value();
}

// Writes to the document's values alone; the program's own environment, which getenv falls back
// on, is not changed. The answer is the value, or nil when it was not stored.
Value Setenv(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    const QString& value = StringArg(args[1]);
    CHmLispDrawing* drawing = DrawingOf(lisp);
    QString why;
    if (drawing && Done(drawing->SetEnv(name, value, why)))
        return args[1];
    TellRefused(lisp, QStringLiteral("setenv"), name, why);
    return Value();
}

// The same text that princ writes, returned as a string and not sent to the command line.
Value PrincToString(Interpreter&, const Args& args)
{
    return MakeString(Princ(args[0]));
}

// As above with the text of prin1, which writes strings in the quoted form that read can take
// back.
Value Prin1ToString(Interpreter&, const Args& args)
{
    return MakeString(Prin1(args[0]));
}

// The last two columns are the least and greatest argument count. Functions with optional
// arguments test the size, the others index directly, so lowering a minimum here means adding a
// test there.
const Builtin kDrawing[] = {
    {"entget", &Entget, nullptr, 1, 2},
    {"entmod", &Entmod, nullptr, 1, 1},
    {"entmake", &Entmake, nullptr, 0, 1},
    {"entmakex", &Entmakex, nullptr, 0, 1},
    {"entdel", &Entdel, nullptr, 1, 1},
    {"entnext", &Entnext, nullptr, 0, 1},
    {"entlast", &Entlast, nullptr, 0, 0},
    {"entupd", &Entupd, nullptr, 1, 1},
    {"handent", &Handent, nullptr, 1, 1},
    {"ssget", &Ssget, nullptr, 0, 4},
    {"sslength", &Sslength, nullptr, 1, 1},
    {"ssname", &Ssname, nullptr, 2, 2},
    {"ssadd", &Ssadd, nullptr, 0, 2},
    {"ssdel", &Ssdel, nullptr, 2, 2},
    {"ssmemb", &Ssmemb, nullptr, 2, 2},
    {"sssetfirst", &Sssetfirst, nullptr, 1, 2},
    {"tblnext", &Tblnext, nullptr, 1, 2},
    {"tblsearch", &Tblsearch, nullptr, 2, 3},
    {"getenv", &Getenv, nullptr, 1, 1},
    {"setenv", &Setenv, nullptr, 2, 2},
    {"vl-princ-to-string", &PrincToString, nullptr, 1, 1},
    {"vl-prin1-to-string", &Prin1ToString, nullptr, 1, 1},
};

} // namespace

void RegisterDrawingFunctions(Interpreter& lisp)
{
    lisp.Define(kDrawing, int(sizeof(kDrawing) / sizeof(kDrawing[0])));
}

} // namespace HmLisp
