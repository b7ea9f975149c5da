#include "render/CHmViewDisplayDevice.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdError.h"

#include <algorithm>

// Hears the drawing for the device: a change of the view's viewport that
// did not come from the view (an undo puts older groups back) is answered
// with the view again.
class CHmViewDisplayDevice::ViewportListener : public OdDbDatabaseReactor
{
public:
    explicit ViewportListener(CHmViewDisplayDevice* device) : m_device(device) {}

    void objectModified(const OdDbDatabase*, const OdDbObject* object) override
    {
        if (!object || !m_device->m_widget || !m_device->m_widget->View().IsPlaced()
            || m_device->m_widget->View().IsAutoFit())
            return;
        if (!object->isKindOf(OdDbViewportTableRecord::desc()) && !object->isKindOf(OdDbViewport::desc()))
            return;
        const std::vector<CHmViewWindow> views = m_device->GetViews();
        if (views.empty() || views.front().viewportId != object->objectId())
            return;
        OdDbViewState kept;
        CHmView& view = m_device->m_widget->View();
        const bool read = odDbGetViewState(object, kept);
        // A direction the record was given (a program's table edit, an undo)
        // is shown, looking at what the record says, which it already says.
        if (read && !view.IsSheetView()
            && (!kept.direction.normal().isEqualTo(view.ViewDirection(), OdGeTol(1e-12, 1e-12))
                || kept.twist != view.ViewTwist())) {
            m_device->m_adopting = true;
            const bool turned = view.SetViewDirection(kept.direction, kept.twist);
            if (turned)
                view.SetView(kept.center, kept.height);
            m_device->m_adopting = false;
            if (turned)
                return;
        }
        if (read && kept.center.x == view.Center().x && kept.center.y == view.Center().y
            && kept.height == view.FieldHeight())
            return;
        // The object is being told of its change: it takes the view as it is,
        // without being opened again.
        m_device->KeepViewIn(const_cast<OdDbObject*>(object));
    }
    void goodbye(const OdDbDatabase* db) override
    {
        odDbSetShownViewSource(db, nullptr);
        odDbSetWindowViewSource(db, nullptr);
        m_device->m_db = nullptr;
    }

private:
    CHmViewDisplayDevice* m_device;
};

CHmViewDisplayDevice::CHmViewDisplayDevice(OdDbDatabase* db, std::function<void(CHmViewWidget*)> show)
    : m_db(db), m_show(std::move(show))
{
    if (m_db) {
        m_listener = std::make_unique<OdStaticRxObject<ViewportListener>>(this);
        m_db->addReactor(m_listener.get());
        odDbSetShownViewSource(m_db, [this](OdDbViewState& state) { return GetShownView(state); });
        odDbSetWindowViewSource(m_db, [this](const OdDbObjectId& viewport, OdDbViewState& state) {
            return GetWindowView(viewport, state);
        });
    }
}

CHmViewDisplayDevice::~CHmViewDisplayDevice()
{
    DestroyLayout();
    if (m_db) {
        odDbSetShownViewSource(m_db, nullptr);
        odDbSetWindowViewSource(m_db, nullptr);
    }
    if (m_db && m_listener)
        m_db->removeReactor(m_listener.get());
}

bool CHmViewDisplayDevice::GetShownView(OdDbViewState& state) const
{
    if (!m_widget || !m_db || m_widget->View().IsSheetView() || !m_widget->View().IsAutoFit())
        return false;
    state = m_widget->View().ViewState();
    return true;
}

bool CHmViewDisplayDevice::GetWindowView(const OdDbObjectId& viewport, OdDbViewState& state) const
{
    if (!m_widget || !m_db || viewport.isNull())
        return false;
    try {
        const std::vector<CHmViewWindow> views = GetViews();
        if (views.empty() || views.front().viewportId != viewport)
            return false;
    } catch (const OdError&) {
        return false;
    }
    state = m_widget->View().ViewState();
    return true;
}

void CHmViewDisplayDevice::KeepView()
{
    if (m_adopting || !m_widget || !m_db || !m_widget->View().IsPlaced() || m_widget->View().IsAutoFit())
        return;
    try {
        const std::vector<CHmViewWindow> views = GetViews();
        if (views.empty() || views.front().viewportId.isNull())
            return;
        OdDbObjectPtr viewport = views.front().viewportId.openObject();
        KeepViewIn(viewport.get());
    } catch (const OdError&) {
        // A viewport that cannot be read keeps what it had.
    }
}

void CHmViewDisplayDevice::KeepViewIn(OdDbObject* viewport)
{
    odDbKeepViewState(viewport, m_widget->View().ViewState());
}

std::vector<CHmViewWindow> CHmViewDisplayDevice::GetViews() const
{
    if (!m_widget || !m_db)
        return {};
    CHmViewWindow window;
    window.view = &m_widget->View();
    try {
        if (window.view->IsSheetView()) {
            window.windowNumber = 1;
            OdDbObjectId blockId = window.view->Cache()->BlockId();
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
            OdDbLayoutPtr layout = block.isNull() ? OdDbLayoutPtr()
                                                  : OdDbLayout::cast(block->getLayoutId().openObject());
            // The sheet's own viewport wherever the sheet lists it.
            if (!layout.isNull())
                window.viewportId = layout->overallVportId();
        } else {
            OdResBufPtr number = m_db->getSysVar(OdString(u"CVPORT"));
            window.windowNumber = number.isNull() ? 2 : int(number->getInt16());
            OdDbViewportTablePtr table = OdDbViewportTable::cast(m_db->getViewportTableId().openObject());
            if (!table.isNull())
                window.viewportId = table->getActiveViewportId();
        }
    } catch (const OdError&) {
        // A drawing without its tables still has the view.
    }
    return {window};
}

void CHmViewDisplayDevice::AddDeviceReactor(CHmDeviceReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CHmViewDisplayDevice::RemoveDeviceReactor(CHmDeviceReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void CHmViewDisplayDevice::OnSize(const QSize& size)
{
    if (m_widget)
        m_widget->View().SetDeviceSize(size);
}

void CHmViewDisplayDevice::InitializeLayout(const OdDbObjectId& layoutId)
{
    DestroyLayout();
    if (!m_db)
        return;
    // The layout's own block; model space when the layout is unknown.
    OdDbObjectId blockId = m_db->getModelSpaceId();
    bool sheet = false;
    try {
        OdSmartPtr<OdDbLayout> layout = OdDbLayout::cast(layoutId.openObject().get());
        if (!layout.isNull() && !layout->getBlockTableRecordId().isNull()) {
            blockId = layout->getBlockTableRecordId();
            sheet = blockId != m_db->getModelSpaceId();
        }
    } catch (const OdError&) {
    }
    auto cache = std::make_shared<CHmDrawingCache>(m_db, blockId);
    m_widget = new CHmViewWidget(std::move(cache), sheet);
    if (!sheet)
        ShowRecordDirection();
    m_widget->setObjectName(QStringLiteral("DrawingView"));
    QObject::connect(m_widget.data(), &CHmViewWidget::viewChanged, m_widget.data(), [this] { KeepView(); });
    if (m_show)
        m_show(m_widget);
}

void CHmViewDisplayDevice::ShowRecordDirection()
{
    // The model looks along the direction its active viewport keeps (a
    // drawing saved looking at it from aside).
    try {
        const std::vector<CHmViewWindow> views = GetViews();
        if (views.empty() || views.front().viewportId.isNull())
            return;
        OdDbObjectPtr viewport = views.front().viewportId.openObject();
        OdDbViewState kept;
        if (odDbGetViewState(viewport.get(), kept))
            m_widget->View().SetViewDirection(kept.direction, kept.twist);
    } catch (const OdError&) {
        // A viewport that cannot be read leaves the plan view.
    }
}

void CHmViewDisplayDevice::DestroyLayout()
{
    if (!m_widget)
        return;
    if (m_show)
        m_show(nullptr);
    delete m_widget.data();
}

void CHmViewDisplayDevice::Update(const QSize& size, bool full)
{
    const std::vector<CHmDeviceReactor*> reactors(m_reactors);
    size_t started = 0;
    m_updating = true;
    try {
        for (CHmDeviceReactor* reactor : reactors) {
            reactor->UpdateStarted();
            ++started;
        }
        if (m_widget) {
            OnSize(size);
            // A cache not filled yet fills itself when first painted.
            if (full && m_regenerate && m_widget->View().Cache()->IsFilled())
                m_widget->View().Cache()->Refresh();
            m_widget->update();
        }
    } catch (...) {
        // The scene is not updating any more, whatever failed: trackers are
        // told again, and each reactor told of the start hears the end.
        m_updating = false;
        for (size_t i = 0; i < started; ++i) {
            try {
                reactors[i]->UpdateFinished();
            } catch (...) {
            }
        }
        throw;
    }
    m_updating = false;
    for (CHmDeviceReactor* reactor : reactors)
        reactor->UpdateFinished();
}

void CHmViewDisplayDevice::Invalidate()
{
    if (m_widget)
        m_widget->update();
}

void CHmViewDisplayDevice::Regen()
{
    if (!m_widget)
        return;
    m_widget->View().Regen();
    m_widget->update();
}

void CHmViewDisplayDevice::PrepareEmptyExtents()
{
    // Nothing drawn yet: a first view round the origin. The extents are
    // looked at when the view is first used, not now.
    if (m_widget)
        m_widget->View().ZoomExtentsWhenUsed(10.0);
}
