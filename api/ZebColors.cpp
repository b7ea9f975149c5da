// Colours for modules: a colour index as red, green and blue, as the
// drawing shows it (by layer through the current layer, by block as the
// background), the background of the drawing window, and the screen colours
// of the current profile's display preferences by element number.
//
// Screen colours are stored with red in the low byte; AciToRgb answers red
// in the high byte, as a number rather than a stored colour.

#include "api/ZebDocumentSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSystemCalls.h"

#include "drawing/OdCmColor.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"

using ZebSystem::Call;

namespace {

const int kByBlock = 0;
const int kByLayer = 256;
// Elements 1 and 5 have no colour of their own: they always read white.
const short kWhite = 7;

CHmPreferencesDisplay* Display()
{
    CHmProfile* profile = ZebSystem::ActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetDisplay() : nullptr;
}

// A stored colour (red in the low byte) of a palette entry.
int32_t Stored(int index)
{
    const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(index));
    return int32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// The display preference of a screen-colour element, or null for the
// elements that have none.
struct ScreenColour
{
    int32_t (CHmPreferencesDisplay::*get)() const;
    void (CHmPreferencesDisplay::*set)(const int32_t&);
};
const ScreenColour* ScreenColourOf(int element)
{
    static const ScreenColour colours[] = {
        {&CHmPreferencesDisplay::GetGraphicsWinModelBackgrndColor, &CHmPreferencesDisplay::SetGraphicsWinModelBackgrndColor},
        {nullptr, nullptr},
        {&CHmPreferencesDisplay::GetCrosshairXAxisColor, &CHmPreferencesDisplay::SetCrosshairXAxisColor},
        {&CHmPreferencesDisplay::GetCrosshairYAxisColor, &CHmPreferencesDisplay::SetCrosshairYAxisColor},
        {&CHmPreferencesDisplay::GetCrosshairZAxisColor, &CHmPreferencesDisplay::SetCrosshairZAxisColor},
        {nullptr, nullptr},
    };
    return colours[element].get ? &colours[element] : nullptr;
}

bool InModelSpace(const OdDbDatabase& database)
{
    return database.getActiveLayoutBTRId() == database.getModelSpaceId();
}

int Background(CZEBWrapper& wrapper, int32_t* colour)
{
    CHmDatabase* database = wrapper.GetDatabase();
    CHmPreferencesDisplay* display = Display();
    if (!colour || !database || !display)
        return ZEB_RTERROR;
    *colour = InModelSpace(*database) ? display->GetGraphicsWinModelBackgrndColor()
                                      : display->GetGraphicsWinLayoutBackgrndColor();
    return ZEB_RTNORM;
}

// The colour index of the drawing's current layer; 7 when it has none.
int CurrentLayerColour(CHmDatabase& database)
{
    OdResBufPtr name = database.getSysVar(OdString(u"CLAYER"));
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(database.getLayerTableId().openObject().get());
    if (name.isNull() || layers.isNull())
        return kWhite;
    OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(layers->getAt(name->getString()).openObject().get());
    return layer.isNull() ? kWhite : layer->color().colorIndex();
}

int AciToRgbInDrawing(CZEBWrapper& wrapper, int index, int32_t* colour)
{
    CHmDatabase* database = wrapper.GetDatabase();
    // Above by-layer is outside the palette.
    if (!colour || index < 0 || index > kByLayer || !database)
        return ZEB_RTERROR;
    if (index == kByLayer)
        index = CurrentLayerColour(*database);
    if (index == kByBlock || index == kByLayer) {
        CHmPreferencesDisplay* display = Display();
        if (!display)
            return ZEB_RTERROR;
        *colour = display->GetGraphicsWinModelBackgrndColor();
        return ZEB_RTNORM;
    }
    *colour = Stored(index);
    return ZEB_RTNORM;
}

int GetScreenColour(int element, short* index)
{
    element &= 0xFFFF;
    if (!index || element > 5)
        return ZEB_RTERROR;
    const ScreenColour* colour = ScreenColourOf(element);
    if (!colour) {
        *index = kWhite;
        return ZEB_RTNORM;
    }
    CHmPreferencesDisplay* display = Display();
    if (!display)
        return ZEB_RTERROR;
    const int32_t stored = (display->*colour->get)();
    *index = short(OdCmEntityColor::lookUpACI(OdUInt8(stored), OdUInt8(stored >> 8), OdUInt8(stored >> 16)) & 0xFF);
    return ZEB_RTNORM;
}

int SetScreenColour(int element, int index)
{
    element &= 0xFFFF;
    index &= 0xFFFF;
    if (element > 5 || index > kByLayer)
        return ZEB_RTERROR;
    const ScreenColour* colour = ScreenColourOf(element);
    if (!colour)
        return ZEB_RTNORM;
    CHmPreferencesDisplay* display = Display();
    if (!display)
        return ZEB_RTERROR;
    // Kept in memory; the profile writes it when it is saved.
    (display->*colour->set)(Stored(index == kByLayer ? kWhite : index));
    return ZEB_RTNORM;
}

} // namespace

int Slot_AciToRgb(ZebApi api, int index)
{
    return Call(api, 0, [&](CZEBWrapper&) {
        OdCmEntityColor colour;
        colour.setColorIndex(OdInt16(index));
        return int(colour.red()) * 65536 + int(colour.green()) * 256 + int(colour.blue());
    });
}
int Slot_AciToRgbInDrawing(ZebApi api, int index, int32_t* colour)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return AciToRgbInDrawing(w, index, colour); });
}
int Slot_GetBackgroundColor(ZebApi api, int32_t* colour)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return Background(w, colour); });
}
int Slot_GetScreenColor(ZebApi api, int element, short* index)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return GetScreenColour(element, index); });
}
int Slot_SetScreenColor(ZebApi api, int element, int index)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetScreenColour(element, index); });
}
