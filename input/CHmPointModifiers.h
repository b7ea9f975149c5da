#pragma once

// Point modifiers: what the user may type at a point prompt instead of a
// point. A one-shot object-snap override ("_ENDpoint", "_MIDpoint", ...),
// FROm (a base point, then an offset from it), the mid point between two
// points, tracking, a temporary tracking point and the point filters (".X",
// ".YZ", ...). Each modifier runs its own nested point prompts through the
// user-input object, puts the request's keywords, input flags and snap
// switches back afterwards and hands back a point or a result code.
//
// One stack of running modifiers serves the whole program, so that a
// modifier typed at another modifier's prompt knows what it runs inside: an
// object-snap override typed at an override's prompt is refused (overrides
// never nest), a temporary point inside a temporary point is an error, and a
// point filter typed at a filter's prompt restarts the running filter.

#include "drawing/OdGe.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CHmTracker;
class CHmUserIOImpl;

typedef std::vector<CHmTracker*> CHmTrackerList;

class CHmGetPointModifier
{
public:
    // Kinds of running modifiers on the stack.
    enum Kind
    {
        kPointFilter = 1,
        kFrom = 2,
        kMidBetweenPoints = 3,
        kTracking = 4,
        kTemporaryPoint = 5,
        kSnapOverride = 6
    };
    // Coordinate masks of the point filters.
    enum FilterMask
    {
        kFilterX = 0x100,
        kFilterY = 0x200,
        kFilterZ = 0x400
    };
    struct Record
    {
        int kind;
        int value;
    };

    // tracker: the running request's tracker (a rubber line, or null);
    // further: its further trackers (null for none).
    CHmGetPointModifier(CHmUserIOImpl* io, CHmTracker* tracker, CHmTrackerList* further);
    virtual ~CHmGetPointModifier();

    // True when the typed text (the global form, "_END") names exactly one
    // override keyword; its snap mode goes to mode.
    static bool IsSnapOverrideKeyword(const QString& text, int* mode = nullptr);
    // The translated display name of a snap mode ("End point", "ESnaps" for
    // modes without one).
    static QString GetSnapModeDisplayName(int mode);

    // Each returns a result code of the user-input object: 5100 with the
    // point, 5000 when the running request is to ask again, -5001, -5002,
    // -5005 (a keyword typed at a nested prompt) as the nested request ended.
    int ApplyTypedSnapOverride(const QString& text, OdGePoint3d& point);
    int GetFromPoint(OdGePoint3d& point);
    int GetMidBetweenTwoPoints(OdGePoint3d& point);
    // Ended with Enter after a point, the last tracked point is the result.
    int GetTrackingPoints(OdGePoint3d& point);
    int GetTemporaryPoint(int modifier, OdGePoint3d& point);
    int GetPointFilter(int modifier, int mask, OdGePoint3d& point);

    // The running modifier innermost; null when none runs.
    static const Record* GetTopModifier();
    static int GetModifierDepth();

private:
    void BeginModifier(int kind, int value);
    void EndModifier();
    // A nested point prompt (the request's point loop) with the tracker.
    int RequestPoint(const QString& prompt, CHmTracker* tracker, OdGePoint3d& point);
    // The keywords of the running request again, with these input flags.
    void ResetKeywords(uint32_t flags);
    int ApplySnapOverride(int mode, OdGePoint3d& point);
    int ApplyIntersectionSnap(int mode, OdGePoint3d& point);
    // The snap of the mode at the point the nested prompt gave.
    bool SnapAt(int mode, const OdGePoint3d& given, OdGePoint3d& snapped);
    void ReportNotFound(int mode) const;

    CHmUserIOImpl* m_io;
    CHmTracker* m_tracker;
    CHmTrackerList* m_further;
    CHmTrackerList m_empty;
    // The request's state, saved by BeginModifier and put back by EndModifier.
    uint32_t m_flags = 0;
    QStringList m_localKeywords;
    QStringList m_globalKeywords;
    bool m_otrackEnabled = false;
    bool m_osnapEnabled = false;
    int m_osmode = 0;
    QString m_prompt;
};
