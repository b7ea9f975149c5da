/* A test add-on module that hands the document, view, edit, tool-bar, file
 * and menu-command operations to LISP, so a script can drive them and print
 * what they answer. Built against orlix_addon.h alone. Texts are ASCII here.
 *
 * Result codes come back as 1 (5100) and 0 (-5001); others as they are.
 *   (zd-new name template)   -> code       (zd-open file readonly) -> code
 *   (zd-qsave)               -> code       (zd-saveas file)        -> code
 *   (zd-close mode)          -> code       (zd-docs) / (zd-active) -> list, or the code
 *   (zd-erase)               -> code       (zd-fit [ename])        -> code, the last entity without one
 *   (zd-viewstate)           -> (code document viewport)
 *   (zd-setviewstate n vp)   -> code       (zd-zoomext n)          -> code
 *   (zd-setview cx cy height flags vp) -> code, the view (0 "VIEW") (2 "ZD") (10 cx cy) (40 height) (70 flags)
 *   (zd-activate n)          -> code       (zd-clearundo)          -> code
 *   (zd-menuload file)       -> code       (zd-tbshow name) / (zd-tbhide name) -> code
 *   (zd-tbplace name place)  -> code       (zd-tbdock name)        -> (code place)
 *   (zd-tbvsta flag)         -> code       (zd-tbexists name)      -> (code flag)
 *   (zd-menucmd text)        -> code       (zd-findfile name)      -> (code name)
 *   (zd-findfile-only name)  -> nothing: only the call, so LISP reads its ERRNO next
 *   (zd-getfiled title default extensions flags) -> (code name)
 *   (zd-dialog)              -> (code text): standard dialog 5, then 25 for a table there is none of
 *   (zd-groups) / (zd-matrixbars) -> the tool bars' lists (all, or those in the Tool Matrix), or the code
 *   (zd-menuremove name)     -> code       (zd-tbmatrix name position) -> code
 *   (zd-tbclose name)        -> code       (zd-tbvisible name)     -> (code state)
 *   (zd-tbexpand name flag)  -> code       (zd-tbposition name place x y) -> code
 *   (zd-matrixdock)          -> (code dock)  (zd-setmatrixdock code) -> code
 *   (zd-menufile)            -> (code text)
 *   (zd-decurve [ename])     -> code, the last entity without one
 *   (zd-rgb index)           -> (number code colour): AciToRgb, then AciToRgbInDrawing
 *   (zd-screen element index)-> (set-code get-code index): SetScreenColor, then GetScreenColor
 *   (zd-viewparams n dx dy dz height [sx sy sz]) -> code: view 0 of document n looking along the
 *                            direction, the second vector (the view's right, the x axis unless given)
 *   (zd-tbconfig)            -> code: the tool-bar configuration, once the user has closed it */
#include "module_calls.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

#define TEXT_SIZE 1024

static double Real(const Args* args, int i)
{
    if (i < args->count && args->at[i]->restype == ZEB_RTREAL)
        return args->at[i]->resval.rreal;
    return (double)Int(args, i);
}

static void Copy(const zeb_wchar* text, zeb_wchar* out, size_t size)
{
    size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        out[i] = text[i];
    out[i] = 0;
}

static int CodeAndNumber(int result, int n)
{
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, n, 0));
}

enum
{
    F_NEW = 1, F_OPEN, F_QSAVE, F_SAVEAS, F_CLOSE, F_DOCS, F_ACTIVE, F_ERASE, F_FIT, F_VIEWSTATE, F_SETVIEWSTATE,
    F_ZOOMEXT, F_SETVIEW, F_ACTIVATE, F_CLEARUNDO, F_MENULOAD, F_TBSHOW, F_TBHIDE, F_TBPLACE, F_TBDOCK, F_TBVSTA,
    F_TBEXISTS, F_MENUCMD, F_FINDFILE, F_FINDFILE_ONLY, F_GETFILED, F_DIALOG, F_GROUPS, F_MATRIXBARS, F_MENUREMOVE, F_TBMATRIX,
    F_TBCLOSE, F_TBVISIBLE, F_TBEXPAND, F_TBPOSITION, F_MATRIXDOCK, F_SETMATRIXDOCK, F_MENUFILE, F_DECURVE, F_RGB, F_SCREEN, F_VIEWPARAMS,
    F_TBCONFIG
};

static const char* const kNames[] = {
    NULL, "zd-new", "zd-open", "zd-qsave", "zd-saveas", "zd-close", "zd-docs", "zd-active", "zd-erase", "zd-fit",
    "zd-viewstate", "zd-setviewstate", "zd-zoomext", "zd-setview", "zd-activate", "zd-clearundo", "zd-menuload",
    "zd-tbshow", "zd-tbhide", "zd-tbplace", "zd-tbdock", "zd-tbvsta", "zd-tbexists", "zd-menucmd", "zd-findfile",
    "zd-findfile-only", "zd-getfiled", "zd-dialog", "zd-groups", "zd-matrixbars", "zd-menuremove", "zd-tbmatrix",
    "zd-tbclose", "zd-tbvisible", "zd-tbexpand", "zd-tbposition", "zd-matrixdock", "zd-setmatrixdock", "zd-menufile",
    "zd-decurve", "zd-rgb", "zd-screen", "zd-viewparams", "zd-tbconfig"};

static int SetView(const Args* a)
{
    zeb_wchar view[8], name[8];
    double center[3];
    struct zeb_resbufW* list;
    int result;
    center[0] = Real(a, 0);
    center[1] = Real(a, 1);
    center[2] = 0;
    Widen("VIEW", view, 8);
    Widen("ZD", name, 8);
    list = T->BuildListW(A, ZEB_RTDXF0, view, 2, name, 10, center, 40, Real(a, 2), 70, Int(a, 3), 0);
    result = T->SetViewW(A, list, Int(a, 4));
    T->RelRbW(A, list);
    return Code(result);
}

static int Run(long code, Args* a)
{
    zeb_wchar text[TEXT_SIZE];
    struct zeb_resbufW* list = NULL;
    struct zeb_resbufW picked;
    ZebName last;
    short numbers[2] = {-1, -1};
    int place = -1;
    int32_t colour = -1;
    int result;
    text[0] = 0;
    switch (code) {
    case F_NEW: return Code(T->NewDocumentW(A, Str(a, 0), Str(a, 1)));
    case F_OPEN: return Code(T->OpenDocumentW(A, Str(a, 0), Int(a, 1)));
    case F_QSAVE: return Code(T->QSave(A));
    case F_SAVEAS: return Code(T->SaveAsW(A, Str(a, 0)));
    case F_CLOSE: return Code(T->CloseDocument(A, Int(a, 0)));
    case F_DOCS:
        result = T->GetDocumentsW(A, &list);
        return ListOrCode(result, list);
    case F_ACTIVE:
        result = T->GetActiveDocumentW(A, &list);
        return ListOrCode(result, list);
    case F_ERASE: return Code(T->EraseActiveSpace(A));
    case F_FIT:
    case F_DECURVE:
        if (a->count >= 1 && a->at[0]->restype == ZEB_RTENAME)
            last = a->at[0]->resval.rlname;
        else if (T->EntLast(A, &last) != ZEB_RTNORM)
            return Code(ZEB_RTERROR);
        return Code(code == F_FIT ? T->PolylineSplineFit(A, &last) : T->PolylineDecurve(A, &last));
    case F_VIEWSTATE:
        result = T->GetDocumentViewState(A, &numbers[0], &numbers[1]);
        return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, (int)numbers[0], ZEB_RTLONG,
                                    (int)numbers[1], 0));
    case F_SETVIEWSTATE: return Code(T->SetDocumentViewState(A, Int(a, 0), Int(a, 1)));
    case F_ZOOMEXT: return Code(T->ZoomExtents(A, Int(a, 0)));
    case F_SETVIEW: return SetView(a);
    case F_ACTIVATE: return Code(T->ActivateDocument(A, Int(a, 0)));
    case F_CLEARUNDO: return Code(T->ClearUndo(A));
    case F_MENULOAD: return Code(T->MenuLoadW(A, Str(a, 0)));
    case F_TBSHOW: return Code(T->ToolbarShowW(A, Str(a, 0)));
    case F_TBHIDE: return Code(T->ToolbarHideW(A, Str(a, 0)));
    case F_TBPLACE: return Code(T->ToolbarPlaceW(A, Str(a, 0), Int(a, 1)));
    case F_TBDOCK:
        result = T->ToolbarGetDockW(A, Str(a, 0), &place);
        return CodeAndNumber(result, place);
    case F_TBVSTA: return Code(T->ToolbarVSTAW(A, Int(a, 0)));
    case F_TBCONFIG: return Code(T->ToolbarConfig(A));
    case F_TBEXISTS:
        result = T->ToolbarExistsW(A, Str(a, 0), &place);
        return CodeAndNumber(result, place);
    case F_MENUCMD: return Code(T->MenuCmdW(A, Str(a, 0)));
    case F_FINDFILE:
        result = T->FindFileW(A, Str(a, 0), text);
        return CodeAndText(result, text);
    case F_FINDFILE_ONLY:
        /* The last call of the module: any other (even freeing the
         * arguments) would clear the ERRNO this one leaves. */
        Copy(Str(a, 0), text, TEXT_SIZE);
        T->RelRbW(A, a->list);
        a->list = NULL;
        T->FindFileW(A, text, text + 512);
        return ZEB_RTNORM;
    case F_GETFILED:
        memset(&picked, 0, sizeof(picked));
        result = T->GetFiledW(A, Str(a, 0), Str(a, 1), Str(a, 2), Int(a, 3), &picked);
        Copy(result == ZEB_RTNORM ? picked.resval.rstring : NULL, text, TEXT_SIZE);
        if (result == ZEB_RTNORM)
            T->FreeStringW(A, picked.resval.rstring);
        return CodeAndText(result, text);
    case F_DIALOG:
        Widen("not emptied", text, TEXT_SIZE);
        if (T->DialogServiceOp5(A, text, 0) != ZEB_RTERROR)
            return Code(ZEB_RTNORM);
        result = T->DialogServiceOp25(A, -1, text, TEXT_SIZE);
        return CodeAndText(result, text);
    case F_GROUPS:
        result = T->GetMenuGroupsW(A, &list);
        return ListOrCode(result, list);
    case F_MATRIXBARS:
        result = T->GetToolbarsW(A, &list);
        return ListOrCode(result, list);
    case F_MENUREMOVE: return Code(T->MenuRemoveW(A, Str(a, 0)));
    case F_TBMATRIX: return Code(T->ToolbarDockW(A, Str(a, 0), Int(a, 1)));
    case F_TBCLOSE: return Code(T->ToolbarCloseW(A, Str(a, 0)));
    case F_TBVISIBLE:
        result = T->ToolbarIsVisibleW(A, Str(a, 0), &place);
        return CodeAndNumber(result, place);
    case F_TBEXPAND: return Code(T->ToolbarExpandW(A, Str(a, 0), Int(a, 1)));
    case F_TBPOSITION: return Code(T->ToolbarSetPositionW(A, Str(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), 1, -1));
    case F_MATRIXDOCK:
        result = T->ToolMatrixGetDockW(A, &place);
        return CodeAndNumber(result, place);
    case F_SETMATRIXDOCK: return Code(T->ToolMatrixSetDockW(A, Int(a, 0)));
    case F_MENUFILE:
        Widen("not emptied", text, TEXT_SIZE);
        result = T->GetMenuFileW(A, text, TEXT_SIZE);
        return CodeAndText(result, text);
    case F_RGB:
        place = T->AciToRgb(A, Int(a, 0));
        result = T->AciToRgbInDrawing(A, Int(a, 0), &colour);
        return Answer(T->BuildListW(A, ZEB_RTLONG, place, ZEB_RTLONG, Flag(result), ZEB_RTLONG, (int)colour, 0));
    case F_SCREEN:
        place = T->SetScreenColor(A, Int(a, 0), Int(a, 1));
        result = T->GetScreenColor(A, Int(a, 0), &numbers[0]);
        return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(place), ZEB_RTLONG, Flag(result), ZEB_RTLONG,
                                    (int)numbers[0], 0));
    case F_VIEWPARAMS: {
        const double direction[3] = {Real(a, 1), Real(a, 2), Real(a, 3)};
        const int given = a->count >= 8;
        const double right[3] = {given ? Real(a, 5) : 1, given ? Real(a, 6) : 0, given ? Real(a, 7) : 0};
        const double origin[3] = {0, 0, 0};
        return Code(T->SetViewParameters(A, Int(a, 0), 0, direction, right, origin, Real(a, 4)));
    }
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
