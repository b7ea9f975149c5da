#pragma once

// The standard-dialog service of the add-on interface (ZebStdDialogs.cpp):
// the operations numbered 5 to 39. The table (ZebTable.cpp) takes them by
// name.

#include "api/ZebStdDialogTable.h"
#include "api/ZebStdDialogsTables.h"
#include "api/include/orlix_addon.h"

// The operations with no dialog of the program's behind them, whose
// arguments the service passes through unread.
#define ZEB_STD_DIALOG_PASSTHROUGH(X) \
    X(DialogServiceOp20A) \
    X(DialogServiceOp20) \
    X(DialogServiceOp21A) \
    X(DialogServiceOp21) \
    X(DialogServiceOp22A) \
    X(DialogServiceOp22) \
    X(DialogServiceOp24A) \
    X(DialogServiceOp24) \
    X(DialogServiceOp27A) \
    X(DialogServiceOp27) \
    X(DialogServiceOp28A) \
    X(DialogServiceOp28) \
    X(DialogServiceOp29A) \
    X(DialogServiceOp29) \
    X(DialogServiceOp30A) \
    X(DialogServiceOp30) \
    X(DialogServiceOp31A) \
    X(DialogServiceOp31) \
    X(DialogServiceOp32) \
    X(DialogServiceOp33) \
    X(DialogServiceOp34) \
    X(DialogServiceOp35A) \
    X(DialogServiceOp35) \
    X(DialogServiceOp36A) \
    X(DialogServiceOp36) \
    X(DialogServiceOp37A) \
    X(DialogServiceOp37) \
    X(DialogServiceOp38A) \
    X(DialogServiceOp38) \
    X(DialogServiceOp39A) \
    X(DialogServiceOp39)

#define ZEB_DECLARE_STD_DIALOG(name) int Slot_##name(ZebApi api, ...);
ZEB_STD_DIALOG_PASSTHROUGH(ZEB_DECLARE_STD_DIALOG)
#undef ZEB_DECLARE_STD_DIALOG

// With a text output: the buffer gets an empty text when no dialog answers.
int Slot_DialogServiceOp25A(ZebApi api, int value, char* buffer, int size);
int Slot_DialogServiceOp25(ZebApi api, int value, zeb_wchar* buffer, int size);
