/*
 * Shows and changes drafting and display settings, through a dialog when one can be shown and
 * otherwise through prompts on the command line. The dialog route for drawing variables reads them
 * into a settings struct, lets the dialog edit it and writes back what differs; the prompt route
 * reads, asks and writes one value at a time. Display preferences come from the active profile
 * instead, and their dialog does its own storing as far as this code is concerned. A flag bound at
 * registration separates the plain command names from those with a leading "-", which go straight
 * to the prompts.
 */
#include "commands/HmSettingsCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmCommandValues.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The Ask helpers receive their prompts untranslated and pass them through here, so a prompt's
// "%1" has to survive translation for the current value to appear.
QString Tr(const char* text)
{
    return QCoreApplication::translate("HmSettingsCommands", text);
}

// Both bits live in DYNASNAP. Code that changes one has to carry the variable's other bits over.
constexpr int kPolarBit = 8;
constexpr int kTrackingBit = 16;

// Null means "use the prompts": either no dialog provider is registered or it cannot show dialogs
// now.
CHmSettingsDialogs* Dialogs()
{
    CHmSettingsDialogs* dialogs = CHmSettingsDialogs::Current();
    return dialogs && dialogs->CanShowDialogs() ? dialogs : nullptr;
}

// Asks for a new value of the variable, the current one in the prompt; Enter
// keeps it.
void AskVariable(const CHmCommandSite& site, const char* prompt, const char16_t* name)
{
    // A variable that cannot be read is passed over without a prompt or a message.
    OdResBufPtr current = HmGetVariable(site, name);
    if (current.isNull())
        return;
    const QString text = site.io->getString(OdString(Tr(prompt).arg(HmShownValue(current.get())))).qString().trimmed();
    if (text.isEmpty())
        return;
    // The current value serves as the model for reading the text. A null result counts as text
    // that does not fit, and the variable keeps its value.
    OdResBufPtr value = HmValueLike(*current, text);
    if (value.isNull()) {
        HmCommandSay(site, Tr("Invalid value for %1.").arg(QString::fromUtf16(name)));
        return;
    }
    HmSetVariable(site, name, value.get());
}

// Asks whether a bit of an integer variable is on (1) or off (0).
void AskBit(const CHmCommandSite& site, const char* prompt, const char16_t* name, int bit)
{
    const int current = int(HmGetNumber(site, name));
    // The bit's present state is the default, so accepting it leads to no write below.
    const int answer = site.io->getInt(OdString(Tr(prompt).arg((current & bit) ? 1 : 0)), OdEd::kInpDefault,
                                       (current & bit) ? 1 : 0);
    // Another number, such as 2, is reported and dropped; the question is not put again.
    if (answer != 0 && answer != 1) {
        HmCommandSay(site, Tr("Enter 1 or 0."));
        return;
    }
    // Only the asked bit moves: with 23 and bit 8, answer 1 gives 31, while answer 0 leaves 23 and
    // nothing is written.
    const int next = answer ? (current | bit) : (current & ~bit);
    if (next != current)
        HmSetNumber(site, name, next);
}

void SetIfChanged(const CHmCommandSite& site, const char16_t* name, double value)
{
    // The tolerance keeps a dialog closed without edits from writing the variable again. Integers
    // and flags come through here as doubles, where a real change is at least 1.
    if (std::abs(HmGetNumber(site, name) - value) > 1e-12)
        HmSetNumber(site, name, value);
}

void SetPointIfChanged(const CHmCommandSite& site, const char16_t* name, double x, double y)
{
    OdResBufPtr current = HmGetVariable(site, name);
    if (current.isNull())
        return;
    const OdGePoint2d point = current->getPoint2d();
    // Exact comparison is enough here, because coordinates the dialog left alone come back as the
    // same doubles that were read.
    if (point.x == x && point.y == y)
        return;
    // The point travels as text so that HmValueLike can build it in the variable's own form.
    // Seventeen significant digits bring a double back unchanged: 0.1 is written as
    // 0.10000000000000001 and reads as the same number.
    OdResBufPtr value = HmValueLike(*current, QStringLiteral("%1,%2").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17));
    HmSetVariable(site, name, value.get());
}

OdGePoint2d PointOf(const CHmCommandSite& site, const char16_t* name)
{
    // An unreadable variable yields the origin, so the dialog starts from 0,0.
    OdResBufPtr value = HmGetVariable(site, name);
    return value.isNull() ? OdGePoint2d() : value->getPoint2d();
}

// ---- LINEWEIGHT ----

void Lineweight(OdEdCommandContext* context, bool dialog)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    CHmSettingsDialogs* dialogs = dialog ? Dialogs() : nullptr;
    if (!dialogs) {
        // Each answer is stored before the next question, so input that breaks off halfway keeps
        // the answers already given.
        AskVariable(site, "Default lineweight in hundredths of a millimetre <%1>: ", u"LWDEFAULT");
        AskVariable(site, "Show lineweights (1 yes, 0 no) <%1>: ", u"LWDISPLAY");
        AskVariable(site, "Lineweight units (1 millimetres, 0 inches) <%1>: ", u"LWUNITS");
        return;
    }
    CHmLineweightSettings settings;
    settings.lwDefault = int(HmGetNumber(site, u"LWDEFAULT"));
    settings.lwDisplay = HmGetNumber(site, u"LWDISPLAY") != 0.0;
    settings.lwUnits = int(HmGetNumber(site, u"LWUNITS"));
    // A dialog that returns false leaves the three variables untouched, since the writes come only
    // after this point.
    if (!dialogs->ShowLineweightSettings(settings))
        return;
    SetIfChanged(site, u"LWDEFAULT", settings.lwDefault);
    SetIfChanged(site, u"LWDISPLAY", settings.lwDisplay ? 1 : 0);
    SetIfChanged(site, u"LWUNITS", settings.lwUnits);
}

// ---- DRAFTINGOPTIONS ----

void AskDraftingPage(const CHmCommandSite& site, int page)
{
    // The caller has already refused numbers above the last page, so the default branch stands for
    // tracking. The polar and tracking pages edit different bits of the same variable, which is
    // why they use AskBit and not AskVariable.
    switch (page) {
    case CHmSettingsDialogs::kSnap:
        AskVariable(site, "Snap (1 on, 0 off) <%1>: ", u"SNAPMODE");
        AskVariable(site, "Snap spacing X,Y <%1>: ", u"SNAPUNIT");
        break;
    case CHmSettingsDialogs::kGrid:
        AskVariable(site, "Grid (1 on, 0 off) <%1>: ", u"GRIDMODE");
        AskVariable(site, "Grid spacing X,Y <%1>: ", u"GRIDUNIT");
        break;
    case CHmSettingsDialogs::kPolar:
        AskBit(site, "Polar tracking (1 on, 0 off) <%1>: ", u"DYNASNAP", kPolarBit);
        AskVariable(site, "Polar angle increment <%1>: ", u"POLARANG");
        break;
    case CHmSettingsDialogs::kObjectSnap:
        AskVariable(site, "Object snap modes <%1>: ", u"OSMODE");
        break;
    default:
        AskBit(site, "Object snap tracking (1 on, 0 off) <%1>: ", u"DYNASNAP", kTrackingBit);
        break;
    }
}

void DraftingOptions(OdEdCommandContext* context, bool dialog)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    // The page is asked even when a dialog follows, where it picks the page to open. Negative
    // numbers are refused by the input flag and large ones by the check below; together they keep
    // the later cast to DraftingPage in range.
    const int page = site.io->getInt(OdString(Tr("Page: 0 snap, 1 grid, 2 polar, 3 object snap, 4 tracking <0>: ")),
                                     OdEd::kInpRefuseNegative, 0);
    if (page > CHmSettingsDialogs::kTracking) {
        HmCommandSay(site, Tr("There is no page %1.").arg(page));
        return;
    }
    CHmSettingsDialogs* dialogs = dialog ? Dialogs() : nullptr;
    if (!dialogs) {
        AskDraftingPage(site, page);
        return;
    }
    CHmDraftingSettings settings;
    settings.snapMode = HmGetNumber(site, u"SNAPMODE") != 0.0;
    const OdGePoint2d snap = PointOf(site, u"SNAPUNIT");
    settings.snapX = snap.x;
    settings.snapY = snap.y;
    settings.gridMode = HmGetNumber(site, u"GRIDMODE") != 0.0;
    const OdGePoint2d grid = PointOf(site, u"GRIDUNIT");
    settings.gridX = grid.x;
    settings.gridY = grid.y;
    // Kept beyond the dialog, because the write-back needs the bits that the dialog does not show.
    const int dynasnap = int(HmGetNumber(site, u"DYNASNAP"));
    settings.polar = dynasnap & kPolarBit;
    settings.polarAngle = HmGetNumber(site, u"POLARANG");
    settings.osmode = int(HmGetNumber(site, u"OSMODE"));
    settings.tracking = dynasnap & kTrackingBit;
    if (!dialogs->ShowDraftingOptions(settings, CHmSettingsDialogs::DraftingPage(page)))
        return;
    SetIfChanged(site, u"SNAPMODE", settings.snapMode ? 1 : 0);
    SetPointIfChanged(site, u"SNAPUNIT", settings.snapX, settings.snapY);
    SetIfChanged(site, u"GRIDMODE", settings.gridMode ? 1 : 0);
    SetPointIfChanged(site, u"GRIDUNIT", settings.gridX, settings.gridY);
    // Both bits are cleared and then set from the dialog in a single write. Starting from 27 with
    // polar off and tracking on, 27 without 24 is 3, and adding 16 gives 19.
    SetIfChanged(site, u"DYNASNAP",
                 (dynasnap & ~(kPolarBit | kTrackingBit)) | (settings.polar ? kPolarBit : 0)
                     | (settings.tracking ? kTrackingBit : 0));
    SetIfChanged(site, u"POLARANG", settings.polarAngle);
    SetIfChanged(site, u"OSMODE", settings.osmode);
}

// ---- OPTIONS ----

CHmPreferencesDisplay* DisplayPage()
{
    // Any link of this chain may be absent; the result is then null and Options reports that there
    // is nothing to change.
    CHmSystemServices* services = GetHmSystemServices();
    CHmProfileManager* profiles = services ? services->GetProfileManager() : nullptr;
    CHmProfile* profile = profiles ? profiles->GetActiveProfile() : nullptr;
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetDisplay() : nullptr;
}

// A colour typed as "red,green,blue" (each 0-255) or as its number.
bool ParseColour(const QString& text, int32_t& colour)
{
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok = true;
    // Text with another number of parts, such as "10,20", falls through to the plain number below
    // and fails there.
    if (parts.size() == 3) {
        int32_t value = 0;
        for (int i = 0; i < 3 && ok; ++i) {
            const int part = parts[i].trimmed().toInt(&ok);
            ok = ok && part >= 0 && part <= 255;
            // Red goes into the lowest byte, then green, then blue: "255,128,0" becomes 255 + 128
            // * 256 = 33023. Typing 33023 gives the same colour.
            value |= int32_t(part) << (8 * i);
        }
        // The output is assigned even when a part was bad, so callers must look at the result
        // before using it; AskPreference does.
        colour = value;
        return ok;
    }
    const int value = text.toInt(&ok);
    ok = ok && value >= 0 && value <= 0xFFFFFF;
    colour = value;
    return ok;
}

// Unpacks in the byte order ParseColour packs, so the text shown in a prompt can be typed back:
// 33023 shows as 255,128,0.
QString ShownColour(int32_t colour)
{
    return QStringLiteral("%1,%2,%3").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF);
}

// Asks for one Display value; Enter keeps it, a value that does not read is
// reported and kept.
template <class Value, class Read, class Show>
void AskPreference(const CHmCommandSite& site, const char* prompt, Value current, Read read, Show show,
                   void (CHmPreferencesDisplay::*set)(const Value&), CHmPreferencesDisplay* page)
{
    const QString text = site.io->getString(OdString(Tr(prompt).arg(show(current))), OdEd::kInpArbitraryText)
                             .qString()
                             .trimmed();
    if (text.isEmpty())
        return;
    // The reader works on a copy because it may overwrite its output before failing; the setter is
    // reached only with a value that was accepted.
    Value value = current;
    if (!read(text, value)) {
        HmCommandSay(site, Tr("Invalid value \"%1\".").arg(text));
        return;
    }
    (page->*set)(value);
}

void Options(OdEdCommandContext* context, bool dialog)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    if (CHmSettingsDialogs* dialogs = dialog ? Dialogs() : nullptr) {
        // Unlike the other two commands, no settings are handed over and nothing is written back
        // here.
        dialogs->ShowOptions();
        return;
    }
    CHmPreferencesDisplay* page = DisplayPage();
    if (!page) {
        HmCommandSay(site, Tr("There are no preferences to change."));
        return;
    }
    // Accepts whatever text it gets; blank input has already been taken as "keep" by
    // AskPreference.
    const auto readText = [](const QString& text, CHmString& value) {
        value = CHmString(text);
        return true;
    };
    const auto showText = [](const CHmString& value) { return value.qstring(); };
    const auto readSize = [](const QString& text, int32_t& value) {
        bool ok = false;
        value = text.toInt(&ok);
        // Sizes from 4 to 72 are accepted, both ends included; text that is no whole number fails
        // through ok.
        return ok && value >= 4 && value <= 72;
    };
    const auto showInt = [](int32_t value) { return QString::number(value); };
    const auto readFlag = [](const QString& text, bool& value) {
        // Strictly one digit: "yes" or "01" is reported as invalid rather than interpreted.
        if (text != QLatin1String("0") && text != QLatin1String("1"))
            return false;
        value = text == QLatin1String("1");
        return true;
    };
    const auto showFlag = [](bool value) { return QString::number(value ? 1 : 0); };
    // Answers go to the preferences page one by one, so an invalid one is reported and skipped
    // while the questions after it still come.
    AskPreference<CHmString>(site, "Command window font <%1>: ", page->GetTextFont(), readText, showText,
                             &CHmPreferencesDisplay::SetTextFont, page);
    AskPreference<int32_t>(site, "Command window font size <%1>: ", page->GetTextFontSize(), readSize, showInt,
                           &CHmPreferencesDisplay::SetTextFontSize, page);
    AskPreference<int32_t>(site, "Command window background colour (red,green,blue) <%1>: ",
                           page->GetTextWinBackgrndColor(), ParseColour, ShownColour,
                           &CHmPreferencesDisplay::SetTextWinBackgrndColor, page);
    AskPreference<int32_t>(site, "Command window text colour (red,green,blue) <%1>: ", page->GetTextWinTextColor(),
                           ParseColour, ShownColour, &CHmPreferencesDisplay::SetTextWinTextColor, page);
    AskPreference<bool>(site, "Show the layout tabs (1 yes, 0 no) <%1>: ", page->GetDisplayLayoutTabs(), readFlag,
                        showFlag, &CHmPreferencesDisplay::SetDisplayLayoutTabs, page);
    AskPreference<bool>(site, "Show the scroll bars (1 yes, 0 no) <%1>: ", page->GetDisplayScrollBars(), readFlag,
                        showFlag, &CHmPreferencesDisplay::SetDisplayScrollBars, page);
}

} // namespace

void RegisterHmSettingsCommands(OdEdCommandStack* stack)
{
    // Transparent: the status bar and the command window open them while a
    // command waits.
    const OdUInt32 transparent = OdEdCommand::kTransparent;
    // The lambdas capture nothing, which lets them serve as plain command functions; their only
    // task is to fix the dialog flag for each name.
    static const CHmCommandEntry entries[] = {
        {u"_LINEWEIGHT", u"LINEWEIGHT", transparent, [](OdEdCommandContext* c) { Lineweight(c, true); }},
        {u"_-LINEWEIGHT", u"-LINEWEIGHT", transparent, [](OdEdCommandContext* c) { Lineweight(c, false); }},
        {u"_DRAFTINGOPTIONS", u"DRAFTINGOPTIONS", transparent, [](OdEdCommandContext* c) { DraftingOptions(c, true); }},
        {u"_-DRAFTINGOPTIONS", u"-DRAFTINGOPTIONS", transparent,
         [](OdEdCommandContext* c) { DraftingOptions(c, false); }},
        {u"_OPTIONS", u"OPTIONS", transparent, [](OdEdCommandContext* c) { Options(c, true); }},
        {u"_-OPTIONS", u"-OPTIONS", transparent, [](OdEdCommandContext* c) { Options(c, false); }},
    };
    HmAddCommands(stack, entries);
}
