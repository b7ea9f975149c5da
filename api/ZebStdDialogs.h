#pragma once

// The standard-dialog service of the add-on interface: the operations
// numbered 5 to 39, each a dialog of the program's own (the table of
// numbers is in ZebStdDialogTable.h). The table (ZebTable.cpp) takes them
// by name.

#include "api/ZebStdDialogTable.h"
#include "api/ZebStdDialogsInsert.h"
#include "api/ZebStdDialogsTables.h"
