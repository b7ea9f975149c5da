// The plot devices and the paper sizes of a device, as the drawing library's
// plot-settings validator lists them for the active drawing. Paper sizes are
// handed out by their display names (the canonical name with spaces), sorted
// without regard to case, each once.

#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"

#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdDbLayout.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <map>

using namespace ZebSystem;

namespace {

// The validator, while a drawing is active; null otherwise.
OdDbPlotSettingsValidator* Validator()
{
    // The validator comes from the host services, not from the document, so the current document
    // is tested here only as a condition. A null at any step gives null, which both callers turn
    // into ZEB_RTERROR.
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    OdDbHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!manager || !manager->GetCurrentDocument() || !host)
        return nullptr;
    return host->plotSettingsValidator();
}

// Underscores become spaces before the trim, so those at either end vanish too: "_A4_wide_" gives
// "A4 wide". A name of nothing but underscores ends up empty, and MediaNames skips it.
QString DisplayName(const QString& canonical)
{
    QString name = canonical;
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

// As the map's ordering this also decides equality: "A4 Wide" and "a4 wide" are neither less than
// the other, so they share one entry.
struct CaseInsensitive
{
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// Rb is the wide or narrow record type, deduced from the caller's list pointer. A null out fails
// before the validator is looked up.
template <class Rb> int PlotDevices(Rb** out)
{
    OdDbPlotSettingsValidator* validator = out ? Validator() : nullptr;
    if (!validator)
        return ZEB_RTERROR;
    validator->refreshLists(nullptr);
    OdArray<OdString> devices;
    validator->plotDeviceList(devices);
    QStringList names;
    for (const OdString& device : devices)
        names << device.qString();
    HandOut(StringList(names), out);
    return ZEB_RTNORM;
}

template <class Rb> int MediaNames(const QString& device, Rb** out)
{
    OdDbPlotSettingsValidator* validator = out ? Validator() : nullptr;
    if (!validator || device.isEmpty())
        return ZEB_RTERROR;
    // A scratch settings object carries the device through the queries, so no layout of the
    // drawing is altered.
    OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
    try {
        validator->setPlotCfgName(settings.get(), OdString(device), OdString());
    } catch (const OdError&) {
        return ZEB_RTERROR; // not a device of the list
    }
    // The device must be set by now, because the refresh and the media list both work on these
    // settings.
    validator->refreshLists(settings.get());
    OdArray<OdString> media;
    validator->canonicalMediaNameList(settings.get(), media);
    std::map<QString, QString, CaseInsensitive> byName;
    for (const OdString& canonical : media) {
        const QString name = DisplayName(canonical.qString());
        // A repeated name keeps the spelling of the key that came first.
        if (!name.isEmpty())
            byName[name] = canonical.qString();
    }
    QStringList names;
    // The map iterates in key order, so the names need no separate sort.
    for (const auto& entry : byName)
        names << entry.first;
    HandOut(StringList(names), out);
    return ZEB_RTNORM;
}

} // namespace

int Slot_GetPlotDevicesW(ZebApi api, zeb_resbufW** list)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return PlotDevices(list); });
}
int Slot_GetPlotDevicesA(ZebApi api, zeb_resbufA** list)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return PlotDevices(list); });
}
int Slot_GetPlotMediaNamesW(ZebApi api, const zeb_wchar* device, zeb_resbufW** list)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MediaNames(Text(device), list); });
}
int Slot_GetPlotMediaNamesA(ZebApi api, const char* device, zeb_resbufA** list)
{
    // The narrow device name goes through Text to the QString that MediaNames shares with the wide
    // slot.
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MediaNames(Text(device), list); });
}
