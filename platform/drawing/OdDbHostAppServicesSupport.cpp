/*
 * Checks plot devices and papers against fixed tables before writing them into plot settings, and
 * lists those same tables for callers. Because checks and lists share the tables, a name taken
 * from a list is accepted by the matching setter. The setters test their arguments first and throw
 * eInvalidInput before touching the settings. The hatch pattern manager only keeps a pointer to
 * its services.
 */
#include "drawing/OdDbHostAppServicesSupport.h"

#include "drawing/OdDbHostAppServicesRx.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"

ODDB_HB_DEFINE_MEMBERS(OdDbPlotSettingsValidator, OdRxObject, &odrxPseudoConstructor<OdDbPlotSettingsValidator>)
ODDB_HB_DEFINE_MEMBERS(OdHatchPatternManager, OdRxObject, &odrxPseudoConstructor<OdHatchPatternManager>)

namespace {

const char* const kDevices[] = {"None"};

// Canonical paper names: the size in the name, in the paper's own units.
const char* const kMedia[] = {
    "ISO_A4_(210.00_x_297.00_MM)",       "ISO_A3_(297.00_x_420.00_MM)",
    "ISO_A2_(420.00_x_594.00_MM)",       "ISO_A1_(594.00_x_841.00_MM)",
    "ISO_A0_(841.00_x_1189.00_MM)",      "ANSI_A_(8.50_x_11.00_Inches)",
    "ANSI_B_(11.00_x_17.00_Inches)",     "ANSI_C_(17.00_x_22.00_Inches)",
    "ANSI_D_(22.00_x_34.00_Inches)",     "ANSI_E_(34.00_x_44.00_Inches)",
};

// Ignores letter case, and takes the table length from the array type, so a new entry needs no
// count. An empty name matches nothing, as no entry is empty.
template <size_t N>
bool listed(const char* const (&names)[N], const OdString& name)
{
    for (const char* listedName : names)
        if (name.iCompare(OdString(listedName)) == 0)
            return true;
    return false;
}

} // namespace

void OdDbPlotSettingsValidator::setPlotCfgName(OdDbPlotSettings* plotSettings, const OdString& deviceName,
                                               const OdString& mediaName)
{
    // Both names are tested before either is written, so a bad paper cannot leave a new device
    // behind.
    if (!plotSettings || !listed(kDevices, deviceName) || (!mediaName.isEmpty() && !listed(kMedia, mediaName)))
        throw OdError(eInvalidInput);
    plotSettings->setPlotCfgName(deviceName);
    if (!mediaName.isEmpty())
        plotSettings->setCanonicalMediaName(mediaName);
}

void OdDbPlotSettingsValidator::setCanonicalMediaName(OdDbPlotSettings* plotSettings, const OdString& mediaName)
{
    // An empty paper is refused here, while setPlotCfgName() takes it as "keep the current one".
    if (!plotSettings || !listed(kMedia, mediaName))
        throw OdError(eInvalidInput);
    plotSettings->setCanonicalMediaName(mediaName);
}

void OdDbPlotSettingsValidator::setCurrentStyleSheet(OdDbPlotSettings* plotSettings, const OdString& styleSheetName)
{
    // The style sheet name is stored without being looked up in a list.
    if (!plotSettings)
        throw OdError(eInvalidInput);
    plotSettings->setCurrentStyleSheet(styleSheetName);
}

void OdDbPlotSettingsValidator::plotDeviceList(OdArray<OdString>& deviceList)
{
    // Cleared first, so a reused array does not collect duplicates.
    deviceList.clear();
    for (const char* name : kDevices)
        deviceList.push_back(OdString(name));
}

void OdDbPlotSettingsValidator::canonicalMediaNameList(const OdDbPlotSettings*, OdArray<OdString>& mediaList)
{
    mediaList.clear();
    for (const char* name : kMedia)
        mediaList.push_back(OdString(name));
}

void OdDbPlotSettingsValidator::refreshLists(const OdDbPlotSettings*) {}

void OdHatchPatternManager::setApplicationService(OdDbBaseHostAppServices* services)
{
    m_services = services;
}
