// The standard dialogs over the drawing's named things (layers, linetypes,
// text and dimension styles, coordinate systems, views, blocks) and over the
// settings new objects and the units take. Each reads the drawing's tables
// fresh when it opens, starts from the module's variables where it has
// them, writes the user's choice back and changes the drawing as the user's
// own command would: inside the undo record of the module's call, so one U
// takes it back.
//
// 5100 on OK, -5002 when the user cancels or nobody can answer, -5001 for a
// missing variable, an unknown table number or no drawing.

#include "api/ZebStdDialogsTables.h"

#include "api/CZEBWrapper.h"
#include "api/ZebQuerySlots.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebStdDialogSupport.h"
#include "api/ZebSystemCalls.h"
#include "api/ZebTables.h"
#include "api/ZebVariables.h"

#include "drawing/OdDbRecordRename.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmSystemServices.h"
#include "ui/dialogs/CHmDlgLayerManager.h"
#include "ui/dialogs/CHmDlgNamedItems.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <string>
#include <vector>

using ZebStdDialog::CanAsk;
using ZebStdDialog::CurrentName;
using ZebStdDialog::MainWindow;
using ZebStdDialog::NameRefusal;
using ZebStdDialog::Names;
using ZebStdDialog::RecordId;
using ZebStdDialog::Say;
using ZebStdDialog::Table;
using ZebStdDialog::TableOf;

namespace {

// The context string is the key under which translations are looked up. A text without a
// translation there comes back unchanged, so renaming the context would turn the dialogs back to
// the source texts.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ZebStdDialogs", text);
}

// Turns the exception for a variable that cannot be read into a null pointer, so RealVariable and
// IntVariable can fall back to a default instead of ending the whole dialog call.
OdResBufPtr Variable(CHmDatabase& db, const char* name)
{
    try {
        return db.getSysVar(OdString(name));
    } catch (const OdError&) {
        return OdResBufPtr();
    }
}

// The fallback counts only when the variable cannot be read; a stored zero is returned as zero.
// The value is read as a double, so the name must be that of a real variable such as LTSCALE.
double RealVariable(CHmDatabase& db, const char* name, double fallback)
{
    OdResBufPtr value = Variable(db, name);
    return value.isNull() ? fallback : value->getDouble();
}

// Reads 16 bits and widens them, which keeps negative values such as the -1 that CELWEIGHT uses
// for by layer. As in RealVariable, the fallback replaces an unreadable variable and not an odd
// value.
int IntVariable(CHmDatabase& db, const char* name, int fallback)
{
    OdResBufPtr value = Variable(db, name);
    return value.isNull() ? fallback : int(value->getInt16());
}

// Sets a variable as the user's command would; false when refused.
bool SetVariable(CZEBWrapper& wrapper, const char16_t* name, short type, const void* value)
{
    // A chain of one link on the stack: the next pointer must be null, or a reader would run on
    // past it.
    zeb_resbufW rb;
    rb.rbnext = nullptr;
    rb.restype = type;
    // The type says what the untyped pointer points to: a double for ZEB_RTREAL, an int for
    // ZEB_RTSHORT, and otherwise a wide string. The compiler cannot check that the two agree, so
    // callers go through SetReal and SetInt.
    if (type == ZEB_RTREAL)
        rb.resval.rreal = *static_cast<const double*>(value);
    else if (type == ZEB_RTSHORT)
        rb.resval.rint = short(*static_cast<const int*>(value));
    else
        rb.resval.rstring = const_cast<zeb_wchar*>(static_cast<const zeb_wchar*>(value));
    return ZebVariables::SetVarW(wrapper, name, &rb) == ZEB_RTNORM;
}

// Ties the real tag to the address of a double, so the pair SetVariable relies on cannot be mixed
// up.
bool SetReal(CZEBWrapper& wrapper, const char16_t* name, double value)
{
    return SetVariable(wrapper, name, ZEB_RTREAL, &value);
}

// Takes an int but stores a short, so the value must fit 16 bits. The values set in this way are
// small, such as 211 for the heaviest line weight or 100 for the highest point shape.
bool SetInt(CZEBWrapper& wrapper, const char16_t* name, int value)
{
    return SetVariable(wrapper, name, ZEB_RTSHORT, &value);
}

// The table is addressed by its name and the record by the name the user chose. The wide copy is
// held in a local because the pointer handed on is valid only while that string lives. Callers
// compare the result with ZEB_RTNORM.
int MakeCurrent(CZEBWrapper& wrapper, const Table& table, const QString& name)
{
    const std::u16string wide = name.toStdU16String();
    return ZebTables::TblSetCurrentW(wrapper, table.name, wide.c_str());
}

// Runs the dialog; true when the user pressed OK and the drawing it was
// opened over is still open (it may be closed while the dialog runs).
template <class Dialog> bool Run(CZEBWrapper& wrapper, QPointer<Dialog>& dialog)
{
    // Taken before the dialog runs, because the wrapper may be gone afterwards and must then not
    // be read. Below, only its address is compared with what the handle finds now.
    const ZebApi handle = wrapper.Handle();
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The guarded pointer turns null if the dialog was destroyed while it ran, for instance
    // together with its parent window. Callers read the fields only after true, so this test also
    // keeps them from reading a dead dialog.
    return accepted && dialog && CZEBWrapper::FromHandle(handle) == &wrapper;
}

// The work of a dialog slot: the drawing bound, and whether anybody can
// answer; -5001 without a drawing, -5002 when nobody can answer. Over a
// table the caller names by number, an unknown number (or one without a
// current record where it is to be made current) is -5001 with a message,
// before anything is asked. The module's ERRNO stays as its last other call
// left it.
template <class Work>
int WithTable(ZebApi api, const int* number, bool argumentsFine, bool makeCurrent, Work work);

// WithTable without a table number: the table checks are skipped and the null table is dropped, so
// the work gets just the wrapper and the drawing.
template <class Work> int WithDrawing(ZebApi api, bool argumentsFine, Work work)
{
    return WithTable(api, nullptr, argumentsFine, false,
                     [&](CZEBWrapper& wrapper, CHmDatabase& db, const Table*) { return work(wrapper, db); });
}

template <class Work> int WithTable(ZebApi api, const int* number, bool argumentsFine, bool makeCurrent, Work work)
{
    // The work runs inside this lambda, so both early results and the work's own code must be
    // plain int; hence the int(...) casts on the result constants.
    return ZebStdDialog::Guarded(api, [&](CZEBWrapper& wrapper) {
        CHmDatabase* db = wrapper.GetDatabase();
        // The order of the tests decides the result. A missing argument or drawing gives -5001
        // even when nobody could answer, and the drawing pointer is not used before it is known to
        // be there.
        if (!argumentsFine || !db)
            return int(ZEB_RTERROR);
        // Null here means either that no number was given or that the number is unknown. The next
        // test tells them apart by looking at number again, so work called with a number can rely
        // on a table that is not null.
        const Table* table = number ? TableOf(wrapper, *number) : nullptr;
        if (number && (!table || (makeCurrent && !table->current)))
            return int(ZEB_RTERROR);
        // Asked last, just before the work, so that -5002 means the call itself was well formed.
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        return work(wrapper, *db, table);
    });
}

// The line weights a user picks from, in hundredths of a millimetre; the
// first three are by layer, by block and the default.
const int kWeights[] = {-1, -2, -3, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106,
                        120, 140, 158, 200, 211};

// Entry n of the list stands for kWeights[first + n]. With first 0 the list starts at ByLayer,
// with 2 it starts at Default, which suits a layer, as it cannot refer to itself. Whoever reads
// the choice back must add the same first.
QStringList WeightNames(int first)
{
    QStringList names;
    for (int i = first; i < int(std::size(kWeights)); ++i) {
        // Negative entries are the three special weights and get words; the others are divided by
        // 100, so 25 reads as "0.25 mm" and 0 as "0.00 mm".
        const int weight = kWeights[i];
        names << (weight == -1   ? Tr("ByLayer")
                  : weight == -2 ? Tr("ByBlock")
                  : weight == -3 ? Tr("Default")
                                 : Tr("%1 mm").arg(weight / 100.0, 0, 'f', 2));
    }
    return names;
}

// The reverse of WeightNames for the same first: 25 is entry 10 of the full table, so it gives 10
// with first 0 and 8 with first 2. The result is -1 for a weight that is not in the table or that
// lies before first, such as -1 with first 2.
int WeightIndex(int weight, int first)
{
    for (int i = first; i < int(std::size(kWeights)); ++i)
        if (kWeights[i] == weight)
            return i - first;
    return -1;
}

// The choice from a table: 5100 with the name chosen, and made current when
// asked (tables with a current record only).
int ChooseName(CZEBWrapper& wrapper, CHmDatabase& db, const Table& table, const QString& initial, bool current,
               QString& chosen, int* index = nullptr)
{
    // Filled by AskName and read only after it returns true. A false result becomes a cancel, and
    // the caller's name and index stay as they were.
    ZebStdDialog::NameChoice choice;
    if (!ZebStdDialog::AskName(wrapper, db, table, initial, choice))
        return ZEB_RTCAN;
    // Both outputs are set before the record is made current, so they hold the user's choice even
    // when that step fails. Callers must look at the code before they pass them on.
    chosen = choice.name;
    if (index)
        *index = choice.row;
    if (current && MakeCurrent(wrapper, table, chosen) != ZEB_RTNORM) {
        Say(wrapper, Tr("\"%1\" cannot be made current.").arg(chosen));
        return ZEB_RTERROR;
    }
    return ZEB_RTNORM;
}

// The character type of the buffer selects the instance, so one body serves the char and the wide
// form of Op18.
template <class Char> int ChooseInto(ZebApi api, int number, const QString& initial, Char* buffer, int size)
{
    // Emptied before any check, so a cancel or an error leaves the module an empty text rather
    // than old contents. The test keeps a null buffer or a size of zero or less from being written
    // to.
    if (buffer && size > 0)
        buffer[0] = 0;
    // The number is passed by address because WithTable takes a null pointer as "no table". A
    // buffer that cannot hold even the ending zero is turned down here, before the dialog opens.
    return WithTable(api, &number, buffer && size > 0, false, [&](CZEBWrapper& wrapper, CHmDatabase& db,
                                                                  const Table* chosenTable) {
        const Table& table = *chosenTable;
        QString chosen;
        // Without a name from the module the dialog starts at the current record; the choice is
        // only handed back, so nothing is made current.
        const int code = ChooseName(wrapper, db, table, initial.isEmpty() ? CurrentName(wrapper, table) : initial,
                                    false, chosen);
        if (code != ZEB_RTNORM)
            return code;
        // The result of the copy is the result of the slot, so a problem in handing out the text
        // reaches the module too.
        return ZebStdDialog::HandOut(wrapper, chosen, buffer, size);
    });
}

// Shared by both forms of Op17. The names given by the module only fill in the dialog; what is
// renamed, and to what, is what stands there on OK.
int Rename(ZebApi api, int number, const QString& oldName, const QString& newName)
{
    return WithTable(api, &number, true, false, [&](CZEBWrapper& wrapper, CHmDatabase& db, const Table* table) {
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Rename"), MainWindow());
        dialog->SetNames(Tr("%1 names:").arg(Tr(table->title)), Names(db, *table), oldName);
        const int field = dialog->AddText(Tr("&New name:"), newName);
        // The check needs a pointer to the dialog it belongs to, and takes this plain one in place
        // of the guarded pointer.
        CHmDlgNamedItems* raw = dialog;
        // Captures locals by reference, so the check is valid only while this function runs. The
        // dialog is deleted before the function returns, which keeps that true.
        dialog->SetCheck([&] { return NameRefusal(db, *table, raw->Text(field), raw->Chosen()); });
        const bool accepted = Run(wrapper, dialog);
        // The answers are copied out before the dialog is deleted, and are left empty when Run
        // returned false, since the dialog may then no longer exist.
        const QString from = accepted ? dialog->Chosen() : QString();
        const QString to = accepted ? dialog->Text(field).trimmed() : QString();
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // Named locals keep both wide texts alive across the rename call, which gets bare pointers
        // into them.
        const std::u16string wideFrom = from.toStdU16String(), wideTo = to.toStdU16String();
        if (ZebTables::TblRenameW(wrapper, table->name, wideFrom.c_str(), wideTo.c_str()) != ZEB_RTNORM) {
            Say(wrapper, Tr("\"%1\" cannot be renamed.").arg(from));
            return int(ZEB_RTERROR);
        }
        return int(ZEB_RTNORM);
    });
}

// Offers only names that can go now and then purges the ones picked one by one. On a cancel the
// module's counter keeps its old value.
int Purge(ZebApi api, int number, const QString& name, int* purged)
{
    return WithTable(api, &number, purged != nullptr, false, [&](CZEBWrapper& wrapper, CHmDatabase& db,
                                                                const Table* table) {
        QStringList unused;
        // Each name is tested on its own before the dialog opens; only those answered with
        // ZEB_RTNOTHING are listed. With none left the dialog still opens, with an empty list and
        // a title that says so.
        for (const QString& each : Names(db, *table)) {
            const std::u16string wide = each.toStdU16String();
            if (ZebTables::TblCanPurgeW(wrapper, table->name, wide.c_str()) == ZEB_RTNOTHING)
                unused << each;
        }
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Purge"), MainWindow());
        dialog->SetNames(unused.isEmpty() ? Tr("Nothing of the table is unused.") : Tr("Unused names to purge:"),
                         unused, name, true);
        const bool accepted = Run(wrapper, dialog);
        const QStringList chosen = accepted ? dialog->ChosenNames() : QStringList();
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        int count = 0;
        // A refusal is reported and the loop goes on, so one name does not hold up the others.
        // With three names picked and one refused the counter becomes 2, and the call still ends
        // with ZEB_RTNORM.
        for (const QString& each : chosen) {
            const std::u16string wide = each.toStdU16String();
            if (ZebTables::TblPurgeW(wrapper, table->name, wide.c_str()) == ZEB_RTNORM)
                ++count;
            else
                Say(wrapper, Tr("\"%1\" cannot be purged.").arg(each));
        }
        *purged = count;
        return int(ZEB_RTNORM);
    });
}

// Shared by both forms of Op5: picks the current linetype and the global scale together. The
// module's scale is both the starting value and the output.
int Linetype(ZebApi api, const QString& name, double* scale)
{
    return WithDrawing(api, scale != nullptr, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        // This form of TableOf takes one of the fixed table constants, so there is no number from
        // the module to check.
        const Table& table = TableOf(ZebStdDialog::kLinetypes);
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Linetype"), MainWindow());
        dialog->SetNames(Tr("Linetypes:"), Names(db, table), name.isEmpty() ? CurrentName(wrapper, table) : name);
        // The module's scale is used only when it is finite and above zero. A 0 or a NaN starts
        // from LTSCALE instead, and from 1.0 if that cannot be read.
        const double initial = std::isfinite(*scale) && *scale > 0 ? *scale : RealVariable(db, "LTSCALE", 1.0);
        const int field = dialog->AddReal(Tr("&Global scale:"), initial, 1e-6, 1e6);
        const bool accepted = Run(wrapper, dialog);
        const QString chosen = accepted ? dialog->Chosen() : QString();
        const double value = accepted ? dialog->Real(field) : 0.0;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // The linetype goes first; if it is refused, the scale is not touched. The module's
        // variable is written after both have succeeded, so on an error it keeps its old value.
        if (MakeCurrent(wrapper, table, chosen) != ZEB_RTNORM || !SetReal(wrapper, u"LTSCALE", value))
            return int(ZEB_RTERROR);
        *scale = value;
        return int(ZEB_RTNORM);
    });
}

} // namespace

// Both forms of Op5 only turn the name into a QString and share the rest, so a change to the
// dialog belongs in Linetype.
int Slot_DialogServiceOp5A(ZebApi api, const char* name, double* scale)
{
    return Linetype(api, ZebSystem::Text(name), scale);
}

int Slot_DialogServiceOp5(ZebApi api, const zeb_wchar* name, double* scale)
{
    return Linetype(api, ZebSystem::Text(name), scale);
}

// Lets the user pick a text style, edit its three values and make it current. The three numbers
// are outputs only: the fields start from constants and from the chosen style, not from what the
// module passed in.
int Slot_DialogServiceOp7(ZebApi api, const char* name, double* height, double* width, double* oblique)
{
    return WithDrawing(api, height && width && oblique, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        const Table& table = TableOf(ZebStdDialog::kTextStyles);
        const QString given = ZebSystem::Text(name);
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Text Style"), MainWindow());
        dialog->SetNames(Tr("Styles:"), Names(db, table), given.isEmpty() ? CurrentName(wrapper, table) : given);
        const int fHeight = dialog->AddReal(Tr("&Height:"), 0.0, 0.0, 1e9);
        const int fWidth = dialog->AddReal(Tr("&Width factor:"), 1.0, 0.01, 100.0);
        const int fOblique = dialog->AddReal(Tr("&Oblique angle:"), 0.0, -85.0, 85.0);
        CHmDlgNamedItems* raw = dialog;
        // Refills the fields from the style that was selected, so edits made for another style do
        // not carry over to it. The record is opened for reading and let go when the handler
        // returns.
        dialog->OnSelection([&, raw](const QString& chosen) {
            OdDbTextStyleTableRecordPtr style =
                OdDbTextStyleTableRecord::cast(RecordId(db, table, chosen).openObject().get());
            if (style.isNull())
                return;
            raw->SetReal(fHeight, style->textSize());
            raw->SetReal(fWidth, style->xScale());
            // The record holds the angle in radians and the dialog shows degrees: 0.2618 in the
            // record appears as about 15. The way back below uses the inverse factor.
            raw->SetReal(fOblique, style->obliquingAngle() * 180.0 / M_PI);
        });
        const bool accepted = Run(wrapper, dialog);
        const QString chosen = accepted ? dialog->Chosen() : QString();
        const double h = accepted ? dialog->Real(fHeight) : 0, w = accepted ? dialog->Real(fWidth) : 0,
                     o = accepted ? dialog->Real(fOblique) : 0;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // The record is looked up again by the name chosen, since the handler keeps no record open
        // between selection and OK.
        const OdDbObjectId id = RecordId(db, table, chosen);
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(id.openObject().get());
        if (style.isNull())
            return int(ZEB_RTERROR);
        // Height and width pass through unconverted and are compared exactly. The angle has been
        // to degrees and back, which can alter its last digits, so a difference up to 1e-12 counts
        // as unchanged.
        const bool changed = style->textSize() != h || style->xScale() != w
                             || std::fabs(style->obliquingAngle() - o * M_PI / 180.0) > 1e-12;
        // Reading must end before the same record is opened for writing below.
        style.release();
        // Without an edit no undo record is started and the style is not opened for writing;
        // picking a style just makes it current.
        if (changed) {
            wrapper.StartUndoRecord();
            OdDbTextStyleTableRecordPtr writable = OdDbTextStyleTableRecord::cast(id.openObject(OdDb::kForWrite).get());
            if (writable.isNull())
                return int(ZEB_RTERROR);
            writable->setTextSize(h);
            writable->setXScale(w);
            writable->setObliquingAngle(o * M_PI / 180.0);
        }
        // Comes after the block above, where the writable pointer goes out of scope, so the style
        // is closed again by the time it is made current.
        if (MakeCurrent(wrapper, table, chosen) != ZEB_RTNORM)
            return int(ZEB_RTERROR);
        *height = h;
        *width = w;
        *oblique = o;
        return int(ZEB_RTNORM);
    });
}

// With apply zero the dialog serves as a plain question: the answers go back to the module and the
// drawing's variables stay as they are.
int Slot_DialogServiceOp8(ZebApi api, int* lineweight, double* thickness, double* linetypeScale, int apply)
{
    return WithDrawing(api, lineweight && thickness && linetypeScale, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Current Properties"), MainWindow());
        // The module's weight is used when the table has it, otherwise CELWEIGHT. For example 26
        // is not in the table and gives -1, so the drawing's weight is tried; if that cannot be
        // read, -1 stands for ByLayer, which is entry 0.
        int weight = WeightIndex(*lineweight, 0);
        if (weight < 0)
            weight = WeightIndex(IntVariable(db, "CELWEIGHT", -1), 0);
        const int fWeight = dialog->AddChoice(Tr("&Lineweight:"), WeightNames(0), weight);
        // A thickness may be negative or zero, so only a value that is not finite is replaced,
        // unlike the scale below, which must also be above zero.
        const int fThickness =
            dialog->AddReal(Tr("&Thickness:"), std::isfinite(*thickness) ? *thickness : 0.0, -1e9, 1e9);
        const double scale =
            std::isfinite(*linetypeScale) && *linetypeScale > 0 ? *linetypeScale : RealVariable(db, "CELTSCALE", 1.0);
        const int fScale = dialog->AddReal(Tr("Linetype &scale:"), scale, 1e-6, 1e6);
        const bool accepted = Run(wrapper, dialog);
        // The list was built from entry 0, so the choice is the table index itself: entry 10 gives
        // 25.
        const int w = accepted ? kWeights[dialog->Choice(fWeight)] : 0;
        const double t = accepted ? dialog->Real(fThickness) : 0, s = accepted ? dialog->Real(fScale) : 0;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // The variables are set in turn and the first refusal ends the call, before the module's
        // values are written.
        if (apply && (!SetInt(wrapper, u"CELWEIGHT", w) || !SetReal(wrapper, u"THICKNESS", t)
                      || !SetReal(wrapper, u"CELTSCALE", s)))
            return int(ZEB_RTERROR);
        *lineweight = w;
        *thickness = t;
        *linetypeScale = s;
        return int(ZEB_RTNORM);
    });
}

// Edits four values of a dimension style and writes them into the record. The style becomes
// current only when makeCurrent is set.
int Slot_DialogServiceOp9(ZebApi api, const char* name, double* scale, double* textHeight, double* arrowSize,
                          int* decimals, int makeCurrent)
{
    return WithDrawing(api, scale && textHeight && arrowSize && decimals, [&](CZEBWrapper& wrapper,
                                                                              CHmDatabase& db) {
        const Table& table = TableOf(ZebStdDialog::kDimStyles);
        const QString given = ZebSystem::Text(name);
        // The record's own value, or the drawing's where the record has none.
        struct Value
        {
            int code;
            const char* variable;
            double fallback;
        };
        // The row order matters: row i belongs to fields[i] and chosenValues[i], and the three
        // outputs are assigned in the same order at the end.
        const Value values[] = {{40, "DIMSCALE", 1.0}, {140, "DIMTXT", 0.18}, {41, "DIMASZ", 0.18}};
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Dimension Style"), MainWindow());
        dialog->SetNames(Tr("Styles:"), Names(db, table), given.isEmpty() ? CurrentName(wrapper, table) : given);
        // A braced list is evaluated from left to right, so the fields are added in the order
        // written here, which is also the order of the rows in values.
        const int fields[] = {dialog->AddReal(Tr("Overall &scale:"), 1.0, 0.0, 1e6),
                              dialog->AddReal(Tr("&Text height:"), 0.18, 1e-9, 1e9),
                              dialog->AddReal(Tr("&Arrow size:"), 0.18, 0.0, 1e9)};
        const int fDecimals = dialog->AddInt(Tr("&Decimal places:"), 4, 0, 8);
        CHmDlgNamedItems* raw = dialog;
        // The table of values and the field numbers are captured by reference and live until the
        // dialog is deleted. The plain dialog pointer is captured by copy.
        dialog->OnSelection([&, raw](const QString& chosen) {
            OdDbDimStyleTableRecordPtr style =
                OdDbDimStyleTableRecord::cast(RecordId(db, table, chosen).openObject().get());
            if (style.isNull())
                return;
            // Each value has two fallbacks: a style without its own text height shows DIMTXT, and
            // 0.18 if that variable cannot be read either.
            for (int i = 0; i < 3; ++i)
                raw->SetReal(fields[i], style->getDimDouble(values[i].code,
                                                            RealVariable(db, values[i].variable, values[i].fallback)));
            raw->SetInt(fDecimals, style->getDimInt(271, OdInt16(IntVariable(db, "DIMDEC", 4))));
        });
        const bool accepted = Run(wrapper, dialog);
        const QString chosen = accepted ? dialog->Chosen() : QString();
        double chosenValues[3] = {0, 0, 0};
        // The condition on accepted stops the loop at once after a cancel, so a dialog that may be
        // gone is not read.
        for (int i = 0; i < 3 && accepted; ++i)
            chosenValues[i] = dialog->Real(fields[i]);
        const int places = accepted ? dialog->Int(fDecimals) : 0;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // Checked before the undo record is started, so a name that is no longer in the table ends
        // the call without opening one.
        const OdDbObjectId id = RecordId(db, table, chosen);
        if (id.isNull())
            return int(ZEB_RTERROR);
        wrapper.StartUndoRecord();
        OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(id.openObject(OdDb::kForWrite).get());
        if (style.isNull())
            return int(ZEB_RTERROR);
        // All the values are stored, whether edited or not. A value the dialog took from the
        // drawing's variable thereby becomes the style's own.
        for (int i = 0; i < 3; ++i)
            style->setDimDouble(values[i].code, chosenValues[i]);
        style->setDimInt(271, OdInt16(places));
        // Closes the record, which is open for writing, before MakeCurrent works with the same
        // style.
        style.release();
        if (makeCurrent && MakeCurrent(wrapper, table, chosen) != ZEB_RTNORM)
            return int(ZEB_RTERROR);
        *scale = chosenValues[0];
        *textHeight = chosenValues[1];
        *arrowSize = chosenValues[2];
        *decimals = places;
        return int(ZEB_RTNORM);
    });
}

// Asks for the five unit settings together. All five pointers are required, because each is a
// starting value as well as an output.
int Slot_DialogServiceOp10(ZebApi api, int* lengthUnits, int* lengthPrecision, int* angleUnits, int* anglePrecision,
                           int* insertUnits, int apply)
{
    const bool fine = lengthUnits && lengthPrecision && angleUnits && anglePrecision && insertUnits;
    return WithDrawing(api, fine, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        // A module's value out of range starts from the drawing's.
        auto start = [&](int given, int low, int high, const char* variable) {
            // For the length type the range is 1 to 5, so a given 3 is used as it is while 9
            // starts from LUNITS. If the variable cannot be read, the low end of the range is
            // taken.
            return given >= low && given <= high ? given : IntVariable(db, variable, low);
        };
        // LUNITS counts from 1 and the list from 0, so Decimal at position 1 stands for 2. The
        // angle list below needs no shift, as AUNITS counts from 0.
        const QStringList lengths = {Tr("Scientific"), Tr("Decimal"), Tr("Engineering"), Tr("Architectural"),
                                     Tr("Fractional")};
        const QStringList angles = {Tr("Decimal degrees"), Tr("Deg/Min/Sec"), Tr("Grads"), Tr("Radians"),
                                    Tr("Surveyor's units")};
        // The position in the list is the number stored in INSUNITS: Inches is 1, Millimeters 4,
        // Parsecs 20. An entry put in the middle or moved would change the meaning of those after
        // it.
        const QStringList units = {Tr("Unitless"),    Tr("Inches"),      Tr("Feet"),       Tr("Miles"),
                                   Tr("Millimeters"), Tr("Centimeters"), Tr("Meters"),     Tr("Kilometers"),
                                   Tr("Microinches"), Tr("Mils"),        Tr("Yards"),      Tr("Angstroms"),
                                   Tr("Nanometers"),  Tr("Microns"),     Tr("Decimeters"), Tr("Dekameters"),
                                   Tr("Hectometers"), Tr("Gigameters"),  Tr("Astronomical units"),
                                   Tr("Light years"), Tr("Parsecs")};
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Drawing Units"), MainWindow());
        const int fLength = dialog->AddChoice(Tr("&Length type:"), lengths, start(*lengthUnits, 1, 5, "LUNITS") - 1);
        const int fLengthPrec = dialog->AddInt(Tr("Length &precision:"), start(*lengthPrecision, 0, 8, "LUPREC"), 0, 8);
        const int fAngle = dialog->AddChoice(Tr("&Angle type:"), angles, start(*angleUnits, 0, 4, "AUNITS"));
        const int fAnglePrec = dialog->AddInt(Tr("Angle p&recision:"), start(*anglePrecision, 0, 8, "AUPREC"), 0, 8);
        const int fInsert = dialog->AddChoice(Tr("&Insertion scale:"), units, start(*insertUnits, 0, 20, "INSUNITS"));
        const bool accepted = Run(wrapper, dialog);
        // Undoes the shift of the length type and keeps the order of the variables and outputs
        // below, since the loops pair the three arrays by position.
        const int chosen[] = {accepted ? dialog->Choice(fLength) + 1 : 0, accepted ? dialog->Int(fLengthPrec) : 0,
                              accepted ? dialog->Choice(fAngle) : 0, accepted ? dialog->Int(fAnglePrec) : 0,
                              accepted ? dialog->Choice(fInsert) : 0};
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        const char16_t* variables[] = {u"LUNITS", u"LUPREC", u"AUNITS", u"AUPREC", u"INSUNITS"};
        // With apply zero the loop does not run at all. Otherwise the first refused variable ends
        // the call, and the module's five numbers are not written.
        for (int i = 0; i < 5 && apply; ++i)
            if (!SetInt(wrapper, variables[i], chosen[i]))
                return int(ZEB_RTERROR);
        int* outs[] = {lengthUnits, lengthPrecision, angleUnits, anglePrecision, insertUnits};
        for (int i = 0; i < 5; ++i)
            *outs[i] = chosen[i];
        return int(ZEB_RTNORM);
    });
}

// Works on a list position from 0 to 19 and converts it from and to the PDMODE number at the
// edges. The sign of the size carries a meaning of its own, so the dialog asks for it as a
// separate choice.
int Slot_DialogServiceOp11(ZebApi api, int* mode, double* size, int apply)
{
    return WithDrawing(api, mode && size, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        // The twenty point shapes: a mark, alone or in a circle, a square or both.
        const QStringList marks = {Tr("Dot"), Tr("Nothing"), Tr("Plus"), Tr("Cross"), Tr("Tick")};
        const QStringList frames = {QString(), Tr(" in a circle"), Tr(" in a square"), Tr(" in a circle and square")};
        QStringList shapes;
        // The outer loop runs over the frames, so each frame fills five places in a row: position
        // = 5 * frame + mark. Both conversions below depend on this order.
        for (const QString& frame : frames)
            for (const QString& mark : marks)
                shapes << mark + frame;
        auto indexOf = [](int value) {
            // PDMODE is the mark, 0 to 4, plus 32 for a circle and 64 for a square. 34 is mark 2
            // in frame 1, so it gives 2 + 5 = 7, "Plus in a circle"; 100 gives 19, the last shape,
            // and 5 gives -1.
            return value >= 0 && value <= 100 && value % 32 <= 4 ? value % 32 + 5 * (value / 32) : -1;
        };
        int shape = indexOf(*mode);
        // An unusable mode from the module gives way to PDMODE; if that is no listed shape either,
        // the larger of 0 and -1 selects the dot.
        if (shape < 0)
            shape = std::max(0, indexOf(IntVariable(db, "PDMODE", 0)));
        const double given = std::isfinite(*size) ? *size : RealVariable(db, "PDSIZE", 0.0);
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("Point Style"), MainWindow());
        const int fShape = dialog->AddChoice(Tr("&Shape:"), shapes, shape);
        // The field shows the size without its sign: -5 appears as 5 with the relative kind
        // chosen, and 5 as 5 in absolute units. Zero counts as relative.
        const int fSize = dialog->AddReal(Tr("Point si&ze:"), std::fabs(given), 0.0, 1e9);
        const int fKind = dialog->AddChoice(Tr("Size is:"), {Tr("Relative to the screen (%)"), Tr("In absolute units")},
                                            given > 0 ? 1 : 0);
        const bool accepted = Run(wrapper, dialog);
        const int index = accepted ? dialog->Choice(fShape) : 0;
        const double value = accepted ? dialog->Real(fSize) : 0;
        const bool absolute = accepted && dialog->Choice(fKind) == 1;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // The reverse of indexOf: position 7 gives 2 + 32 * 1 = 34.
        const int chosenMode = index % 5 + 32 * (index / 5);
        // A relative size is stored as a negative number, so 5 percent becomes -5.
        const double chosenSize = absolute ? value : -value;
        if (apply && (!SetInt(wrapper, u"PDMODE", chosenMode) || !SetReal(wrapper, u"PDSIZE", chosenSize)))
            return int(ZEB_RTERROR);
        *mode = chosenMode;
        *size = chosenSize;
        return int(ZEB_RTNORM);
    });
}

// Creates a layer from what the user enters. The state is a set of bits, used both for the
// starting choices and for the result: 1 is off, 2 is frozen, 4 is locked.
int Slot_DialogServiceOp13(ZebApi api, int* colour, int* lineweight, int* state, int makeCurrent)
{
    return WithDrawing(api, colour && lineweight && state, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        const Table& table = TableOf(ZebStdDialog::kLayers);
        // Holds names only; the list is there so that FreeName can suggest one that fits among the
        // layers already present.
        std::vector<CHmDlgLayerManager::Layer> layers;
        for (const QString& name : Names(db, table))
            layers.push_back(CHmDlgLayerManager::Layer{name, name});
        QPointer<CHmDlgNamedItems> dialog = new CHmDlgNamedItems(Tr("New Layer"), MainWindow());
        const int fName = dialog->AddText(Tr("&Name:"), CHmDlgLayerManager::FreeName(layers));
        // A colour index outside 1 to 255 starts from 7.
        const int fColour = dialog->AddInt(Tr("&Colour:"), *colour >= 1 && *colour <= 255 ? *colour : 7, 1, 255);
        // The list starts at Default, entry 2 of the table. ByLayer and ByBlock are not in it, so
        // they and unknown weights give -1, which is raised to 0 and starts at Default.
        const int fWeight =
            dialog->AddChoice(Tr("&Lineweight:"), WeightNames(2), std::max(0, WeightIndex(*lineweight, 2)));
        const int fOn = dialog->AddChoice(Tr("&Visible:"), {Tr("On"), Tr("Off")}, (*state & 1) ? 1 : 0);
        const int fFrozen = dialog->AddChoice(Tr("&Frozen:"), {Tr("Thawed"), Tr("Frozen")}, (*state & 2) ? 1 : 0);
        const int fLocked = dialog->AddChoice(Tr("Loc&ked:"), {Tr("Unlocked"), Tr("Locked")}, (*state & 4) ? 1 : 0);
        CHmDlgNamedItems* raw = dialog;
        dialog->SetCheck([&] {
            const QString refusal = NameRefusal(db, table, raw->Text(fName), QString());
            // A fault in the name is reported first. The frozen choice is refused only when the
            // layer is also to become current, since a frozen layer cannot be.
            if (refusal.isEmpty() && makeCurrent && raw->Choice(fFrozen) == 1)
                return Tr("The current layer cannot be frozen.");
            return refusal;
        });
        const bool accepted = Run(wrapper, dialog);
        const QString name = accepted ? dialog->Text(fName).trimmed() : QString();
        // The 2 makes up for the shortened list: choice 0 is kWeights[2], the default weight.
        const int c = accepted ? dialog->Int(fColour) : 0, w = accepted ? kWeights[dialog->Choice(fWeight) + 2] : 0;
        // Packs the three choices into the bits described above: off and locked without frozen
        // gives 1 + 4 = 5.
        const int s = accepted ? (dialog->Choice(fOn) == 1 ? 1 : 0) | (dialog->Choice(fFrozen) == 1 ? 2 : 0)
                                     | (dialog->Choice(fLocked) == 1 ? 4 : 0)
                               : 0;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // Started after the dialog is accepted and before the layer table is opened for writing,
        // so the new layer falls inside it.
        wrapper.StartUndoRecord();
        OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast(db.getLayerTableId().openObject(OdDb::kForWrite).get());
        if (symbols.isNull())
            return int(ZEB_RTERROR);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        layer->setColorIndex(OdInt16(c));
        layer->setLineWeight(OdDb::LineWeight(w));
        layer->setIsOff((s & 1) != 0);
        layer->setIsFrozen((s & 2) != 0);
        layer->setIsLocked((s & 4) != 0);
        symbols->add(layer.get());
        // The layer and its table are both closed before MakeCurrent has to find the new layer by
        // name.
        layer.release();
        symbols.release();
        if (makeCurrent && MakeCurrent(wrapper, table, name) != ZEB_RTNORM)
            return int(ZEB_RTERROR);
        *colour = c;
        *lineweight = w;
        *state = s;
        return int(ZEB_RTNORM);
    });
}

// Shows all layers at once and applies only the differences, found by comparing the list from the
// dialog with the one taken before it opened.
int Slot_DialogServiceOp14(ZebApi api)
{
    return WithDrawing(api, true, [&](CZEBWrapper& wrapper, CHmDatabase& db) {
        const Table& table = TableOf(ZebStdDialog::kLayers);
        std::vector<CHmDlgLayerManager::Layer> layers;
        for (const QString& name : Names(db, table)) {
            OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::cast(RecordId(db, table, name).openObject().get());
            if (record.isNull())
                continue;
            // The name is stored twice: the first is the original, which ties the row to its
            // record, and the second is the one the user can edit.
            CHmDlgLayerManager::Layer layer{name, name};
            // Only the size of the colour number is taken, because on or off is read separately in
            // the next line.
            layer.colour = std::abs(int(record->colorIndex()));
            layer.on = !record->isOff();
            layer.frozen = record->isFrozen();
            layer.locked = record->isLocked();
            layers.push_back(layer);
        }
        const QString current = CurrentName(wrapper, table);
        QPointer<CHmDlgLayerManager> dialog = new CHmDlgLayerManager(layers, current, MainWindow());
        const bool accepted = Run(wrapper, dialog);
        // On a cancel the old list stands in for the result, so the dialog, which may be gone, is
        // not read.
        const std::vector<CHmDlgLayerManager::Layer> chosen = accepted ? dialog->Layers() : layers;
        const QString chosenCurrent = accepted ? dialog->Current() : current;
        delete dialog;
        if (!accepted)
            return int(ZEB_RTCAN);
        // True when the row has the same original name as one taken before and none of its values
        // differ. A new layer has an empty original, matches no row and so counts as changed.
        auto same = [&](const CHmDlgLayerManager::Layer& layer) {
            for (const CHmDlgLayerManager::Layer& before : layers)
                if (before.original == layer.original)
                    return before.name == layer.name && before.colour == layer.colour && before.on == layer.on
                           && before.frozen == layer.frozen && before.locked == layer.locked;
            return false;
        };
        // New and renamed layers first, then the current one, then the
        // states: the layer that stops being current may then be frozen.
        std::vector<OdDbObjectId> ids;
        // Adds exactly one id per row, in the order of chosen, since the last loop pairs the two
        // by position. Unchanged rows get a null id, which makes that loop leave them alone.
        for (const CHmDlgLayerManager::Layer& layer : chosen) {
            if (same(layer)) {
                ids.push_back(OdDbObjectId());
                continue;
            }
            wrapper.StartUndoRecord();
            if (layer.original.isEmpty()) {
                OdDbSymbolTablePtr symbols =
                    OdDbSymbolTable::cast(db.getLayerTableId().openObject(OdDb::kForWrite).get());
                OdDbLayerTableRecordPtr made = OdDbLayerTableRecord::createObject();
                made->setName(OdString(layer.name));
                // The id of the new layer comes from adding it to the table. Its colour and states
                // are set in the last loop, together with those of the existing layers.
                ids.push_back(symbols.isNull() ? OdDbObjectId() : symbols->add(made.get()));
                continue;
            }
            // Looked up by the original name, as the record has not been renamed yet. The id stays
            // the same after the rename, so the last loop no longer depends on names.
            const OdDbObjectId id = RecordId(db, table, layer.original);
            ids.push_back(id);
            // Layers with a fixed name keep it whatever the row says, while their colour and
            // states are still applied later.
            if (layer.name != layer.original && !CHmDlgLayerManager::KeepsItsName(layer.original))
                if (OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject(OdDb::kForWrite).get()))
                    odDbRenameRecord(*record, OdString(layer.name));
        }
        // By now new and renamed layers can be found under the names shown in the dialog, which
        // the chosen current name refers to. The step is skipped when the current layer stays the
        // same.
        if (chosenCurrent != current && MakeCurrent(wrapper, table, chosenCurrent) != ZEB_RTNORM)
            return int(ZEB_RTERROR);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (ids[i].isNull())
                continue;
            // A record that does not open as a layer is passed over, and the remaining rows are
            // still applied.
            OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::cast(ids[i].openObject(OdDb::kForWrite).get());
            if (record.isNull())
                continue;
            record->setColorIndex(OdInt16(chosen[i].colour));
            record->setIsOff(!chosen[i].on);
            record->setIsFrozen(chosen[i].frozen);
            record->setIsLocked(chosen[i].locked);
        }
        return int(ZEB_RTNORM);
    });
}

// Picks a record by name, and hands back only the result code. Its lasting effect is the current
// record, when makeCurrent is set.
int Slot_DialogServiceOp15(ZebApi api, int table, const char* name, int makeCurrent)
{
    // Passing makeCurrent on has a table without a current record refused with -5001 before the
    // user is asked anything.
    return WithTable(api, &table, true, makeCurrent != 0, [&](CZEBWrapper& wrapper, CHmDatabase& db,
                                                             const Table* chosenTable) {
        // Read first, because the QString declared next hides the module's argument of the same
        // name.
        const QString given = ZebSystem::Text(name);
        QString name;
        return ChooseName(wrapper, db, *chosenTable, given.isEmpty() ? CurrentName(wrapper, *chosenTable) : given,
                          makeCurrent != 0, name);
    });
}

// The same choice as Op15, with the record given and returned as a position, counted from 0, in
// the table's list of names.
int Slot_DialogServiceOp16(ZebApi api, int table, int* index, int makeCurrent)
{
    return WithTable(api, &table, index != nullptr, makeCurrent != 0, [&](CZEBWrapper& wrapper, CHmDatabase& db,
                                                                         const Table* chosenTable) {
        const QStringList names = Names(db, *chosenTable);
        // A position outside the list, such as -1, is a valid way to start at the current record;
        // in an empty table every position is outside.
        const QString initial =
            *index >= 0 && *index < names.size() ? names[*index] : CurrentName(wrapper, *chosenTable);
        QString name;
        int position = -1;
        const int code = ChooseName(wrapper, db, *chosenTable, initial, makeCurrent != 0, name, &position);
        // The position goes into a local first, because ChooseName also sets it when the record
        // then cannot be made current. The module's index changes only on success.
        if (code == ZEB_RTNORM)
            *index = position;
        return code;
    });
}

// Either text may be left empty by the module, since both only prepare the dialog and the user can
// change them.
int Slot_DialogServiceOp17A(ZebApi api, int table, const char* oldName, const char* newName)
{
    return Rename(api, table, ZebSystem::Text(oldName), ZebSystem::Text(newName));
}

int Slot_DialogServiceOp17(ZebApi api, int table, const zeb_wchar* oldName, const zeb_wchar* newName)
{
    return Rename(api, table, ZebSystem::Text(oldName), ZebSystem::Text(newName));
}

// The text given is the starting name and the buffer takes the answer. The two are separate
// arguments, and the name is converted before the buffer is emptied.
int Slot_DialogServiceOp18A(ZebApi api, int table, const char* name, char* buffer, int size)
{
    return ChooseInto(api, table, ZebSystem::Text(name), buffer, size);
}

int Slot_DialogServiceOp18(ZebApi api, int table, const zeb_wchar* name, zeb_wchar* buffer, int size)
{
    return ChooseInto(api, table, ZebSystem::Text(name), buffer, size);
}

// The name only marks where the list starts; what is purged, and how many names, is decided in the
// dialog and counted in purged.
int Slot_DialogServiceOp19A(ZebApi api, int table, const char* name, int* purged)
{
    return Purge(api, table, ZebSystem::Text(name), purged);
}

int Slot_DialogServiceOp19(ZebApi api, int table, const zeb_wchar* name, int* purged)
{
    return Purge(api, table, ZebSystem::Text(name), purged);
}
