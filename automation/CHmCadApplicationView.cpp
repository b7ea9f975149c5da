#include "automation/CHmCadApplicationView.h"

#include "commands/HmViewCommands.h"
#include "automation/CHmCadObjects.h"
#include "dispatch/CHmDispatch.h"
#include "dispatch/HmPointConversion.h"
#include "dispatch/HmResult.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxDynamicLinker.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmView.h"
#include "render/CHmViewWidget.h"
#include "render/CHmZoomScale.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <functional>

namespace {

// Dispatch identifiers of the members built here.
enum : int32_t
{
    kLocaleId = 10,
    kZoomExtents = 36,
    kZoomAll = 37,
    kZoomCenter = 38,
    kZoomScaled = 39,
    kZoomWindow = 40,
    kZoomPickWindow = 41,
    kStatusId = 17,
    kVBE = 27,
    kLoadDVB = 30,
    kUnloadDVB = 31,
    kEval = 33,
    kRunMacro = 35,
    kGetCadState = 42,
    kListDrx = 45,
    kSetShadeMode = 46,
    kZoomPrevious = 43,
    kIsQuiescent = 1
};

// The scale types of ZoomScaled.
enum : int32_t
{
    acZoomScaledAbsolute = 0,
    acZoomScaledRelative = 1,
    acZoomScaledRelativePSpace = 2
};

CHmDocument* ActiveDocument()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    return manager ? manager->GetCurrentDocument() : nullptr;
}

// Runs change on the view of the active drawing's window and shows the
// result; E_FAIL with a word when there is no drawing or no window.
HRESULT WithActiveView(const std::function<HRESULT(CHmView&, OdDbDatabase*)>& change)
{
    CHmDocument* document = ActiveDocument();
    if (!document)
        return HmCadRefuse(E_FAIL, QStringLiteral("No drawing is open."));
    try {
        OdDbDatabase* database = HmDatabaseOf(document->GetHmDatabase());
        CHmViewWidget* widget = database ? GetHmViewForZoomPan(database) : nullptr;
        if (!widget)
            return HmCadRefuse(E_FAIL, QStringLiteral("The drawing is shown in no window."));
        const HRESULT hr = change(widget->View(), database);
        widget->update();
        return hr;
    } catch (const OdError&) {
        return E_FAIL;
    }
}

// A zoom the client asks for: one step back for ZoomPrevious; a change the
// view refuses (a degenerate box or factor) leaves it as it was.
HRESULT Step(CHmView& view, const std::function<bool()>& change)
{
    view.RememberView();
    return change() ? S_OK : HmCadRefuse(E_INVALIDARG, QStringLiteral("The view cannot show that."));
}

HRESULT ZoomExtents()
{
    return WithActiveView([](CHmView& view, OdDbDatabase*) {
        OdGeExtents2d extents;
        // An empty drawing has no extents: the view stays as it is.
        if (!view.Extents(extents))
            return S_FALSE;
        return Step(view, [&] { return view.ZoomExtents(); });
    });
}

HRESULT ZoomAll()
{
    return WithActiveView([](CHmView& view, OdDbDatabase* database) {
        const OdGeExtents2d box = HmExtentsAndLimits(view, database);
        return Step(view, [&] { return view.ZoomBox(box); });
    });
}

HRESULT ZoomCenter(const CHmDispVariant& centre, double magnify)
{
    OdGePoint3d point;
    const HRESULT hr = VariantToPoint(centre, point);
    if (HmFailed(hr))
        return HmCadRefuse(hr, QStringLiteral("The centre must be a point."));
    // The magnification is the height of the field shown.
    if (!std::isfinite(magnify) || magnify <= 0.0)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The height to show must be a positive number."));
    return WithActiveView([&](CHmView& view, OdDbDatabase*) {
        return Step(view, [&] { return view.SetView(view.ToPlane(point), magnify); });
    });
}

HRESULT ZoomScaled(double scale, int32_t type)
{
    if (type != acZoomScaledAbsolute && type != acZoomScaledRelative && type != acZoomScaledRelativePSpace)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("%1 is no zoom scale type.").arg(type));
    if (!std::isfinite(scale) || scale <= 0.0)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The scale must be a positive number."));
    // The three forms of a scale typed at the ZOOM prompt: n measures the
    // drawing's extents and limits, nX the current view, nXP paper units.
    const QString text = QString::number(scale, 'g', 17)
                         + (type == acZoomScaledRelative         ? QStringLiteral("X")
                            : type == acZoomScaledRelativePSpace ? QStringLiteral("XP")
                                                                 : QString());
    return WithActiveView([&](CHmView& view, OdDbDatabase* database) {
        double factor = 1.0;
        if (!HmZoomScaleFactor(text, &view, database, factor))
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("The view cannot be scaled by %1.").arg(text));
        return Step(view, [&] { return view.Zoom(factor); });
    });
}

HRESULT ZoomWindow(const CHmDispVariant& lowerLeft, const CHmDispVariant& upperRight)
{
    OdGePoint3d first;
    OdGePoint3d second;
    HRESULT hr = VariantToPoint(lowerLeft, first);
    if (HmSucceeded(hr))
        hr = VariantToPoint(upperRight, second);
    if (HmFailed(hr))
        return HmCadRefuse(hr, QStringLiteral("The corners of the window must be points."));
    return WithActiveView([&](CHmView& view, OdDbDatabase*) {
        return Step(view, [&] {
            return view.ZoomWindow(view.ToPlane(first), view.ToPlane(second));
        });
    });
}

// The user picks the window on the drawing after the call has answered:
// the ZOOM command's Window option is queued, transparent so that it also
// runs inside a command that waits for input. A client's call never waits
// on the user.
HRESULT ZoomPickWindow()
{
    return WithActiveView([](CHmView&, OdDbDatabase*) {
        GetHmSystemServices()->PostRequestList(OdResBuf::kRtString, u"'_.ZOOM", OdResBuf::kRtString, u"_W",
                                               OdResBuf::kRtNone);
        return S_OK;
    });
}

HRESULT ZoomPrevious()
{
    return WithActiveView([](CHmView& view, OdDbDatabase*) {
        // No view to go back to is no failure: nothing changes.
        return view.ZoomPrevious() ? S_OK : S_FALSE;
    });
}

// The Windows locale identifier of the user's locale, for the languages
// the program is offered in and their neighbours; the user default
// (0x0400) for any other.
int32_t LocaleId()
{
    static const std::pair<const char*, int32_t> known[] = {
        {"en_US", 1033}, {"en_GB", 2057}, {"de_DE", 1031}, {"de_AT", 3079}, {"de_CH", 2055},
        {"fr_FR", 1036}, {"fr_CH", 4108}, {"it_IT", 1040}, {"es_ES", 3082}, {"pt_BR", 1046},
        {"pt_PT", 2070}, {"nl_NL", 1043}, {"pl_PL", 1045}, {"cs_CZ", 1029}, {"ru_RU", 1049},
        {"ja_JP", 1041}, {"ko_KR", 1042}, {"zh_CN", 2052}, {"zh_TW", 1028}, {"tr_TR", 1055}};
    const QString name = QLocale::system().name();
    for (const auto& entry : known)
        if (name == QLatin1String(entry.first))
            return entry.second;
    return 0x0400;
}

// What GetCadState answers: the program's state when it was asked.
class CHmCadState : public CHmDispatch
{
public:
    explicit CHmCadState(bool quiescent) : m_quiescent(quiescent) {}

    const CHmMemberTable& Members() const override
    {
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("ICadState"));
            CHmMemberTableBuilder<CHmCadState>(members).Get("IsQuiescent", kIsQuiescent,
                                                            &CHmCadState::get_IsQuiescent);
            return members;
        }();
        return table;
    }
    HRESULT get_IsQuiescent(VARIANT_BOOL* quiescent)
    {
        *quiescent = m_quiescent ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    bool m_quiescent;
};

// Idle: no command runs and no prompt waits in the active drawing.
bool IsQuiescent()
{
    CHmDocument* document = ActiveDocument();
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    return !context || context->IsIdle();
}

// Status -1 when the viewport is the active viewport of the active
// drawing, else 0.
HRESULT StatusId(const CHmDispVariant& viewport, CHmDispVariant& status)
{
    CHmDispatchPtr object;
    HRESULT hr = HmFromVariant(viewport, object);
    if (HmFailed(hr))
        return hr;
    const CHmCadDbItem* item = dynamic_cast<const CHmCadDbItem*>(object.get());
    if (!item)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("StatusId takes a viewport of a drawing."));
    OdDbDatabase* database = item->Database();
    if (!database)
        return HmCadRefuse(E_FAIL, QStringLiteral("The drawing is closed."));
    CHmDocument* document = ActiveDocument();
    try {
        const bool active = document && HmDatabaseOf(document->GetHmDatabase()) == database
                            && OdUInt64(database->activeViewportId().getHandle()) == item->Handle();
        status = CHmDispVariant::Bool(active);
    } catch (const OdError&) {
        return E_FAIL;
    }
    return S_OK;
}

// The modules of the drawing library's linker whose files are ".tx"
// modules, whatever the case of the extension.
CHmDispVariant ListDrx()
{
    std::vector<QString> names;
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    for (OdUInt32 i = 0; linker && i < linker->getModuleCount(); ++i) {
        OdRxModulePtr module = linker->getModuleAt(i);
        const QString name = module.isNull() ? QString() : module->moduleName().qString();
        if (QFileInfo(name).suffix().compare(QLatin1String("tx"), Qt::CaseInsensitive) == 0)
            names.push_back(name);
    }
    return CHmDispVariant::Strings(names);
}

// The view draws the drawing flat, its lines as they are: 2-D optimised
// and wireframe are what it shows; it hides and shades nothing.
HRESULT SetShadeMode(int32_t mode)
{
    if (mode < 0 || mode > 6)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("%1 is no shade mode.").arg(mode));
    if (mode > 1)
        return HmCadRefuse(E_NOTIMPL, QStringLiteral("The view hides no lines and shades nothing."));
    return WithActiveView([](CHmView&, OdDbDatabase*) { return S_OK; });
}

HRESULT ReadNumber(const CHmDispVariant& value, double& number)
{
    return HmFromVariant(value, number);
}

} // namespace

void HmAddApplicationViewMembers(CHmMemberTable& members)
{
    const auto method = [&members](const char* name, int32_t dispid, int required,
                                   std::function<HRESULT(const CHmDispArgs&, CHmDispVariant&)> body) {
        CHmMember& member = members.Add(QString::fromLatin1(name), dispid);
        member.requiredArgs = required;
        member.maxArgs = required;
        member.call = [body](CHmDispatch&, const CHmDispArgs& args, CHmDispVariant& result) {
            return body(args, result);
        };
    };
    method("ZoomExtents", kZoomExtents, 0, [](const CHmDispArgs&, CHmDispVariant&) { return ZoomExtents(); });
    method("ZoomAll", kZoomAll, 0, [](const CHmDispArgs&, CHmDispVariant&) { return ZoomAll(); });
    method("ZoomCenter", kZoomCenter, 2, [](const CHmDispArgs& args, CHmDispVariant&) {
        double magnify = 0.0;
        const HRESULT hr = ReadNumber(args[1], magnify);
        return HmFailed(hr) ? hr : ZoomCenter(args[0], magnify);
    });
    method("ZoomScaled", kZoomScaled, 2, [](const CHmDispArgs& args, CHmDispVariant&) {
        double scale = 0.0;
        int32_t type = 0;
        HRESULT hr = ReadNumber(args[0], scale);
        if (HmSucceeded(hr))
            hr = HmFromVariant(args[1], type);
        return HmFailed(hr) ? hr : ZoomScaled(scale, type);
    });
    method("ZoomWindow", kZoomWindow, 2,
           [](const CHmDispArgs& args, CHmDispVariant&) { return ZoomWindow(args[0], args[1]); });
    method("ZoomPickWindow", kZoomPickWindow, 0,
           [](const CHmDispArgs&, CHmDispVariant&) { return ZoomPickWindow(); });
    method("ZoomPrevious", kZoomPrevious, 0, [](const CHmDispArgs&, CHmDispVariant&) { return ZoomPrevious(); });
    method("GetCadState", kGetCadState, 0, [](const CHmDispArgs&, CHmDispVariant& result) {
        result = CHmDispVariant::Object(new CHmCadState(IsQuiescent()));
        return S_OK;
    });
    method("StatusId", kStatusId, 1,
           [](const CHmDispArgs& args, CHmDispVariant& result) { return StatusId(args[0], result); });
    method("ListDrx", kListDrx, 0, [](const CHmDispArgs&, CHmDispVariant& result) {
        result = ListDrx();
        return S_OK;
    });
    method("SetShadeMode", kSetShadeMode, 1, [](const CHmDispArgs& args, CHmDispVariant&) {
        int32_t mode = 0;
        const HRESULT hr = HmFromVariant(args[0], mode);
        return HmFailed(hr) ? hr : SetShadeMode(mode);
    });
    // The macro members: there is no macro host and no macro language
    // here to load, run or evaluate anything in. They say so.
    const auto noMacros = [](CHmDispatch&, const CHmDispArgs&, CHmDispVariant&) {
        return HmCadRefuse(E_NOTIMPL, QStringLiteral("This program has no macro host."));
    };
    for (const auto& macro : {std::make_pair("LoadDVB", kLoadDVB), std::make_pair("UnloadDVB", kUnloadDVB),
                              std::make_pair("RunMacro", kRunMacro)}) {
        CHmMember& member = members.Add(QString::fromLatin1(macro.first), macro.second);
        member.maxArgs = 1;
        member.call = noMacros;
    }
    CHmMember& eval = members.Add(QStringLiteral("Eval"), kEval);
    eval.maxArgs = 1;
    eval.call = [](CHmDispatch&, const CHmDispArgs&, CHmDispVariant&) {
        return HmCadRefuse(E_NOTIMPL, QStringLiteral("Eval evaluates macro-language expressions, which this program has "
                                                "nothing to run."));
    };
    members.Add(QStringLiteral("VBE"), kVBE).get = [](CHmDispatch&, CHmDispVariant&) {
        return HmCadRefuse(E_NOTIMPL, QStringLiteral("This program has no macro host."));
    };
    members.Add(QStringLiteral("LocaleId"), kLocaleId).get = [](CHmDispatch&, CHmDispVariant& result) {
        result = CHmDispVariant::I4(LocaleId());
        return S_OK;
    };
}
