#pragma once

// The settings dialogs that the commands LINEWEIGHT, DRAFTINGOPTIONS and
// OPTIONS open when someone sits at the program. The window layer implements
// it and its instance registers itself for its lifetime; while none is
// registered (tools, tests of the commands, a run without windows) the
// commands work on the command line.

// The line-weight settings: LWDEFAULT (hundredths of a millimetre),
// LWDISPLAY, LWUNITS (1 millimetres, 0 inches).
struct CHmLineweightSettings
{
    int lwDefault = 25;
    bool lwDisplay = false;
    int lwUnits = 1;
};

// The drafting settings: snap and grid (SNAPMODE, SNAPUNIT, GRIDMODE,
// GRIDUNIT), polar tracking (DYNASNAP bit 8, POLARANG), object snap (OSMODE:
// the modes in bits 1-8192, bit 16384 set while they are off) and object-snap
// tracking (DYNASNAP bit 16).
struct CHmDraftingSettings
{
    bool snapMode = false;
    double snapX = 0.5;
    double snapY = 0.5;
    bool gridMode = false;
    double gridX = 0.5;
    double gridY = 0.5;
    bool polar = false;
    double polarAngle = 90.0;
    int osmode = 0;
    bool tracking = false;
};

class CHmSettingsDialogs
{
public:
    // The pages of the drafting options, in the order their numbers name them.
    enum DraftingPage { kSnap = 0, kGrid = 1, kPolar = 2, kObjectSnap = 3, kTracking = 4 };

    CHmSettingsDialogs() { s_current = this; }
    virtual ~CHmSettingsDialogs()
    {
        if (s_current == this)
            s_current = nullptr;
    }
    CHmSettingsDialogs(const CHmSettingsDialogs&) = delete;
    CHmSettingsDialogs& operator=(const CHmSettingsDialogs&) = delete;

    static CHmSettingsDialogs* Current() { return s_current; }

    // Whether a dialog may be shown now: the main window is shown and no
    // script or LISP expression is feeding the commands.
    virtual bool CanShowDialogs() const = 0;
    // Each runs its dialog modally on the values given; true when OK was
    // chosen, with the values as the user left them (the command then sets
    // the variables). OPTIONS applies what it changes through the current
    // profile's preferences itself.
    virtual bool ShowLineweightSettings(CHmLineweightSettings& settings) = 0;
    virtual bool ShowDraftingOptions(CHmDraftingSettings& settings, DraftingPage page) = 0;
    virtual bool ShowOptions() = 0;

private:
    static inline CHmSettingsDialogs* s_current = nullptr;
};

class QString;

// Tells the user something in a message box (with the caption and the
// message-box icon bits) while someone sits at the program, that is while a
// dialog may be shown (CanShowDialogs); otherwise, with no window to show it
// over or a script feeding the commands, as a line on the command line.
void HmTellUser(const QString& text, const QString& caption, int iconBits);
