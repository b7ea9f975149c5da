// Image trackers: a module paints the pixels of a rectangle of the drawing
// each time the bound document's view is drawn. The tracker lives in that
// document's input until the module removes it, and falls silent when its
// document goes; the module holds a number, never the tracker itself.

#include "api/ZebImageTrackers.h"

#include "api/CZEBModules.h"
#include "api/CZEBWrapper.h"
#include "api/ZebDocumentLookup.h"
#include "api/ZebSlotSupport.h"

#include "input/CHmInputTrackers.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmView.h"

#include <QImage>
#include <QPainter>
#include <QPointer>

#include <map>
#include <memory>

namespace {

// The image tracker of the document's input, sized and painted for the view
// as it is drawn: the cursor need not have crossed the view since a zoom.
class ZebImageTracker : public CHmUserImageTracker
{
public:
    ZebImageTracker(CHmDocument* document, CHmUserIOImpl* io, const OdGePoint3d& first, const OdGePoint3d& second,
                    ZebImageCallback callback, int32_t data)
        : CHmUserImageTracker(document), m_io(io), m_first(first), m_second(second), m_callback(callback),
          m_data(data)
    {
        Init(first, second, nullptr, data);
    }

    void Update(CHmHitTestInfo&) override {}

    void DrawTracker(QPainter& painter, const CHmHitTestInfo&) override
    {
        const CHmView* view = m_io ? m_io->GetActiveView() : nullptr;
        if (!view || !IsEnabled() || !m_callback)
            return;
        ComputeImageSize(*view);
        QImage image;
        if (ImageWidth() > 0 && ImageHeight() > 0) {
            image = QImage(ImageWidth(), ImageHeight(), QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        uint32_t* pixels = image.isNull() ? nullptr : reinterpret_cast<uint32_t*>(image.bits());
        m_callback(pixels, image.width(), image.height(), image.isNull() ? 0 : int(image.bytesPerLine() / 4),
                   m_first.x, m_first.y, m_second.x, m_second.y, m_data);
        // The image's top left corner at the rectangle's corner (x1, y2).
        if (!image.isNull())
            painter.drawImage(view->WorldToDevice(OdGePoint3d(m_first.x, m_second.y, 0.0)), image);
    }

private:
    QPointer<CHmUserIOImpl> m_io;
    OdGePoint3d m_first;
    OdGePoint3d m_second;
    ZebImageCallback m_callback;
    int32_t m_data;
};

struct Tracker
{
    std::unique_ptr<ZebImageTracker> tracker;
    QPointer<CHmUserIOImpl> io;
    // The module whose code the painter is.
    const CZEBModule* module = nullptr;
};

struct Trackers
{
    std::map<int32_t, Tracker> byNumber;
    int32_t last = 0;
};

Trackers& Table()
{
    static Trackers trackers;
    return trackers;
}

// Takes the tracker out of its document's input and the manager's reactors,
// and destroys it; the next entry.
std::map<int32_t, Tracker>::iterator Remove(std::map<int32_t, Tracker>::iterator found)
{
    Tracker entry = std::move(found->second);
    const auto next = Table().byNumber.erase(found);
    if (entry.io) {
        entry.io->RemoveTracker(entry.tracker.get());
        entry.io->RepaintView();
    }
    if (CHmDocumentManager* manager = ZebDocumentLookup::Manager())
        manager->RemoveReactor(entry.tracker.get());
    return next;
}

} // namespace

uint64_t Slot_CreateImageTracker(ZebApi api, double x1, double y1, double x2, double y2, int,
                                 ZebImageCallback callback, int32_t data)
{
    return ZebSlot::Guarded(api, uint64_t(0), [&](CZEBWrapper& wrapper) -> uint64_t {
        wrapper.ResetCallState();
        CHmDocument* document = wrapper.GetDocument();
        CHmUserIOImpl* io = document ? CHmUserIOImpl::Of(document) : nullptr;
        if (!io || !callback)
            return 0;
        Trackers& trackers = Table();
        const int32_t number = ++trackers.last;
        Tracker& entry = trackers.byNumber[number];
        entry.tracker = std::make_unique<ZebImageTracker>(document, io, OdGePoint3d(x1, y1, 0.0),
                                                          OdGePoint3d(x2, y2, 0.0), callback, data);
        entry.io = io;
        entry.module = CZEBModules::Running();
        io->AddTracker(entry.tracker.get(), false);
        if (CHmDocumentManager* manager = ZebDocumentLookup::Manager())
            manager->AddReactor(entry.tracker.get());
        io->SyncActiveView();
        io->RepaintView();
        return uint64_t(number);
    });
}

int Slot_RemoveImageTracker(ZebApi api, uint64_t tracker)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        wrapper.ResetCallState();
        Trackers& trackers = Table();
        const auto found = tracker > uint64_t(INT32_MAX) ? trackers.byNumber.end()
                                                         : trackers.byNumber.find(int32_t(tracker));
        if (found == trackers.byNumber.end())
            return int(ZEB_RTERROR);
        Remove(found);
        return int(ZEB_RTNORM);
    });
}

void ZebImageTrackers::ForgetModule(const CZEBModule* module)
{
    if (!module)
        return;
    auto& numbers = Table().byNumber;
    for (auto it = numbers.begin(); it != numbers.end();)
        it = it->second.module == module ? Remove(it) : std::next(it);
}
