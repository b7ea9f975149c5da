// Variables by name for add-on modules (GetVarW, SetVarW): every entry of
// the variable dictionary, read and set through the drawing as GETVAR and
// SETVAR do, with colours read by their method and a read-only variable
// refused with a message.
#include "api/ZebVariables.h"

#include "api/CZEBWrapper.h"
#include "api/ZebMemory.h"
#include "api/ZebResBufs.h"

#include "drawing/OdCmColor.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHeaderVarKinds.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QSet>

#include <cstring>
#include <type_traits>

namespace ZebVariables {

namespace {

// The variables whose value is a colour (kept as its text in the drawing).
bool IsColourVariable(const QString& upper)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
#define ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)                    \
    if (std::is_same<OdDbHv::Kind, OdDbHv::Color>::value)                                          \
        set.insert(QStringLiteral(#Name));
#define ODDB_HDIM(Name, Lower, Camel, DxfName, Kind, Code, Version, Imperial, Metric, Access)      \
    ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
        return set;
    }();
    return names.contains(upper);
}

bool FillString(zeb_resbufW* out, const QString& text)
{
    char16_t* copy = ZebMemory::NewString(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    if (!copy)
        return false;
    out->restype = ZEB_RTSTR;
    out->resval.rstring = reinterpret_cast<zeb_wchar*>(copy);
    return true;
}

// A colour by its method: by layer 256, by block 0, an index as it is, a
// true colour as its packed 32-bit value.
bool FillColour(zeb_resbufW* out, const OdResBuf* value)
{
    OdCmColor colour;
    if (value->valueKind() == OdResBuf::kString) {
        if (!colour.fromString(value->getString()))
            return false;
    } else {
        colour.setColorIndex(value->getInt16());
    }
    if (colour.isByLayer() || colour.isByBlock() || colour.isByACI()) {
        out->restype = ZEB_RTSHORT;
        out->resval.rint = colour.isByLayer() ? 256 : colour.isByBlock() ? 0 : colour.colorIndex();
        return true;
    }
    if (colour.isByColor()) {
        out->restype = ZEB_RTLONG;
        out->resval.rlong = int32_t(colour.color());
        return true;
    }
    return false;
}

// The name of the table record an id refers to; empty for anything else.
QString RecordName(const OdDbObjectId& id)
{
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
    return record.isNull() ? QString() : record->getName().qString();
}

bool Fill(zeb_resbufW* out, const OdResBuf* value)
{
    switch (value->restype()) {
    case 280:
        out->restype = ZEB_RTSHORT;
        out->resval.rint = short(value->getInt8());
        return true;
    case 290:
        out->restype = ZEB_RTSHORT;
        out->resval.rint = value->getBool() ? 1 : 0;
        return true;
    case 330: return FillString(out, RecordName(value->getObjectId()));
    case OdResBuf::kRtDouble:
    case OdResBuf::kRtAngle:
    case OdResBuf::kRtOrient:
        out->restype = ZEB_RTREAL;
        out->resval.rreal = value->getDouble();
        return true;
    case OdResBuf::kRtPoint2d: {
        const OdGePoint2d p = value->getPoint2d();
        out->restype = ZEB_RTPOINT;
        out->resval.rpoint[0] = p.x;
        out->resval.rpoint[1] = p.y;
        out->resval.rpoint[2] = 0.0;
        return true;
    }
    case OdResBuf::kRtInt16:
        out->restype = ZEB_RTSHORT;
        out->resval.rint = value->getInt16();
        return true;
    case OdResBuf::kRtString: return FillString(out, value->getString().qString());
    case OdResBuf::kRtPoint3d: {
        const OdGePoint3d p = value->getPoint3d();
        out->restype = ZEB_RT3DPOINT;
        out->resval.rpoint[0] = p.x;
        out->resval.rpoint[1] = p.y;
        out->resval.rpoint[2] = p.z;
        return true;
    }
    case OdResBuf::kRtInt32:
        out->restype = ZEB_RTLONG;
        out->resval.rlong = value->getInt32();
        return true;
    case OdResBuf::kRtColor: return FillColour(out, value);
    default: return false;
    }
}

bool IsNumber(OdResBuf::Kind kind)
{
    return kind == OdResBuf::kBool || kind == OdResBuf::kInt8 || kind == OdResBuf::kInt16
        || kind == OdResBuf::kInt32 || kind == OdResBuf::kInt64 || kind == OdResBuf::kDouble;
}

// Whether setting the new value would change nothing: numbers by value
// whatever their width, anything else by kind and value.
bool SameValue(const OdResBuf& current, const OdResBuf& wanted)
{
    if (IsNumber(current.valueKind()) && IsNumber(wanted.valueKind()))
        return current.getDouble() == wanted.getDouble();
    OdResBufPtr same = OdResBuf::newRb(current.restype());
    same->copyFrom(&wanted);
    same->setRestype(current.restype());
    return current == *same;
}

// A colour given by index or as a packed true colour, in the text form the
// drawing keeps colour variables in.
void ColourAsText(OdResBuf& value)
{
    OdCmColor colour;
    if (value.restype() == ZEB_RTSHORT)
        colour.setColorIndex(value.getInt16());
    else if (value.restype() == ZEB_RTLONG)
        colour.setColor(OdUInt32(value.getInt32()));
    else
        return;
    const OdString text = colour.toString();
    value.setRestype(OdResBuf::kRtString);
    value.setString(text);
}

} // namespace

int GetVarW(CZEBWrapper& wrapper, const char16_t* name, zeb_resbufW* out)
{
    CHmDatabase* db = wrapper.GetDatabase();
    if (!db || !name || !out) {
        wrapper.ResetCallState();
        return ZEB_RTERROR;
    }
    const QString upper = QString::fromUtf16(name).toUpper();
    try {
        // Read before the call state is cleared: ERRNO tells the previous call's failure.
        OdResBufPtr value = db->getSysVar(OdString(upper));
        wrapper.ResetCallState();
        OdSysVarInfoPtr info = oddbSysVarInfo(OdString(upper));
        if (value.isNull() || info.isNull())
            return ZEB_RTERROR;
        if (info->m_mapFunc)
            info->m_mapFunc(db, value.get(), OdSysVarInfo::kToUser);
        zeb_resbufW filled;
        std::memset(&filled, 0, sizeof(filled));
        const bool ok = IsColourVariable(upper) ? FillColour(&filled, value.get()) : Fill(&filled, value.get());
        if (!ok)
            return ZEB_RTERROR;
        out->restype = filled.restype;
        out->resval = filled.resval;
        out->rbnext = nullptr;
        return ZEB_RTNORM;
    } catch (const OdError&) {
        wrapper.ResetCallState();
        return ZEB_RTERROR;
    }
}

int SetVarW(CZEBWrapper& wrapper, const char16_t* name, const zeb_resbufW* value)
{
    wrapper.ResetCallState();
    CHmDatabase* db = wrapper.GetDatabase();
    if (!value || !name)
        return ZEB_RTERROR;
    // Only the first record is the value.
    zeb_resbufW first = *value;
    first.rbnext = nullptr;
    OdResBufPtr wanted;
    if (const int converted = ZebResBufs::ValuesOf(&first, wrapper.Elevation(), wanted); converted != ZEB_RTNORM)
        return converted;
    const QString upper = QString::fromUtf16(name).toUpper();
    OdSysVarInfoPtr info = oddbSysVarInfo(OdString(upper));
    if (!db || info.isNull() || wanted.isNull())
        return ZEB_RTERROR;
    try {
        OdResBufPtr current = db->getSysVar(OdString(upper));
        if (current.isNull())
            return ZEB_RTERROR;
        if (info->isReadOnly()) {
            const QString message = QCoreApplication::translate("CHmAPIImpl", "%1 is read only.\n").arg(upper);
            if (CHmSystemServices* services = GetHmSystemServices())
                services->Print(CHmString(message));
            return ZEB_RTNIL;
        }
        if (IsColourVariable(upper))
            ColourAsText(*wanted);
        if (info->m_mapFunc)
            info->m_mapFunc(db, wanted.get(), OdSysVarInfo::kToKept);
        if (SameValue(*current, *wanted))
            return ZEB_RTNORM;
        wrapper.StartUndoRecord();
        db->setSysVar(OdString(upper), wanted.get());
        return ZEB_RTNORM;
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
}

} // namespace ZebVariables
