/*
 * Changes which part of a drawing is shown, by window, scale, centre, extents, objects or
 * displacement. Each command wraps the drawing in a CommandView, which yields the window's own
 * view or builds one over the active viewport, so most of the code need not know which it has.
 * Points are turned into the view's plane, and a change runs through Step, which first saves the
 * present view for ZOOM Previous. Real-time zoom and pan work on the widget and so need a window.
 */
#include "commands/HmViewCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmRealTimeView.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdGeExtents3d.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmViewWidget.h"
#include "render/CHmZoomScale.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <memory>

// Null as soon as one link is absent: no services, no document manager, no document for the
// database, or a document whose widget is of another class.
CHmViewWidget* GetHmViewForZoomPan(OdDbDatabase* database)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    CHmDocument* document = manager && database ? manager->FindDocumentByDatabase(database) : nullptr;
    return document ? qobject_cast<CHmViewWidget*>(document->GetWidget()) : nullptr;
}

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmDrawCommands", text);
}

OdString Prompt(const char* text)
{
    return HmCommandText(text);
}

void Say(const CHmCommandSite& site, const QString& text)
{
    HmCommandPut(site.io, OdString(text));
}

// The view a command changes: the drawing window's, or, for a drawing shown
// in no window, a view of the drawing's active viewport that hands the
// viewport every change.
class CommandView
{
public:
    explicit CommandView(OdDbDatabase* db) : m_widget(GetHmViewForZoomPan(db))
    {
        if (m_widget) {
            m_view = &m_widget->View();
            return;
        }
        const OdDbObjectId block = db->getActiveLayoutBTRId();
        // The cache is given the block only for a sheet; for model space it gets a null id.
        const bool sheet = !block.isNull() && block != db->getModelSpaceId();
        m_own = std::make_unique<CHmView>(std::make_shared<CHmDrawingCache>(db, sheet ? block : OdDbObjectId()),
                                          sheet);
        m_view = m_own.get();
        const OdDbObjectId viewportId = db->activeViewportId();
        OdDbObjectPtr viewport = viewportId.openObject();
        OdDbViewState state;
        if (!viewport.isNull() && odDbGetViewState(viewport.get(), state)) {
            // A device of the viewport's proportions, fine enough for any fit.
            const double aspect = state.width > 0.0 ? state.width / state.height : 4.0 / 3.0;
            // A viewport 200 wide and 100 high gives 2000 by 1000 pixels; one without a width is
            // taken as 4 to 3 and gives 1333 by 1000. The cap on the proportion holds the width to
            // 100000 pixels.
            m_own->SetDeviceSize(QSize(std::max(1, int(std::lround(kPixels * std::min(aspect, 100.0)))), kPixels));
            m_own->SetView(state.center, state.height);
        } else {
            m_own->ZoomExtentsWhenUsed(10.0);
        }
        if (viewportId.isNull())
            return;
        // Set only after the starting view, so that taking over the viewport's state does not
        // write it back. The viewport is opened anew by its id at each change, and one that cannot
        // be opened is passed over. The lambda holds "this", so a CommandView must stay where it
        // was built.
        m_own->SetChangeListener([this, viewportId] {
            if (OdDbObjectPtr kept = viewportId.openObject(); !kept.isNull())
                odDbKeepViewState(kept.get(), m_own->ViewState());
        });
    }

    CHmView& View() const { return *m_view; }
    // Null for a drawing shown in no window.
    CHmViewWidget* Widget() const { return m_widget; }

private:
    static constexpr int kPixels = 1000;

    CHmViewWidget* m_widget;
    std::unique_ptr<CHmView> m_own;
    // Points into the widget or at m_own, so a CommandView must not outlive the window it was made
    // for.
    CHmView* m_view = nullptr;
};

// A change of the user's: the view before it is one step back for ZOOM
// Previous.
template <class Change>
bool Step(CHmView& view, Change change)
{
    // Remembered before the change, because the old view is gone afterwards. The result of the
    // change is passed on, and callers take false as a refusal.
    view.RememberView();
    return change();
}

void RealTime(const CHmCommandSite& site, const CommandView& target, CHmRealTimeView::Mode mode)
{
    if (!target.Widget()) {
        Say(site, Tr("Real-time zoom and pan need a drawing window."));
        return;
    }
    Say(site, mode == CHmRealTimeView::kZoom
                  ? Tr("Drag up to zoom in and down to zoom out. Press Esc or Enter, or right-click, to exit.")
                  : Tr("Drag to move the view. Press Esc or Enter, or right-click, to exit."));
    if (!CHmRealTimeView(target.Widget(), mode).Run())
        Say(site, Tr("The view is being zoomed or panned in real time already."));
}

// ---- ZOOM --------------------------------------------------------------------------------------

enum ZoomOption { kAll, kCenter, kExtents, kPrevious, kScale, kWindow, kObject, kOptionCount };

// The order must be that of ZoomOption, since the index of a keyword is used as the option itself:
// Extents is word 2, counted from 0, and kExtents is 2.
const char16_t* const kZoomOptions = u"All Center Extents Previous Scale Window Object";

// The option a text names that the prompt itself did not take (a script's
// "E"): the option whose name begins with it, with or without a leading
// "_". The options begin with different letters; -1 for none.
int OptionOfText(const QString& given)
{
    QString text = given.trimmed();
    if (text.startsWith(QLatin1Char('_')))
        text.remove(0, 1);
    // An empty text begins every name and would be taken for All.
    if (text.isEmpty())
        return -1;
    const QStringList names = QString::fromUtf16(kZoomOptions).split(QLatin1Char(' '));
    // "_e" has lost its underscore by now and finds Extents, 2; "0.5x" begins no name and gives
    // -1, which lets Zoom try it as a scale.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Why a typed scale was refused.
QString ScaleRefusal(const QString& text)
{
    bool number = false;
    // The suffix is cut off so that "-2x" reads as -2 and is told to be positive, while "abc" is
    // no number and gets the general message. The test !(value > 0.0) also holds for NaN.
    const double value = QLocale::c().toDouble(text.trimmed().remove(QRegularExpression(QStringLiteral("[xXpP]+$"))),
                                               &number);
    if (number && !(value > 0.0))
        return Tr("The scale factor must be a positive number.");
    return Tr("Requires a point, a scale factor (nX or nXP) or an option keyword.");
}

void ZoomWindowFrom(const CHmCommandSite& site, CHmView& view, const OdGePoint3d& first)
{
    site.io->setLastPoint(first);
    const OdGePoint3d second = site.io->getPoint(Prompt("Specify opposite corner: "), OdEd::kInpRectFrame);
    if (!Step(view, [&] { return view.ZoomWindow(view.ToPlane(first), view.ToPlane(second)); }))
        Say(site, Tr("The window has no size: the view stays as it is."));
}

void ZoomCenter(const CHmCommandSite& site, CHmView& view)
{
    // Through a sheet's viewport: the model's point and height as that
    // viewport shows them.
    const bool through = view.IsInputThroughViewport();
    const QPointF middle(view.DeviceSize().width() / 2.0, view.DeviceSize().height() / 2.0);
    // The default centre: through a viewport or in plan view the input centre with z at 0,
    // otherwise the world point under the middle of the view.
    const OdGePoint3d current = through || view.IsPlanView()
                                    ? OdGePoint3d(view.InputCenter().x, view.InputCenter().y, 0.0)
                                    : view.DeviceToWorld(middle);
    const OdGePoint3d center = site.io->getPoint(Prompt("Specify center point: "), OdEd::kInpDefault, &current);
    const QString shown = QLocale::c().toString(view.InputFieldHeight(), 'g', 6);
    for (;;) {
        const QString text =
            site.io->getString(OdString(Tr("Enter magnification or height <%1>: ").arg(shown))).qString().trimmed();
        // Enter keeps the full height held here, not the six digits shown in the prompt. A
        // magnification divides it, so at a height of 100 a factor of 2 gives 50. A plain number
        // replaces it and must be above 0.
        double height = view.InputFieldHeight();
        double factor = 0.0;
        bool number = false;
        if (text.isEmpty()) {
            number = true;
        } else if (text.endsWith(QLatin1Char('x'), Qt::CaseInsensitive)
                   || text.endsWith(QLatin1String("xp"), Qt::CaseInsensitive)) {
            number = HmTypedZoomScale(dynamic_cast<const CHmZoomScaleText*>(site.io), text, &view, site.database, factor);
            // When the text is refused, factor may still be 0; the quotient is then not used,
            // because number is false.
            height /= factor;
        } else {
            height = QLocale::c().toDouble(text, &number);
            number = number && height > 0.0;
        }
        // Through a viewport the centre's x and y are used as they are; otherwise the point has to
        // be brought into the view's plane.
        const OdGePoint2d onPlane = through ? OdGePoint2d(center.x, center.y) : view.ToPlane(center);
        if (number && Step(view, [&] { return view.SetInputView(onPlane, height); }))
            return;
        Say(site, Tr("Requires a positive height, or a magnification (nX or nXP)."));
    }
}

void ZoomScale(const CHmCommandSite& site, CHmView& view)
{
    for (;;) {
        const QString text = site.io->getString(Prompt("Enter a scale factor (nX or nXP): ")).qString().trimmed();
        // Enter gives up and leaves the view as it is, while a refused text is asked for again.
        if (text.isEmpty())
            return;
        double factor = 0.0;
        if (HmTypedZoomScale(dynamic_cast<const CHmZoomScaleText*>(site.io), text, &view, site.database, factor) && Step(view, [&] { return view.Zoom(factor); }))
            return;
        Say(site, ScaleRefusal(text));
    }
}

void ZoomObjects(const CHmCommandSite& site, CHmView& view)
{
    OdDbSelectionSetPtr selection = site.io->select(Prompt("Select objects: "));
    OdGeExtents3d all;
    bool any = false;
    for (const OdDbObjectId& id : selection.isNull() ? OdDbObjectIdArray() : selection->objectIdArray()) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
        OdGeExtents3d extents;
        // Objects that are no entities or have no extents are left out. If none remains, the view
        // is left alone without a message.
        if (entity.isNull() || entity->getGeomExtents(extents) != eOk)
            continue;
        all.addExt(extents);
        any = true;
    }
    if (!any)
        return;
    // Two objects from x 0 to 10 and from x 5 to 30 give a box from 0 to 30; z is dropped, as
    // ZoomBox takes a flat box.
    const OdGeExtents2d box(OdGePoint2d(all.minPoint().x, all.minPoint().y),
                            OdGePoint2d(all.maxPoint().x, all.maxPoint().y));
    Step(view, [&] { return view.ZoomBox(box); });
}

void RunZoomOption(const CHmCommandSite& site, const CommandView& target, int option)
{
    CHmView& view = target.View();
    switch (option) {
    case kAll: {
        const OdGeExtents2d box = HmExtentsAndLimits(view, site.database);
        Step(view, [&] { return view.ZoomBox(box); });
        break;
    }
    case kCenter:
        ZoomCenter(site, view);
        break;
    case kExtents:
        if (!Step(view, [&] { return view.ZoomExtents(); }))
            Say(site, Tr("The drawing is empty: the view stays as it is."));
        break;
    case kPrevious:
        // Does not go through Step, which would save the present view and make it the previous
        // one.
        if (!view.ZoomPrevious())
            Say(site, Tr("No previous view saved."));
        break;
    case kScale:
        ZoomScale(site, view);
        break;
    case kWindow:
        ZoomWindowFrom(site, view, site.io->getPoint(Prompt("Specify first corner: ")));
        break;
    case kObject:
        ZoomObjects(site, view);
        break;
    default:
        break;
    }
}

void Zoom(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const CommandView target(site.database);
    CHmView& view = target.View();
    // The prompt is answered in one of four ways: a point is the first window corner, Enter starts
    // real-time zoom, a keyword gives its index, and other text arrives as OdEdOtherInput. Only
    // text that is neither an option nor a usable scale leads to another round.
    for (;;) {
        int option = -1;
        try {
            const OdGePoint3d corner = site.io->getPoint(
                Prompt("Specify corner of window, enter a scale factor (nX or nXP), or "
                       "[All/Center/Extents/Previous/Scale/Window/Object] <real time>: "),
                OdEd::kInpThrowOther, nullptr, OdString(kZoomOptions));
            ZoomWindowFrom(site, view, corner);
            return;
        } catch (const OdEdEmptyInput&) {
            RealTime(site, target, CHmRealTimeView::kZoom);
            return;
        } catch (const OdEdKeyword& keyword) {
            option = keyword.keywordIndex();
        } catch (const OdEdOtherInput& other) {
            const QString text = other.text().qString();
            // Options are tried before scales; no option begins with a digit, so a number is not
            // mistaken for one.
            option = OptionOfText(text);
            if (option < 0) {
                double factor = 0.0;
                if (HmTypedZoomScale(dynamic_cast<const CHmZoomScaleText*>(site.io), text, &view, site.database, factor)
                    && Step(view, [&] { return view.Zoom(factor); }))
                    return;
                Say(site, ScaleRefusal(text));
                continue;
            }
        }
        RunZoomOption(site, target, option);
        return;
    }
}

// ---- PAN ---------------------------------------------------------------------------------------

void PanFrom(const CHmCommandSite& site, CHmView& view, const OdGePoint3d& base)
{
    OdGePoint3d second;
    try {
        second = site.io->getPoint(Prompt("Specify second point: "));
    } catch (const OdEdEmptyInput&) {
        // Enter: the base point is the displacement.
        second = base + (base - OdGePoint3d::kOrigin);
    }
    // After Enter at a base of (5, 2) the second point is (10, 4), so the displacement is (5, 2).
    // Both points are turned into the view's plane before they are subtracted, since the view need
    // not be a plan view.
    const OdGeVector2d offset = view.ToPlane(second) - view.ToPlane(base);
    if (!Step(view, [&] { return view.Pan(offset); }))
        Say(site, Tr("The view cannot move that far."));
}

void Pan(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const CommandView target(site.database);
    OdGePoint3d base;
    try {
        base = site.io->getPoint(Prompt("Specify base point or displacement <real time>: "));
    } catch (const OdEdEmptyInput&) {
        RealTime(site, target, CHmRealTimeView::kPan);
        return;
    }
    PanFrom(site, target.View(), base);
}

// Enter at the first prompt is not caught here, so it leaves the command by its exception and does
// not start real-time pan.
void PanByPoints(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const CommandView target(site.database);
    PanFrom(site, target.View(), site.io->getPoint(Prompt("Specify base point or displacement: ")));
}

} // namespace

void RegisterHmViewCommands(OdEdCommandStack* stack)
{
    // ZOOM also takes the pick-first set, which serves its Object option; the two pan commands
    // select nothing. All three are transparent, so they can run while another command is waiting
    // for input.
    static const CHmCommandEntry entries[] = {
        {u"_ZOOM", u"ZOOM", OdEdCommand::kTransparent | OdEdCommand::kUsesPickfirst, &Zoom},
        {u"_PAN", u"PAN", OdEdCommand::kTransparent, &Pan},
        {u"_-PAN", u"-PAN", OdEdCommand::kTransparent, &PanByPoints},
    };
    HmAddCommands(stack, entries);
}
