// Modules drag the entities of a selection set while their own callback
// says, point by point, how they are transformed; and they measure the
// extents of a set, an entity or the drawing, and the box of a text.

#include "api/ZebCoordSlots.h"

#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "api/ZebCoords.h"
#include "api/ZebDragCursors.h"
#include "api/ZebEntities.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebSystemCalls.h"
#include "commands/HmPreviewTrackers.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbText.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGiWorldDraw.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmDatabase.h"

namespace {

constexpr int kNormal = ZEB_RTNORM;
constexpr int kError = ZEB_RTERROR;

// Hands every point of the request to the module's callback and draws the
// set's entities moved by the matrix the callback left.
class DragTracker : public CHmPreviewTracker
{
public:
    DragTracker(const std::vector<OdDbObjectId>& ids, ZebDragCallback callback, CHmUserIOImpl* updated)
        : CHmPreviewTracker([this](OdGiWorldDraw& draw, const OdGePoint3d&) { Draw(draw); }), m_ids(ids),
          m_callback(callback), m_updated(updated)
    {
    }

    void setValue(const OdGePoint3d& value) override
    {
        double point[3];
        double matrix[4][4];
        ZebCoords::Store(value, point);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                matrix[row][column] = row == column ? 1.0 : 0.0;
        m_lastResult = m_callback ? m_callback(point, matrix) : ZEB_RTNONE;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m_matrix.entry[row][column] = matrix[row][column];
        CHmPreviewTracker::setValue(value);
        if (m_updated)
            m_updated->RepaintView();
    }

    int LastResult() const { return m_lastResult; }

private:
    void Draw(OdGiWorldDraw& draw) const
    {
        draw.pushModelTransform(m_matrix);
        for (const OdDbObjectId& id : m_ids)
            if (OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get()); !entity.isNull())
                draw.draw(entity.get());
        draw.popModelTransform();
    }

    std::vector<OdDbObjectId> m_ids;
    ZebDragCallback m_callback;
    // Update mode: the view is drawn again after every call of the callback.
    CHmUserIOImpl* m_updated;
    OdGeMatrix3d m_matrix;
    int m_lastResult = ZEB_RTNONE;
};

int Drag(ZebApi api, const ZebName* name, const QString& prompt, int cursor, ZebDragCallback callback, double out[3])
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = wrapper.GetDatabase() ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
        CZEBSelectionSet* set = wrapper.SelectionSets().Lookup(name);
        if (!io || !set)
            return kError;
        OdStaticRxObject<DragTracker> tracker(set->Ids(), callback,
                                              cursor == ZebDragCursor::kUpdateMode ? io : nullptr);
        CHmPickboxCursor pickbox;
        CHmTrackerList further;
        if (cursor == ZebDragCursor::kPickbox)
            further.push_back(&pickbox);
        OdGePoint3d point;
        const int code = io->GetPointRequest(prompt, nullptr, nullptr, point, &tracker, QString(), &further);
        if (out)
            ZebCoords::Store(point, out);
        // The module's refusal at the last point it was shown cancels the drag.
        if (tracker.LastResult() == kError)
            return int(ZEB_RTCAN);
        switch (code) {
        case kNormal:
        case kError:
        case ZEB_RTCAN: return code;
        case ZEB_RTKWORD: {
            QString global;
            std::vector<int> indices;
            const QString typed = io->GetLastInputText().qstring();
            return io->GetKeywordsResolver().FindKeyword(typed, global, indices) ? int(ZEB_RTKWORD)
                                                                                  : int(ZEB_RTSTR);
        }
        default: return kError;
        }
    });
}

void Grow(OdGeExtents3d& extents, const OdDbObjectId& id)
{
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
    OdGeExtents3d own;
    if (!entity.isNull() && entity->getGeomExtents(own) == eOk && own.isValidExtents())
        extents.addExt(own);
}

// The list without the records that tie it to an entity of the drawing
// (name, owner, handle), with a (0 . "TEXT") in front when it names no type.
zeb_resbufW* DetachedTextList(const zeb_resbufW* list)
{
    zeb_resbufW* copy = nullptr;
    if (ZebLists::CopyListW(list, &copy) != ZEB_RTNORM)
        return nullptr;
    zeb_resbufW** link = &copy;
    bool typed = false;
    while (*link) {
        zeb_resbufW* record = *link;
        if (record->restype == -1 || record->restype == 330 || record->restype == 5) {
            *link = record->rbnext;
            record->rbnext = nullptr;
            ZebLists::RelRbW(record);
            continue;
        }
        typed = typed || record->restype == 0;
        link = &record->rbnext;
    }
    if (!typed) {
        static const char16_t kText[] = u"TEXT";
        zeb_resbufW* head = nullptr;
        if (!ZebLists::AppendW(head, 0, kText)) {
            ZebLists::RelRbW(copy);
            return nullptr;
        }
        head->rbnext = copy;
        copy = head;
    }
    return copy;
}

double TextSize(const OdDbDatabase* database)
{
    const OdResBufPtr value = database->getSysVar(OdString(u"TEXTSIZE"));
    return value.isNull() ? 2.5 : value->getDouble();
}

} // namespace

// The box of the text the list describes, as it would stand at the origin
// unturned and aligned left on its base line.
int Slot_TextBoxW(ZebApi api, const zeb_resbufW* list, double lowerLeft[3], double upperRight[3])
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmDatabase* database = wrapper.GetDatabase();
        if (!database || !lowerLeft || !upperRight)
            return kError;
        OdDbTextPtr text = OdDbText::createObject();
        text->setDatabaseDefaults(database);
        text->setHeight(TextSize(database));
        zeb_resbufW* detached = DetachedTextList(list);
        const int read = detached ? ZebEntities::ApplyList(wrapper, text.get(), detached, true) : kError;
        ZebLists::RelRbW(detached);
        if (read != kNormal)
            return kError;
        text->setRotation(0.0);
        text->setPosition(OdGePoint3d());
        text->setAlignmentPoint(OdGePoint3d());
        text->setHorizontalMode(OdDb::kTextLeft);
        text->setVerticalMode(OdDb::kTextBase);
        OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
        if (text->getGeomExtents(extents) != eOk || !extents.isValidExtents())
            return kError;
        ZebCoords::Store(extents.minPoint(), lowerLeft);
        ZebCoords::Store(extents.maxPoint(), upperRight);
        return kNormal;
    });
}
int Slot_TextBoxA(ZebApi api, const zeb_resbufA* list, double lowerLeft[3], double upperRight[3])
{
    return ZebSlot::WithWideList(list, [&](const zeb_resbufW* wide) { return Slot_TextBoxW(api, wide, lowerLeft, upperRight); });
}

int Slot_DragGenW(ZebApi api, const ZebName* set, const zeb_wchar* prompt, int cursor, ZebDragCallback callback,
                  double out[3])
{
    return Drag(api, set, ZebSystem::Text(prompt), cursor, callback, out);
}
int Slot_DragGenA(ZebApi api, const ZebName* set, const char* prompt, int cursor, ZebDragCallback callback,
                  double out[3])
{
    return Drag(api, set, ZebSystem::Text(prompt), cursor, callback, out);
}

// A set is found only among the live sets; any other name is taken as an
// entity's.
int Slot_GetExtents(ZebApi api, const ZebName* name, double minimum[3], double maximum[3])
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmDatabase* database = wrapper.GetDatabase();
        if (!database || !minimum || !maximum)
            return kError;
        OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
        if (!name) {
            const OdDbObjectId spaceId = database->getActiveLayoutBTRId();
            const bool model = spaceId == database->getModelSpaceId();
            const OdGeExtents3d stored(model ? database->getEXTMIN() : database->getPEXTMIN(),
                                       model ? database->getEXTMAX() : database->getPEXTMAX());
            if (stored.isValidExtents()) {
                extents = stored;
            } else if (const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(spaceId.openObject().get());
                       !space.isNull()) {
                // Files from other programs often hold the "no extents yet"
                // marker: the drawing's own entities say where it lies.
                for (OdDbObjectIteratorPtr it = space->newIterator(true, true); !it->done(); it->step())
                    Grow(extents, it->objectId());
            }
        } else if (const CZEBSelectionSet* set = wrapper.SelectionSets().Lookup(name)) {
            for (const OdDbObjectId& id : set->Ids())
                Grow(extents, id);
        } else {
            const OdDbObjectId id = ZebNames::ObjectOf(*name);
            if (id.isNull())
                return kError;
            Grow(extents, id);
        }
        if (!extents.isValidExtents())
            return kError;
        ZebCoords::Store(extents.minPoint(), minimum);
        ZebCoords::Store(extents.maxPoint(), maximum);
        return kNormal;
    });
}
