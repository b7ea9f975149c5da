// Picking one entity for add-on modules: EntSel answers the picked entity
// and point; NEntSel the innermost entity under the pick, with the placement
// of its block and the references that hold it. The pick is the document's
// user input, so a script's next line answers it as a click would; NEntSelP
// with its pick flag set picks at the given point without asking. An empty
// pick never starts a selection window here (PICKAUTO is 0 while it waits).

#include "api/ZebPickSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdResBuf.h"
#include "input/CHmUserIOImpl.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace {

using ZebSlot::AsZeb;
using ZebSlot::FromNarrow;
using ZebSlot::Guarded;

// PICKAUTO is 0 while the pick waits and has its value back on every way out.
struct NoAutoWindow
{
    int saved = HmInputAppInt(u"PICKAUTO", 1);
    NoAutoWindow() { HmInputSetAppInt(u"PICKAUTO", 0); }
    ~NoAutoWindow() { HmInputSetAppInt(u"PICKAUTO", saved); }
};

OdGeVector3d VectorVariable(OdDbDatabase& db, const char* name, const OdGeVector3d& fallback)
{
    OdResBufPtr value = db.getSysVar(OdString(name));
    if (value.isNull() || value->valueKind() != OdResBuf::kPoint3d)
        return fallback;
    const OdGePoint3d p = value->getPoint3d();
    return OdGeVector3d(p.x, p.y, p.z);
}

// A world point in the drawing's current user coordinate system.
OdGePoint3d InUcs(OdDbDatabase& db, const OdGePoint3d& world)
{
    const OdGeVector3d origin = VectorVariable(db, "UCSORG", OdGeVector3d(0, 0, 0));
    const OdGeVector3d x = VectorVariable(db, "UCSXDIR", OdGeVector3d(1, 0, 0)).normal();
    const OdGeVector3d y = VectorVariable(db, "UCSYDIR", OdGeVector3d(0, 1, 0)).normal();
    const OdGeVector3d z = x.crossProduct(y).normal();
    const OdGeVector3d d(world.x - origin.x, world.y - origin.y, world.z - origin.z);
    return OdGePoint3d(d.dotProduct(x), d.dotProduct(y), d.dotProduct(z));
}

// A point of the drawing's current user coordinate system in the world.
OdGePoint3d FromUcs(OdDbDatabase& db, const double p[3])
{
    const OdGeVector3d origin = VectorVariable(db, "UCSORG", OdGeVector3d(0, 0, 0));
    const OdGeVector3d x = VectorVariable(db, "UCSXDIR", OdGeVector3d(1, 0, 0)).normal();
    const OdGeVector3d y = VectorVariable(db, "UCSYDIR", OdGeVector3d(0, 1, 0)).normal();
    const OdGeVector3d z = x.crossProduct(y).normal();
    const OdGeVector3d world = origin + x * p[0] + y * p[1] + z * p[2];
    return OdGePoint3d(world.x, world.y, world.z);
}

// A nested pick at a given world point, without asking.
int PickAt(CZEBWrapper& w, const OdGePoint3d& at, CHmUserIO::PickedEntity& picked)
{
    CHmDocument* document = w.GetDocument();
    auto* io = document ? dynamic_cast<CHmUserIOImpl*>(document->GetHmUserIO()) : nullptr;
    std::unique_ptr<CHmSelectionSetImplPrivate> engine = io ? io->CreateSelectionEngine() : nullptr;
    if (!engine)
        return ZEB_RTERROR;
    NoAutoWindow noWindow;
    OdArray<OdGePoint3d> points;
    points.push_back(at);
    bool given = false;
    const int result = io->NEntSel(QString(), *engine, nullptr, points, given, picked.transform, picked.containers,
                                   0, 0, nullptr);
    if (result != ZEB_RTNORM || engine->GetLength() == 0)
        return result == ZEB_RTCAN ? int(ZEB_RTCAN) : int(ZEB_RTERROR);
    picked.id = engine->GetId(0);
    picked.point = points.empty() ? at : points.first();
    return picked.id.isNull() ? int(ZEB_RTERROR) : int(ZEB_RTNORM);
}

// The caller's prompt as given, or the fallback. The pick shows a prompt as
// plain text, never as markup.
QString PromptOr(const char16_t* prompt, const char* fallback)
{
    const QString given = prompt ? QString::fromUtf16(prompt) : QString();
    return given.isEmpty() ? QCoreApplication::translate("CZEBWrapper", fallback) : given;
}

// The pick through the bound document's user input: 5100, -5002 cancelled,
// -5001 nothing picked.
int Pick(CZEBWrapper& w, const QString& prompt, bool nested, CHmUserIO::PickedEntity& picked)
{
    CHmDocument* document = w.GetDocument();
    CHmUserIO* io = document ? document->GetHmUserIO() : nullptr;
    if (!io)
        return ZEB_RTERROR;
    NoAutoWindow noWindow;
    const int result = io->PickEntity(CHmString(prompt), nested, picked);
    if (result != ZEB_RTNORM)
        return result == ZEB_RTCAN ? int(ZEB_RTCAN) : int(ZEB_RTERROR);
    return picked.id.isNull() ? int(ZEB_RTERROR) : int(ZEB_RTNORM);
}

void Copy(const OdGePoint3d& p, double out[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// An old-style 2-D polyline answers its first vertex.
OdDbObjectId Answered(const OdDbObjectId& id)
{
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(id.openObject().get());
    if (polyline.isNull())
        return id;
    OdDbObjectIteratorPtr vertices = polyline->vertexIterator();
    return vertices->done() ? id : vertices->objectId();
}

} // namespace

namespace ZebPick {

int EntSelW(CZEBWrapper& w, const char16_t* prompt, ZebName* entity, double point[3])
{
    w.ResetCallState();
    CHmDatabase* db = w.GetDatabase();
    if (!db || !entity)
        return ZEB_RTERROR;
    CHmUserIO::PickedEntity picked;
    const int result = Pick(w, PromptOr(prompt, "Specify entity: "), false, picked);
    if (result != ZEB_RTNORM)
        return result;
    *entity = ZebNames::ForObject(picked.id);
    if (point)
        Copy(InUcs(*db, picked.point), point);
    return ZEB_RTNORM;
}

int NEntSelPW(CZEBWrapper& w, const char16_t* prompt, ZebName* entity, double point[3], int pick,
              double matrix[16], zeb_resbufW** containers)
{
    w.ResetCallState();
    if (containers)
        *containers = nullptr;
    if (matrix)
        for (int i = 0; i < 16; ++i)
            matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    if (entity)
        *entity = ZebName{{0, 0}};
    CHmDatabase* db = w.GetDatabase();
    // A point buffer is always needed: with a pick flag, its point is the pick.
    if (!db || !entity || !point)
        return ZEB_RTERROR;
    CHmUserIO::PickedEntity picked;
    const int result = pick != 0 ? PickAt(w, FromUcs(*db, point), picked)
                                 : Pick(w, PromptOr(prompt, "Specify entity: "), true, picked);
    if (result != ZEB_RTNORM)
        return result;
    Copy(InUcs(*db, picked.point), point);
    const OdDbObjectId answer = Answered(picked.id);
    *entity = ZebNames::ForObject(answer);
    if (matrix)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                matrix[row * 4 + column] = picked.transform(row, column);
    // Innermost first; an attribute's own reference is not among them.
    int last = int(picked.containers.size()) - 1;
    if (!OdDbAttribute::cast(answer.openObject().get()).isNull())
        --last;
    zeb_resbufW* list = nullptr;
    for (int i = last; i >= 0; --i) {
        const ZebName name = ZebNames::ForObject(picked.containers[size_t(i)]);
        if (!ZebLists::AppendW(list, ZEB_RTENAME, &name)) {
            ZebLists::RelRbW(list);
            return ZEB_RTNOMEM;
        }
    }
    if (containers)
        *containers = list;
    else
        ZebLists::RelRbW(list);
    return ZEB_RTNORM;
}

} // namespace ZebPick

int Slot_EntSelW(ZebApi api, const zeb_wchar* prompt, ZebName* entity, double point[3])
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebPick::EntSelW(w, ZebSlot::Wide(prompt), entity, point); });
}
int Slot_EntSelA(ZebApi api, const char* prompt, ZebName* entity, double point[3])
{
    return Slot_EntSelW(api, AsZeb(FromNarrow(prompt)), entity, point);
}
int Slot_NEntSelPW(ZebApi api, const zeb_wchar* prompt, ZebName* entity, double point[3], int pick,
                   double matrix[16], zeb_resbufW** containers)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return ZebPick::NEntSelPW(w, ZebSlot::Wide(prompt), entity, point, pick, matrix, containers);
    });
}
int Slot_NEntSelPA(ZebApi api, const char* prompt, ZebName* entity, double point[3], int pick, double matrix[16],
                   zeb_resbufA** containers)
{
    zeb_resbufW* wide = nullptr;
    const int result = Slot_NEntSelPW(api, AsZeb(FromNarrow(prompt)), entity, point, pick, matrix, &wide);
    if (containers)
        *containers = nullptr;
    ZebSlot::HandOutAsA(wide, containers);
    return result;
}
int Slot_NEntSelW(ZebApi api, const zeb_wchar* prompt, ZebName* entity, double point[3], double matrix[16],
                  zeb_resbufW** containers)
{
    return Slot_NEntSelPW(api, prompt, entity, point, 0, matrix, containers);
}
int Slot_NEntSelA(ZebApi api, const char* prompt, ZebName* entity, double point[3], double matrix[16],
                  zeb_resbufA** containers)
{
    return Slot_NEntSelPA(api, prompt, entity, point, 0, matrix, containers);
}
int Slot_ReservedZero(ZebApi, int, int)
{
    return 0;
}
