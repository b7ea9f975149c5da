#pragma once

// The preference pages of a profile as every module sees them: the current
// profile's preferences object, a page getter, then the value's getter or
// setter.
//
// Each page's properties are listed once, below, as a table of rows
// X(kind, name, default). The interfaces here are expanded from those rows, and
// so are the implementation's members, accessors, load and save, so a property
// cannot be declared in one place and forgotten in another. The name is also the
// settings key; the default is the value used when the key or its group is
// missing. The row order is the order of the operations in the interface, which
// modules built against the kernel rely on.

#include "kernel/CHmString.h"

#include <cstdint>

// The kinds of value a page holds; Value is what getters return and setters take.
namespace HmPreferenceKind {
struct Flag { using Value = bool; };
struct Int { using Value = int32_t; };
// Red in bits 0-7, green in bits 8-15, blue in bits 16-23.
struct Colour { using Value = int32_t; };
// A 16-bit code, held and stored as a zero-extended 32-bit integer.
struct Code { using Value = int16_t; };
struct Real { using Value = double; };
// A 64-bit drawing handle.
struct Handle { using Value = int64_t; };
struct Text { using Value = CHmString; };
} // namespace HmPreferenceKind

constexpr int32_t HmPreferenceRgb(int red, int green, int blue)
{
    return int32_t((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// ---------------------------------------------------------------------------
// The tables.

#define HM_PREFERENCES_DISPLAY(X) \
    X(Flag, LayoutDisplayMargins, true) \
    X(Flag, LayoutDisplayPaper, true) \
    X(Flag, LayoutDisplayPaperShadow, true) \
    X(Flag, LayoutShowPlotSetup, true) \
    X(Flag, LayoutCreateViewport, true) \
    X(Flag, DisplayScrollBars, false) \
    X(Flag, DisplayScreenMenu, false) \
    X(Flag, DisplayLayoutTabs, true) \
    X(Flag, TrueColorImages, false) \
    X(Int, DockedVisibleLines, 0) \
    X(Colour, GraphicsWinModelBackgrndColor, HmPreferenceRgb(0, 0, 0)) \
    X(Colour, ModelCrosshairColor, HmPreferenceRgb(255, 255, 255)) \
    X(Colour, GraphicsWinLayoutBackgrndColor, HmPreferenceRgb(255, 255, 255)) \
    X(Colour, TextWinBackgrndColor, HmPreferenceRgb(0, 0, 0)) \
    X(Colour, TextWinTextColor, HmPreferenceRgb(0, 0, 0)) \
    X(Colour, LayoutCrosshairColor, HmPreferenceRgb(0, 0, 0)) \
    X(Colour, AutoTrackingVecColor, HmPreferenceRgb(255, 255, 255)) \
    X(Colour, LayoutAutoTrackingVecColor, HmPreferenceRgb(0, 0, 0)) \
    X(Text, TextFont, "Courier") \
    X(Int, TextFontStyle, 0) \
    X(Int, TextFontSize, 10) \
    X(Int, HistoryLines, 400) \
    X(Flag, CrosshairTintMode, true) \
    X(Colour, CrosshairXAxisColor, HmPreferenceRgb(255, 0, 0)) \
    X(Colour, CrosshairYAxisColor, HmPreferenceRgb(0, 255, 0)) \
    X(Colour, CrosshairZAxisColor, HmPreferenceRgb(0, 0, 255)) \
    X(Flag, UseLargeToolbarsButtons, false) \
    X(Flag, DisplayOptionToolbar, false) \
    X(Flag, LineTypeShowDetails, false) \
    X(Int, PropertiesWindowDisplayMode, 2) \
    X(Int, LargeToolbarsIconSize, 24) \
    X(Int, SmallToolbarsIconSize, 20) \
    X(Flag, ColorComboBoxSortMode, false) \
    X(Colour, RefeditBackgrndColor, HmPreferenceRgb(91, 91, 91)) \
    X(Int, OptionsToolbarMode, 0)

#define HM_PREFERENCES_DRAFTING(X) \
    X(Int, DynaSnapMarkerColor, 2) \
    X(Int, DynaSnapMarkerSize, 10) \
    X(Int, AlignmentPointAcquisition, 0)

#define HM_PREFERENCES_OPENSAVE(X) \
    X(Flag, FullCRCValidation, false) \
    X(Text, TempFileExtension, "zq$") \
    X(Int, ProxyImage, 1) \
    X(Flag, AutoAudit, false) \
    X(Int, SaveAsType, 36) \
    X(Flag, TryRecovery, true) \
    X(Flag, UseOriginalFormat, false) \
    X(Int, ForceOpenWithCodepage, 1) \
    X(Flag, ForceOpenWithCtbPrintMode, false) \
    X(Text, MetricTemplate, "") \
    X(Text, ImperialTemplate, "")

#define HM_PREFERENCES_OUTPUT(X) \
    X(Text, DefaultOutputDevice, "") \
    X(Int, PrinterSpoolAlert, 0) \
    X(Flag, PrinterPaperSizeAlert, true) \
    X(Flag, PlotLegacy, false) \
    X(Flag, UseLastPlotSettings, false) \
    X(Text, DefaultPlotStyleTable, "") \
    X(Flag, AutoSavePlotLog, true) \
    X(Flag, SaveContinuousPlotLog, true) \
    X(Text, RecentPrinterName, "") \
    X(Flag, SaveChangesToLayout, false) \
    X(Text, BatchPrintOutputPath, "")

// The plot-settings table is split where the window area and the
// print offsets leave getter and setter apart in the interface.
#define HM_PREFERENCES_PLOTSETTINGS_HEAD(X) \
    X(Text, PlotCfgName, "") \
    X(Text, CanonicalMediaName, "") \
    X(Flag, UseStandardScale, true) \
    X(Int, StdScaleType, 0) \
    X(Real, CustomPrintScaleNumerator, 1.0) \
    X(Real, CustomPrintScaleDenominator, 1.0) \
    X(Int, PlotType, 0) \
    X(Handle, PlotViewHandle, 0)
#define HM_PREFERENCES_PLOTSETTINGS_WINDOW_XY(X) \
    X(Real, PlotWindowAreaXMin, 0.0) \
    X(Real, PlotWindowAreaXMax, 0.0) \
    X(Real, PlotWindowAreaYMin, 0.0) \
    X(Real, PlotWindowAreaYMax, 0.0)
#define HM_PREFERENCES_PLOTSETTINGS_WINDOW_Z(X) \
    X(Real, PlotWindowAreaZMin, 0.0) \
    X(Real, PlotWindowAreaZMax, 0.0)
#define HM_PREFERENCES_PLOTSETTINGS_MIDDLE(X) \
    X(Flag, PlotCentered, true) \
    X(Int, PlotRotation, 0) \
    X(Flag, PrintLineweights, true) \
    X(Int, ShadePlotResLevel, 0) \
    X(Int, ShadePlotCustomDPI, 0) \
    X(Flag, PrintToFile, true) \
    X(Int, PlotPaperUnits, 0)
#define HM_PREFERENCES_PLOTSETTINGS_OFFSETS(X) \
    X(Real, PrintOffsetX, 0.0) \
    X(Real, PrintOffsetY, 0.0)
#define HM_PREFERENCES_PLOTSETTINGS_TAIL(X) \
    X(Text, CurrentStyleSheet, "") \
    X(Flag, PlotPlotStyles, true)
#define HM_PREFERENCES_PLOTSETTINGS(X) \
    HM_PREFERENCES_PLOTSETTINGS_HEAD(X) \
    HM_PREFERENCES_PLOTSETTINGS_WINDOW_XY(X) \
    HM_PREFERENCES_PLOTSETTINGS_WINDOW_Z(X) \
    HM_PREFERENCES_PLOTSETTINGS_MIDDLE(X) \
    HM_PREFERENCES_PLOTSETTINGS_OFFSETS(X) \
    HM_PREFERENCES_PLOTSETTINGS_TAIL(X)

#define HM_PREFERENCES_SELECTION(X) \
    X(Flag, PickGroup, false)

// The System interface offers only the getter of the file-location setting, and
// nothing of the saved system language; the page class adds the rest.
#define HM_PREFERENCES_SYSTEM_HEAD(X) \
    X(Flag, DisplayOLEScale, true) \
    X(Flag, StoreSQLIndex, true) \
    X(Flag, TablesReadOnly, false) \
    X(Flag, EnableStartupDialog, false) \
    X(Flag, BeepOnError, false) \
    X(Flag, ShowWarningMessages, false) \
    X(Text, HelpFileName, "") \
    X(Flag, UsePerformanceMonitor, false) \
    X(Flag, CheckBackBufferIssues, true) \
    X(Flag, CheckForVantelUpdates, true) \
    X(Text, AdditionalSupportPaths, "")
#define HM_PREFERENCES_SYSTEM_FILE_LOCATION(X) \
    X(Int, UseDefaultFileLocationSetting, 0)
#define HM_PREFERENCES_SYSTEM_TAIL(X) \
    X(Flag, LoadMFCUI, false) \
    X(Flag, TopLevelMode, false) \
    X(Flag, 3DMousePlugged, false) \
    X(Flag, PrintDialogQuickPreview, false) \
    X(Text, ScaleListFileName, "") \
    X(Flag, ScaleListIsMetric, true) \
    X(Flag, ScaleListRstDlgUseSystem, false)
// Qt's language enumeration of the system locale, kept at shutdown.
#define HM_PREFERENCES_SYSTEM_LANGUAGE(X) \
    X(Int, SavedSystemLanguage, 0)
#define HM_PREFERENCES_SYSTEM(X) \
    HM_PREFERENCES_SYSTEM_HEAD(X) \
    HM_PREFERENCES_SYSTEM_FILE_LOCATION(X) \
    HM_PREFERENCES_SYSTEM_TAIL(X) \
    HM_PREFERENCES_SYSTEM_LANGUAGE(X)

#define HM_PREFERENCES_USER(X) \
    X(Int, KeyboardAccelerator, 0) \
    X(Flag, HyperlinkDisplayCursor, true) \
    X(Flag, HyperlinkDisplayTooltip, true) \
    X(Int, SCMTimeValue, 250) \
    X(Text, ToggleLanguages, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20") \
    X(Int, UseFullPath, 0) \
    X(Int, KeepPaperUnits, -1) \
    X(Flag, ApplyFilterToLayersToolbar, false) \
    X(Text, DrawingProperties, \
      "Description;PartNo;Number;Revision;Material;Weight;Finish;StockSize;UnitOfMeasure;" \
      "Cost;MakeOrBuy;LeadTime;CheckedBy;CheckedDate;DrawnBy;DrawnDate;EngineeringApproval;" \
      "EngAppDate;ManufacturingApproval;MfgAppDate;QAApproval;QAAppDate;Vendor;VendorNo;" \
      "Client;Project;Status;DateCompleted;CompanyName;Department;Division;Group;Author;" \
      "Owner;Source") \
    X(Text, CmdLinePrompt, "")

#define HM_PREFERENCES_ENTERPOINT(X) \
    X(Flag, RemainOnScreen, false) \
    X(Flag, AngDistTogether, false) \
    X(Flag, PresetRelativePoint, false)

#define HM_PREFERENCES_MATRIXTOOLBAR(X) \
    X(Flag, ExtendedView, true) \
    X(Int, PreferredColumnCount, 1)

#define HM_PREFERENCES_HATCH(X) \
    X(Code, DefaultGradientColor, 1)

#define HM_PREFERENCES_PACKANDGO(X) \
    X(Code, PackageType, 0) \
    X(Code, SaveFormat, 0) \
    X(Text, DestFolder, "") \
    X(Text, DestFile, "") \
    X(Code, DestAction, 0) \
    X(Code, FilePathOption, 0) \
    X(Text, RootFolder, "") \
    X(Flag, BindXRef, false) \
    X(Code, BindType, 0) \
    X(Flag, PurgeDatabase, false) \
    X(Flag, IncludeFont, false) \
    X(Flag, IncludeUnloadedReferences, false) \
    X(Flag, IncludePrintConfigs, true) \
    X(Text, SearchPath, "")

#define HM_PREFERENCES_TABLET(X) \
    X(Text, WindowLeft, "0,0") \
    X(Text, WindowRight, "0,0") \
    X(Text, SectOneLeft, "0,0") \
    X(Text, SectOneRight, "0,0") \
    X(Text, SectTwoLeft, "0,0") \
    X(Text, SectTwoRight, "0,0") \
    X(Text, SectThreeLeft, "0,0") \
    X(Text, SectThreeRight, "0,0") \
    X(Text, SectFourLeft, "0,0") \
    X(Text, SectFourRight, "0,0") \
    X(Text, SectFifthLeft, "0,0") \
    X(Text, SectFifthRight, "0,0") \
    X(Text, SectSixthLeft, "0,0") \
    X(Text, SectSixthRight, "0,0") \
    X(Text, SectSeventhLeft, "0,0") \
    X(Text, SectSeventhRight, "0,0") \
    X(Text, SectEighthLeft, "0,0") \
    X(Text, SectEighthRight, "0,0")

// ---------------------------------------------------------------------------
// The interfaces, expanded from the tables.

#define HM_PREFERENCE_DECLARE_GETTER(Kind, Name, Default) \
    virtual HmPreferenceKind::Kind::Value Get##Name() const = 0;
#define HM_PREFERENCE_DECLARE_SETTER(Kind, Name, Default) \
    virtual void Set##Name(const HmPreferenceKind::Kind::Value& value) = 0;
#define HM_PREFERENCE_DECLARE_PAIR(Kind, Name, Default) \
    HM_PREFERENCE_DECLARE_GETTER(Kind, Name, Default) \
    HM_PREFERENCE_DECLARE_SETTER(Kind, Name, Default)
#define HM_PREFERENCE_DECLARE_SETTER_FIRST(Kind, Name, Default) \
    HM_PREFERENCE_DECLARE_SETTER(Kind, Name, Default) \
    HM_PREFERENCE_DECLARE_GETTER(Kind, Name, Default)

class CHmPreferencesDisplay
{
public:
    virtual ~CHmPreferencesDisplay() = default;
    HM_PREFERENCES_DISPLAY(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesDrafting
{
public:
    virtual ~CHmPreferencesDrafting() = default;
    HM_PREFERENCES_DRAFTING(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesOpenSave
{
public:
    virtual ~CHmPreferencesOpenSave() = default;
    HM_PREFERENCES_OPENSAVE(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesOutput
{
public:
    virtual ~CHmPreferencesOutput() = default;
    HM_PREFERENCES_OUTPUT(HM_PREFERENCE_DECLARE_PAIR)
};

// One interface for the model-space and the paper-space page.
class CHmPreferencesPlotSettings
{
public:
    virtual ~CHmPreferencesPlotSettings() = default;
    HM_PREFERENCES_PLOTSETTINGS_HEAD(HM_PREFERENCE_DECLARE_PAIR)
    HM_PREFERENCES_PLOTSETTINGS_WINDOW_XY(HM_PREFERENCE_DECLARE_GETTER)
    HM_PREFERENCES_PLOTSETTINGS_WINDOW_XY(HM_PREFERENCE_DECLARE_SETTER)
    HM_PREFERENCES_PLOTSETTINGS_WINDOW_Z(HM_PREFERENCE_DECLARE_GETTER)
    HM_PREFERENCES_PLOTSETTINGS_WINDOW_Z(HM_PREFERENCE_DECLARE_SETTER)
    HM_PREFERENCES_PLOTSETTINGS_MIDDLE(HM_PREFERENCE_DECLARE_PAIR)
    HM_PREFERENCES_PLOTSETTINGS_OFFSETS(HM_PREFERENCE_DECLARE_SETTER_FIRST)
    HM_PREFERENCES_PLOTSETTINGS_TAIL(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesSelection
{
public:
    virtual ~CHmPreferencesSelection() = default;
    HM_PREFERENCES_SELECTION(HM_PREFERENCE_DECLARE_PAIR)
};

// Declares no destructor of its own: the page is never deleted through it.
class CHmPreferencesSystem
{
public:
    HM_PREFERENCES_SYSTEM_HEAD(HM_PREFERENCE_DECLARE_PAIR)
    HM_PREFERENCES_SYSTEM_FILE_LOCATION(HM_PREFERENCE_DECLARE_GETTER)
    HM_PREFERENCES_SYSTEM_TAIL(HM_PREFERENCE_DECLARE_PAIR)

protected:
    ~CHmPreferencesSystem() = default;
};

class CHmPreferencesUser
{
public:
    virtual ~CHmPreferencesUser() = default;
    HM_PREFERENCES_USER(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesEnterpoint
{
public:
    virtual ~CHmPreferencesEnterpoint() = default;
    HM_PREFERENCES_ENTERPOINT(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesMatrixToolbar
{
public:
    virtual ~CHmPreferencesMatrixToolbar() = default;
    HM_PREFERENCES_MATRIXTOOLBAR(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesHatch
{
public:
    virtual ~CHmPreferencesHatch() = default;
    HM_PREFERENCES_HATCH(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesPackAndGo
{
public:
    virtual ~CHmPreferencesPackAndGo() = default;
    HM_PREFERENCES_PACKANDGO(HM_PREFERENCE_DECLARE_PAIR)
};

class CHmPreferencesTablet
{
public:
    virtual ~CHmPreferencesTablet() = default;
    HM_PREFERENCES_TABLET(HM_PREFERENCE_DECLARE_PAIR)
};

// A profile's preferences. Every getter hands out a borrowed page, never null.
class CHmPreferences
{
public:
    virtual ~CHmPreferences() = default;
    virtual CHmPreferencesDisplay* GetDisplay() = 0;
    virtual CHmPreferencesDrafting* GetDrafting() = 0;
    virtual CHmPreferencesOpenSave* GetOpenSave() = 0;
    virtual CHmPreferencesOutput* GetOutput() = 0;
    // The page of the active drawing's current layout: model space, or paper
    // space for a layout sheet.
    virtual CHmPreferencesPlotSettings* GetPlotSettings() = 0;
    virtual CHmPreferencesSelection* GetSelection() = 0;
    virtual CHmPreferencesSystem* GetSystem() = 0;
    virtual CHmPreferencesUser* GetUser() = 0;
    virtual CHmPreferencesEnterpoint* GetEnterpoint() = 0;
    virtual CHmPreferencesMatrixToolbar* GetMatrixToolbar() = 0;
    virtual CHmPreferencesHatch* GetHatch() = 0;
    virtual CHmPreferencesPackAndGo* GetPackAndGo() = 0;
    virtual CHmPreferencesTablet* GetTablet() = 0;
};

// ---------------------------------------------------------------------------
// What the pages need of the running application: the open documents' windows,
// the main window's command window, status bar and tool bars, and the current
// layout of the active drawing. The window layer implements it and its
// instance registers itself for its lifetime. While none is registered (tools,
// tests, start-up before the windows exist) there are no documents and no main
// window: the pages only store their values.
class CHmPreferencesEnvironment
{
public:
    enum class LayoutSpace { NoDrawing, Model, Paper };

    CHmPreferencesEnvironment() { s_current = this; }
    virtual ~CHmPreferencesEnvironment()
    {
        if (s_current == this)
            s_current = nullptr;
    }
    CHmPreferencesEnvironment(const CHmPreferencesEnvironment&) = delete;
    CHmPreferencesEnvironment& operator=(const CHmPreferencesEnvironment&) = delete;

    static CHmPreferencesEnvironment* Current() { return s_current; }

    // Open documents in the document manager's order.
    virtual int GetDocumentCount() const = 0;
    virtual void SetDocumentScrollBarsVisible(int index, bool visible) = 0;
    virtual void SetDocumentLayoutTabsVisible(int index, bool visible) = 0;

    virtual bool HasMainWindow() const = 0;
    // The command window takes its font and colours from the current profile's
    // Display page; nothing when there is no command window.
    virtual void ApplyCommandWindowDisplaySettings() = 0;
    // Shows the status bar's model/layout button (true) or the layout switch
    // that goes with the tabs (false); nothing when there is no status bar.
    virtual void SetModelLayoutButtonVisible(bool visible) = 0;
    // Rebuilds the tool bars with the current icon size.
    virtual void RefreshToolbars() = 0;

    // NoDrawing also when the current layout cannot be opened.
    virtual LayoutSpace GetCurrentLayoutSpace() const = 0;

private:
    static inline CHmPreferencesEnvironment* s_current = nullptr;
};
