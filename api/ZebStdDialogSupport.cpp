// What every standard dialog of the add-on interface needs: the window it
// runs over, whether anybody can answer it now, and the drawing's tables by
// the numbers modules give them.

#include "api/ZebStdDialogSupport.h"

#include "api/CZEBWrapper.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"
#include "ui/dialogs/CHmDlgNamedItems.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace ZebStdDialog {

QWidget* MainWindow()
{
    // Null at any step, whether services, frame or widget, comes out as a null window, which
    // CanAsk reads as running without one.
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetWidget() : nullptr;
}

// Whether someone can answer a dialog now. Without a main window (tools,
// tests) the dialog is shown all the same.
bool CanAsk(CZEBWrapper& wrapper)
{
    QWidget* main = MainWindow();
    if (!main)
        return true;
    // On these two platforms a window can report itself visible although no screen shows it, so
    // visibility alone is not enough.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") && main->isVisible())
        return true;
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(QCoreApplication::translate(
                                "CHmAPIImpl", "The dialog cannot be shown without the program's window; it ends as "
                                              "cancelled.")),
                            wrapper.GetDocument());
    return false;
}

// Without system services the line is dropped silently, so callers must not rely on the user
// having seen it.
void Say(CZEBWrapper& wrapper, const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), wrapper.GetDocument());
}

namespace {

// The rows must stay in the order of TableNumber without gaps, because one TableOf indexes them by
// number less one: kViews is 6 and sits at index 5. Titles and labels are only marked for
// translation here; AskName translates them under the same context. A null third entry means the
// table has no current record.
const Table kTables[] = {
    {kLayers, u"LAYER", u"CLAYER", QT_TRANSLATE_NOOP("ZebStdDialogs", "Layer"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Layers:"), &OdDbDatabase::getLayerTableId},
    {kLinetypes, u"LTYPE", u"CELTYPE", QT_TRANSLATE_NOOP("ZebStdDialogs", "Linetype"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Linetypes:"), &OdDbDatabase::getLinetypeTableId},
    {kTextStyles, u"STYLE", u"TEXTSTYLE", QT_TRANSLATE_NOOP("ZebStdDialogs", "Text Style"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Text styles:"), &OdDbDatabase::getTextStyleTableId},
    {kDimStyles, u"DIMSTYLE", u"DIMSTYLE", QT_TRANSLATE_NOOP("ZebStdDialogs", "Dimension Style"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Dimension styles:"), &OdDbDatabase::getDimStyleTableId},
    {kCoordinateSystems, u"UCS", u"UCSNAME", QT_TRANSLATE_NOOP("ZebStdDialogs", "UCS"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Coordinate systems:"), &OdDbDatabase::getUCSTableId},
    {kViews, u"VIEW", nullptr, QT_TRANSLATE_NOOP("ZebStdDialogs", "View"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Views:"), &OdDbDatabase::getViewTableId},
    {kBlocks, u"BLOCK", nullptr, QT_TRANSLATE_NOOP("ZebStdDialogs", "Block"),
     QT_TRANSLATE_NOOP("ZebStdDialogs", "Blocks:"), &OdDbDatabase::getBlockTableId},
};

} // namespace

// Takes numbers straight from modules, so it searches instead of indexing; 0 or 8 matches no row
// and ends in the message.
const Table* TableOf(CZEBWrapper& wrapper, int number)
{
    for (const Table& table : kTables)
        if (table.number == number)
            return &table;
    Say(wrapper, QCoreApplication::translate("ZebStdDialogs",
                                             "There is no table %1 of named things; the tables are numbered 1 to 7.")
                     .arg(number));
    return nullptr;
}

const Table& TableOf(TableNumber number)
{
    // No range check: the number must be one of the enumerators.
    return kTables[number - 1];
}

// AskName reports the user's choice as a position in this list, so a change to what is left out
// also shifts the row numbers handed back.
QStringList Names(CHmDatabase& db, const Table& table)
{
    QStringList names;
    // The table's member pointer picks the getter, so one function serves all seven tables; a
    // table that cannot be opened gives an empty list.
    OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast((db.*table.id)().openObject().get());
    if (symbols.isNull())
        return names;
    for (OdDbSymbolTableIteratorPtr it = symbols->newIterator(true, true); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(it->getRecordId().openObject().get());
        if (record.isNull())
            continue;
        const QString name = record->getName().qString();
        if (name.isEmpty())
            continue;
        // The cast succeeds only for block records, so the other tables pass through this test
        // untouched; the text style test below works the same way.
        if (OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(record.get()))
            if (block->isLayout() || block->isAnonymous() || block->isFromExternalReference()
                || name.startsWith(QLatin1Char('*')))
                continue;
        if (OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(record.get()))
            if (style->isShapeFile())
                continue;
        names << name;
    }
    return names;
}

OdDbObjectId RecordId(CHmDatabase& db, const Table& table, const QString& name)
{
    OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast((db.*table.id)().openObject().get());
    // An empty name gives a null id without a lookup.
    return symbols.isNull() || name.isEmpty() ? OdDbObjectId() : symbols->getAt(OdString(name));
}

// The name is judged after trimming, but only the refusal is returned, so a caller that stores the
// name must trim it as well.
QString NameRefusal(CHmDatabase& db, const Table& table, const QString& typed, const QString& own)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ZebStdDialogs", text); };
    const QString name = typed.trimmed();
    if (name.isEmpty() || name.size() > 255 || !OdDbSymbolTable::isValidName(OdString(name)))
        return tr("\"%1\" cannot name a record of the table.").arg(typed);
    // The record's own name is exempt in any letter case, so "Walls" may become "WALLS" although a
    // lookup could find the record itself. For a new record own is empty, never equals the name,
    // and any record found refuses it.
    if (name.compare(own, Qt::CaseInsensitive) != 0 && !RecordId(db, table, name).isNull())
        return tr("\"%1\" is the name of another record.").arg(name);
    return QString();
}

QString CurrentName(CZEBWrapper& wrapper, const Table& table)
{
    CHmDatabase* db = wrapper.GetDatabase();
    if (!db || !table.current)
        return QString();
    // A variable that cannot be read counts as no current name, so the exception does not reach
    // the dialog code.
    try {
        OdResBufPtr value = db->getSysVar(OdString(QString::fromUtf16(table.current)));
        return value.isNull() ? QString() : value->getString().qString();
    } catch (const OdError&) {
        return QString();
    }
}

bool AskName(CZEBWrapper& wrapper, CHmDatabase& db, const Table& table, const QString& initial, NameChoice& choice,
             const double* height)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ZebStdDialogs", text); };
    const QStringList names = Names(db, table);
    // Taken before the dialog runs, because afterwards the wrapper may be gone; the later check
    // only compares its address with what the handle then yields.
    const ZebApi handle = wrapper.Handle();
    // A QPointer turns null when the dialog is destroyed during exec, which is how the code below
    // notices it.
    QPointer<CHmDlgNamedItems> dialog =
        new CHmDlgNamedItems(tr("Select %1").arg(tr(table.title)), MainWindow());
    dialog->SetNames(tr(table.label), names, initial.isEmpty() ? CurrentName(wrapper, table) : initial);
    int field = -1;
    if (height) {
        field = dialog->AddReal(tr("&Height:"), *height, 0.0, 1e9);
        CHmDlgNamedItems* raw = dialog;
        // The field's range starts at 0.0, so zero itself has to be refused here; an empty string
        // means the input will do.
        dialog->SetCheck([raw, field, tr] {
            return raw->Real(field) > 0.0 ? QString() : tr("The height must be above zero.");
        });
    }
    // The drawing may go while the dialog runs, and the dialog with it.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog && CZEBWrapper::FromHandle(handle) == &wrapper;
    // choice is written only here, so a cancel leaves the caller's values as they were. The row
    // counts from 0 in the filtered names: with "0" and "Walls" listed, choosing "Walls" gives 1,
    // and a name not in the list gives -1.
    if (accepted) {
        choice.name = dialog->Chosen();
        choice.row = int(names.indexOf(choice.name));
        choice.height = field >= 0 ? dialog->Real(field) : 0.0;
    }
    // Harmless when the dialog has already gone, since the pointer is then null.
    delete dialog;
    // OK with nothing chosen, as with an empty list, still answers false, though choice has been
    // filled by then.
    return accepted && !choice.name.isEmpty();
}

// Guarded reads this before a dialog's work and sets it again afterwards, so it must not change
// the value itself.
int ErrnoOf(CZEBWrapper& wrapper)
{
    CHmDatabase* db = wrapper.GetDatabase();
    return db ? int(db->getERRNO()) : 0;
}

} // namespace ZebStdDialog
