// What is current in a Document's drawing: the layer, line type, dimension
// style and text style, the coordinate system, the layout and space, the
// viewport worked in, and whether the running object snaps act. The records,
// the layout and the viewports are handed out as the drawing's objects;
// names are taken as well as objects.

#include "automation/CHmCadDocumentDrawing.h"

#include "automation/CHmCadDatabase.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCurrentUcs.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"

namespace {

// The OSMODE bit that suspends the running object snaps, keeping them, and
// the endpoint snap's bit.
constexpr int kSnapsSuspended = 16384;
constexpr int kEndpointSnap = 1;

OdDbObjectId TableOf(OdDbDatabase& database, int table)
{
    switch (table) {
    case CHmCadDocumentDrawing::kLayer: return database.getLayerTableId();
    case CHmCadDocumentDrawing::kLinetype: return database.getLinetypeTableId();
    case CHmCadDocumentDrawing::kDimStyle: return database.getDimStyleTableId();
    default: return database.getTextStyleTableId();
    }
}

OdDbObjectId Current(OdDbDatabase& database, int table)
{
    switch (table) {
    case CHmCadDocumentDrawing::kLayer: return database.getCLAYER();
    case CHmCadDocumentDrawing::kLinetype: return database.getCELTYPE();
    case CHmCadDocumentDrawing::kDimStyle: return database.getDIMSTYLE();
    default: {
        // A drawing without a current text style gets the standard one.
        OdDbObjectId id = database.getTEXTSTYLE();
        if (id.isNull()) {
            id = database.getTextStyleStandardId();
            database.setTEXTSTYLE(id);
        }
        return id;
    }
    }
}

// Whether the value (or what it refers to) is an object, null included.
bool IsObject(const CHmDispVariant& given)
{
    const CHmDispVariant& value = given.Type() & VT_BYREF ? *given.Target() : given;
    return value.Type() == VT_DISPATCH;
}

// The record or layout a text names.
HRESULT NameOf(const CHmDispVariant& given, QString& name)
{
    return HmFromVariant(given.Type() & VT_BYREF ? *given.Target() : given, name);
}

// The automation object of a drawing object; the null object for none.
CHmDispVariant ObjectValue(OdDbDatabase& database, const OdDbObjectId& id)
{
    CHmRefPtr<CHmCadDatabase> owner = CHmCadDatabase::Of(&database);
    const CHmDispatchPtr object =
        owner && !id.isNull() && !id.isErased() ? owner->ObjectFor(id) : CHmDispatchPtr();
    return CHmDispVariant::Object(object.get());
}

// The current layout, the model's while TILEMODE is on.
OdDbLayoutPtr CurrentLayout(OdDbDatabase& database, OdDb::OpenMode mode)
{
    const OdDbObjectId space = database.getTILEMODE() ? database.getModelSpaceId() : database.getPaperSpaceId();
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(space.openObject());
    const OdDbObjectId layout = block.isNull() ? OdDbObjectId() : block->getLayoutId();
    return OdDbLayout::cast(layout.openObject(mode));
}

// Whether the model is worked in through a viewport of the layout: its
// active viewport is one of its own other than the paper's.
bool WorksInModel(const OdDbLayout& layout)
{
    const OdDbObjectId active = layout.activeViewportId();
    return !active.isNull() && !active.isErased() && active != layout.overallVportId()
           && active.openObject()->ownerId() == layout.getBlockTableRecordId();
}

// The viewport the sheet is worked in: the one the layout names active
// when it is one of the sheet's, else the sheet's own, overall viewport
// (the paper is worked on).
OdDbObjectId ActiveSheetViewport(const OdDbLayout& layout)
{
    const OdDbObjectId active = layout.activeViewportId();
    OdDbViewportPtr viewport =
        active.isNull() || active.isErased() ? OdDbViewportPtr() : OdDbViewport::cast(active.openObject());
    if (!viewport.isNull() && viewport->ownerId() == layout.getBlockTableRecordId())
        return active;
    return layout.overallVportId();
}

// A viewport entity of the current layout's sheet, or E_INVALIDARG.
HRESULT SheetViewport(OdDbLayout& layout, const OdDbObjectId& id)
{
    OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject());
    if (viewport.isNull() || viewport->ownerId() != layout.getBlockTableRecordId())
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The object is no viewport of the current layout."));
    return S_OK;
}

OdInt16 SnapMode(OdDbDatabase& database)
{
    OdResBufPtr value = database.getSysVar(OdString("OSMODE"));
    return value.isNull() ? OdInt16(0) : value->getInt16();
}

} // namespace

HRESULT HmCadDrawingObjectOf(OdDbDatabase& database, const CHmDispVariant& given, OdDbObjectId& id)
{
    const CHmDispVariant& value = given.Type() & VT_BYREF ? *given.Target() : given;
    CHmDispatch* object = value.Type() == VT_DISPATCH ? value.ObjectValue() : nullptr;
    if (!object)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("An object of the drawing is needed."));
    int32_t dispid = 0;
    CHmDispVariant number;
    if (HmFailed(object->GetIDOfName(QStringLiteral("ObjectID"), dispid)))
        return HmCadRefuse(E_POINTER, QStringLiteral("The object is no object of a drawing."));
    HRESULT hr = object->Invoke(dispid, kHmInvokeGet, {}, number);
    int32_t objectId = 0;
    if (HmSucceeded(hr))
        hr = HmFromVariant(number, objectId);
    if (HmFailed(hr))
        return hr;
    OdUInt64 handle = 0;
    CHmCadDatabase* owner = CHmCadDatabase::OwnerOfObjectId(objectId, handle);
    id = owner && owner->Database() == &database ? database.getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
    if (id.isNull() || id.isErased())
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The object is not in this drawing."));
    return S_OK;
}

HRESULT CHmCadDocumentDrawing::GetActiveRecord(int table, CHmDispVariant* value)
{
    if (!value)
        return E_INVALIDARG;
    *value = CHmDispVariant::Object(nullptr);
    return Guard([&](CHmDatabase& database) {
        const OdDbObjectId id = Current(database, table);
        if (OdDbSymbolTableRecord::cast(id.safeOpenObject()).isNull())
            return E_FAIL;
        *value = ObjectValue(database, id);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::PutActiveRecord(int table, const CHmDispVariant& value)
{
    const QString kind = table == kLayer      ? QStringLiteral("layer")
                         : table == kLinetype ? QStringLiteral("line type")
                         : table == kDimStyle ? QStringLiteral("dimension style")
                                              : QStringLiteral("text style");
    return Guard([&](CHmDatabase& database) {
        const OdDbObjectId tableId = TableOf(database, table);
        OdDbObjectId id;
        if (IsObject(value)) {
            // An object: one of this table's records, not a namesake of
            // another kind.
            const HRESULT hr = HmCadDrawingObjectOf(database, value, id);
            if (HmFailed(hr))
                return hr;
            if (id.safeOpenObject()->ownerId() != tableId)
                return HmCadRefuse(E_FAIL, QStringLiteral("The object is no %1.").arg(kind));
        } else {
            QString name;
            const HRESULT hr = NameOf(value, name);
            if (HmFailed(hr))
                return hr;
            OdSmartPtr<OdDbSymbolTable> records = OdDbSymbolTable::cast(tableId.safeOpenObject());
            id = records.isNull() ? OdDbObjectId() : records->getAt(OdString(name));
            if (id.isNull())
                return HmCadRefuse(E_FAIL, QStringLiteral("The drawing has no %1 named \"%2\".").arg(kind, name));
        }
        switch (table) {
        case kLayer: database.SetCurrentLayer(id); break;
        case kLinetype: database.setCELTYPE(id); break;
        case kDimStyle: database.setDIMSTYLE(id); break;
        default: database.setTEXTSTYLE(id); break;
        }
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::GetActiveLayout(CHmDispVariant* value)
{
    if (!value)
        return E_INVALIDARG;
    *value = CHmDispVariant::Object(nullptr);
    return Guard([&](CHmDatabase& database) {
        const OdDbObjectId id = database.currentLayoutId();
        if (OdDbLayout::cast(id.safeOpenObject()).isNull())
            return E_FAIL;
        *value = ObjectValue(database, id);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::PutActiveLayout(const CHmDispVariant& value)
{
    return Guard([&](CHmDatabase& database) {
        if (IsObject(value)) {
            OdDbObjectId id;
            const HRESULT hr = HmCadDrawingObjectOf(database, value, id);
            if (HmFailed(hr))
                return hr;
            if (OdDbLayout::cast(id.safeOpenObject()).isNull())
                return HmCadRefuse(E_FAIL, QStringLiteral("The object is no layout."));
            database.setCurrentLayout(id);
            return S_OK;
        }
        QString name;
        const HRESULT hr = NameOf(value, name);
        if (HmFailed(hr))
            return hr;
        if (database.findLayoutNamed(OdString(name)).isNull()) {
            HmSetErrorText(QStringLiteral("The drawing has no layout named \"%1\".").arg(name));
            return E_FAIL;
        }
        database.setCurrentLayout(OdString(name));
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::get_ActiveSpace(int32_t* space)
{
    return Guard([&](CHmDatabase& database) {
        *space = database.getTILEMODE() ? 1 : 0;
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::put_ActiveSpace(int32_t space)
{
    return Guard([&](CHmDatabase& database) {
        if (space != 0 && space != 1)
            return E_INVALIDARG;
        database.setTILEMODE(space == 1);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::get_ObjectSnapMode(VARIANT_BOOL* on)
{
    return Guard([&](CHmDatabase& database) {
        // On while running snaps act: some are set and they are not suspended.
        const int mode = SnapMode(database);
        *on = (mode & kSnapsSuspended) == 0 && (mode & ~kSnapsSuspended) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::put_ObjectSnapMode(VARIANT_BOOL on)
{
    return Guard([&](CHmDatabase& database) {
        // Off suspends the running snaps, keeping them for the user's F3;
        // on brings them back, and sets the endpoint snap when none is kept.
        const int mode = SnapMode(database);
        int wanted = mode;
        if (on == VARIANT_FALSE)
            wanted = (mode & ~kSnapsSuspended) == 0 ? 0 : mode | kSnapsSuspended;
        else
            wanted = (mode & ~kSnapsSuspended) == 0 ? kEndpointSnap : mode & ~kSnapsSuspended;
        if (wanted != mode) {
            OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(wanted));
            database.setSysVar(OdString("OSMODE"), value.get());
        }
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::GetActiveUCS(CHmDispVariant* value)
{
    if (!value)
        return E_INVALIDARG;
    *value = CHmDispVariant::Object(nullptr);
    return Guard([&](CHmDatabase& database) {
        // The coordinate system of the space worked in; the null object
        // while it is the world or one of no name.
        const OdDbObjectId id = database.getTILEMODE() ? database.getUCSNAME() : database.getPUCSNAME();
        *value = ObjectValue(database, id);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::PutActiveUCS(const CHmDispVariant& value)
{
    return Guard([&](CHmDatabase& database) {
        OdDbObjectId id;
        const CHmDispVariant& given = value.Type() & VT_BYREF ? *value.Target() : value;
        if (given.Type() == VT_BSTR) {
            // A name, as the other current records take.
            OdDbSymbolTablePtr systems = OdDbSymbolTable::cast(database.getUCSTableId().safeOpenObject());
            id = systems.isNull() ? OdDbObjectId() : systems->getAt(OdString(given.Text()));
            if (id.isNull())
                return HmCadRefuse(E_FAIL,
                                   QStringLiteral("The drawing has no coordinate system named \"%1\".").arg(given.Text()));
        } else {
            const HRESULT hr = HmCadDrawingObjectOf(database, value, id);
            if (HmFailed(hr))
                return hr;
        }
        if (OdDbUCSTableRecord::cast(id.openObject()).isNull())
            return HmCadRefuse(E_FAIL, QStringLiteral("The object is no coordinate system."));
        odDbSetCurrentUCS(&database, id);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::get_MSpace(VARIANT_BOOL* on)
{
    return Guard([&](CHmDatabase& database) {
        OdDbLayoutPtr layout = CurrentLayout(database, OdDb::kForRead);
        if (layout.isNull())
            return E_FAIL;
        *on = WorksInModel(*layout) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::put_MSpace(VARIANT_BOOL on)
{
    return Guard([&](CHmDatabase& database) {
        OdDbLayoutPtr layout = CurrentLayout(database, OdDb::kForWrite);
        if (layout.isNull())
            return E_FAIL;
        const bool model = on != VARIANT_FALSE;
        if (model == WorksInModel(*layout))
            return S_OK;
        // Into the model through the sheet's first viewport; back onto the
        // paper through the sheet's own.
        const OdDbObjectIdArray viewports = layout->getViewportArray();
        if (model && viewports.size() < 2)
            return HmCadRefuse(E_FAIL, QStringLiteral("The layout has no viewport to work in the model through."));
        layout->setActiveViewportId(model ? viewports[1] : layout->overallVportId());
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::GetActiveViewport(bool sheetOnly, CHmDispVariant* value)
{
    if (!value)
        return E_INVALIDARG;
    *value = CHmDispVariant::Object(nullptr);
    return Guard([&](CHmDatabase& database) {
        if (database.getTILEMODE()) {
            if (sheetOnly)
                return HmCadRefuse(E_FAIL, QStringLiteral("The model is current: no viewport of a sheet is active."));
            *value = ObjectValue(database, database.activeViewportId());
            return S_OK;
        }
        OdDbLayoutPtr layout = CurrentLayout(database, OdDb::kForRead);
        if (layout.isNull())
            return E_FAIL;
        *value = ObjectValue(database, ActiveSheetViewport(*layout));
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::PutActiveViewport(bool sheetOnly, const CHmDispVariant& value)
{
    return Guard([&](CHmDatabase& database) {
        OdDbObjectId id;
        HRESULT hr = HmCadDrawingObjectOf(database, value, id);
        if (HmFailed(hr))
            return hr;
        if (database.getTILEMODE() && !sheetOnly) {
            OdDbViewportTablePtr table = OdDbViewportTable::cast(database.getViewportTableId().safeOpenObject(OdDb::kForWrite));
            if (OdDbViewportTableRecord::cast(id.openObject()).isNull())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The object is no viewport of the model."));
            table->SetActiveViewport(id);
            return S_OK;
        }
        OdDbLayoutPtr layout = CurrentLayout(database, OdDb::kForWrite);
        if (layout.isNull())
            return E_FAIL;
        hr = SheetViewport(*layout, id);
        if (HmFailed(hr))
            return hr;
        layout->setActiveViewportId(id);
        return S_OK;
    });
}
