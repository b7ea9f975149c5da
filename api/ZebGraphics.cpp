// Temporary vectors that modules draw over the drawing's view: kept by the
// interface object and drawn with the trackers of the document's input, they
// stay until a redraw of the view, and are never part of the drawing.

#include "api/ZebCoordSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebCoords.h"
#include "api/ZebNames.h"
#include "api/ZebSystemCalls.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdGeMatrix3d.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmTracker.h"
#include "render/CHmView.h"

#include <algorithm>

#include <QPainter>
#include <QPointer>

class ZebTemporaryVectors : public CHmTracker
{
public:
    struct Vector
    {
        OdGePoint3d from;
        OdGePoint3d to;
        int colour;
        bool highlight;
    };

    ~ZebTemporaryVectors() override
    {
        if (m_manager)
            m_manager->RemoveTracker(this);
    }

    // Shows the vector in the document's view from now on.
    void Add(CHmUserIOImpl& io, const Vector& vector)
    {
        if (m_manager != &io) {
            if (m_manager)
                m_manager->RemoveTracker(this);
            m_manager = &io;
            io.AddTracker(this, false);
        }
        io.SyncActiveView();
        m_vectors.push_back(vector);
        io.RepaintView();
    }

    void Clear(CHmUserIOImpl& io)
    {
        m_vectors.clear();
        io.RepaintView();
    }

    void DrawTracker(QPainter& painter, const CHmHitTestInfo&) override
    {
        const CHmView* view = m_manager ? m_manager->GetActiveView() : nullptr;
        if (!view)
            return;
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const Vector& vector : m_vectors) {
            const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(std::clamp(std::abs(vector.colour), 1, 255)));
            QPen pen(QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff)));
            pen.setWidth(1);
            if (vector.highlight)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(view->WorldToDevice(vector.from), view->WorldToDevice(vector.to));
        }
    }

    QString GetName() const override { return QStringLiteral("ZebTemporaryVectors"); }

private:
    QPointer<CHmInputPointManagerImpl> m_manager;
    std::vector<Vector> m_vectors;
};

namespace {

constexpr int kNormal = ZEB_RTNORM;
constexpr int kError = ZEB_RTERROR;
constexpr int kDefaultColour = 7;

// Runs work with the bound document's user-input object; -5001 without a drawing.
template <class Work> int WithInput(ZebApi api, Work work)
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = wrapper.GetDatabase() ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
        return io ? work(wrapper, *io) : kError;
    });
}

OdGePoint3d PointOfRecord(const zeb_resbufW& record)
{
    return OdGePoint3d(record.resval.rpoint[0], record.resval.rpoint[1], record.resval.rpoint[2]);
}

} // namespace

ZebTemporaryVectors& CZEBWrapper::TemporaryVectors()
{
    if (!m_vectors)
        m_vectors = std::make_shared<ZebTemporaryVectors>();
    return *m_vectors;
}

int Slot_GrDraw(ZebApi api, const double from[3], const double to[3], int colour, int highlight)
{
    return WithInput(api, [&](CZEBWrapper& wrapper, CHmUserIOImpl& io) {
        if (!from || !to)
            return kError;
        const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(wrapper.GetDatabase());
        wrapper.TemporaryVectors().Add(io, {ucs.ToWorld(ZebCoords::PointOf(from)), ucs.ToWorld(ZebCoords::PointOf(to)),
                                            colour, highlight != 0});
        return kNormal;
    });
}

// Points pair up into vectors, moved by the matrix and then out of the user
// system; a colour record holds for the vectors after it.
int Slot_GrVecsW(ZebApi api, const zeb_resbufW* list, const double matrix[4][4])
{
    return WithInput(api, [&](CZEBWrapper& wrapper, CHmUserIOImpl& io) {
        OdGeMatrix3d transform;
        if (matrix)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    transform.entry[row][column] = matrix[row][column];
        const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(wrapper.GetDatabase());
        int colour = kDefaultColour;
        bool haveFirst = false;
        OdGePoint3d first;
        for (const zeb_resbufW* record = list; record; record = record->rbnext) {
            switch (record->restype) {
            case ZEB_RTPOINT:
            case ZEB_RT3DPOINT: {
                const OdGePoint3d point = ucs.ToWorld(transform * PointOfRecord(*record));
                if (!haveFirst) {
                    first = point;
                    haveFirst = true;
                } else {
                    wrapper.TemporaryVectors().Add(io, {first, point, colour, false});
                    haveFirst = false;
                }
                break;
            }
            case ZEB_RTSHORT: colour = record->resval.rint; break;
            default: return kError;
            }
        }
        return kNormal;
    });
}

int Slot_GrVecsA(ZebApi api, const zeb_resbufA* list, const double matrix[4][4])
{
    return ZebSlot::WithWideList(list, [&](const zeb_resbufW* wide) { return Slot_GrVecsW(api, wide, matrix); });
}

// A redraw of the whole view takes the temporary vectors away. A redraw of
// one entity shows it (1), hides it (2), highlights it (3) or takes its
// highlight off (4) in the view, that entity alone; any other mode draws it
// again as it is.
int Slot_Redraw(ZebApi api, const ZebName* name, int mode)
{
    return WithInput(api, [&](CZEBWrapper& wrapper, CHmUserIOImpl& io) {
        const OdDbObjectId id = name ? ZebNames::ObjectOf(*name) : OdDbObjectId();
        if (mode == 0 || id.isNull()) {
            wrapper.TemporaryVectors().Clear(io);
            return kNormal;
        }
        io.SyncActiveView();
        if (CHmView* view = io.GetActiveView()) {
            switch (mode) {
            case 1: view->SetObjectHidden(id, false); break;
            case 2: view->SetObjectHidden(id, true); break;
            case 3: view->SetObjectHighlighted(id, true); break;
            case 4: view->SetObjectHighlighted(id, false); break;
            default: break;
            }
        }
        io.RepaintView();
        return kNormal;
    });
}

int Slot_EntUpd(ZebApi api, const ZebName* name)
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        const OdDbObjectId id = name ? ZebNames::ObjectOf(*name) : OdDbObjectId();
        if (!wrapper.GetDatabase() || id.isNull() || id.openObject().isNull())
            return kError;
        // A drawing without a view has nothing to redraw.
        if (CHmUserIOImpl* io = CHmUserIOImpl::Of(wrapper.GetDocument()))
            io->RepaintView();
        return kNormal;
    });
}

int Slot_GrClear(ZebApi api)
{
    return WithInput(api, [&](CZEBWrapper& wrapper, CHmUserIOImpl& io) {
        wrapper.TemporaryVectors().Clear(io);
        return kNormal;
    });
}
