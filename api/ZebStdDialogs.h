#pragma once

// The standard-dialog service of the add-on interface (ZebStdDialogs.cpp):
// the operations numbered 5 to 39. The table (ZebTable.cpp) takes them by
// name.

#include "api/ZebStdDialogTable.h"
#include "api/ZebStdDialogsInsert.h"
#include "api/include/orlix_addon.h"

// The operations with no dialog of the program's behind them, whose
// arguments the service passes through unread.
#define ZEB_STD_DIALOG_PASSTHROUGH(X) \
    X(DialogServiceOp5A) \
    X(DialogServiceOp5) \
    X(DialogServiceOp7) \
    X(DialogServiceOp8) \
    X(DialogServiceOp9) \
    X(DialogServiceOp10) \
    X(DialogServiceOp11) \
    X(DialogServiceOp13) \
    X(DialogServiceOp14) \
    X(DialogServiceOp15) \
    X(DialogServiceOp16) \
    X(DialogServiceOp17A) \
    X(DialogServiceOp17) \
    X(DialogServiceOp19A) \
    X(DialogServiceOp19)

#define ZEB_DECLARE_STD_DIALOG(name) int Slot_##name(ZebApi api, ...);
ZEB_STD_DIALOG_PASSTHROUGH(ZEB_DECLARE_STD_DIALOG)
#undef ZEB_DECLARE_STD_DIALOG

// The one with a text output: the buffer gets an empty text when no dialog answers.
int Slot_DialogServiceOp18A(ZebApi api, int value, const char* text, char* buffer, int size);
int Slot_DialogServiceOp18(ZebApi api, int value, const zeb_wchar* text, zeb_wchar* buffer, int size);
