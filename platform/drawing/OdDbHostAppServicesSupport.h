#pragma once

// Small objects the host services hand to the library: the font kinds and the
// TrueType descriptor of font searches, the plot-settings validator and the
// hatch pattern manager.

#include "drawing/OdArray.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

class OdDbBaseHostAppServices;
class OdDbPlotSettings;

// The kinds of font the library asks about.
enum OdFontType {
    kFontTypeUnknown = 0,
    kFontTypeShx = 1,      // a shape font
    kFontTypeTrueType = 2,
    kFontTypeShape = 3,    // a shape file
    kFontTypeBig = 4       // a big font
};

// A TrueType face as a drawing names it: flags (bit 25 bold, bit 24 italic,
// the lowest byte pitch and family), the typeface name and the file name.
class OdTtfDescriptor
{
public:
    OdTtfDescriptor() = default;
    OdTtfDescriptor(const OdString& typeface, const OdString& fileName, OdUInt32 flags = 0)
        : m_flags(flags), m_typeface(typeface), m_fileName(fileName)
    {
    }

    OdUInt32 flags() const { return m_flags; }
    void setFlags(OdUInt32 flags) { m_flags = flags; }
    const OdString& typeface() const { return m_typeface; }
    void setTypeFace(const OdString& typeface) { m_typeface = typeface; }
    const OdString& fileName() const { return m_fileName; }
    void setFileName(const OdString& fileName) { m_fileName = fileName; }

    bool isBold() const { return (m_flags & kBold) != 0; }
    bool isItalic() const { return (m_flags & kItalic) != 0; }
    OdUInt8 pitchAndFamily() const { return OdUInt8(m_flags & 0xFF); }
    void setBold(bool on) { m_flags = on ? (m_flags | kBold) : (m_flags & ~kBold); }
    void setItalic(bool on) { m_flags = on ? (m_flags | kItalic) : (m_flags & ~kItalic); }

private:
    enum : OdUInt32 { kItalic = 1u << 24, kBold = 1u << 25 };
    OdUInt32 m_flags = 0;
    OdString m_typeface;
    OdString m_fileName;
};

// Sets the plot device, paper and plot style table of plot settings (a layout)
// and lists what may be chosen. This build plots through no device of its
// own: the one device is "None" with a few standard papers.
class OdDbPlotSettingsValidator : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbPlotSettingsValidator);

public:
    // Device and paper; a device not in plotDeviceList() or a paper not in
    // canonicalMediaNameList() raises eInvalidInput and changes nothing. An
    // empty paper keeps the current one.
    virtual void setPlotCfgName(OdDbPlotSettings* plotSettings, const OdString& deviceName,
                                const OdString& mediaName = OdString());
    virtual void setCanonicalMediaName(OdDbPlotSettings* plotSettings, const OdString& mediaName);
    // The plot style table by file name; empty clears it.
    virtual void setCurrentStyleSheet(OdDbPlotSettings* plotSettings, const OdString& styleSheetName);
    virtual void plotDeviceList(OdArray<OdString>& deviceList);
    virtual void canonicalMediaNameList(const OdDbPlotSettings* plotSettings, OdArray<OdString>& mediaList);
    // Brings the lists up to date for the settings' device; the device list
    // here never changes.
    virtual void refreshLists(const OdDbPlotSettings* plotSettings);
};
typedef OdSmartPtr<OdDbPlotSettingsValidator> OdDbPlotSettingsValidatorPtr;

// Hatch patterns by name, looked for through its application services (the
// host services that made it).
class OdHatchPatternManager : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdHatchPatternManager);

public:
    virtual void setApplicationService(OdDbBaseHostAppServices* services);
    OdDbBaseHostAppServices* applicationService() const { return m_services; }

private:
    OdDbBaseHostAppServices* m_services = nullptr; // borrowed
};
typedef OdSmartPtr<OdHatchPatternManager> OdHatchPatternManagerPtr;
