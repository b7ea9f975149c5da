#pragma once

// The display device of a document with a drawing attached: the display
// cache of the current layout's block and the view widget that shows it.
// The document makes one at every attach (through the parts factory of the
// application) and drops it at detach; the widget is handed to whoever the
// device was made for (the document window puts it in its drawing area)
// and is deleted with the device.
//
// The drawing's viewport of the view (GetViews) keeps what the view shows
// (OdDbViewState.h) once the view has been placed: after every change of
// the view, and again after anything else (an undo) put an older view into
// the viewport. The look at everything a new view takes on its own
// (CHmView::IsAutoFit) leaves the viewport as the drawing has it, so that
// a drawing opened and saved keeps its view whatever size its window had
// and whenever the window was laid out; meanwhile VIEWCTR and VIEWSIZE
// tell what the view shows.

#include "render/CHmViewWidget.h"

#include "kernel/CHmDocumentParts.h"

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdRxObjectImpl.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

class OdDbDatabase;
class OdDbObject;
struct OdDbViewState;

class CHmViewDisplayDevice : public CHmDisplayDevice
{
public:
    // show receives each new view widget (null when the layout goes).
    CHmViewDisplayDevice(OdDbDatabase* db, std::function<void(CHmViewWidget*)> show);
    ~CHmViewDisplayDevice() override;

    CHmViewWidget* GetViewWidget() const { return m_widget.data(); }
    CHmView* GetView() const { return m_widget ? &m_widget->View() : nullptr; }
    // The one view: of a sheet it shows the paper (window 1, the sheet's
    // overall viewport), of model space the current tiled viewport.
    std::vector<CHmViewWindow> GetViews() const override;

    void AddDeviceReactor(CHmDeviceReactor* reactor) override;
    void RemoveDeviceReactor(CHmDeviceReactor* reactor) override;
    void OnSize(const QSize& size) override;
    void InitializeLayout(const OdDbObjectId& layoutId) override;
    void DestroyLayout() override;
    void SetRegeneration(bool regenerate) override { m_regenerate = regenerate; }
    void Update(const QSize& size, bool full) override;
    void Invalidate() override;
    void InvalidateAllViewports() override { Invalidate(); }
    void Regen() override;
    void Redraw() override { Invalidate(); }
    void ShrinkMemory() override {}
    void PrepareEmptyExtents() override;
    // PDFFRAME changed: the underlays' frames are in the drawn picture.
    void RegenPdfUnderlays() override { Regen(); }
    bool IsSceneUpdatingActive() const override { return m_updating; }
    // While the view is dragged with the middle button.
    bool IsInteractiveUpdate() const override { return m_widget && m_widget->IsPanning(); }

    // Puts what the view shows into the view's viewport; nothing while the
    // view has not been placed yet.
    void KeepView();
    // What the model view shows while it keeps it out of the viewport;
    // false otherwise (the viewport has it, or a sheet is shown).
    bool GetShownView(OdDbViewState& state) const;
    // What the view shows when it shows the drawing through the viewport
    // (see odDbGetWindowViewState); false otherwise.
    bool GetWindowView(const OdDbObjectId& viewport, OdDbViewState& state) const;

private:
    class ViewportListener;
    void KeepViewIn(OdDbObject* viewport);
    // Shows the model along the direction the active viewport keeps.
    void ShowRecordDirection();
    // While the view takes what its viewport says.
    bool m_adopting = false;

    OdDbDatabase* m_db;
    std::unique_ptr<OdStaticRxObject<ViewportListener>> m_listener;
    std::function<void(CHmViewWidget*)> m_show;
    QPointer<CHmViewWidget> m_widget;
    std::vector<CHmDeviceReactor*> m_reactors;
    bool m_regenerate = true;
    bool m_updating = false;
};
