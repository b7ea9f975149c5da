#pragma once

// The plot devices a layout may name and the paper sizes of each: the
// printers Qt's print support lists, the PDF and PNG writers the plot and
// its preview use, and "None" (a layout that plots nowhere yet). A printer's
// papers are its page sizes; a writer's and None's are the standard sheets.
//
// Paper sizes have canonical names of one form, "<name>_(<width>_x_<height>_<unit>)"
// with spaces written as "_", which the preview reads the sheet's size from.

#include "drawing/OdDbHostAppServicesSupport.h"

#include <QPageSize>
#include <QString>
#include <QStringList>

namespace HmPlotDevices {

// The writers' device names.
extern const char* const kPdfDevice;
extern const char* const kPngDevice;
extern const char* const kNoDevice;

// Every device, in this order: None, the printers as Qt lists them, the PDF
// writer, the PNG writer.
QStringList Devices();
// Whether the device is a printer Qt lists.
bool IsPrinter(const QString& device);
// The canonical names of the device's papers; empty for a device not listed.
QStringList CanonicalMedia(const QString& device);
// The canonical name of a page size, in millimetres.
QString CanonicalName(const QPageSize& size);

} // namespace HmPlotDevices

// The validator the program's host services hand out: devices and papers
// as above; the plot style table is kept as the base validator keeps it.
class CHmPlDeviceValidator : public OdDbPlotSettingsValidator
{
public:
    static OdDbPlotSettingsValidatorPtr Create();

    void setPlotCfgName(OdDbPlotSettings* plotSettings, const OdString& deviceName,
                        const OdString& mediaName = OdString()) override;
    void setCanonicalMediaName(OdDbPlotSettings* plotSettings, const OdString& mediaName) override;
    void plotDeviceList(OdArray<OdString>& deviceList) override;
    void canonicalMediaNameList(const OdDbPlotSettings* plotSettings, OdArray<OdString>& mediaList) override;
    // Asks Qt for the printers again: one added or removed since shows.
    void refreshLists(const OdDbPlotSettings* plotSettings) override;

private:
    // The devices, listed when first asked for.
    const QStringList& DeviceNames();

    QStringList m_devices;
    bool m_devicesListed = false;
};
