// The Preferences object and its pages, built from tables: each row names a
// property, its dispatch identifier and its store (a value of a preference
// page, an application variable or one of its bits, a file or folder of the
// profile), and the row's maker supplies the conversions.

#include "automation/CHmCadPreferences.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadPreferencesStores.h"

#include <QDir>

namespace {

using namespace HmPreferencesStores;

// One page: a member table and nothing else.
class CHmCadPreferencesPage : public CHmDispatch
{
public:
    // The page keeps a reference, not a copy, so the table passed in must outlive the page.
    // HmCreatePreferences passes the tables held in PageTable's static vector, which stay in place
    // until the process ends; a temporary such as DisplayTable() must not be passed here.
    explicit CHmCadPreferencesPage(const CHmMemberTable& table) : m_table(table) {}
    const CHmMemberTable& Members() const override { return m_table; }

private:
    // Shared by all pages of the same kind, however many Preferences objects exist. It holds no
    // value of a profile, which is why sharing it does no harm.
    const CHmMemberTable& m_table;
};

// The root object. Its member table is shared by all instances, while the page objects belong to
// the instance, so the getters in the table reach the pages through the object they are called on.
class CHmCadPreferences : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override;
    // Filled by HmCreatePreferences in the order of kPageProperties and read by position in the
    // getters of Members(). An object made without that step has an empty vector, and its page
    // getters would throw from at().
    std::vector<CHmDispatchPtr> pages;
};

// ---------------------------------------------------------------------------
// The page tables.

CHmMemberTable DisplayTable()
{
    using P = CHmPreferencesDisplay;
    // The name given to the table comes back through InterfaceName() and is what
    // HmPreferencesPageNames lists for this page.
    CHmMemberTable t(QStringLiteral("ICadPreferencesDisplay"));
    // Gives the page its way back to the application object. The getter asks for the application
    // at the time of the call, so the static table holds no pointer to it.
    AddApplication(t);
    // The getter and setter are pointers to members of P and are bound to no object. This lets one
    // static table serve whichever profile is current when the property is used.
    PageValue<P>(t, "LayoutDisplayMargins", 0x60020001, &P::GetLayoutDisplayMargins, &P::SetLayoutDisplayMargins);
    PageValue<P>(t, "LayoutDisplayPaper", 0x60020003, &P::GetLayoutDisplayPaper, &P::SetLayoutDisplayPaper);
    PageValue<P>(t, "LayoutDisplayPaperShadow", 0x60020005, &P::GetLayoutDisplayPaperShadow,
                 &P::SetLayoutDisplayPaperShadow);
    PageValue<P>(t, "LayoutShowPlotSetup", 0x60020007, &P::GetLayoutShowPlotSetup, &P::SetLayoutShowPlotSetup);
    PageValue<P>(t, "LayoutCreateViewport", 0x60020009, &P::GetLayoutCreateViewport, &P::SetLayoutCreateViewport);
    PageValue<P>(t, "DisplayScrollBars", 0x6002000B, &P::GetDisplayScrollBars, &P::SetDisplayScrollBars);
    PageValue<P>(t, "DisplayScreenMenu", 0x6002000D, &P::GetDisplayScreenMenu, &P::SetDisplayScreenMenu);
    // This row goes to an application variable instead of the profile's page. With kNumber the
    // client sees a 32-bit integer, and a put is converted to the type the variable already holds.
    Variable(t, "CursorSize", 0x6002000F, HmSysVar_CURSORSIZE, kNumber);
    PageValue<P>(t, "DockedVisibleLines", 0x60020011, &P::GetDockedVisibleLines, &P::SetDockedVisibleLines);
    // With kFlag the client sees a Boolean: zero reads as False and any other number as True,
    // while a put stores 1 or 0.
    Variable(t, "ShowRasterImage", 0x60020013, HmSysVar_RTDISPLAY, kFlag);
    PageValue<P>(t, "GraphicsWinModelBackgrndColor", 0x60020015, &P::GetGraphicsWinModelBackgrndColor,
                 &P::SetGraphicsWinModelBackgrndColor);
    PageValue<P>(t, "ModelCrosshairColor", 0x60020017, &P::GetModelCrosshairColor, &P::SetModelCrosshairColor);
    PageValue<P>(t, "GraphicsWinLayoutBackgrndColor", 0x60020019, &P::GetGraphicsWinLayoutBackgrndColor,
                 &P::SetGraphicsWinLayoutBackgrndColor);
    PageValue<P>(t, "TextWinBackgrndColor", 0x6002001B, &P::GetTextWinBackgrndColor, &P::SetTextWinBackgrndColor);
    PageValue<P>(t, "TextWinTextColor", 0x6002001D, &P::GetTextWinTextColor, &P::SetTextWinTextColor);
    PageValue<P>(t, "LayoutCrosshairColor", 0x6002001F, &P::GetLayoutCrosshairColor, &P::SetLayoutCrosshairColor);
    PageValue<P>(t, "AutoTrackingVecColor", 0x60020021, &P::GetAutoTrackingVecColor, &P::SetAutoTrackingVecColor);
    PageValue<P>(t, "TextFont", 0x60020023, &P::GetTextFont, &P::SetTextFont);
    PageValue<P>(t, "TextFontStyle", 0x60020025, &P::GetTextFontStyle, &P::SetTextFontStyle);
    PageValue<P>(t, "TextFontSize", 0x60020027, &P::GetTextFontSize, &P::SetTextFontSize);
    PageValue<P>(t, "HistoryLines", 0x60020029, &P::GetHistoryLines, &P::SetHistoryLines);
    // The identifiers are written out, not counted, so the step from 0x60020029 to 0x6002002D does
    // not shift any row. Clients may bind by identifier, so inserting a row must not renumber the
    // others.
    PageValue<P>(t, "DisplayLayoutTabs", 0x6002002D, &P::GetDisplayLayoutTabs, &P::SetDisplayLayoutTabs);
    Variable(t, "ImageFrameHighlight", 0x6002002F, HmSysVar_IMAGEHLT, kFlag);
    PageValue<P>(t, "TrueColorImages", 0x60020031, &P::GetTrueColorImages, &P::SetTrueColorImages);
    Variable(t, "XRefFadeIntensity", 0x60020033, HmSysVar_XFADECTL, kNumber);
    return t;
}

// Identifiers need to be unique only within one table: 0x60020001 is DynaSnapMarker here and
// LayoutDisplayMargins on the Display page.
CHmMemberTable DraftingTable()
{
    using P = CHmPreferencesDrafting;
    CHmMemberTable t(QStringLiteral("ICadPreferencesDrafting"));
    AddApplication(t);
    // Four rows of this page share DYNASNAP, each with its own bit: 1, 2, 4 and 32. A put reads
    // the variable, changes that one bit and writes the whole number back, so the others survive:
    // with 63 stored, putting False to DynaSnapMagnet (bit 4) leaves 59.
    VariableBit(t, "DynaSnapMarker", 0x60020001, HmSysVar_DYNASNAP, 1);
    VariableBit(t, "DynaSnapMagnet", 0x60020003, HmSysVar_DYNASNAP, 4);
    VariableBit(t, "DynaSnapTooltip", 0x60020005, HmSysVar_DYNASNAP, 2);
    // The aperture has two variables: APBOX says whether it is on and APERTURE, in the next row,
    // how large it is. Switching it off therefore does not lose the size.
    Variable(t, "DynaSnapAperture", 0x60020007, HmSysVar_APBOX, kFlag);
    Variable(t, "DynaSnapApertureSize", 0x60020009, HmSysVar_APERTURE, kNumber);
    PageValue<P>(t, "DynaSnapMarkerColor", 0x6002000B, &P::GetDynaSnapMarkerColor, &P::SetDynaSnapMarkerColor);
    PageValue<P>(t, "DynaSnapMarkerSize", 0x6002000D, &P::GetDynaSnapMarkerSize, &P::SetDynaSnapMarkerSize);
    VariableBit(t, "PolarTrackingVector", 0x6002000F, HmSysVar_TRACKPATH, 2);
    VariableBit(t, "FullScreenTrackingVector", 0x60020011, HmSysVar_TRACKPATH, 1);
    // The bit for this tooltip lies in DYNASNAP, unlike the two tracking rows above it, which use
    // TRACKPATH. With DYNASNAP at 35 it reads True, and putting False leaves 3.
    VariableBit(t, "AutoTrackTooltip", 0x60020013, HmSysVar_DYNASNAP, 32);
    PageValue<P>(t, "AlignmentPointAcquisition", 0x60020015, &P::GetAlignmentPointAcquisition,
                 &P::SetAlignmentPointAcquisition);
    return t;
}

CHmMemberTable OpenSaveTable()
{
    using P = CHmPreferencesOpenSave;
    CHmMemberTable t(QStringLiteral("ICadPreferencesOpenSave"));
    AddApplication(t);
    Variable(t, "SavePreviewThumbnail", 0x60020001, HmSysVar_RASTERPREVIEW, kFlag);
    Variable(t, "IncrementalSavePercent", 0x60020003, HmSysVar_ISAVEPERCENT, kNumber);
    Variable(t, "AutoSaveInterval", 0x60020005, HmSysVar_SAVETIME, kNumber);
    Variable(t, "CreateBackup", 0x60020007, HmSysVar_ISAVEBAK, kFlag);
    PageValue<P>(t, "FullCRCValidation", 0x60020009, &P::GetFullCRCValidation, &P::SetFullCRCValidation);
    Variable(t, "LogFileOn", 0x6002000B, HmSysVar_LOGFILEMODE, kFlag);
    PageValue<P>(t, "TempFileExtension", 0x6002000D, &P::GetTempFileExtension, &P::SetTempFileExtension);
    // This row and DemandLoadARXApp are numbers, not flags, because the client is to see and set
    // the exact value. With kFlag a stored 2 would read as True and could not be put back.
    Variable(t, "XrefDemandLoad", 0x6002000F, HmSysVar_XLOADCTL, kNumber);
    Variable(t, "DemandLoadARXApp", 0x60020011, HmSysVar_DEMANDLOAD, kNumber);
    PageValue<P>(t, "ProxyImage", 0x60020013, &P::GetProxyImage, &P::SetProxyImage);
    Variable(t, "ShowProxyDialogBox", 0x60020015, HmSysVar_PROXYNOTICE, kFlag);
    PageValue<P>(t, "AutoAudit", 0x60020017, &P::GetAutoAudit, &P::SetAutoAudit);
    PageValue<P>(t, "SaveAsType", 0x60020019, &P::GetSaveAsType, &P::SetSaveAsType);
    // Only a getter is set, because the number is derived: it is the count of files in the current
    // profile's list at the time of the call. Five listed files give 5, which says nothing about
    // how many the list could hold.
    t.Add(QStringLiteral("MRUNumber"), 0x6002001B).get = [](CHmDispatch&, CHmDispVariant& result) {
        return Guarded([&] {
            CHmProfile* profile = ActiveProfile();
            if (!profile)
                return NoProfile();
            // A profile without a recent-files list has no recent files.
            CHmRecentFiles* recent = profile->GetRecentFiles();
            result = CHmDispVariant::I4(recent ? int32_t(recent->GetFiles().size()) : 0);
            return S_OK;
        });
    };
    return t;
}

CHmMemberTable OutputTable()
{
    using P = CHmPreferencesOutput;
    CHmMemberTable t(QStringLiteral("ICadPreferencesOutput"));
    AddApplication(t);
    PageValue<P>(t, "DefaultOutputDevice", 0x60020001, &P::GetDefaultOutputDevice, &P::SetDefaultOutputDevice);
    PageValue<P>(t, "PrinterSpoolAlert", 0x60020003, &P::GetPrinterSpoolAlert, &P::SetPrinterSpoolAlert);
    PageValue<P>(t, "PrinterPaperSizeAlert", 0x60020005, &P::GetPrinterPaperSizeAlert,
                 &P::SetPrinterPaperSizeAlert);
    PageValue<P>(t, "PlotLegacy", 0x60020007, &P::GetPlotLegacy, &P::SetPlotLegacy);
    Variable(t, "OLEQuality", 0x60020009, HmSysVar_OLEQUALITY, kNumber);
    PageValue<P>(t, "UseLastPlotSettings", 0x6002000B, &P::GetUseLastPlotSettings, &P::SetUseLastPlotSettings);
    Variable(t, "PlotPolicy", 0x6002000D, HmSysVar_PSTYLEPOLICY, kNumber);
    PageValue<P>(t, "DefaultPlotStyleTable", 0x6002000F, &P::GetDefaultPlotStyleTable,
                 &P::SetDefaultPlotStyleTable);
    // The two kText rows take a string on a put and store it as the variable's text. The number
    // rows would go through AsNumber, which refuses text.
    Variable(t, "DefaultPlotStyleForObjects", 0x60020011, HmSysVar_DEFPLSTYLE, kText);
    Variable(t, "DefaultPlotStyleForLayer", 0x60020013, HmSysVar_DEFLPLSTYLE, kText);
    return t;
}

CHmMemberTable SelectionTable()
{
    using P = CHmPreferencesSelection;
    CHmMemberTable t(QStringLiteral("ICadPreferencesSelection"));
    AddApplication(t);
    // Pick settings are application variables, so these rows work even when no profile is current;
    // they need only the host services that own the variables.
    Variable(t, "PickFirst", 0x60020001, HmSysVar_PICKFIRST, kFlag);
    Variable(t, "PickAdd", 0x60020003, HmSysVar_PICKADD, kFlag);
    Variable(t, "PickDrag", 0x60020005, HmSysVar_PICKDRAG, kFlag);
    Variable(t, "PickAuto", 0x60020007, HmSysVar_PICKAUTO, kFlag);
    Variable(t, "PickBoxSize", 0x60020009, HmSysVar_PICKBOX, kNumber);
    Variable(t, "DisplayGrips", 0x6002000B, HmSysVar_GRIPS, kFlag);
    Variable(t, "DisplayGripsWithinBlocks", 0x6002000D, HmSysVar_GRIPBLOCK, kFlag);
    // The grip colours and the grip size travel as plain numbers. If the variable holds a 16-bit
    // value, a number outside -32768 to 32767 is refused and the old value stays.
    Variable(t, "GripColorSelected", 0x6002000F, HmSysVar_GRIPHOT, kNumber);
    Variable(t, "GripColorUnselected", 0x60020011, HmSysVar_GRIPCOLOR, kNumber);
    Variable(t, "GripSize", 0x60020013, HmSysVar_GRIPSIZE, kNumber);
    // The one row of this page that is kept in the profile, so it follows a change of the current
    // profile while the rows above do not.
    PageValue<P>(t, "PickGroup", 0x60020015, &P::GetPickGroup, &P::SetPickGroup);
    return t;
}

CHmMemberTable SystemTable()
{
    using P = CHmPreferencesSystem;
    CHmMemberTable t(QStringLiteral("ICadPreferencesSystem"));
    AddApplication(t);
    Variable(t, "SingleDocumentMode", 0x60020001, HmSysVar_SDI, kFlag);
    PageValue<P>(t, "DisplayOLEScale", 0x60020003, &P::GetDisplayOLEScale, &P::SetDisplayOLEScale);
    PageValue<P>(t, "StoreSQLIndex", 0x60020005, &P::GetStoreSQLIndex, &P::SetStoreSQLIndex);
    PageValue<P>(t, "TablesReadOnly", 0x60020007, &P::GetTablesReadOnly, &P::SetTablesReadOnly);
    PageValue<P>(t, "EnableStartupDialog", 0x60020009, &P::GetEnableStartupDialog, &P::SetEnableStartupDialog);
    PageValue<P>(t, "BeepOnError", 0x6002000B, &P::GetBeepOnError, &P::SetBeepOnError);
    PageValue<P>(t, "ShowWarningMessages", 0x6002000D, &P::GetShowWarningMessages, &P::SetShowWarningMessages);
    Variable(t, "LoadCadLspInAllDocuments", 0x6002000F, HmSysVar_CADLSPASDOC, kFlag);
    return t;
}

// The shortcut menu's whole value when it is switched on: the default,
// edit and command modes.
constexpr int kShortCutMenuOn = 11;

CHmMemberTable UserTable()
{
    using P = CHmPreferencesUser;
    CHmMemberTable t(QStringLiteral("ICadPreferencesUser"));
    AddApplication(t);
    PageValue<P>(t, "KeyboardAccelerator", 0x60020001, &P::GetKeyboardAccelerator, &P::SetKeyboardAccelerator);
    Variable(t, "KeyboardPriority", 0x60020003, HmSysVar_OSNAPCOORD, kNumber);
    PageValue<P>(t, "HyperlinkDisplayCursor", 0x60020005, &P::GetHyperlinkDisplayCursor,
                 &P::SetHyperlinkDisplayCursor);
    PageValue<P>(t, "HyperlinkDisplayTooltip", 0x60020007, &P::GetHyperlinkDisplayTooltip,
                 &P::SetHyperlinkDisplayTooltip);
    Variable(t, "ADCInsertUnitsDefaultSource", 0x60020009, HmSysVar_INSUNITSDEFSOURCE, kNumber);
    Variable(t, "ADCInsertUnitsDefaultTarget", 0x6002000B, HmSysVar_INSUNITSDEFTARGET, kNumber);
    // A put replaces the whole variable, not one bit. True writes 11, whose bits 1 and 2 make
    // SCMDefaultMode and SCMEditMode read 1; False writes 0. Either way bit 16 is lost, so a
    // client that wants SCMTimeMode on must set it after this property.
    VariableWhole(t, "ShortCutMenuDisplay", 0x6002000D, HmSysVar_SHORTCUTMENU, kShortCutMenuOn);
    // The mode rows speak in numbers, not Booleans: they read as 1 or 0, and a put looks only at
    // whether the number is odd. Putting 3 sets the bit and putting 2 clears it.
    VariableModeBit(t, "SCMDefaultMode", 0x6002000F, HmSysVar_SHORTCUTMENU, 1);
    VariableModeBit(t, "SCMEditMode", 0x60020011, HmSysVar_SHORTCUTMENU, 2);
    VariableModeBit(t, "SCMCommandMode", 0x60020013, HmSysVar_SHORTCUTMENU, 4);
    // A Boolean over bit 16 of the same variable. Switched on over a stored 11 it gives 27, and
    // switched off again it returns to 11.
    VariableBit(t, "SCMTimeMode", 0x60020015, HmSysVar_SHORTCUTMENU, 16);
    PageValue<P>(t, "SCMTimeValue", 0x60020017, &P::GetSCMTimeValue, &P::SetSCMTimeValue);
    return t;
}

CHmMemberTable FilesTable()
{
    using F = CHmSystemFiles;
    CHmMemberTable t(QStringLiteral("ICadPreferencesFiles"));
    AddApplication(t);
    // Identifier 0 is DISPID_VALUE, the default member in COM automation. A client that uses the
    // page object as a value gets the support path, so no other row of this table may take 0.
    FileList(t, "SupportPath", 0, &F::GetSupportPaths, &F::SetSupportPaths);
    // FileList rows hold several folders and show them to the client as one text with semicolons
    // between them; FileText rows hold a single text that is passed through whole.
    FileList(t, "DriversPath", 0x60020003, &F::GetDriversPath, &F::SetDriversPath);
    FileText(t, "MenuFile", 0x60020005, &F::GetMenuFile, &F::SetMenuFile);
    FileText(t, "HelpFilePath", 0x60020007, &F::GetHelpFile, &F::SetHelpFile);
    FileText(t, "DefaultInternetURL", 0x60020009, &F::GetDefaultInternetUrl, &F::SetDefaultInternetUrl);
    // The null setter makes FileText leave out the put, so this property has a getter only.
    FileText(t, "ConfigFile", 0x6002000B, &F::GetConfigFile, nullptr);
    FileText(t, "TextEditor", 0x6002000D, &F::GetTextEditor, &F::SetTextEditor);
    FileText(t, "MainDictionary", 0x6002000F, &F::GetMainDictionary, &F::SetMainDictionary);
    FileText(t, "CustomDictionary", 0x60020011, &F::GetCustomDictionary, &F::SetCustomDictionary);
    FileText(t, "AltFontFile", 0x60020013, &F::GetAltFontFile, &F::SetAltFontFile);
    FileText(t, "FontFileMap", 0x60020015, &F::GetFontFileMap, &F::SetFontFileMap);
    FileText(t, "PrintFile", 0x60020017, &F::GetPrintFile, &F::SetPrintFile);
    FileText(t, "PrintSpoolExecutable", 0x60020019, &F::GetPrintSpoolExecutable, &F::SetPrintSpoolExecutable);
    FileText(t, "PostScriptPrologFile", 0x6002001B, &F::GetPostScriptPrologFile, &F::SetPostScriptPrologFile);
    FileText(t, "PrintSpoolerPath", 0x6002001D, &F::GetPrintSpoolerPath, &F::SetPrintSpoolerPath);
    FileText(t, "AutoSavePath", 0x6002001F, &F::GetAutoSavePath, &F::SetAutoSavePath);
    // The only row with a cleaning function. A put of "C:\Templates" is stored as "C:/Templates/",
    // so code that appends a file name to this folder finds the separator in place; the getter
    // returns what is stored.
    FileText(t, "TemplateDwgPath", 0x60020021, &F::GetTemplateDwgPath, &F::SetTemplateDwgPath, CleanFolder);
    FileText(t, "LogFilePath", 0x60020023, &F::GetLogFilePath, &F::SetLogFilePath);
    FileText(t, "TempFilePath", 0x60020025, &F::GetTempPath, &F::SetTempPath);
    FileText(t, "TempXrefPath", 0x60020027, &F::GetXLoadPath, &F::SetXLoadPath);
    FileList(t, "TextureMapPath", 0x60020029, &F::GetTextureMapPath, &F::SetTextureMapPath);
    FileText(t, "AltTabletMenuFile", 0x6002002B, &F::GetAltTabletMenuFile, &F::SetAltTabletMenuFile);
    FileList(t, "PrinterConfigPath", 0x6002002F, &F::GetPrinterConfigPath, &F::SetPrinterConfigPath);
    FileList(t, "PrinterDescPath", 0x60020031, &F::GetPrinterDescPath, &F::SetPrinterDescPath);
    FileList(t, "PrinterStyleSheetPath", 0x60020033, &F::GetPrinterStyleSheetPath, &F::SetPrinterStyleSheetPath);
    FileList(t, "WorkspacePath", 0x60020035, &F::GetWorkspacePath, &F::SetWorkspacePath);
    FileList(t, "ColorBookPath", 0x60020039, &F::GetColorBookPath, &F::SetColorBookPath);
    FileList(t, "ToolPalettePath", 0x6002003B, &F::GetToolPalettePath, &F::SetToolPalettePath);
    // The profile keeps no project paths and no extra module folder: these
    // say so rather than take a value and drop it.
    CHmMemberTableBuilder<CHmDispatch> b(t);
    // The builder adds to the table t it was given, so t must stay alive and is returned only
    // after the chain. The rows are there so that a client finds the names and is told they are
    // not implemented, instead of meeting an unknown member.
    b.NotImplemented("SetProjectFilePath", 0x6002002D, kHmInvokeMethod, 2)
        .NotImplemented("GetProjectFilePath", 0x6002002E, kHmInvokeMethod, 1)
        .NotImplemented("ObjectARXPath", 0x60020037, kHmInvokeGet | kHmInvokePut);
    return t;
}

// Gives the member table of the page at a position in kPageProperties. The first call builds all
// nine tables, and later calls only index into them.
const CHmMemberTable& PageTable(int index)
{
    // The order must match kPageProperties: Files is 0 and Profiles is 8. A swap in only one of
    // the two lists would hand out, say, the Output page under the name System. The vector must
    // not grow after this, because the pages hold references to its elements.
    static const std::vector<CHmMemberTable> tables = {FilesTable(),    DisplayTable(),  OpenSaveTable(),
                                                       OutputTable(),   SystemTable(),   UserTable(),
                                                       DraftingTable(), SelectionTable(), HmProfilesTable()};
    // An index outside the list throws instead of reading past the end; a negative one becomes a
    // huge size_t and is caught in the same way.
    return tables.at(size_t(index));
}

// The position of a name decides three things: its identifier, its table in PageTable and its slot
// in CHmCadPreferences::pages. New pages therefore go at the end, since inserting one would change
// the identifiers of those behind it.
const char* const kPageProperties[] = {"Files", "Display",  "OpenSave",  "Output",  "System",
                                       "User",  "Drafting", "Selection", "Profiles"};
// Counted from the array, so the loops below follow a new name by themselves. The list in
// PageTable must grow with it; a tenth name alone would make PageTable(9) throw.
constexpr int kPageCount = int(sizeof(kPageProperties) / sizeof(kPageProperties[0]));

// The table is built on the first call and shared by every Preferences object. It must not capture
// an instance, so each getter captures only its position i.
const CHmMemberTable& CHmCadPreferences::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadPreferences"));
        AddApplication(members);
        for (int i = 0; i < kPageCount; ++i) {
            // The identifier is the base plus the position: Files gets 0x60020001 and Profiles, at
            // position 8, gets 0x60020009.
            members.Add(QString::fromLatin1(kPageProperties[i]), 0x60020001 + i).get =
                [i](CHmDispatch& self, CHmDispVariant& result) {
                    // The cast holds because this table is returned only by
                    // CHmCadPreferences::Members, so self is always such an object. The same page
                    // object is handed out on each call.
                    result = CHmDispVariant::Object(static_cast<CHmCadPreferences&>(self).pages.at(size_t(i)).get());
                    return S_OK;
                };
        }
        return members;
    }();
    return table;
}

} // namespace

// Builds the root and its nine pages. Each call makes a new set; keeping a single one for the
// application is the work of get_Preferences.
HRESULT HmCreatePreferences(CHmDispatchPtr* out)
{
    if (!out)
        return E_POINTER;
    // Held by a counted pointer from the start, so the object is released if creating a page
    // throws. The caller's pointer is set only once all pages are in place.
    CHmRefPtr<CHmCadPreferences> preferences(new CHmCadPreferences);
    for (int i = 0; i < kPageCount; ++i)
        preferences->pages.push_back(CHmDispatchPtr(new CHmCadPreferencesPage(PageTable(i))));
    *out = preferences;
    return S_OK;
}

// Takes the names from the page tables, so they cannot drift from what the pages report. No
// Preferences object is needed, but the first call builds the tables.
const std::vector<QString>& HmPreferencesPageNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        for (int i = 0; i < kPageCount; ++i)
            list.push_back(PageTable(i).InterfaceName());
        return list;
    }();
    return names;
}

// Creates the object on the first request and keeps it in m_preferences, so later requests return
// the same one. Nothing needs refreshing after a change of profile, because the pages look the
// profile up on each use.
HRESULT CHmCadApplication::get_Preferences(CHmDispatchPtr* preferences)
{
    return KeptObject(m_preferences, &HmCreatePreferences, preferences);
}
