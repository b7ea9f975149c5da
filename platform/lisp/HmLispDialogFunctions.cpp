// Dialog-language dialogs from LISP: load_dialog and new_dialog open them,
// start_dialog runs them, and actions written as LISP text see the tile in
// $key, $value, $reason, $data, $x and $y. The functions act on the newest
// dialog not yet run to its end, as programs written for them expect.

#include "lisp/HmLispInterpreter.h"

#include "dcl/CHmDclEngine.h"

#include <QFileInfo>

namespace HmLisp {

namespace {

// One engine serves the whole process. The current dialog and the list or image being filled are
// kept there and not here, so all interpreters share them.
CHmDclEngine& Engine()
{
    return CHmDclEngine::Instance();
}

// A name in the working folder as it is; any other through the search
// that load uses.
QString FindDialogFile(Interpreter& lisp, const QString& name)
{
    const QFileInfo info(name);
    // A relative name that is a folder, or is not there, goes on to the search, as does an
    // absolute name.
    if (info.isRelative() && info.isFile())
        return info.absoluteFilePath();
    return FindProgramFile(lisp, name, QStringLiteral(".dcl"));
}

// Runs an action's LISP text with the tile's facts bound; errors are
// reported as a typed expression's are and leave the dialog open.
void RunAction(Interpreter& lisp, const QString& text, const CHmDclEvent& event)
{
    // These are plain globals and are not put back afterwards: they keep the facts of the latest
    // action until the next one overwrites them. The names are in upper case, as other symbol
    // names in this code are.
    lisp.SetGlobal(QStringLiteral("$KEY"), MakeString(event.key));
    lisp.SetGlobal(QStringLiteral("$VALUE"), MakeString(event.value));
    lisp.SetGlobal(QStringLiteral("$REASON"), MakeInt(event.reason));
    // Empty data reads as nil, so LISP code can test $data directly, while an empty value stays an
    // empty string.
    lisp.SetGlobal(QStringLiteral("$DATA"), event.data.isEmpty() ? Value() : MakeString(event.data));
    lisp.SetGlobal(QStringLiteral("$X"), MakeInt(event.x));
    lisp.SetGlobal(QStringLiteral("$Y"), MakeInt(event.y));
    Value ignored;
    // The value of the action's text is dropped; an action works through its side effects, such as
    // done_dialog.
    lisp.EvaluateText(text, ignored);
}

// Gives the engine one callback for actions that come as text. It captures a bare pointer, so the
// interpreter must outlive the dialogs that use it; CloseDialogs is there to end them.
std::function<void(const QString&, const CHmDclEvent&)> TextActions(Interpreter& lisp)
{
    Interpreter* target = &lisp;
    return [target](const QString& text, const CHmDclEvent& event) { RunAction(*target, text, event); };
}

// Zero means that no dialog is open, which StartDialog tests for. The other functions pass the
// number on and leave it to the engine to refuse.
int Current()
{
    return Engine().CurrentDialog();
}

// Answers the handle that new_dialog takes as its second argument, or -1 after telling the reason
// on the command line. Neither a missing file nor a faulty one raises a LISP error.
Value LoadDialog(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    // An empty name skips the search and is reported as not found.
    const QString path = name.isEmpty() ? QString() : FindDialogFile(lisp, name);
    if (path.isEmpty()) {
        lisp.Output(QLatin1Char('\n') + Tr("Dialog file \"%1\" not found.").arg(name) + QLatin1Char('\n'));
        return MakeInt(-1);
    }
    int handle = 0;
    CHmDclError error;
    if (Engine().LoadDialog(path, handle, &error) != CHmDclEngine::kOk) {
        lisp.Output(QLatin1Char('\n') + error.Text() + QLatin1Char('\n'));
        return MakeInt(-1);
    }
    return MakeInt(handle);
}

Value UnloadDialog(Interpreter&, const Args& args)
{
    Engine().UnloadDialog(IntArg(args[0]));
    return Value();
}

// Creates the dialog without running it, so a program can set tiles and actions before
// start_dialog. The answer is T or nil; the dialog's number stays with the engine and is asked for
// again through Current.
Value NewDialog(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[0]);
    const int file = IntArg(args[1]);
    CHmDclCallback fallback;
    // With a nil or empty action text the callback stays empty, and the engine is handed no
    // default action.
    if (args.size() > 2 && args[2]) {
        const QString text = StringArg(args[2]);
        Interpreter* target = &lisp;
        // The text is captured by value because the callback runs long after this call's arguments
        // are gone.
        if (!text.isEmpty())
            fallback = [target, text](const CHmDclEvent& event) { RunAction(*target, text, event); };
    }
    // (-1, -1) stands for no given position. A fourth argument that is not a point leaves it so,
    // and fractions are cut off: 10.9 becomes 10.
    QPoint at(-1, -1);
    double xyz[3] = {-1, -1, 0};
    if (args.size() > 3 && IsPointList(args[3], xyz))
        at = QPoint(int(xyz[0]), int(xyz[1]));
    int dialog = 0;
    // The interpreter's address marks the dialog's owner, the same address that CloseDialogs
    // passes later.
    return lisp.Bool(Engine().NewDialog(name, file, fallback, TextActions(lisp), dialog, &at, &lisp)
                     == CHmDclEngine::kOk);
}

// Runs the newest dialog and answers its status. With no dialog open this is an error, whereas a
// dialog that cannot be shown gives a message and still a status.
Value StartDialog(Interpreter& lisp, const Args&)
{
    const int dialog = Current();
    if (!dialog)
        Fail(Tr("no dialog to start"));
    // Zero is the status unless the engine writes another one.
    int status = 0;
    if (Engine().StartDialog(dialog, status) != CHmDclEngine::kOk)
        lisp.Output(QLatin1Char('\n') + Tr("The dialog cannot be shown without the program's window; it ends as cancelled.")
                    + QLatin1Char('\n'));
    // Polled before the status is handed back, so that a break pending from the dialog is dealt
    // with before the program goes on.
    lisp.PollBreak();
    return MakeInt(status);
}

// Without an argument the status is 0. On success the answer is the dialog's position as a list (x
// y), which a program can keep and give to new_dialog as its fourth argument.
Value DoneDialog(Interpreter&, const Args& args)
{
    const int dialog = Current();
    int status = 0;
    if (!args.empty())
        status = IntArg(args[0]);
    QPoint at;
    if (Engine().DoneDialog(dialog, status, &at) != CHmDclEngine::kOk)
        return Value();
    return List({MakeInt(at.x()), MakeInt(at.y())});
}

// Takes no dialog number, as it is not aimed at the current dialog alone.
Value TermDialog(Interpreter&, const Args&)
{
    Engine().TermDialog();
    return Value();
}

// Ties LISP text to a tile of the current dialog. The text is copied into the callback and is read
// and evaluated anew through RunAction each time the tile fires, so a mistake in it shows up then
// and not here.
Value ActionTile(Interpreter& lisp, const Args& args)
{
    const QString text = StringArg(args[1]);
    Interpreter* target = &lisp;
    auto action = [target, text](const CHmDclEvent& event) { RunAction(*target, text, event); };
    return lisp.Bool(Engine().ActionTile(Current(), StringArg(args[0]), action) == CHmDclEngine::kOk);
}

Value SetTile(Interpreter&, const Args& args)
{
    if (Engine().SetTile(Current(), StringArg(args[0]), StringArg(args[1])) != CHmDclEngine::kOk)
        return Value();
    return args[1];
}

// A tile with an empty value gives an empty string; nil means that the engine could not answer.
Value GetTile(Interpreter&, const Args& args)
{
    QString value;
    if (Engine().GetTile(Current(), StringArg(args[0]), value) != CHmDclEngine::kOk)
        return Value();
    return MakeString(value);
}

Value GetAttr(Interpreter&, const Args& args)
{
    QString value;
    if (Engine().GetAttr(Current(), StringArg(args[0]), StringArg(args[1]), value) != CHmDclEngine::kOk)
        return Value();
    return MakeString(value);
}

// The engine's result is not looked at, so the answer is nil either way.
Value ModeTile(Interpreter&, const Args& args)
{
    Engine().ModeTile(Current(), StringArg(args[0]), IntArg(args[1]));
    return Value();
}

// Opens a list for the add_list calls that follow. (start_list "names") is the same as (start_list
// "names" 3 0).
Value StartList(Interpreter&, const Args& args)
{
    const int operation = args.size() > 1 ? IntArg(args[1]) : 3;
    const int index = args.size() > 2 ? IntArg(args[2]) : 0;
    if (Engine().StartList(Current(), StringArg(args[0]), operation, index) != CHmDclEngine::kOk)
        return Value();
    return args[0];
}

// Names no tile: the engine adds to the list opened last by start_list, so the order start_list,
// add_list, end_list has to be kept.
Value AddList(Interpreter&, const Args& args)
{
    if (Engine().AddList(StringArg(args[0])) != CHmDclEngine::kOk)
        return Value();
    return args[0];
}

Value EndList(Interpreter&, const Args&)
{
    Engine().EndList();
    return Value();
}

// Shared by dimx_tile and dimy_tile, with x choosing the width. A tile 100 wide gives 99, the last
// column that can be drawn on.
Value Dimension(const Args& args, bool x)
{
    int width = 0;
    int height = 0;
    if (Engine().DimensionsTile(Current(), StringArg(args[0]), width, height) != CHmDclEngine::kOk)
        return Value();
    // Image coordinates run from 0 to one less than the size.
    return MakeInt((x ? width : height) - 1);
}

Value DimxTile(Interpreter&, const Args& args)
{
    return Dimension(args, true);
}

Value DimyTile(Interpreter&, const Args& args)
{
    return Dimension(args, false);
}

// Opens an image tile for drawing. The fill, vector and slide functions name no tile, so they
// belong between this call and end_image.
Value StartImage(Interpreter&, const Args& args)
{
    if (Engine().StartImage(Current(), StringArg(args[0])) != CHmDclEngine::kOk)
        return Value();
    return args[0];
}

// The five integers go to the engine in the order given, and the fifth is the answer on success.
Value FillImage(Interpreter&, const Args& args)
{
    if (Engine().FillImage(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]), IntArg(args[4]))
        != CHmDclEngine::kOk)
        return Value();
    return args[4];
}

Value VectorImage(Interpreter&, const Args& args)
{
    if (Engine().VectorImage(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]), IntArg(args[4]))
        != CHmDclEngine::kOk)
        return Value();
    return args[4];
}

// A slide is looked for as a program file is; a missing or faulty one is
// told on the command line and leaves the image as it was.
Value SlideImage(Interpreter& lisp, const Args& args)
{
    const QString& name = StringArg(args[4]);
    QString path = name.isEmpty() ? QString() : FindProgramFile(lisp, name, QStringLiteral(".sld"));
    // When the search finds nothing, the name goes to the engine as written, so the engine's own
    // error text is the one shown.
    if (path.isEmpty())
        path = name;
    QString error;
    if (Engine().SlideImage(IntArg(args[0]), IntArg(args[1]), IntArg(args[2]), IntArg(args[3]), path, &error)
        != CHmDclEngine::kOk) {
        lisp.Output(QLatin1Char('\n') + error + QLatin1Char('\n'));
        return Value();
    }
    return args[4];
}

Value EndImage(Interpreter&, const Args&)
{
    Engine().EndImage();
    return Value();
}

Value ClientDataTile(Interpreter&, const Args& args)
{
    Engine().ClientDataTile(Current(), StringArg(args[0]), StringArg(args[1]));
    return Value();
}

// The counts let the functions index their required arguments without a check; just the optional
// ones are tested by size.
const Builtin kDialog[] = {
    {"load_dialog", &LoadDialog, nullptr, 1, 1},
    {"unload_dialog", &UnloadDialog, nullptr, 1, 1},
    {"new_dialog", &NewDialog, nullptr, 2, 4},
    {"start_dialog", &StartDialog, nullptr, 0, 0},
    {"done_dialog", &DoneDialog, nullptr, 0, 1},
    {"term_dialog", &TermDialog, nullptr, 0, 0},
    {"action_tile", &ActionTile, nullptr, 2, 2},
    {"set_tile", &SetTile, nullptr, 2, 2},
    {"get_tile", &GetTile, nullptr, 1, 1},
    {"get_attr", &GetAttr, nullptr, 2, 2},
    {"mode_tile", &ModeTile, nullptr, 2, 2},
    {"start_list", &StartList, nullptr, 1, 3},
    {"add_list", &AddList, nullptr, 1, 1},
    {"end_list", &EndList, nullptr, 0, 0},
    {"dimx_tile", &DimxTile, nullptr, 1, 1},
    {"dimy_tile", &DimyTile, nullptr, 1, 1},
    {"start_image", &StartImage, nullptr, 1, 1},
    {"fill_image", &FillImage, nullptr, 5, 5},
    {"vector_image", &VectorImage, nullptr, 5, 5},
    {"slide_image", &SlideImage, nullptr, 5, 5},
    {"end_image", &EndImage, nullptr, 0, 0},
    {"client_data_tile", &ClientDataTile, nullptr, 2, 2},
};

} // namespace

void CloseDialogs(Interpreter& lisp)
{
    // Must run before the interpreter goes away, since the callbacks of its dialogs hold a bare
    // pointer to it.
    Engine().CloseDialogsOf(&lisp);
}

void RegisterDialogFunctions(Interpreter& lisp)
{
    lisp.Define(kDialog, int(sizeof(kDialog) / sizeof(kDialog[0])));
}

} // namespace HmLisp
