#pragma once

// What the command line asks of a start: a drawing to open, a script to run,
// a profile, how to show the main window, whether to show the splash, and the
// timing and ignore-all flags.
//
// A switch is "/" or "-" followed by its name, in any letter case. Switches
// with a value take the next argument; a plain argument names the drawing.
// Some values are parsed (they consume their argument) and read by nobody.

#include "kernel/CHmString.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

class CHmSystemServices;

class CHmStartupSwitches
{
public:
    // Switch codes; 0 means no switch.
    enum Code
    {
        kNone = 0,
        kScript = 1,      // b, m
        kT = 2,
        kC = 3,
        kV = 4,
        kS = 5,           // support paths, split at ";"
        kR = 6,
        kNoLogo = 7,
        kProfile = 8,     // p
        kNoSsm = 9,
        kSet = 10,
        kW = 11,
        kPl = 12,
        kIgnoreAll = 13,  // ia
        kShowAll = 14,    // sa: clears ignore-all
        kDrawing = 15,    // d, or a plain argument
        kMinimized = 16,  // i
        kEmbedding = 17,
        kPerfMon = 18,
        kHidden = 21,     // h
        kRecover = 22     // recover: the drawing named is opened recovering
    };

    // Parses the arguments; the first (the program) is skipped. The system
    // services resolve the script and drawing files; without them the
    // getters return the values as given.
    explicit CHmStartupSwitches(const QStringList& arguments, CHmSystemServices* services = nullptr);
    virtual ~CHmStartupSwitches();

    // The code of a switch argument, 0 for anything else.
    static int ScanStartupSwitch(const QString& argument);
    // Stores a value or flag; false (code left as it is) when the value is not
    // empty and is itself a switch. Otherwise clears the code.
    bool ApplySwitch(int& code, const QString& value);

    // Found through the support-file search on first use; a missing file is
    // reported once and gives empty text.
    const CHmString& GetScriptFile();
    const CHmString& GetDrawingFile();
    // The drawing as given, before any search.
    const CHmString& GetDrawingArgument() const { return m_drawingArgument; }
    // The index of the argument that named the drawing; -1 when none did.
    int GetDrawingArgumentIndex() const { return m_drawingIndex; }
    // A script was named (b or m): the run is a batch run, whether or not
    // the script is found.
    bool IsBatchRun() const { return m_scriptNamed; }
    // The start-up script, taken once, for the first drawing: the found file,
    // empty when the named script was not found; nothing when no script was
    // named or it was taken or cleared before.
    std::optional<CHmString> TakeScriptFile();
    void ClearScriptFile()
    {
        m_scriptFile.Empty();
        m_scriptTaken = true;
    }

    const CHmString& GetProfileName() const { return m_profileName; }
    const std::vector<CHmString>& GetSupportPaths() const { return m_supportPaths; }
    bool IsNoLogo() const { return m_noLogo; }
    bool IsStartMinimized() const { return m_startMinimized; }
    bool IsStartHidden() const { return m_startHidden; }
    // The drawing named is damaged: it is opened recovering, the repairs
    // listed on the command line (a batch run recovers it unattended).
    bool IsRecover() const { return m_recover; }
    bool IsIgnoreAll() const { return m_ignoreAll; }
    bool IsEmbedding() const { return m_embedding; }
    bool IsPerformanceMonitor() const { return m_performance; }
    // "Invalid arguments for parameter ..." for every refused value.
    const std::vector<CHmString>& GetErrorMessages() const { return m_errors; }

    void SetSystemServices(CHmSystemServices* services) { m_services = services; }

private:
    enum Member { kScriptMember, kDrawingMember };
    const CHmString& Resolve(Member member, CHmString& value);

    CHmSystemServices* m_services;
    CHmString m_scriptFile;
    bool m_scriptNamed = false;
    bool m_scriptTaken = false;
    CHmString m_t;
    CHmString m_c;
    CHmString m_v;
    std::vector<CHmString> m_supportPaths;
    bool m_r = false;
    bool m_noLogo = false;
    bool m_startMinimized = false;
    bool m_startHidden = false;
    bool m_recover = false;
    CHmString m_profileName;
    bool m_noSsm = false;
    CHmString m_set;
    CHmString m_w;
    CHmString m_drawingFile;
    CHmString m_drawingArgument;
    CHmString m_pl;
    std::vector<CHmString> m_errors;
    std::set<Member> m_resolved;
    bool m_ignoreAll = true;
    bool m_embedding = false;
    bool m_performance = false;
    int m_drawingIndex = -1;
    int m_currentIndex = -1;
};

// Splits an 8-bit command line into arguments. A double quote opens and
// closes a quoted piece (blanks inside stay, the closing quote ends the
// piece); a blank outside quotes ends a piece that is not empty; a backslash
// makes the next byte literal and is dropped ("C:\dir" gives "C:dir", "\\"
// gives "\"); the end of the text ends the current piece even when it is
// empty, unless a closing quote has just ended one. The result starts with
// firstArgument.
QList<QByteArray> SplitCommandLine(const QByteArray& text, const QByteArray& firstArgument);
