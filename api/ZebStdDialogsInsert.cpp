// The standard dialogs over the drawing's names and settings that modules
// open: the current layer, line type and text style, a name from a table,
// the hatch pattern, a number asked for, a layer's and a text style's
// properties, renaming, the drafting settings, units and limits, placing a
// block, a drawing, an image or a PDF page, and finding and replacing text.
//
// Each reads the drawing afresh when it opens, runs modally over the main
// window and hands back what the user left in it; what it changes in the
// drawing goes in one undo record (the placing ones run the command a user
// would, with the answers the dialog got). 5100 on OK, -5002 on Cancel or
// when nobody can answer, -5001 for arguments it cannot use.

#include "api/ZebStdDialogTable.h"
#include "api/ZebStdDialogSupport.h"

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebQuerySlots.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"
#include "api/ZebTables.h"
#include "api/ZebVariables.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemServices.h"
#include "ui/dialogs/CHmDlgStdForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <string>

// Local names live in a namespace of their own: the unity build compiles
// this file with others of the target.
namespace {
namespace ZebStdInsert {

using ZebStdDialog::CanAsk;
using ZebStdDialog::MainWindow;
using ZebSlot::Guarded;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

void Say(CZEBWrapper& wrapper, const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), wrapper.GetDocument());
}

std::u16string U16(const QString& text)
{
    return text.toStdU16String();
}

// ---- the drawing's names and variables ----

struct TableKind
{
    const char16_t* table;
    const char16_t* current; // the variable naming the current record; null for none
    const char* title;
    const char* label;
};

const TableKind kLayers{u"LAYER", u"CLAYER", QT_TRANSLATE_NOOP("CHmAPIImpl", "Select Layer"),
                        QT_TRANSLATE_NOOP("CHmAPIImpl", "Layers:")};
const TableKind kLinetypes{u"LTYPE", u"CELTYPE", QT_TRANSLATE_NOOP("CHmAPIImpl", "Select Linetype"),
                           QT_TRANSLATE_NOOP("CHmAPIImpl", "Linetypes:")};
const TableKind kTextStyles{u"STYLE", u"TEXTSTYLE", QT_TRANSLATE_NOOP("CHmAPIImpl", "Select Text Style"),
                            QT_TRANSLATE_NOOP("CHmAPIImpl", "Text styles:")};
const TableKind kBlocks{u"BLOCK", nullptr, QT_TRANSLATE_NOOP("CHmAPIImpl", "Select Block"),
                        QT_TRANSLATE_NOOP("CHmAPIImpl", "Blocks:")};
const TableKind kDimStyles{u"DIMSTYLE", u"DIMSTYLE", QT_TRANSLATE_NOOP("CHmAPIImpl", "Select Dimension Style"),
                           QT_TRANSLATE_NOOP("CHmAPIImpl", "Dimension styles:")};

OdDbObjectId TableId(CHmDatabase* db, const TableKind& kind)
{
    const QString table = QString::fromUtf16(kind.table);
    if (table == QLatin1String("LAYER"))
        return db->getLayerTableId();
    if (table == QLatin1String("LTYPE"))
        return db->getLinetypeTableId();
    if (table == QLatin1String("STYLE"))
        return db->getTextStyleTableId();
    if (table == QLatin1String("BLOCK"))
        return db->getBlockTableId();
    return db->getDimStyleTableId();
}

// The names of the table's records in the drawing's order: no layout
// blocks, anonymous blocks or references to other drawings, no shape files
// among the text styles.
QStringList Names(CZEBWrapper& wrapper, const TableKind& kind)
{
    QStringList names;
    CHmDatabase* db = wrapper.GetDatabase();
    OdDbSymbolTablePtr table = db ? OdDbSymbolTable::cast(TableId(db, kind).openObject().get()) : OdDbSymbolTablePtr();
    if (table.isNull())
        return names;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(true, true); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr record = it->getRecord();
        if (record.isNull())
            continue;
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(record.get());
        if (!block.isNull() && (block->isLayout() || block->isAnonymous() || block->isFromExternalReference()))
            continue;
        const QString name = record->getName().qString();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString StringVariable(CZEBWrapper& wrapper, const char16_t* name)
{
    zeb_resbufW value{};
    if (ZebVariables::GetVarW(wrapper, name, &value) != ZEB_RTNORM || value.restype != ZEB_RTSTR)
        return QString();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(value.resval.rstring));
    ZebMemory::Release(value.resval.rstring, ZebMemory::Kind::String);
    return text;
}

double RealVariable(CZEBWrapper& wrapper, const char16_t* name, double fallback = 0.0, double* y = nullptr)
{
    zeb_resbufW value{};
    if (ZebVariables::GetVarW(wrapper, name, &value) != ZEB_RTNORM)
        return fallback;
    switch (value.restype) {
    case ZEB_RTREAL:
    case ZEB_RTANG:
        return value.resval.rreal;
    case ZEB_RTSHORT:
        return value.resval.rint;
    case ZEB_RTLONG:
        return value.resval.rlong;
    case ZEB_RTPOINT:
    case ZEB_RT3DPOINT:
        if (y)
            *y = value.resval.rpoint[1];
        return value.resval.rpoint[0];
    default:
        return fallback;
    }
}

int SetVariable(CZEBWrapper& wrapper, const char16_t* name, zeb_resbufW value)
{
    value.rbnext = nullptr;
    return ZebVariables::SetVarW(wrapper, name, &value) == ZEB_RTNORM ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}

int SetString(CZEBWrapper& wrapper, const char16_t* name, const QString& text)
{
    const std::u16string wide = U16(text);
    zeb_resbufW value{};
    value.restype = ZEB_RTSTR;
    value.resval.rstring = const_cast<zeb_wchar*>(reinterpret_cast<const zeb_wchar*>(wide.c_str()));
    return SetVariable(wrapper, name, value);
}

int SetShort(CZEBWrapper& wrapper, const char16_t* name, int number)
{
    zeb_resbufW value{};
    value.restype = ZEB_RTSHORT;
    value.resval.rint = short(number);
    return SetVariable(wrapper, name, value);
}

int SetReal(CZEBWrapper& wrapper, const char16_t* name, double number)
{
    zeb_resbufW value{};
    value.restype = ZEB_RTREAL;
    value.resval.rreal = number;
    return SetVariable(wrapper, name, value);
}

int SetPoint(CZEBWrapper& wrapper, const char16_t* name, double x, double y)
{
    zeb_resbufW value{};
    value.restype = ZEB_RTPOINT;
    value.resval.rpoint[0] = x;
    value.resval.rpoint[1] = y;
    value.resval.rpoint[2] = 0.0;
    return SetVariable(wrapper, name, value);
}

// ---- running a dialog ----

// Whether the wrapper a dialog was opened for is still there once it ends:
// its drawing may have been closed meanwhile.
bool StillThere(ZebApi handle, const CZEBWrapper* wrapper)
{
    return CZEBWrapper::FromHandle(handle) == wrapper;
}

// The dialog over the main window; it may go with its parent while it runs.
// Exec answers whether the user pressed OK and the drawing is still open.
class Form
{
public:
    Form(CZEBWrapper& wrapper, const QString& title)
        : m_dialog(new CHmDlgStdForm(title, MainWindow())), m_handle(wrapper.Handle()), m_wrapper(&wrapper)
    {
    }
    Form(CZEBWrapper& wrapper, const char* title) : Form(wrapper, Tr(title)) {}
    ~Form() { delete m_dialog; }
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    CHmDlgStdForm* operator->() const { return m_dialog; }
    bool Exec()
    {
        const bool accepted = m_dialog->exec() == QDialog::Accepted;
        return accepted && m_dialog && StillThere(m_handle, m_wrapper);
    }

private:
    QPointer<CHmDlgStdForm> m_dialog;
    ZebApi m_handle;
    const CZEBWrapper* m_wrapper;
};

// Adds fields below a dialog's own, and reads them once OK was pressed.
struct Extra
{
    std::function<void(Form&)> build;
    std::function<void(Form&)> read;
};

// ---- choosing a table's record ----

enum ChoiceFlags
{
    kChooseOnly = 1 // hand back the choice; the drawing's current record stays
};

// The list of the table's names with initial (or the current record)
// selected; 5100 with the chosen name and its place in the list.
int ChooseName(CZEBWrapper& wrapper, const TableKind& kind, const QString& initial, QString& chosen, int& index,
               const Extra& extra = Extra())
{
    if (!wrapper.GetDatabase())
        return ZEB_RTERROR;
    const QStringList names = Names(wrapper, kind);
    if (names.isEmpty()) {
        Say(wrapper, Tr("The drawing has no names to choose from."));
        return ZEB_RTERROR;
    }
    if (!CanAsk(wrapper))
        return ZEB_RTCAN;
    const QString start = !initial.isEmpty() || !kind.current ? initial : StringVariable(wrapper, kind.current);
    Form form(wrapper, kind.title);
    QListWidget* list = form->AddNames(Tr(kind.label), names, start);
    if (extra.build)
        extra.build(form);
    list->setFocus();
    if (!form.Exec())
        return ZEB_RTCAN;
    chosen = CHmDlgStdForm::Selected(list);
    index = list->currentRow();
    if (chosen.isEmpty())
        return ZEB_RTCAN;
    if (extra.read)
        extra.read(form);
    return ZEB_RTNORM;
}

int MakeCurrent(CZEBWrapper& wrapper, const TableKind& kind, const QString& name)
{
    wrapper.StartUndoRecord();
    if (ZebTables::TblSetCurrentW(wrapper, kind.table, U16(name).c_str()) == ZEB_RTNORM)
        return ZEB_RTNORM;
    Say(wrapper, Tr("\"%1\" cannot be made current.").arg(name));
    return ZEB_RTERROR;
}

// Chooses a record of the table and, unless told not to, makes it current.
int ChooseCurrent(ZebApi api, const TableKind& kind, int flags, const QString& initial, int* index)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!index)
            return int(ZEB_RTERROR);
        QString chosen;
        int row = 0;
        int code = ChooseName(wrapper, kind, initial, chosen, row);
        if (code == ZEB_RTNORM && !(flags & kChooseOnly))
            code = MakeCurrent(wrapper, kind, chosen);
        if (code == ZEB_RTNORM)
            *index = row;
        return code;
    });
}

int ChooseTextStyle(ZebApi api, int flags, const QString& initial, int* index, double* height)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!index || !height)
            return int(ZEB_RTERROR);
        const double start = *height > 0.0 ? *height : RealVariable(wrapper, u"TEXTSIZE", 2.5);
        double chosenHeight = start;
        QLineEdit* size = nullptr;
        Extra extra;
        extra.build = [&](Form& form) {
            size = form->AddReal(Tr("Height:"), start);
            CHmDlgStdForm* dialog = form.operator->();
            form->SetCheck([dialog, size] {
                return dialog->Real(size) > 0.0 ? QString() : Tr("The height must be above zero.");
            });
        };
        extra.read = [&](Form& form) { chosenHeight = form->Real(size); };
        QString chosen;
        int row = 0;
        int code = ChooseName(wrapper, kTextStyles, initial, chosen, row, extra);
        if (code == ZEB_RTNORM && !(flags & kChooseOnly)) {
            code = MakeCurrent(wrapper, kTextStyles, chosen);
            if (code == ZEB_RTNORM)
                code = SetReal(wrapper, u"TEXTSIZE", chosenHeight);
        }
        if (code == ZEB_RTNORM) {
            *index = row;
            *height = chosenHeight;
        }
        return code;
    });
}

// A table by the number a module gives: 0 layers, 1 line types, 2 text
// styles, 3 blocks, 4 dimension styles.
const TableKind* KindOf(int number)
{
    static const TableKind* const kinds[] = {&kLayers, &kLinetypes, &kTextStyles, &kBlocks, &kDimStyles};
    return number >= 0 && number < 5 ? kinds[number] : nullptr;
}

// A name written into the module's buffer whole, never cut.
template <class Char> int HandOut(CZEBWrapper& wrapper, const QString& text, Char* buffer, int size)
{
    if (!ZebSystem::Fits(text, buffer, size)) {
        Say(wrapper, Tr("The name chosen is longer than the module's buffer."));
        return ZEB_RTERROR;
    }
    ZebSystem::CopyOut(text, buffer, size);
    return ZEB_RTNORM;
}

template <class Char> int ChooseIntoBuffer(ZebApi api, int table, Char* buffer, int size)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!buffer || size < 1)
            return int(ZEB_RTERROR);
        buffer[0] = 0;
        const TableKind* kind = KindOf(table);
        if (!kind)
            return int(ZEB_RTERROR);
        QString chosen;
        int row = 0;
        const int code = ChooseName(wrapper, *kind, QString(), chosen, row);
        return code == ZEB_RTNORM ? HandOut(wrapper, chosen, buffer, size) : code;
    });
}

// ---- the hatch pattern ----

// The names of the patterns in the user's pattern file for the drawing's
// units, after the solid fill.
QStringList PatternNames(CZEBWrapper& wrapper)
{
    QStringList names{QStringLiteral("SOLID")};
    CHmDatabase* db = wrapper.GetDatabase();
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    if (!db || !services)
        return names;
    const bool metric = db->getMEASUREMENT() == OdDb::kMetric;
    const QString path = QString(services->findFileQuietly(
        OdString(metric ? QStringLiteral("CADISO.PAT") : QStringLiteral("CAD.PAT")), db,
        OdDbBaseHostAppServices::kPatternFile));
    QFile file(path);
    if (path.isEmpty() || file.size() > (8 << 20) || !file.open(QIODevice::ReadOnly))
        return names;
    static const QRegularExpression header(QStringLiteral("^\\*([^,;\\s]+)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = header.match(line.trimmed());
        if (match.hasMatch() && CHmDlgStdForm::IndexOfName(names, match.captured(1)) < 0)
            names << match.captured(1).toUpper();
    }
    return names;
}

int ChoosePattern(ZebApi api, const QString& initial)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QStringList names = PatternNames(wrapper);
        const QString start = initial.isEmpty() ? StringVariable(wrapper, u"HPNAME") : initial;
        Form form(wrapper, "Hatch Pattern");
        QComboBox* box = form->AddChoice(Tr("Pattern:"), names, CHmDlgStdForm::IndexOfName(names, start));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(start);
        box->setFocus();
        form->SetCheck([box] {
            const QString name = box->currentText().trimmed();
            return name.isEmpty() || name.contains(QRegularExpression(QStringLiteral("[\\s,;]")))
                       ? Tr("A pattern name is one word.")
                       : QString();
        });
        if (!form.Exec())
            return int(ZEB_RTCAN);
        wrapper.StartUndoRecord();
        return SetString(wrapper, u"HPNAME", box->currentText().trimmed().toUpper());
    });
}

// ---- a number asked for ----

template <class Value> int AskValue(ZebApi api, Value* value, const QString& title, const QString& prompt)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!value)
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        Form form(wrapper, title.isEmpty() ? Tr("Enter a Value") : title);
        if (!prompt.isEmpty())
            form->AddNote(prompt);
        QLineEdit* field = std::is_same<Value, int>::value
                               ? form->AddInteger(Tr("Value:"), int(*value), INT32_MIN, INT32_MAX)
                               : form->AddReal(Tr("Value:"), double(*value));
        field->setFocus();
        field->selectAll();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        if (std::is_same<Value, int>::value)
            *value = Value(form->Integer(field));
        else
            *value = Value(form->Real(field));
        return int(ZEB_RTNORM);
    });
}

// ---- a layer's and a text style's properties ----

// The record of that name in the table, opened as asked; null when none.
OdDbSymbolTableRecordPtr Record(CZEBWrapper& wrapper, const TableKind& kind, const QString& name,
                                OdDb::OpenMode mode = OdDb::kForRead)
{
    CHmDatabase* db = wrapper.GetDatabase();
    OdDbSymbolTablePtr table = db ? OdDbSymbolTable::cast(TableId(db, kind).openObject().get()) : OdDbSymbolTablePtr();
    if (table.isNull() || name.isEmpty())
        return OdDbSymbolTableRecordPtr();
    return table->getAt(OdString(name), mode);
}

int NoSuchRecord(CZEBWrapper& wrapper, const QString& name)
{
    Say(wrapper, Tr("The drawing has no \"%1\".").arg(name));
    return ZEB_RTERROR;
}

// Hundredths of a millimetre; -3 the default weight.
const int kWeights[] = {-3, 0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40, 50,
                        53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

QStringList WeightTexts()
{
    QStringList texts;
    for (int weight : kWeights)
        texts << (weight < 0 ? Tr("Default") : QStringLiteral("%1 mm").arg(weight / 100.0, 0, 'f', 2));
    return texts;
}

int WeightRow(int weight)
{
    for (int i = 0; i < int(std::size(kWeights)); ++i)
        if (kWeights[i] == weight)
            return i;
    return 0;
}

enum PropertyFlags
{
    kShowOnly = 1 // hand back what the user left; the drawing stays as it is
};

int EditLayer(ZebApi api, int flags, const QString& name, int* colour, int* weight, int* off, int* frozen,
              int* locked)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!colour || !weight || !off || !frozen || !locked || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(Record(wrapper, kLayers, name).get());
        if (layer.isNull())
            return NoSuchRecord(wrapper, name);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QString spelled = layer->getName().qString();
        Form form(wrapper, Tr("Layer Properties - %1").arg(spelled));
        QLineEdit* index = form->AddInteger(Tr("Color index:"), std::abs(int(layer->colorIndex())), 1, 255);
        QComboBox* weights = form->AddChoice(Tr("Lineweight:"), WeightTexts(), WeightRow(int(layer->lineWeight())));
        QCheckBox* isOff = form->AddCheck(Tr("Off"), layer->isOff());
        QCheckBox* isFrozen = form->AddCheck(Tr("Frozen"), layer->isFrozen());
        QCheckBox* isLocked = form->AddCheck(Tr("Locked"), layer->isLocked());
        const bool current = StringVariable(wrapper, u"CLAYER").compare(spelled, Qt::CaseInsensitive) == 0;
        form->SetCheck([=] {
            return current && isFrozen->isChecked() ? Tr("The current layer cannot be frozen.") : QString();
        });
        layer.release();
        index->setFocus();
        index->selectAll();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        *colour = form->Integer(index);
        *weight = kWeights[weights->currentIndex()];
        *off = isOff->isChecked() ? 1 : 0;
        *frozen = isFrozen->isChecked() ? 1 : 0;
        *locked = isLocked->isChecked() ? 1 : 0;
        if (flags & kShowOnly)
            return int(ZEB_RTNORM);
        wrapper.StartUndoRecord();
        OdDbLayerTableRecordPtr changed =
            OdDbLayerTableRecord::cast(Record(wrapper, kLayers, spelled, OdDb::kForWrite).get());
        if (changed.isNull())
            return int(ZEB_RTERROR);
        changed->setColorIndex(OdInt16(*colour));
        changed->setLineWeight(OdDb::LineWeight(*weight));
        changed->setIsOff(*off != 0);
        changed->setIsFrozen(*frozen != 0);
        changed->setIsLocked(*locked != 0);
        return int(ZEB_RTNORM);
    });
}

// The text generation flags of a style: 2 backwards, 4 upside down.
int GenerationOf(CZEBWrapper& wrapper, const QString& style)
{
    zeb_resbufW* record = ZebTables::TblSearchW(wrapper, u"STYLE", U16(style).c_str(), 0);
    int generation = 0;
    for (const zeb_resbufW* rb = record; rb; rb = rb->rbnext)
        if (rb->restype == 71)
            generation = rb->resval.rint;
    ZebLists::RelRbW(record);
    return generation;
}

int SetGeneration(CZEBWrapper& wrapper, const QString& style, int generation)
{
    const std::u16string name = U16(style);
    const short value = short(generation);
    zeb_resbufW* list = nullptr;
    const bool built = ZebLists::AppendW(list, 0, u"STYLE") && ZebLists::AppendW(list, 2, name.c_str())
                       && ZebLists::AppendW(list, 71, &value);
    const int result = built ? ZebTables::TblModW(wrapper, list) : int(ZEB_RTERROR);
    ZebLists::RelRbW(list);
    return result;
}

int EditTextStyle(ZebApi api, int flags, const QString& name, double* height, double* width, double* oblique,
                  int* backwards, int* upsideDown)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!height || !width || !oblique || !backwards || !upsideDown || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(Record(wrapper, kTextStyles, name).get());
        if (style.isNull())
            return NoSuchRecord(wrapper, name);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QString spelled = style->getName().qString();
        const int generation = GenerationOf(wrapper, spelled);
        Form form(wrapper, Tr("Text Style - %1").arg(spelled));
        QLineEdit* size = form->AddReal(Tr("Height:"), style->textSize());
        QLineEdit* factor = form->AddReal(Tr("Width factor:"), style->xScale());
        QLineEdit* angle = form->AddReal(Tr("Oblique angle:"), style->obliquingAngle());
        QCheckBox* isBackwards = form->AddCheck(Tr("Backwards"), generation & 2);
        QCheckBox* isUpsideDown = form->AddCheck(Tr("Upside down"), generation & 4);
        style.release();
        CHmDlgStdForm* dialog = form.operator->();
        form->SetCheck([=] {
            if (dialog->Real(size) < 0.0)
                return Tr("The height cannot be below zero.");
            if (dialog->Real(factor) <= 0.0)
                return Tr("The width factor must be above zero.");
            if (std::abs(dialog->Real(angle)) > 85.0)
                return Tr("The oblique angle lies between -85 and 85 degrees.");
            return QString();
        });
        size->setFocus();
        size->selectAll();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        *height = form->Real(size);
        *width = form->Real(factor);
        *oblique = form->Real(angle);
        *backwards = isBackwards->isChecked() ? 1 : 0;
        *upsideDown = isUpsideDown->isChecked() ? 1 : 0;
        if (flags & kShowOnly)
            return int(ZEB_RTNORM);
        wrapper.StartUndoRecord();
        {
            OdDbTextStyleTableRecordPtr changed =
                OdDbTextStyleTableRecord::cast(Record(wrapper, kTextStyles, spelled, OdDb::kForWrite).get());
            if (changed.isNull())
                return int(ZEB_RTERROR);
            changed->setTextSize(*height);
            changed->setXScale(*width);
            // The record keeps the angle in degrees, as the file does.
            changed->setObliquingAngle(*oblique);
        }
        return SetGeneration(wrapper, spelled, (generation & ~6) | (*backwards ? 2 : 0) | (*upsideDown ? 4 : 0));
    });
}

// ---- renaming ----

int Rename(ZebApi api, int table, const QString& name)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        const TableKind* kind = KindOf(table);
        if (!kind || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        OdDbSymbolTableRecordPtr record = Record(wrapper, *kind, name);
        if (record.isNull())
            return NoSuchRecord(wrapper, name);
        const QString spelled = record->getName().qString();
        record.release();
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QStringList others = Names(wrapper, *kind);
        Form form(wrapper, "Rename");
        form->AddNote(Tr("Old name: %1").arg(spelled));
        QLineEdit* field = form->AddText(Tr("New name:"), spelled);
        form->SetCheck([=] {
            const QString wanted = field->text().trimmed();
            if (wanted.isEmpty())
                return Tr("The new name is empty.");
            if (wanted.contains(QRegularExpression(QStringLiteral("[<>/\\\\\":;?*|,=`]"))))
                return Tr("\"%1\" holds characters a name cannot hold.").arg(wanted);
            const int at = CHmDlgStdForm::IndexOfName(others, wanted);
            if (at >= 0 && others[at].compare(spelled, Qt::CaseInsensitive) != 0)
                return Tr("\"%1\" is the name of another.").arg(wanted);
            return QString();
        });
        field->setFocus();
        field->selectAll();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        const QString wanted = field->text().trimmed();
        if (wanted == spelled)
            return int(ZEB_RTNORM);
        wrapper.StartUndoRecord();
        if (ZebTables::TblRenameW(wrapper, kind->table, U16(spelled).c_str(), U16(wanted).c_str()) == ZEB_RTNORM)
            return int(ZEB_RTNORM);
        Say(wrapper, Tr("\"%1\" cannot be renamed to \"%2\".").arg(spelled, wanted));
        return int(ZEB_RTERROR);
    });
}

// ---- drawing settings ----

constexpr int kPolarBit = 8;
constexpr int kTrackingBit = 16;

int DraftingSettings(CZEBWrapper& wrapper)
{
    CHmSettingsDialogs* dialogs = CHmSettingsDialogs::Current();
    if (!dialogs || !wrapper.GetDatabase())
        return ZEB_RTERROR;
    if (!CanAsk(wrapper))
        return ZEB_RTCAN;
    CHmDraftingSettings settings;
    settings.snapMode = RealVariable(wrapper, u"SNAPMODE") != 0.0;
    settings.snapX = RealVariable(wrapper, u"SNAPUNIT", 0.5, &settings.snapY);
    settings.gridMode = RealVariable(wrapper, u"GRIDMODE") != 0.0;
    settings.gridX = RealVariable(wrapper, u"GRIDUNIT", 0.5, &settings.gridY);
    const int dynasnap = int(RealVariable(wrapper, u"DYNASNAP"));
    settings.polar = dynasnap & kPolarBit;
    settings.polarAngle = RealVariable(wrapper, u"POLARANG", 90.0);
    settings.osmode = int(RealVariable(wrapper, u"OSMODE"));
    settings.tracking = dynasnap & kTrackingBit;
    const ZebApi handle = wrapper.Handle();
    if (!dialogs->ShowDraftingOptions(settings, CHmSettingsDialogs::kSnap) || !StillThere(handle, &wrapper))
        return ZEB_RTCAN;
    wrapper.StartUndoRecord();
    int result = SetShort(wrapper, u"SNAPMODE", settings.snapMode ? 1 : 0);
    result = std::min(result, SetPoint(wrapper, u"SNAPUNIT", settings.snapX, settings.snapY));
    result = std::min(result, SetShort(wrapper, u"GRIDMODE", settings.gridMode ? 1 : 0));
    result = std::min(result, SetPoint(wrapper, u"GRIDUNIT", settings.gridX, settings.gridY));
    result = std::min(result, SetShort(wrapper, u"DYNASNAP",
                                       (dynasnap & ~(kPolarBit | kTrackingBit)) | (settings.polar ? kPolarBit : 0)
                                           | (settings.tracking ? kTrackingBit : 0)));
    result = std::min(result, SetReal(wrapper, u"POLARANG", settings.polarAngle));
    result = std::min(result, SetShort(wrapper, u"OSMODE", settings.osmode));
    return result;
}

int DrawingUnits(ZebApi api, int* lengthType, int* lengthPrecision, int* angleType, int* anglePrecision,
                 int* clockwise)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!lengthType || !lengthPrecision || !angleType || !anglePrecision || !clockwise || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QStringList lengths{Tr("Scientific"), Tr("Decimal"), Tr("Engineering"), Tr("Architectural"),
                                  Tr("Fractional")};
        const QStringList angles{Tr("Decimal Degrees"), Tr("Deg/Min/Sec"), Tr("Grads"), Tr("Radians"),
                                 Tr("Surveyor's Units")};
        Form form(wrapper, "Drawing Units");
        QComboBox* length = form->AddChoice(Tr("Length type:"), lengths, int(RealVariable(wrapper, u"LUNITS", 2)) - 1);
        QLineEdit* lengthDigits =
            form->AddInteger(Tr("Length precision:"), int(RealVariable(wrapper, u"LUPREC", 4)), 0, 8);
        QComboBox* angle = form->AddChoice(Tr("Angle type:"), angles, int(RealVariable(wrapper, u"AUNITS", 0)));
        QLineEdit* angleDigits =
            form->AddInteger(Tr("Angle precision:"), int(RealVariable(wrapper, u"AUPREC", 0)), 0, 8);
        QCheckBox* turning = form->AddCheck(Tr("Clockwise"), RealVariable(wrapper, u"ANGDIR") != 0.0);
        length->setFocus();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        *lengthType = length->currentIndex() + 1;
        *lengthPrecision = form->Integer(lengthDigits);
        *angleType = angle->currentIndex();
        *anglePrecision = form->Integer(angleDigits);
        *clockwise = turning->isChecked() ? 1 : 0;
        wrapper.StartUndoRecord();
        int result = SetShort(wrapper, u"LUNITS", *lengthType);
        result = std::min(result, SetShort(wrapper, u"LUPREC", *lengthPrecision));
        result = std::min(result, SetShort(wrapper, u"AUNITS", *angleType));
        result = std::min(result, SetShort(wrapper, u"AUPREC", *anglePrecision));
        return std::min(result, SetShort(wrapper, u"ANGDIR", *clockwise));
    });
}

int DrawingLimits(ZebApi api, double* left, double* bottom, double* right, double* top, int* check)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!left || !bottom || !right || !top || !check || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        double lowY = 0.0, highY = 0.0;
        const double lowX = RealVariable(wrapper, u"LIMMIN", 0.0, &lowY);
        const double highX = RealVariable(wrapper, u"LIMMAX", 420.0, &highY);
        Form form(wrapper, "Drawing Limits");
        QLineEdit* x1 = form->AddReal(Tr("Lower left X:"), lowX);
        QLineEdit* y1 = form->AddReal(Tr("Lower left Y:"), lowY);
        QLineEdit* x2 = form->AddReal(Tr("Upper right X:"), highX);
        QLineEdit* y2 = form->AddReal(Tr("Upper right Y:"), highY);
        QCheckBox* on =
            form->AddCheck(Tr("Refuse points outside the limits"), RealVariable(wrapper, u"LIMCHECK") != 0.0);
        CHmDlgStdForm* dialog = form.operator->();
        form->SetCheck([=] {
            return dialog->Real(x1) < dialog->Real(x2) && dialog->Real(y1) < dialog->Real(y2)
                       ? QString()
                       : Tr("The upper right corner must lie above and right of the lower left.");
        });
        x1->setFocus();
        x1->selectAll();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        *left = form->Real(x1);
        *bottom = form->Real(y1);
        *right = form->Real(x2);
        *top = form->Real(y2);
        *check = on->isChecked() ? 1 : 0;
        wrapper.StartUndoRecord();
        int result = SetPoint(wrapper, u"LIMMIN", *left, *bottom);
        result = std::min(result, SetPoint(wrapper, u"LIMMAX", *right, *top));
        return std::min(result, SetShort(wrapper, u"LIMCHECK", *check));
    });
}

// ---- placing a block, a drawing, an image or a PDF page ----

enum class Placed
{
    Block,
    Drawing,
    Image,
    Pdf
};

// The command a user would type, and its answers: the name, (the page,) the
// point, the size and the rotation.
int RunPlacing(CZEBWrapper& wrapper, Placed what, const QString& name, double x, double y, double size,
               double rotation)
{
    QStringList answers;
    switch (what) {
    case Placed::Block: answers << QStringLiteral("_-INSERTBLOCK") << name; break;
    case Placed::Drawing: answers << QStringLiteral("_XATTACH") << name; break;
    case Placed::Image: answers << QStringLiteral("_-ATTACHIMAGE") << name; break;
    case Placed::Pdf: answers << QStringLiteral("_-PDFATTACH") << name << QStringLiteral("1"); break;
    }
    answers << CHmDlgStdForm::Shown(x) + QLatin1Char(',') + CHmDlgStdForm::Shown(y) << CHmDlgStdForm::Shown(size)
            << CHmDlgStdForm::Shown(rotation);
    std::vector<std::u16string> texts;
    for (const QString& answer : answers)
        texts.push_back(U16(answer));
    zeb_resbufW* list = nullptr;
    bool built = true;
    for (const std::u16string& text : texts)
        built = built && ZebLists::AppendW(list, ZEB_RTSTR, text.c_str());
    const int result = built ? wrapper.CommandList(list) : int(ZEB_RTERROR);
    ZebLists::RelRbW(list);
    return result == ZEB_RTNORM ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}

struct PlacingKind
{
    Placed what;
    const char* title;
    const char* sizeLabel;
};

const PlacingKind kPlacings[] = {
    {Placed::Block, QT_TRANSLATE_NOOP("CHmAPIImpl", "Insert"), QT_TRANSLATE_NOOP("CHmAPIImpl", "Scale:")},
    {Placed::Drawing, QT_TRANSLATE_NOOP("CHmAPIImpl", "Attach External Reference"),
     QT_TRANSLATE_NOOP("CHmAPIImpl", "Scale:")},
    {Placed::Image, QT_TRANSLATE_NOOP("CHmAPIImpl", "Attach Image"), QT_TRANSLATE_NOOP("CHmAPIImpl", "Width:")},
    {Placed::Pdf, QT_TRANSLATE_NOOP("CHmAPIImpl", "Attach PDF Underlay"), QT_TRANSLATE_NOOP("CHmAPIImpl", "Scale:")},
};

int Place(ZebApi api, const PlacingKind& kind, double* x, double* y, double* size, double* rotation,
          const QString& name)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!x || !y || !size || !rotation || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        const QStringList blocks = kind.what == Placed::Block ? Names(wrapper, kBlocks) : QStringList();
        if (kind.what == Placed::Block && blocks.isEmpty()) {
            Say(wrapper, Tr("The drawing has no blocks."));
            return int(ZEB_RTERROR);
        }
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        Form form(wrapper, kind.title);
        QListWidget* list = nullptr;
        QLineEdit* file = nullptr;
        if (kind.what == Placed::Block)
            list = form->AddNames(Tr("Block:"), blocks, name);
        else
            file = form->AddText(Tr("File:"), name);
        QLineEdit* fieldX = form->AddReal(Tr("Insertion point X:"), *x);
        QLineEdit* fieldY = form->AddReal(Tr("Insertion point Y:"), *y);
        QLineEdit* fieldSize = form->AddReal(Tr(kind.sizeLabel), *size > 0.0 ? *size : 1.0);
        QLineEdit* fieldAngle = form->AddReal(Tr("Rotation:"), *rotation);
        CHmDlgStdForm* dialog = form.operator->();
        form->SetCheck([=] {
            if (file && !QFileInfo(file->text().trimmed()).isFile())
                return Tr("There is no file \"%1\".").arg(file->text().trimmed());
            return dialog->Real(fieldSize) > 0.0 ? QString() : Tr("The size must be above zero.");
        });
        if (list)
            list->setFocus();
        else
            file->setFocus();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        const QString chosen =
            list ? CHmDlgStdForm::Selected(list) : QFileInfo(file->text().trimmed()).absoluteFilePath();
        *x = form->Real(fieldX);
        *y = form->Real(fieldY);
        *size = form->Real(fieldSize);
        *rotation = form->Real(fieldAngle);
        return RunPlacing(wrapper, kind.what, chosen, *x, *y, *size, *rotation);
    });
}

// ---- finding and replacing text ----

enum FindOptions
{
    kMatchCase = 1,
    kWholeWords = 2
};

// Replaces every match in text; the number of matches.
int ReplaceIn(QString& text, const QString& find, const QString& replace, int options)
{
    QString pattern = QRegularExpression::escape(find);
    if (options & kWholeWords)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    const QRegularExpression expression(pattern, options & kMatchCase ? QRegularExpression::NoPatternOption
                                                                     : QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    for (auto it = expression.globalMatch(text); it.hasNext(); it.next())
        ++count;
    if (count)
        text.replace(expression, replace);
    return count;
}

// The texts and paragraphs of the drawing's model space and layouts: how
// many held the text, and how many were changed.
void ReplaceInDrawing(CZEBWrapper& wrapper, const QString& find, const QString& replace, int options, bool change,
                      int& found, int& replaced)
{
    CHmDatabase* db = wrapper.GetDatabase();
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(true, true); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
        if (block.isNull() || !block->isLayout())
            continue;
        for (OdDbObjectIteratorPtr entities = block->newIterator(true, true); !entities->done(); entities->step()) {
            const OdDbObjectId id = entities->objectId();
            OdDbObjectPtr object = id.openObject();
            const bool isText = !OdDbText::cast(object.get()).isNull();
            const bool isParagraph = !OdDbMText::cast(object.get()).isNull();
            if (!isText && !isParagraph)
                continue;
            QString text = isText ? OdDbText::cast(object.get())->textString().qString()
                                  : OdDbMText::cast(object.get())->contents().qString();
            if (ReplaceIn(text, find, replace, options) == 0)
                continue;
            ++found;
            if (!change)
                continue;
            object.release();
            wrapper.StartUndoRecord();
            OdDbObjectPtr writable = id.openObject(OdDb::kForWrite);
            if (OdDbTextPtr single = OdDbText::cast(writable.get()); !single.isNull())
                single->setTextString(OdString(text));
            else if (OdDbMTextPtr paragraph = OdDbMText::cast(writable.get()); !paragraph.isNull())
                paragraph->setContents(OdString(text));
            ++replaced;
        }
    }
}

int FindReplace(ZebApi api, int* options, int* found, int* replaced, int countOnly, const QString& find,
                const QString& replace)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!options || !found || !replaced || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        Form form(wrapper, "Find and Replace");
        QLineEdit* what = form->AddText(Tr("Find what:"), find);
        QLineEdit* with = form->AddText(Tr("Replace with:"), replace);
        QCheckBox* matchCase = form->AddCheck(Tr("Match case"), *options & kMatchCase);
        QCheckBox* wholeWords = form->AddCheck(Tr("Find whole words only"), *options & kWholeWords);
        form->SetCheck([=] { return what->text().isEmpty() ? Tr("Nothing to find.") : QString(); });
        what->setFocus();
        what->selectAll();
        if (!form.Exec())
            return int(ZEB_RTCAN);
        *options = (matchCase->isChecked() ? kMatchCase : 0) | (wholeWords->isChecked() ? kWholeWords : 0);
        *found = 0;
        *replaced = 0;
        ReplaceInDrawing(wrapper, what->text(), with->text(), *options, countOnly == 0, *found, *replaced);
        return int(ZEB_RTNORM);
    });
}

} // namespace ZebStdInsert
} // namespace

int Slot_DialogServiceOp20(ZebApi api, int flags, const zeb_wchar* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdInsert::kLayers, flags, ZebSystem::Text(initial), index);
}
int Slot_DialogServiceOp20A(ZebApi api, int flags, const char* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdInsert::kLayers, flags, ZebSystem::Text(initial), index);
}
int Slot_DialogServiceOp21(ZebApi api, int flags, const zeb_wchar* initial, int* index, double* height)
{
    return ZebStdInsert::ChooseTextStyle(api, flags, ZebSystem::Text(initial), index, height);
}
int Slot_DialogServiceOp21A(ZebApi api, int flags, const char* initial, int* index, double* height)
{
    return ZebStdInsert::ChooseTextStyle(api, flags, ZebSystem::Text(initial), index, height);
}
int Slot_DialogServiceOp22(ZebApi api, int flags, const zeb_wchar* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdInsert::kLinetypes, flags, ZebSystem::Text(initial), index);
}
int Slot_DialogServiceOp22A(ZebApi api, int flags, const char* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdInsert::kLinetypes, flags, ZebSystem::Text(initial), index);
}
int Slot_DialogServiceOp24(ZebApi api, const zeb_wchar* initial)
{
    return ZebStdInsert::ChoosePattern(api, ZebSystem::Text(initial));
}
int Slot_DialogServiceOp24A(ZebApi api, const char* initial)
{
    return ZebStdInsert::ChoosePattern(api, ZebSystem::Text(initial));
}
// The ANSI form refuses a name whose UTF-8 bytes do not fit, as the wide
// form refuses one whose characters do not: a cut name would name another.
int Slot_DialogServiceOp25(ZebApi api, int table, zeb_wchar* buffer, int size)
{
    return ZebStdInsert::ChooseIntoBuffer(api, table, buffer, size);
}
int Slot_DialogServiceOp25A(ZebApi api, int table, char* buffer, int size)
{
    return ZebStdInsert::ChooseIntoBuffer(api, table, buffer, size);
}
int Slot_DialogServiceOp27(ZebApi api, double* value, const zeb_wchar* title, const zeb_wchar* prompt)
{
    return ZebStdInsert::AskValue(api, value, ZebSystem::Text(title), ZebSystem::Text(prompt));
}
int Slot_DialogServiceOp27A(ZebApi api, double* value, const char* title, const char* prompt)
{
    return ZebStdInsert::AskValue(api, value, ZebSystem::Text(title), ZebSystem::Text(prompt));
}
int Slot_DialogServiceOp28(ZebApi api, int* value, const zeb_wchar* title, const zeb_wchar* prompt)
{
    return ZebStdInsert::AskValue(api, value, ZebSystem::Text(title), ZebSystem::Text(prompt));
}
int Slot_DialogServiceOp28A(ZebApi api, int* value, const char* title, const char* prompt)
{
    return ZebStdInsert::AskValue(api, value, ZebSystem::Text(title), ZebSystem::Text(prompt));
}
int Slot_DialogServiceOp29(ZebApi api, int flags, const zeb_wchar* layer, int* colour, int* weight, int* off,
                           int* frozen, int* locked)
{
    return ZebStdInsert::EditLayer(api, flags, ZebSystem::Text(layer), colour, weight, off, frozen, locked);
}
int Slot_DialogServiceOp29A(ZebApi api, int flags, const char* layer, int* colour, int* weight, int* off,
                            int* frozen, int* locked)
{
    return ZebStdInsert::EditLayer(api, flags, ZebSystem::Text(layer), colour, weight, off, frozen, locked);
}
int Slot_DialogServiceOp30(ZebApi api, int flags, const zeb_wchar* style, double* height, double* width,
                           double* oblique, int* backwards, int* upsideDown)
{
    return ZebStdInsert::EditTextStyle(api, flags, ZebSystem::Text(style), height, width, oblique, backwards,
                                       upsideDown);
}
int Slot_DialogServiceOp30A(ZebApi api, int flags, const char* style, double* height, double* width,
                            double* oblique, int* backwards, int* upsideDown)
{
    return ZebStdInsert::EditTextStyle(api, flags, ZebSystem::Text(style), height, width, oblique, backwards,
                                       upsideDown);
}
int Slot_DialogServiceOp31(ZebApi api, int table, const zeb_wchar* name)
{
    return ZebStdInsert::Rename(api, table, ZebSystem::Text(name));
}
int Slot_DialogServiceOp31A(ZebApi api, int table, const char* name)
{
    return ZebStdInsert::Rename(api, table, ZebSystem::Text(name));
}
int Slot_DialogServiceOp32(ZebApi api)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR),
                            [](CZEBWrapper& wrapper) { return ZebStdInsert::DraftingSettings(wrapper); });
}
int Slot_DialogServiceOp33(ZebApi api, int* lengthType, int* lengthPrecision, int* angleType, int* anglePrecision,
                           int* clockwise)
{
    return ZebStdInsert::DrawingUnits(api, lengthType, lengthPrecision, angleType, anglePrecision, clockwise);
}
int Slot_DialogServiceOp34(ZebApi api, double* left, double* bottom, double* right, double* top, int* check)
{
    return ZebStdInsert::DrawingLimits(api, left, bottom, right, top, check);
}
int Slot_DialogServiceOp35(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* block)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[0], x, y, scale, rotation, ZebSystem::Text(block));
}
int Slot_DialogServiceOp35A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* block)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[0], x, y, scale, rotation, ZebSystem::Text(block));
}
int Slot_DialogServiceOp36(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* file)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[1], x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp36A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* file)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[1], x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp37(ZebApi api, double* x, double* y, double* width, double* rotation, const zeb_wchar* file)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[2], x, y, width, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp37A(ZebApi api, double* x, double* y, double* width, double* rotation, const char* file)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[2], x, y, width, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp38(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* file)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[3], x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp38A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* file)
{
    return ZebStdInsert::Place(api, ZebStdInsert::kPlacings[3], x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp39(ZebApi api, int* options, int* found, int* replaced, int countOnly, const zeb_wchar* find,
                           const zeb_wchar* replace)
{
    return ZebStdInsert::FindReplace(api, options, found, replaced, countOnly, ZebSystem::Text(find),
                                     ZebSystem::Text(replace));
}
int Slot_DialogServiceOp39A(ZebApi api, int* options, int* found, int* replaced, int countOnly, const char* find,
                            const char* replace)
{
    return ZebStdInsert::FindReplace(api, options, found, replaced, countOnly, ZebSystem::Text(find),
                                     ZebSystem::Text(replace));
}
