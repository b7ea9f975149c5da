// The standard dialogs over the drawing's names and settings that modules
// open: the current layer, line type and text style, a name from a table,
// the hatch pattern, a number asked for, a layer's and a text style's
// properties, renaming, the drafting settings, units and limits, placing a
// block, a drawing, an image or a PDF page, and finding and replacing text.
//
// Each reads the drawing afresh when it opens, runs its dialog (ui/dialogs)
// modally over the main window and hands back what the user left in it; what it changes in the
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
#include "ui/dialogs/CHmDlgDrawingLimits.h"
#include "ui/dialogs/CHmDlgDrawingUnits.h"
#include "ui/dialogs/CHmDlgFindReplace.h"
#include "ui/dialogs/CHmDlgHatchPattern.h"
#include "ui/dialogs/CHmDlgLayerProperties.h"
#include "ui/dialogs/CHmDlgPlaceObject.h"
#include "ui/dialogs/CHmDlgRenameRecord.h"
#include "ui/dialogs/CHmDlgTextStyleProperties.h"
#include "ui/dialogs/CHmDlgValueInput.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <string>

// Local names live in a namespace of their own: the unity build compiles
// this file with others of the target.
namespace {
namespace ZebStdInsert {

using ZebStdDialog::CanAsk;
using ZebStdDialog::Guarded;
using ZebStdDialog::kBlocks;
using ZebStdDialog::kLayers;
using ZebStdDialog::kTextStyles;
using ZebStdDialog::MainWindow;
using ZebStdDialog::Say;
using ZebStdDialog::Table;
using ZebStdDialog::TableOf;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

std::u16string U16(const QString& text)
{
    return text.toStdU16String();
}

// ---- the drawing's names and variables ----

QStringList Names(CZEBWrapper& wrapper, const Table& table)
{
    CHmDatabase* db = wrapper.GetDatabase();
    return db ? ZebStdDialog::Names(*db, table) : QStringList();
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

// A dialog made over the main window and run modally; it may go with its
// parent while it runs. Exec answers whether the user pressed OK and the
// drawing is still open.
template <class Dialog> class Modal
{
public:
    Modal(CZEBWrapper& wrapper, Dialog* dialog) : m_dialog(dialog), m_handle(wrapper.Handle()), m_wrapper(&wrapper)
    {
    }
    ~Modal() { delete m_dialog; }
    Modal(const Modal&) = delete;
    Modal& operator=(const Modal&) = delete;

    Dialog* operator->() const { return m_dialog; }
    bool Exec()
    {
        const bool accepted = m_dialog->exec() == QDialog::Accepted;
        return accepted && m_dialog && StillThere(m_handle, m_wrapper);
    }

private:
    QPointer<Dialog> m_dialog;
    ZebApi m_handle;
    const CZEBWrapper* m_wrapper;
};

// ---- choosing a table's record ----

enum ChoiceFlags
{
    kChooseOnly = 1 // hand back the choice; the drawing's current record stays
};

using Choice = ZebStdDialog::NameChoice;

// The list of the table's names with initial (or the current record)
// selected, with a height field when one is given; 5100 with the choice.
int ChooseName(CZEBWrapper& wrapper, const Table& kind, const QString& initial, Choice& choice,
               const double* height = nullptr)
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
    return ZebStdDialog::AskName(wrapper, *wrapper.GetDatabase(), kind, initial, choice, height) ? int(ZEB_RTNORM)
                                                                                                : int(ZEB_RTCAN);
}

int MakeCurrent(CZEBWrapper& wrapper, const Table& kind, const QString& name)
{
    wrapper.StartUndoRecord();
    if (ZebTables::TblSetCurrentW(wrapper, kind.name, U16(name).c_str()) == ZEB_RTNORM)
        return ZEB_RTNORM;
    Say(wrapper, Tr("\"%1\" cannot be made current.").arg(name));
    return ZEB_RTERROR;
}

// Chooses a record of the table and, unless told not to, makes it current.
int ChooseCurrent(ZebApi api, ZebStdDialog::TableNumber number, int flags, const QString& initial, int* index)
{
    const Table& kind = TableOf(number);
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!index)
            return int(ZEB_RTERROR);
        Choice choice;
        int code = ChooseName(wrapper, kind, initial, choice);
        if (code == ZEB_RTNORM && !(flags & kChooseOnly))
            code = MakeCurrent(wrapper, kind, choice.name);
        if (code == ZEB_RTNORM)
            *index = choice.row;
        return code;
    });
}

int ChooseTextStyle(ZebApi api, int flags, const QString& initial, int* index, double* height)
{
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!index || !height)
            return int(ZEB_RTERROR);
        const double start = *height > 0.0 ? *height : RealVariable(wrapper, u"TEXTSIZE", 2.5);
        Choice choice;
        int code = ChooseName(wrapper, TableOf(kTextStyles), initial, choice, &start);
        if (code == ZEB_RTNORM && !(flags & kChooseOnly)) {
            code = MakeCurrent(wrapper, TableOf(kTextStyles), choice.name);
            if (code == ZEB_RTNORM)
                code = SetReal(wrapper, u"TEXTSIZE", choice.height);
        }
        if (code == ZEB_RTNORM) {
            *index = choice.row;
            *height = choice.height;
        }
        return code;
    });
}

template <class Char> int ChooseIntoBuffer(ZebApi api, int table, Char* buffer, int size)
{
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!buffer || size < 1)
            return int(ZEB_RTERROR);
        buffer[0] = 0;
        const Table* kind = TableOf(wrapper, table);
        if (!kind)
            return int(ZEB_RTERROR);
        Choice choice;
        const int code = ChooseName(wrapper, *kind, QString(), choice);
        return code == ZEB_RTNORM ? ZebStdDialog::HandOut(wrapper, choice.name, buffer, size) : code;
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
    // Pattern files are small; one far larger is not one.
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
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QString start = initial.isEmpty() ? StringVariable(wrapper, u"HPNAME") : initial;
        Modal<CHmDlgHatchPattern> dialog(wrapper, new CHmDlgHatchPattern(PatternNames(wrapper), start, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        wrapper.StartUndoRecord();
        return SetString(wrapper, u"HPNAME", dialog->Pattern());
    });
}

// ---- a number asked for ----

double ValueOf(const CHmDlgValueInput& dialog, double)
{
    return dialog.RealValue();
}

int ValueOf(const CHmDlgValueInput& dialog, int)
{
    return dialog.IntegerValue();
}

template <class Value> int AskValue(ZebApi api, Value* value, const QString& title, const QString& prompt)
{
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!value)
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        Modal<CHmDlgValueInput> dialog(wrapper, new CHmDlgValueInput(title, prompt, *value, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        *value = ValueOf(*dialog.operator->(), Value());
        return int(ZEB_RTNORM);
    });
}

// ---- a layer's and a text style's properties ----

// The record of that name in the table, opened as asked; null when none.
OdDbSymbolTableRecordPtr Record(CZEBWrapper& wrapper, const Table& kind, const QString& name,
                                OdDb::OpenMode mode = OdDb::kForRead)
{
    CHmDatabase* db = wrapper.GetDatabase();
    OdDbSymbolTablePtr table = db ? OdDbSymbolTable::cast((db->*kind.id)().openObject().get()) : OdDbSymbolTablePtr();
    if (table.isNull() || name.isEmpty())
        return OdDbSymbolTableRecordPtr();
    return table->getAt(OdString(name), mode);
}

int NoSuchRecord(CZEBWrapper& wrapper, const QString& name)
{
    Say(wrapper, Tr("The drawing has no \"%1\".").arg(name));
    return ZEB_RTERROR;
}

enum PropertyFlags
{
    kShowOnly = 1 // hand back what the user left; the drawing stays as it is
};

int EditLayer(ZebApi api, int flags, const QString& name, int* colour, int* weight, int* off, int* frozen,
              int* locked)
{
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!colour || !weight || !off || !frozen || !locked || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(Record(wrapper, TableOf(kLayers), name).get());
        if (layer.isNull())
            return NoSuchRecord(wrapper, name);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QString spelled = layer->getName().qString();
        CHmDlgLayerProperties::Values values;
        values.colour = layer->colorIndex();
        values.weight = int(layer->lineWeight());
        values.off = layer->isOff();
        values.frozen = layer->isFrozen();
        values.locked = layer->isLocked();
        layer.release();
        const bool current = StringVariable(wrapper, u"CLAYER").compare(spelled, Qt::CaseInsensitive) == 0;
        Modal<CHmDlgLayerProperties> dialog(wrapper,
                                            new CHmDlgLayerProperties(spelled, values, current, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        values = dialog->Chosen();
        *colour = values.colour;
        *weight = values.weight;
        *off = values.off ? 1 : 0;
        *frozen = values.frozen ? 1 : 0;
        *locked = values.locked ? 1 : 0;
        if (flags & kShowOnly)
            return int(ZEB_RTNORM);
        wrapper.StartUndoRecord();
        OdDbLayerTableRecordPtr changed =
            OdDbLayerTableRecord::cast(Record(wrapper, TableOf(kLayers), spelled, OdDb::kForWrite).get());
        if (changed.isNull())
            return int(ZEB_RTERROR);
        changed->setColorIndex(OdInt16(values.colour));
        changed->setLineWeight(OdDb::LineWeight(values.weight));
        changed->setIsOff(values.off);
        changed->setIsFrozen(values.frozen);
        changed->setIsLocked(values.locked);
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
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!height || !width || !oblique || !backwards || !upsideDown || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        OdDbTextStyleTableRecordPtr style =
            OdDbTextStyleTableRecord::cast(Record(wrapper, TableOf(kTextStyles), name).get());
        if (style.isNull())
            return NoSuchRecord(wrapper, name);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QString spelled = style->getName().qString();
        const int generation = GenerationOf(wrapper, spelled);
        CHmDlgTextStyleProperties::Values values;
        values.height = style->textSize();
        values.width = style->xScale();
        // The record keeps the angle in degrees, as the file does.
        values.oblique = style->obliquingAngle();
        values.backwards = generation & 2;
        values.upsideDown = generation & 4;
        style.release();
        Modal<CHmDlgTextStyleProperties> dialog(wrapper,
                                                new CHmDlgTextStyleProperties(spelled, values, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        values = dialog->Chosen();
        *height = values.height;
        *width = values.width;
        *oblique = values.oblique;
        *backwards = values.backwards ? 1 : 0;
        *upsideDown = values.upsideDown ? 1 : 0;
        if (flags & kShowOnly)
            return int(ZEB_RTNORM);
        wrapper.StartUndoRecord();
        {
            OdDbTextStyleTableRecordPtr changed =
                OdDbTextStyleTableRecord::cast(Record(wrapper, TableOf(kTextStyles), spelled, OdDb::kForWrite).get());
            if (changed.isNull())
                return int(ZEB_RTERROR);
            changed->setTextSize(values.height);
            changed->setXScale(values.width);
            changed->setObliquingAngle(values.oblique);
        }
        return SetGeneration(wrapper, spelled,
                             (generation & ~6) | (values.backwards ? 2 : 0) | (values.upsideDown ? 4 : 0));
    });
}

// ---- renaming ----

int Rename(ZebApi api, int table, const QString& name)
{
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        const Table* kind = wrapper.GetDatabase() ? TableOf(wrapper, table) : nullptr;
        if (!kind)
            return int(ZEB_RTERROR);
        OdDbSymbolTableRecordPtr record = Record(wrapper, *kind, name);
        if (record.isNull())
            return NoSuchRecord(wrapper, name);
        const QString spelled = record->getName().qString();
        record.release();
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        const QStringList names = Names(wrapper, *kind);
        Modal<CHmDlgRenameRecord> dialog(wrapper, new CHmDlgRenameRecord(spelled, names, MainWindow()));
        // The dialog's own refusals first, then the rule every name the
        // table is given keeps: one the table would refuse keeps the
        // dialog open with the reason.
        CHmDlgRenameRecord* raw = dialog.operator->();
        const ZebApi handle = wrapper.Handle();
        dialog->SetCheck([raw, spelled, names, kind, handle, &wrapper] {
            const QString refusal = CHmDlgRenameRecord::Refusal(raw->NewName(), spelled, names);
            CHmDatabase* db = CZEBWrapper::FromHandle(handle) == &wrapper ? wrapper.GetDatabase() : nullptr;
            return !refusal.isEmpty() || !db ? refusal : ZebStdDialog::NameRefusal(*db, *kind, raw->NewName(), spelled);
        });
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        const QString wanted = dialog->NewName();
        if (wanted == spelled)
            return int(ZEB_RTNORM);
        wrapper.StartUndoRecord();
        if (ZebTables::TblRenameW(wrapper, kind->name, U16(spelled).c_str(), U16(wanted).c_str()) == ZEB_RTNORM)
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
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!lengthType || !lengthPrecision || !angleType || !anglePrecision || !clockwise || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        CHmDlgDrawingUnits::Values values;
        values.lengthType = int(RealVariable(wrapper, u"LUNITS", 2));
        values.lengthPrecision = int(RealVariable(wrapper, u"LUPREC", 4));
        values.angleType = int(RealVariable(wrapper, u"AUNITS", 0));
        values.anglePrecision = int(RealVariable(wrapper, u"AUPREC", 0));
        values.clockwise = RealVariable(wrapper, u"ANGDIR") != 0.0;
        Modal<CHmDlgDrawingUnits> dialog(wrapper, new CHmDlgDrawingUnits(values, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        values = dialog->Chosen();
        *lengthType = values.lengthType;
        *lengthPrecision = values.lengthPrecision;
        *angleType = values.angleType;
        *anglePrecision = values.anglePrecision;
        *clockwise = values.clockwise ? 1 : 0;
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
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!left || !bottom || !right || !top || !check || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        CHmDlgDrawingLimits::Values values;
        values.left = RealVariable(wrapper, u"LIMMIN", 0.0, &values.bottom);
        values.right = RealVariable(wrapper, u"LIMMAX", 420.0, &values.top);
        values.check = RealVariable(wrapper, u"LIMCHECK") != 0.0;
        Modal<CHmDlgDrawingLimits> dialog(wrapper, new CHmDlgDrawingLimits(values, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        values = dialog->Chosen();
        *left = values.left;
        *bottom = values.bottom;
        *right = values.right;
        *top = values.top;
        *check = values.check ? 1 : 0;
        wrapper.StartUndoRecord();
        int result = SetPoint(wrapper, u"LIMMIN", *left, *bottom);
        result = std::min(result, SetPoint(wrapper, u"LIMMAX", *right, *top));
        return std::min(result, SetShort(wrapper, u"LIMCHECK", *check));
    });
}

// ---- placing a block, a drawing, an image or a PDF page ----

// The command a user would type, and its answers: the name, (the page,) the
// point, the size and the rotation.
int RunPlacing(CZEBWrapper& wrapper, CHmDlgPlaceObject::Kind kind, const QString& name,
               const CHmDlgPlaceObject::Values& values)
{
    QStringList answers;
    switch (kind) {
    case CHmDlgPlaceObject::kBlock: answers << QStringLiteral("_-INSERTBLOCK") << name; break;
    case CHmDlgPlaceObject::kDrawing: answers << QStringLiteral("_XATTACH") << name; break;
    case CHmDlgPlaceObject::kImage: answers << QStringLiteral("_-ATTACHIMAGE") << name; break;
    case CHmDlgPlaceObject::kPdf: answers << QStringLiteral("_-PDFATTACH") << name << QStringLiteral("1"); break;
    }
    answers << CHmDlgStdForm::Shown(values.x) + QLatin1Char(',') + CHmDlgStdForm::Shown(values.y)
            << CHmDlgStdForm::Shown(values.size) << CHmDlgStdForm::Shown(values.rotation);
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

int Place(ZebApi api, CHmDlgPlaceObject::Kind kind, double* x, double* y, double* size, double* rotation,
          const QString& name)
{
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!x || !y || !size || !rotation || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        const QStringList blocks = kind == CHmDlgPlaceObject::kBlock ? Names(wrapper, TableOf(kBlocks)) : QStringList();
        if (kind == CHmDlgPlaceObject::kBlock && blocks.isEmpty()) {
            Say(wrapper, Tr("The drawing has no blocks."));
            return int(ZEB_RTERROR);
        }
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        CHmDlgPlaceObject::Values values;
        values.x = *x;
        values.y = *y;
        values.size = *size;
        values.rotation = *rotation;
        Modal<CHmDlgPlaceObject> dialog(wrapper, new CHmDlgPlaceObject(kind, blocks, name, values, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        values = dialog->Chosen();
        *x = values.x;
        *y = values.y;
        *size = values.size;
        *rotation = values.rotation;
        return RunPlacing(wrapper, kind, dialog->Name(), values);
    });
}

// ---- finding and replacing text ----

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
            if (CHmDlgFindReplace::ReplaceIn(text, find, replace, options) == 0)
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
    return Guarded(api, [&](CZEBWrapper& wrapper) {
        if (!options || !found || !replaced || !wrapper.GetDatabase())
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        Modal<CHmDlgFindReplace> dialog(wrapper, new CHmDlgFindReplace(find, replace, *options, MainWindow()));
        if (!dialog.Exec())
            return int(ZEB_RTCAN);
        *options = dialog->ChosenOptions();
        *found = 0;
        *replaced = 0;
        ReplaceInDrawing(wrapper, dialog->Find(), dialog->Replacement(), *options, countOnly == 0, *found, *replaced);
        return int(ZEB_RTNORM);
    });
}

} // namespace ZebStdInsert
} // namespace

int Slot_DialogServiceOp20(ZebApi api, int flags, const zeb_wchar* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdDialog::kLayers, flags, ZebSystem::Text(initial), index);
}
int Slot_DialogServiceOp20A(ZebApi api, int flags, const char* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdDialog::kLayers, flags, ZebSystem::Text(initial), index);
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
    return ZebStdInsert::ChooseCurrent(api, ZebStdDialog::kLinetypes, flags, ZebSystem::Text(initial), index);
}
int Slot_DialogServiceOp22A(ZebApi api, int flags, const char* initial, int* index)
{
    return ZebStdInsert::ChooseCurrent(api, ZebStdDialog::kLinetypes, flags, ZebSystem::Text(initial), index);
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
    return ZebStdDialog::Guarded(api, [](CZEBWrapper& wrapper) { return ZebStdInsert::DraftingSettings(wrapper); });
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
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kBlock, x, y, scale, rotation, ZebSystem::Text(block));
}
int Slot_DialogServiceOp35A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* block)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kBlock, x, y, scale, rotation, ZebSystem::Text(block));
}
int Slot_DialogServiceOp36(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* file)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kDrawing, x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp36A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* file)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kDrawing, x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp37(ZebApi api, double* x, double* y, double* width, double* rotation, const zeb_wchar* file)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kImage, x, y, width, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp37A(ZebApi api, double* x, double* y, double* width, double* rotation, const char* file)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kImage, x, y, width, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp38(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* file)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kPdf, x, y, scale, rotation, ZebSystem::Text(file));
}
int Slot_DialogServiceOp38A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* file)
{
    return ZebStdInsert::Place(api, CHmDlgPlaceObject::kPdf, x, y, scale, rotation, ZebSystem::Text(file));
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
