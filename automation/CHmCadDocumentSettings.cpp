// What is current in a Document's drawing: the layer, line type, dimension
// style and text style, the space, and whether the running object snaps act.

#include "automation/CHmCadDocumentDrawing.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"

namespace {

// The OSMODE bit that suspends the running object snaps, keeping them.
constexpr int kSnapsSuspended = 16384;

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

// The record a value names: a name, or an object that tells its name.
HRESULT NameOf(const CHmDispVariant& given, QString& name)
{
    const CHmDispVariant& value = given.Type() & VT_BYREF ? *given.Target() : given;
    if (value.Type() == VT_DISPATCH) {
        CHmDispatch* object = value.ObjectValue();
        int32_t dispid = 0;
        if (!object)
            return E_INVALIDARG;
        HRESULT hr = object->GetIDOfName(QStringLiteral("Name"), dispid);
        CHmDispVariant text;
        if (HmSucceeded(hr))
            hr = object->Invoke(dispid, kHmInvokeGet, {}, text);
        if (HmFailed(hr))
            return hr;
        return HmFromVariant(text, name);
    }
    return HmFromVariant(value, name);
}

OdInt16 SnapMode(OdDbDatabase& database)
{
    OdResBufPtr value = database.getSysVar(OdString("OSMODE"));
    return value.isNull() ? OdInt16(0) : value->getInt16();
}

} // namespace

HRESULT CHmCadDocumentDrawing::GetActiveRecord(int table, CHmDispVariant* value)
{
    if (!value)
        return E_INVALIDARG;
    return Guard([&](CHmDatabase& database) {
        const OdDbObjectId id = Current(database, table);
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.safeOpenObject());
        if (record.isNull())
            return E_FAIL;
        *value = CHmDispVariant::String(record->getName().qString());
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::PutActiveRecord(int table, const CHmDispVariant& value)
{
    return Guard([&](CHmDatabase& database) {
        QString name;
        HRESULT hr = NameOf(value, name);
        if (HmFailed(hr))
            return hr;
        OdSmartPtr<OdDbSymbolTable> records = OdDbSymbolTable::cast(TableOf(database, table).safeOpenObject());
        const OdDbObjectId id = records.isNull() ? OdDbObjectId() : records->getAt(OdString(name));
        if (id.isNull()) {
            HmSetErrorText(QStringLiteral("The drawing has no %1 named \"%2\".")
                               .arg(table == kLayer      ? QStringLiteral("layer")
                                    : table == kLinetype ? QStringLiteral("line type")
                                    : table == kDimStyle ? QStringLiteral("dimension style")
                                                         : QStringLiteral("text style"),
                                    name));
            return E_FAIL;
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
    return Guard([&](CHmDatabase& database) {
        OdSmartPtr<OdDbLayout> layout = OdDbLayout::cast(database.currentLayoutId().safeOpenObject());
        if (layout.isNull())
            return E_FAIL;
        *value = CHmDispVariant::String(layout->getLayoutName().qString());
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::PutActiveLayout(const CHmDispVariant& value)
{
    return Guard([&](CHmDatabase& database) {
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
        const int mode = SnapMode(database);
        *on = (mode & kSnapsSuspended) == 0 && (mode & ~kSnapsSuspended) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::put_ObjectSnapMode(VARIANT_BOOL on)
{
    return Guard([&](CHmDatabase& database) {
        // Switching off suspends the running snaps; switching on brings the
        // same snaps back.
        const int mode = SnapMode(database);
        const int wanted = on != VARIANT_FALSE ? mode & ~kSnapsSuspended : mode | kSnapsSuspended;
        if (wanted != mode) {
            OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(wanted));
            database.setSysVar(OdString("OSMODE"), value.get());
        }
        return S_OK;
    });
}
