/* A test add-on module that switches the text window, clears the history it
 * shows and drives the status bar's progress display, handed to LISP.
 * Built against orlix_addon.h alone; texts are ASCII.
 *
 *   (zs-text) (zs-page) (zs-graph) (zs-clear)  -> TextScr, TextPage, GraphScr,
 *                                                 ClearTextScreen
 *   (zs-status "caption") (zs-status-a "caption") -> SetStatusTextW / A
 *   (zs-progress n)                              -> SetStatusProgress
 *   (zs-clear-status)                            -> ClearStatusText
 *   (zs-palette "name" "title" area "text")       -> AddPaletteW
 *   (zs-unpalette "name")                        -> RemovePaletteW
 *   (zs-title "text")                            -> SetTitleW
 *   (zs-scroll) -> (result horizontal vertical)     GetScrollBarsW
 *   (zs-set-scroll h v)                          -> SetScrollBarsW
 *   (zs-menu kind "name" "label" "macro")        -> AddContextMenuW
 *   (zs-unmenu kind "name")                      -> RemoveContextMenuW
 *   (zs-button "tool bar" "definition id")       -> AddToolbarButtonW
 *   (zs-place "tool bar" x y)                    -> ToolbarSetPositionW, floating
 *   (zs-reserved) -> (result ERRNO) of each reserved slot of the input,
 *                    graphics, snap and dragging families, in slot order
 * Results come back as 1 (5100) and 0 (-5001). */
#include "module_calls.h"

ZEB_ADDON_MODULE_VERSION

enum
{
    F_TEXT = 1, F_PAGE, F_GRAPH, F_CLEAR, F_STATUS, F_STATUS_A, F_PROGRESS, F_CLEAR_STATUS, F_RESERVED, F_PALETTE,
    F_UNPALETTE, F_TITLE, F_SCROLL, F_SET_SCROLL, F_MENU, F_UNMENU, F_BUTTON, F_PLACE
};

static const char* const kNames[] = {NULL, "zs-text", "zs-page", "zs-graph", "zs-clear", "zs-status",
                                     "zs-status-a", "zs-progress", "zs-clear-status", "zs-reserved", "zs-palette",
                                     "zs-unpalette", "zs-title", "zs-scroll", "zs-set-scroll", "zs-menu",
                                     "zs-unmenu", "zs-button", "zs-place"};

static void Narrow(const zeb_wchar* wide, char* out, size_t size)
{
    size_t i = 0;
    for (; wide && wide[i] && i + 1 < size; ++i)
        out[i] = (char)wide[i];
    out[i] = 0;
}

/* Each reserved slot is called with values it must not read. */
static int Reserved(void)
{
    int values[18];
    int n = 0;
    char text[] = "unused";
#define KEEP(call)                                                                                                    \
    do {                                                                                                              \
        values[n++] = Flag(call);                                                                                     \
        values[n++] = Errno();                                                                                        \
    } while (0)
    KEEP(T->ReservedSlot279(A));
    KEEP(T->ReservedSlot280(A));
    KEEP(T->ReservedSlot286(A));
    KEEP(T->ReservedSlot292(A, NULL, text, NULL));
    KEEP(T->ReservedSlot301(A, text));
    KEEP(T->ReservedSlot302(A, NULL));
    KEEP(T->ReservedSlot353(A, NULL, NULL, text, NULL));
    KEEP(T->ReservedSlot354A(A, text, 1, NULL, NULL, NULL, NULL, NULL, NULL));
    KEEP(T->ReservedSlot355(A, W("unused"), 1, NULL, NULL, NULL, NULL, NULL, NULL));
#undef KEEP
    return Ints(values, n);
}

static int Run(long code, Args* args)
{
    char caption[256];
    switch (code) {
    case F_TEXT: return Code(T->TextScr(A));
    case F_PAGE: return Code(T->TextPage(A));
    case F_GRAPH: return Code(T->GraphScr(A));
    case F_CLEAR: return Code(T->ClearTextScreen(A));
    case F_STATUS: return Code(T->SetStatusTextW(A, Str(args, 0)));
    case F_STATUS_A:
        Narrow(Str(args, 0), caption, sizeof(caption));
        return Code(T->SetStatusTextA(A, caption));
    case F_PROGRESS: return Code(T->SetStatusProgress(A, Int(args, 0)));
    case F_CLEAR_STATUS: return Code(T->ClearStatusText(A));
    case F_RESERVED: return Reserved();
    case F_PALETTE: return Code(T->AddPaletteW(A, Str(args, 0), Str(args, 1), Int(args, 2), Str(args, 3)));
    case F_UNPALETTE: return Code(T->RemovePaletteW(A, Str(args, 0)));
    case F_TITLE: return Code(T->SetTitleW(A, Str(args, 0)));
    case F_SCROLL: {
        int bars[3] = {0, -1, -1};
        bars[0] = Flag(T->GetScrollBarsW(A, &bars[1], &bars[2]));
        return Ints(bars, 3);
    }
    case F_SET_SCROLL: return Code(T->SetScrollBarsW(A, Int(args, 0), Int(args, 1)));
    case F_MENU: return Code(T->AddContextMenuW(A, Int(args, 0), Str(args, 1), Str(args, 2), Str(args, 3)));
    case F_UNMENU: return Code(T->RemoveContextMenuW(A, Int(args, 0), Str(args, 1)));
    case F_BUTTON: return Code(T->AddToolbarButtonW(A, Str(args, 0), Str(args, 1)));
    case F_PLACE: return Code(T->ToolbarSetPositionW(A, Str(args, 0), 0, Int(args, 1), Int(args, 2), 0, 0));
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
