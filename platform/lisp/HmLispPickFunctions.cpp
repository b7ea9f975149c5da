// Picking objects from LISP: (entsel [prompt]) and (nentsel [prompt]).

#include "lisp/HmLispInterpreter.h"

#include "drawing/OdGeMatrix3d.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmUcs.h"

namespace HmLisp {

namespace {

// A pick through the document's user input; nil when nothing was picked.
Value Pick(Interpreter& lisp, const Args& args, bool nested)
{
    const QString prompt = args.empty() ? QString() : StringArg(args[0]);
    CHmDocument* document = lisp.Document();
    CHmUserIO* io = document ? document->GetHmUserIO() : nullptr;
    if (!io)
        return Value();
    CHmUserIO::PickedEntity picked;
    if (io->PickEntity(CHmString(prompt), nested, picked) != 5100 || picked.id.isNull())
        return Value();
    // The picked point as the program's points go: in the user system.
    const Value at = PointList(CHmUcs::Of(lisp.Database()).FromWorld(picked.point));
    if (!nested || picked.containers.empty())
        return List({MakeEname(picked.id), at});
    // The transform as four points: the block's x, y and z axes in the
    // world, then its origin; the containers innermost first.
    const OdGeMatrix3d& m = picked.transform;
    Args rows;
    for (int column = 0; column < 4; ++column)
        rows.push_back(List({MakeReal(m(0, column)), MakeReal(m(1, column)), MakeReal(m(2, column))}));
    Args containers;
    for (int i = int(picked.containers.size()) - 1; i >= 0; --i)
        containers.push_back(MakeEname(picked.containers[i]));
    return List({MakeEname(picked.id), at, List(rows), List(containers)});
}

Value Entsel(Interpreter& lisp, const Args& args)
{
    return Pick(lisp, args, false);
}

Value Nentsel(Interpreter& lisp, const Args& args)
{
    return Pick(lisp, args, true);
}

const Builtin kPick[] = {
    {"entsel", &Entsel, nullptr, 0, 1},
    {"nentsel", &Nentsel, nullptr, 0, 1},
};

} // namespace

void RegisterPickFunctions(Interpreter& lisp)
{
    lisp.Define(kPick, int(sizeof(kPick) / sizeof(kPick[0])));
}

} // namespace HmLisp
