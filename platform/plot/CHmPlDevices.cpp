/*
 * Builds the list of plot devices and the paper names of each, and checks what goes into a
 * layout's plot settings against them. The free functions ask the print support or the base
 * validator anew at each call, while the validator class keeps its own device list, filled at
 * first use and replaced by refreshLists. Its setters look a name up in these lists, throw
 * eInvalidInput when it is missing, and only then write to the settings.
 */
#include "plot/CHmPlDevices.h"

#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"

#include <QPrinterInfo>

namespace HmPlotDevices {

const char* const kPdfDevice = "PDF file";
const char* const kPngDevice = "PNG image";
const char* const kNoDevice = "None";

namespace {

// The writers' sheets, as the base validator lists them for None.
QStringList StandardMedia()
{
    // The base class is asked on purpose: CHmPlDeviceValidator answers null settings through
    // CanonicalMedia for None, which would lead back into this function without end.
    OdDbPlotSettingsValidatorPtr base = OdDbPlotSettingsValidator::createObject();
    OdArray<OdString> media;
    base->canonicalMediaNameList(nullptr, media);
    QStringList names;
    for (const OdString& name : media)
        names << name.qString();
    return names;
}

// None counts as a writer here, so it gets the standard sheets and is never taken for a printer.
bool IsWriter(const QString& device)
{
    return device.compare(QLatin1String(kNoDevice), Qt::CaseInsensitive) == 0
        || device.compare(QLatin1String(kPdfDevice), Qt::CaseInsensitive) == 0
        || device.compare(QLatin1String(kPngDevice), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList Devices()
{
    QStringList devices{QLatin1String(kNoDevice)};
    devices << QPrinterInfo::availablePrinterNames();
    devices << QLatin1String(kPdfDevice) << QLatin1String(kPngDevice);
    return devices;
}

bool IsPrinter(const QString& device)
{
    // The writer names are tested first, so a printer that shares one of them is treated as the
    // writer.
    return !IsWriter(device) && QPrinterInfo::availablePrinterNames().contains(device);
}

// A size without a name falls back to its key. One named "My Sheet" of 100 by 150 mm gives
// "My_Sheet_(100.00_x_150.00_MM)".
QString CanonicalName(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    QString name = size.name().isEmpty() ? size.key() : size.name();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("%1_(%2_x_%3_MM)")
        .arg(name)
        .arg(mm.width(), 0, 'f', 2)
        .arg(mm.height(), 0, 'f', 2);
}

QStringList CanonicalMedia(const QString& device)
{
    if (IsWriter(device))
        return StandardMedia();
    if (!IsPrinter(device))
        return {};
    // A printer's own page sizes; two of one name are listed once.
    QStringList names;
    // Names are compared with their measures included, so two papers of one name but different
    // sizes both stay.
    for (const QPageSize& size : QPrinterInfo::printerInfo(device).supportedPageSizes())
        if (size.isValid() && !names.contains(CanonicalName(size)))
            names << CanonicalName(size);
    return names;
}

} // namespace HmPlotDevices

namespace {

// Case is ignored, so a setter may store a spelling that differs from the listed one.
bool Listed(const QStringList& names, const OdString& name)
{
    return names.contains(name.qString(), Qt::CaseInsensitive);
}

} // namespace

OdDbPlotSettingsValidatorPtr CHmPlDeviceValidator::Create()
{
    OdSmartPtr<CHmPlDeviceValidator> validator = OdRxObjectImpl<CHmPlDeviceValidator>::createObject();
    return OdDbPlotSettingsValidatorPtr(validator.get());
}

const QStringList& CHmPlDeviceValidator::DeviceNames()
{
    // Asking for the printers loads the print support and talks to the
    // printing service: left to the first layout that needs a device, not
    // done while the program starts.
    if (!m_devicesListed) {
        m_devices = HmPlotDevices::Devices();
        m_devicesListed = true;
    }
    return m_devices;
}

void CHmPlDeviceValidator::setPlotCfgName(OdDbPlotSettings* plotSettings, const OdString& deviceName,
                                          const OdString& mediaName)
{
    // Both names are checked before either is written, so a refused paper leaves the old device in
    // place. An empty paper name skips its check and sets no paper.
    if (!plotSettings || !Listed(DeviceNames(), deviceName)
        || (!mediaName.isEmpty() && !Listed(HmPlotDevices::CanonicalMedia(deviceName.qString()), mediaName)))
        throw OdError(eInvalidInput);
    plotSettings->setPlotCfgName(deviceName);
    if (!mediaName.isEmpty())
        plotSettings->setCanonicalMediaName(mediaName);
}

void CHmPlDeviceValidator::setCanonicalMediaName(OdDbPlotSettings* plotSettings, const OdString& mediaName)
{
    if (!plotSettings)
        throw OdError(eInvalidInput);
    // A layout of a device no longer listed keeps to the standard sheets.
    QString device = plotSettings->getPlotCfgName().qString();
    if (!DeviceNames().contains(device, Qt::CaseInsensitive))
        device = QLatin1String(HmPlotDevices::kNoDevice);
    if (!Listed(HmPlotDevices::CanonicalMedia(device), mediaName))
        throw OdError(eInvalidInput);
    plotSettings->setCanonicalMediaName(mediaName);
}

void CHmPlDeviceValidator::plotDeviceList(OdArray<OdString>& deviceList)
{
    deviceList.clear();
    for (const QString& device : DeviceNames())
        deviceList.push_back(OdString(device));
}

void CHmPlDeviceValidator::canonicalMediaNameList(const OdDbPlotSettings* plotSettings, OdArray<OdString>& mediaList)
{
    mediaList.clear();
    // Null settings give an empty device name, which the lookup below turns into None.
    QString device = plotSettings ? plotSettings->getPlotCfgName().qString() : QString();
    if (!DeviceNames().contains(device, Qt::CaseInsensitive))
        device = QLatin1String(HmPlotDevices::kNoDevice);
    for (const QString& name : HmPlotDevices::CanonicalMedia(device))
        mediaList.push_back(OdString(name));
}

void CHmPlDeviceValidator::refreshLists(const OdDbPlotSettings*)
{
    // The flag is set here too, so that the next DeviceNames call doesn't query the printers a
    // second time.
    m_devices = HmPlotDevices::Devices();
    m_devicesListed = true;
}
