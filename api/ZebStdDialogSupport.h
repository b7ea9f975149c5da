#pragma once

// Shared by the standard dialogs of the add-on interface: the window they
// run over, whether anybody can answer, the drawing's tables a module names
// by number, and the rule every dialog slot keeps for the module's ERRNO.

#include "api/CZEBWrapper.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"
#include "api/include/orlix_addon.h"

#include "drawing/OdDbDatabase.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class CHmDatabase;
class QWidget;

namespace ZebStdDialog {

// The program's main window, the parent of every standard dialog; null in
// tools and tests.
QWidget* MainWindow();

// Whether someone can answer a dialog now. A dialog nobody can answer (no
// screen, the main window not shown) would wait for ever: this says on the
// command line that it ends as cancelled and answers false. Without a main
// window (tools, tests) the dialog is shown all the same.
bool CanAsk(CZEBWrapper& wrapper);

// Says a line on the command line of the wrapper's drawing.
void Say(CZEBWrapper& wrapper, const QString& text);

// A table of the drawing's named things as modules number them: 1 layers,
// 2 linetypes, 3 text styles, 4 dimension styles, 5 coordinate systems,
// 6 views, 7 blocks.
struct Table
{
    int number;
    const char16_t* name;    // as the table functions take it
    const char16_t* current; // the variable naming the current record; null for none
    const char* title;       // "Layer": the dialog is "Select Layer"
    const char* label;       // the list's label
    OdDbObjectId (OdDbDatabase::*id)() const;
};

enum TableNumber
{
    kLayers = 1,
    kLinetypes,
    kTextStyles,
    kDimStyles,
    kCoordinateSystems,
    kViews,
    kBlocks
};

// The table of that number; for another number null, with a message saying
// which numbers there are.
const Table* TableOf(CZEBWrapper& wrapper, int number);
// The table of a number of TableNumber.
const Table& TableOf(TableNumber number);

// The names a user chooses from, in the table's order: no layout,
// anonymous or referenced blocks, no shape files among the text styles.
QStringList Names(CHmDatabase& db, const Table& table);

// The record of that name; null when none (or no name).
OdDbObjectId RecordId(CHmDatabase& db, const Table& table, const QString& name);

// Why a user cannot give a record of the table the name typed (own: the
// record's present name, empty for a new one): not a valid name (or longer
// than 255 characters), or another record's in any letter case. Empty when
// the name will do.
QString NameRefusal(CHmDatabase& db, const Table& table, const QString& typed, const QString& own);

// The name of the table's current record; empty for a table without one.
QString CurrentName(CZEBWrapper& wrapper, const Table& table);

// The ERRNO of the wrapper's drawing; 0 without one.
int ErrnoOf(CZEBWrapper& wrapper);

// What the user chose in the "Select <table>" dialog.
struct NameChoice
{
    QString name;
    int row = -1; // its place among Names()
    double height = 0.0;
};

// The "Select <table>" dialog over the main window: the table's names with
// initial (else the current record) selected, typing selects one, and a
// height above zero asked below the list when one is given. True when the
// user took a name with OK and the drawing is still there.
bool AskName(CZEBWrapper& wrapper, CHmDatabase& db, const Table& table, const QString& initial, NameChoice& choice,
             const double* height = nullptr);

// A name written into the module's buffer whole: one that does not fit is
// refused with a message (-5001), never cut, as a cut name would name
// another record.
template <class Char> int HandOut(CZEBWrapper& wrapper, const QString& name, Char* buffer, int size)
{
    if (!ZebSystem::Fits(name, buffer, size)) {
        Say(wrapper,
            QCoreApplication::translate("ZebStdDialogs", "The name chosen is longer than the module's buffer."));
        return ZEB_RTERROR;
    }
    ZebSystem::CopyOut(name, buffer, size);
    return ZEB_RTNORM;
}

// A dialog slot's work over the drawing of the handle. These operations do
// not reset the per-call state: the module's ERRNO stays as its last other
// call left it, whatever the dialog did meanwhile (unless the drawing went
// while it ran). No wrapper, or an exception, answers -5001.
template <class Work> int Guarded(ZebApi api, Work work)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        const int kept = ErrnoOf(wrapper);
        const int result = work(wrapper);
        if (CZEBWrapper::FromHandle(api) == &wrapper)
            wrapper.SetErrno(kept);
        return result;
    });
}

} // namespace ZebStdDialog
