/*
 * Answers a running point request indirectly: through a one-time object snap, an offset from a
 * base point, the middle of two points, a chain of tracked points, a temporary tracking point or
 * coordinates taken from several points. Each of these pushes a record on a stack shared by the
 * program, saves the input state, changes it, asks its own questions through RequestPoint and then
 * restores the state. BeginModifier and EndModifier must therefore pair up on every way out. The
 * results are the codes of CHmUserIOImpl, and any code but kNormal from a nested question ends or
 * redirects the modifier.
 */
#include "input/CHmPointModifiers.h"

#include "drawing/OdError.h"
#include "input/CHmExtendedIntersection.h"
#include "input/CHmInferencePoints.h"
#include "input/CHmInputText.h"
#include "input/CHmInputTrackers.h"
#include "input/CHmUserIOImpl.h"
#include "render/CHmObjectSnap.h"

#include <QCoreApplication>

#include <utility>

namespace {

// The running modifiers of the program, innermost last.
std::vector<CHmGetPointModifier::Record>& ModifierStack()
{
    // One stack for all instances, so a modifier started inside another one's prompt can see what
    // is already running.
    static std::vector<CHmGetPointModifier::Record> stack;
    return stack;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmGetPointModifier", text);
}

// The override keywords in the order they are tried.
const std::pair<const char*, int> kOverrides[] = {
    {"_ENDpoint", CHmObjectSnap::kEnd},
    {"_MIDpoint", CHmObjectSnap::kMid},
    {"_INTersection", CHmObjectSnap::kIntersection},
    {"_EXTension", CHmObjectSnap::kExtension},
    {"_APPint", CHmObjectSnap::kApparentIntersection},
    {"_CENter", CHmObjectSnap::kCenter},
    {"_NODe", CHmObjectSnap::kNode},
    {"_QUAdrant", CHmObjectSnap::kQuadrant},
    {"_INSert", CHmObjectSnap::kInsertion},
    {"_PERpend", CHmObjectSnap::kPerpendicular},
    {"_TANgent", CHmObjectSnap::kTangent},
    {"_NEArest", CHmObjectSnap::kNearest},
    {"_PARallel", CHmObjectSnap::kParallel},
    {"_NONe", CHmObjectSnap::kNone},
};

// The word of a mode's nested prompt.
const char* PromptWord(int mode)
{
    // The words are only marked for translation here; the caller passes them through Tr. Null for
    // kNone leaves the prompt as a bare line break.
    switch (mode) {
    case CHmObjectSnap::kNone: return nullptr;
    case CHmObjectSnap::kPerpendicular:
    case CHmObjectSnap::kTangent:
    case CHmObjectSnap::kNearest:
    case CHmObjectSnap::kParallel: return QT_TRANSLATE_NOOP("CHmGetPointModifier", "to ");
    default: return QT_TRANSLATE_NOOP("CHmGetPointModifier", "of ");
    }
}

} // namespace

// Without a list from the caller, the object's own empty one is used, so m_further is never null.
CHmGetPointModifier::CHmGetPointModifier(CHmUserIOImpl* io, CHmTracker* tracker, CHmTrackerList* further)
    : m_io(io), m_tracker(tracker), m_further(further ? further : &m_empty)
{
}

CHmGetPointModifier::~CHmGetPointModifier() = default;

const CHmGetPointModifier::Record* CHmGetPointModifier::GetTopModifier()
{
    // The pointer leads into the vector and goes stale with the next push or pop, so use it at
    // once and do not keep it.
    const std::vector<Record>& stack = ModifierStack();
    return stack.empty() ? nullptr : &stack.back();
}

int CHmGetPointModifier::GetModifierDepth()
{
    return int(ModifierStack().size());
}

bool CHmGetPointModifier::IsSnapOverrideKeyword(const QString& text, int* mode)
{
    // Case does not matter, but the underscore belongs to the keyword: "_end" is found, "end" is
    // not.
    const QString typed = text.toUpper();
    if (typed.isEmpty())
        return false;
    // The text must begin exactly one keyword. "_M" fits only _MIDpoint and is accepted, while
    // "_IN" fits both _INTersection and _INSert and is refused. The whole table is searched
    // because the first match alone would not show such a clash.
    int matches = 0;
    int found = CHmObjectSnap::kNone;
    for (const auto& [keyword, keywordMode] : kOverrides)
        if (QString::fromLatin1(keyword).toUpper().startsWith(typed)) {
            ++matches;
            found = keywordMode;
        }
    if (matches != 1)
        return false;
    // Written only on success, and a caller that just wants the test may pass null.
    if (mode)
        *mode = found;
    return true;
}

QString CHmGetPointModifier::GetSnapModeDisplayName(int mode)
{
    // The position in the list is the mode's number, so the order must follow the mode values.
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "None"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "End point"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Midpoint"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Center point"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Node"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Quadrant point"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Intersection"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Insert"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Perpendicular"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Tangent"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Nearest"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "ESnaps"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Virtual intersection"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Extension"),
        QT_TRANSLATE_NOOP("CHmGetPointModifier", "Parallel"),
    };
    // The table has 15 entries, 0 to 14. A number outside it gets the general name at 11 rather
    // than a read past the end.
    if (mode < 0 || mode > 14)
        mode = 11;
    return Tr(names[mode]);
}

// ---- begin and end ------------------------------------------------------------------------------

void CHmGetPointModifier::BeginModifier(int kind, int value)
{
    // Snaps work in the document's view also when no prompt waited yet (a
    // script answers every prompt from its queue).
    m_io->SyncActiveView();
    // The record goes on the shared stack, but the saved state below has a single place in this
    // object. A second begin on the same object before its end would overwrite it.
    ModifierStack().push_back(Record{kind, value});
    m_flags = m_io->GetInputContextMode();
    m_globalKeywords = m_io->GetKeywordsResolver().GetKeywords();
    m_localKeywords = m_io->GetKeywordsResolver().GetKeywordsLocal();
    m_otrackEnabled = m_io->IsOtrackCalculationEnabled();
    m_osnapEnabled = m_io->IsOsnapCalculationEnabled();
    m_osmode = m_io->GetCurrentOSMODE();
    m_prompt = m_io->GetCurrentPrompt();
}

void CHmGetPointModifier::EndModifier()
{
    // The base point and the last point are not among the saved values: a method that sets the
    // base point puts it back itself, and a last point set on the way stays.
    if (!ModifierStack().empty())
        ModifierStack().pop_back();
    // A snap the modifier found outlives the restored switches.
    const CHmObjectSnap::Result snap = m_io->GetOsnapPoint(false);
    m_io->SetKeywordLists(m_flags, m_globalKeywords, m_localKeywords);
    m_io->SetCurrentOSMODE(m_osmode);
    m_io->EnableOtrackCalculation(m_otrackEnabled);
    m_io->EnableOsnapCalculation(m_osnapEnabled);
    m_io->SetOsnapPoint(snap);
    m_io->SetCurrentPrompt(m_prompt);
}

void CHmGetPointModifier::ResetKeywords(uint32_t flags)
{
    // Brings back the keywords of the interrupted request under other flags, so they can still be
    // typed at the nested prompt. The modifiers that pass an empty keyword array offer none.
    m_io->SetKeywordLists(flags, m_globalKeywords, m_localKeywords);
}

int CHmGetPointModifier::RequestPoint(const QString& prompt, CHmTracker* tracker, OdGePoint3d& point)
{
    // The nested loop must not take away the running request's handler of
    // typed values.
    CHmUserIOContext* context = m_io->GetActiveInputContext();
    // Taken off for the length of the nested question and put back below.
    const CHmUserIOContext::TypedValueHandler handler = context ? context->handler : nullptr;
    if (context)
        context->handler = nullptr;
    const int code = m_io->GetPointLoop(false, prompt, nullptr, point, tracker, QString(), m_further);
    // The old context is compared by address and not read: if another one is active by now, the
    // saved one may be gone and the handler is not put back.
    if (CHmUserIOContext* now = m_io->GetActiveInputContext(); now && now == context)
        now->handler = handler;
    return code;
}

// ---- object-snap overrides ------------------------------------------------------------------------

int CHmGetPointModifier::ApplyTypedSnapOverride(const QString& text, OdGePoint3d& point)
{
    // Overrides do not nest: the running one goes on asking.
    if (const Record* top = GetTopModifier(); top && top->kind == kSnapOverride)
        return CHmUserIOImpl::kNone;
    // Two refusals that the caller can tell apart: kNone above for an override already running,
    // kError here for text that is no override keyword. Neither has changed any state yet.
    int mode = CHmObjectSnap::kNone;
    if (!IsSnapOverrideKeyword(text, &mode))
        return CHmUserIOImpl::kError;
    BeginModifier(kSnapOverride, 0);
    ResetKeywords(CHmUserIOImpl::kArbitrary);
    // The override works even when the request had snapping switched off, and object tracking
    // stays out of it. EndModifier restores both switches.
    m_io->EnableOtrackCalculation(false);
    m_io->EnableOsnapCalculation(true);
    point = OdGePoint3d();
    // The two intersection modes go their own way because they may need a second pick to name the
    // other curve.
    const int code = mode == CHmObjectSnap::kIntersection || mode == CHmObjectSnap::kApparentIntersection
                         ? ApplyIntersectionSnap(mode, point)
                         : ApplySnapOverride(mode, point);
    EndModifier();
    return code;
}

bool CHmGetPointModifier::SnapAt(int mode, const OdGePoint3d& given, OdGePoint3d& snapped)
{
    CHmObjectSnap::Result snap;
    // A pick already carries the snap found under the cursor; typed
    // coordinates are snapped where they lie (the snap of an earlier cursor
    // position must not stand in for them).
    const bool typed = !m_io->GetLastInputText().qstring().isEmpty();
    if (!typed)
        snap = m_io->GetOsnapPoint(false);
    // Reached by typed points, and by picks that carried no snap.
    if (!snap.found) {
        // Perpendicular and tangent are drawn from the request's base point,
        // else from the last point.
        OdGePoint3d base;
        const bool hasBase = m_io->GetBasePoint(base);
        // The last point is lent as base point for this one search and taken away again, so the
        // request does not end up with a base point it never had.
        if (!hasBase) {
            const OdGePoint3d last = m_io->lastPoint();
            m_io->SetBasePoint(&last);
        }
        m_io->SetPrimaryPoint(given, false);
        snap = m_io->GetOsnapPoint(true);
        if (!hasBase)
            m_io->SetBasePoint(nullptr);
    }
    // A snap of another kind is no answer: with a center override, an end point under the cursor
    // is refused. On false, the caller's point is left as it was.
    if (!snap.found || (snap.mode != mode && mode != CHmObjectSnap::kNone))
        return false;
    snapped = snap.point;
    return true;
}

void CHmGetPointModifier::ReportNotFound(int mode) const
{
    m_io->WriteText(QStringLiteral("\n")
                    + Tr("No %1 found for specified point.").arg(GetSnapModeDisplayName(mode)));
}

int CHmGetPointModifier::ApplySnapOverride(int mode, OdGePoint3d& point)
{
    // Replaces the running snap modes by this one for the nested prompt; EndModifier brings the
    // former ones back.
    m_io->SetCurrentOSMODE(CHmObjectSnap::ModeBit(mode));
    const char* word = PromptWord(mode);
    const QString prompt = QStringLiteral("\n") + (word ? Tr(word) : QString());
    OdGePoint3d picked;
    const int code = RequestPoint(prompt, m_tracker, picked);
    if (code != CHmUserIOImpl::kNormal)
        return code;
    // The override that turns snapping off takes the point just as it was given.
    if (mode == CHmObjectSnap::kNone) {
        point = picked;
        return CHmUserIOImpl::kNormal;
    }
    if (SnapAt(mode, picked, point))
        return CHmUserIOImpl::kNormal;
    ReportNotFound(mode);
    // A miss is reported to the user and returned as kNone, not as an error.
    return CHmUserIOImpl::kNone;
}

int CHmGetPointModifier::ApplyIntersectionSnap(int mode, OdGePoint3d& point)
{
    // Wraps the request's own tracker and is used for both questions, so what the first pick found
    // is still there for the second.
    CHmUserIOExtendedIntersectionTracker tracker(m_tracker, mode, m_io);
    const int bit = CHmObjectSnap::ModeBit(mode);
    m_io->SetCurrentOSMODE(bit);
    OdGePoint3d picked;
    int code = RequestPoint(QStringLiteral("\n") + Tr("of "), &tracker, picked);
    if (code != CHmUserIOImpl::kNormal)
        return code;
    CHmView* view = m_io->GetDocumentView();
    // The search runs at the point given (a pick or typed coordinates),
    // with the ordinary snap there worked out first.
    m_io->SetPrimaryPoint(picked, true);
    // Must follow SetPrimaryPoint, as the search starts from that point.
    tracker.UpdateIntersection(m_io, view);
    if (tracker.IsFound()) {
        point = tracker.GetSnapPoint();
        return CHmUserIOImpl::kNormal;
    }
    // The first pick met a curve but no intersection, so a second curve is asked for. With no
    // curve either, there is nothing to extend and the miss is reported.
    if (!tracker.GetFirstPath().isNull()) {
        m_io->SetCurrentOSMODE(bit);
        // Set before the second question, because the tracker is already at work while that prompt
        // waits.
        tracker.SetFirstCurveFixed(true);
        code = RequestPoint(Tr("and "), &tracker, picked);
        if (code != CHmUserIOImpl::kNormal)
            return code;
        m_io->SetPrimaryPoint(picked, false);
        tracker.UpdateIntersection(m_io, view);
        if (tracker.IsFound()) {
            point = tracker.GetSnapPoint();
            return CHmUserIOImpl::kNormal;
        }
    }
    ReportNotFound(mode);
    return CHmUserIOImpl::kNone;
}

// ---- FROm, mid between points, tracking, temporary point ------------------------------------------

int CHmGetPointModifier::GetFromPoint(OdGePoint3d& point)
{
    BeginModifier(kFrom, 0);
    // No keywords and no flags: those of the interrupted request do not apply while the base point
    // and offset are asked for.
    m_io->SetKeywords(0, CHmKeywordArray());
    point = OdGePoint3d();
    OdGePoint3d base;
    int code = RequestPoint(QStringLiteral("\n") + Tr("Base point"), m_tracker, base);
    if (code == CHmUserIOImpl::kNormal) {
        // Relative input of the offset refers to the base point.
        m_io->setLastPoint(base);
        OdGePoint3d kept;
        // The request's own base point is kept and put back whether or not the offset was given.
        // With base point 10,5,0, an offset typed as @3,0 gives 13,5,0.
        const bool hadBase = m_io->GetBasePoint(kept);
        m_io->SetBasePoint(&base);
        code = RequestPoint(Tr("(Offset)"), m_tracker, point);
        m_io->SetBasePoint(hadBase ? &kept : nullptr);
    }
    EndModifier();
    return code;
}

int CHmGetPointModifier::GetMidBetweenTwoPoints(OdGePoint3d& point)
{
    BeginModifier(kMidBetweenPoints, 0);
    m_io->SetKeywords(CHmUserIOImpl::kArbitrary, CHmKeywordArray());
    point = OdGePoint3d();
    OdGePoint3d first;
    OdGePoint3d second;
    int code = RequestPoint(QStringLiteral("\n") + Tr("First point of mid"), m_tracker, first);
    // Asked only after a first point; any other code skips the rest, goes back to the caller and
    // leaves the point at the origin.
    if (code == CHmUserIOImpl::kNormal)
        code = RequestPoint(QStringLiteral("\n") + Tr("Second point of mid"), m_tracker, second);
    // The average of each coordinate: 0,0,0 and 10,4,2 give 5,2,1.
    if (code == CHmUserIOImpl::kNormal)
        point = OdGePoint3d((first.x + second.x) * 0.5, (first.y + second.y) * 0.5, (first.z + second.z) * 0.5);
    EndModifier();
    return code;
}

int CHmGetPointModifier::GetTrackingPoints(OdGePoint3d& point)
{
    BeginModifier(kTracking, 0);
    m_io->SetKeywords(CHmUserIOImpl::kArbitrary, CHmKeywordArray());
    m_io->EnableOtrackCalculation(false);
    OdGePoint3d previous;
    // No tracker here, since there is no earlier point to draw a line from.
    int code = RequestPoint(QStringLiteral("\n") + Tr("First temporary point"), nullptr, previous);
    // Remembers that at least one point was given, so that Enter at the very first prompt does not
    // count as an answer.
    bool tracked = code == CHmUserIOImpl::kNormal;
    // Each turn makes the new point the start of the next one. The loop ends with the first code
    // that is not kNormal, and previous then still holds the last good point.
    while (code == CHmUserIOImpl::kNormal) {
        // The rubber line and relative input run from the previous tracked
        // point.
        m_io->setLastPoint(previous);
        OdGePoint3d kept;
        const bool hadBase = m_io->GetBasePoint(kept);
        m_io->SetBasePoint(&previous);
        CHmRubberBandTracker line(m_io, CHmRubberBandTracker::kLine);
        OdGePoint3d next;
        code = RequestPoint(QStringLiteral("\n") + Tr("Next point (Press ENTER to end inferencing) "), &line,
                            next);
        // Put back on every turn, so the request's base point is in place however the loop ends.
        m_io->SetBasePoint(hadBase ? &kept : nullptr);
        if (code == CHmUserIOImpl::kNormal)
            previous = next;
    }
    // Enter ends the tracking: the last tracked point is the request's point.
    if (tracked && code == CHmUserIOImpl::kKeyword && m_io->GetLastInputText().isEmpty()) {
        point = previous;
        code = CHmUserIOImpl::kNormal;
    }
    EndModifier();
    return code;
}

int CHmGetPointModifier::GetTemporaryPoint(int, OdGePoint3d& point)
{
    // A temporary point cannot be asked for from within another one's prompt.
    if (const Record* top = GetTopModifier(); top && top->kind == kTemporaryPoint)
        return CHmUserIOImpl::kError;
    BeginModifier(kTemporaryPoint, 0);
    ResetKeywords(CHmUserIOImpl::kArbitrary);
    point = OdGePoint3d();
    OdGePoint3d given;
    const int code = RequestPoint(QStringLiteral("\n") + Tr("Specify temporary point") + QStringLiteral(": "),
                                  m_tracker, given);
    if (code != CHmUserIOImpl::kNormal) {
        EndModifier();
        return code;
    }
    // The point stays in the drawing as an inference point (until it is
    // saved), and it and the drawing's earlier ones anchor object tracking.
    CHmInferencePointManagerImpl* points = HmInferencePoints();
    // Stays false without a manager or database, when the point is not added, or when the drawing
    // throws. The error is dropped on purpose, because the branch below can do without the
    // drawing.
    bool kept = false;
    try {
        // The start-up drawing is read ahead, before the editor reactor
        // that registers drawings as they are made is there.
        if (points && m_io->Database() && !points->IsRegistered(m_io->Database()))
            points->RegisterDatabase(m_io->Database());
        kept = points && m_io->Database() && points->AddInferencePoint(m_io->Database(), given);
    } catch (const OdError&) {
    }
    // A kept point is offered together with the drawing's others; otherwise it becomes a tracking
    // base point for this input alone.
    if (kept)
        points->OfferPoints(m_io->Database(), nullptr, m_io);
    else
        m_io->AddOtrackBasePoint(given);
    point = given;
    EndModifier();
    // Not kNormal, although a point was given: it serves as an anchor for tracking and does not
    // answer the request.
    return CHmUserIOImpl::kNone;
}

// ---- point filters --------------------------------------------------------------------------------

int CHmGetPointModifier::GetPointFilter(int, int mask, OdGePoint3d& point)
{
    // A filter typed at a filter's prompt starts the running one over.
    if (!ModifierStack().empty() && ModifierStack().back().kind == kPointFilter) {
        // Only the mask of the running filter is changed and the point is not touched. The outer
        // call compares the mask after its prompt returns and notices the new one.
        ModifierStack().back().value = mask;
        return CHmUserIOImpl::kNormal;
    }
    BeginModifier(kPointFilter, mask);
    // The record is reached by its position, not as the top or by reference, since nested prompts
    // may push records and move the vector's storage.
    const size_t depth = ModifierStack().size();
    int remaining = kFilterX | kFilterY | kFilterZ;
    // True means that the next point supplies the coordinates of the mask; false means that it
    // supplies those still missing.
    bool restart = true;
    OdGePoint3d working;
    for (;;) {
        const int current = ModifierStack()[depth - 1].value;
        QString prompt;
        if (restart || remaining == (kFilterX | kFilterY | kFilterZ)) {
            prompt = QStringLiteral("\n") + Tr("of ");
        } else {
            QString letters;
            if (remaining & kFilterX)
                letters += QLatin1Char('X');
            if (remaining & kFilterY)
                letters += QLatin1Char('Y');
            if (remaining & kFilterZ)
                letters += QLatin1Char('Z');
            // With X already taken, the prompt reads "(need YZ) ".
            prompt = Tr("(need %1) ").arg(letters);
        }
        ResetKeywords(0);
        const int code = RequestPoint(prompt, m_tracker, working);
        if (code != CHmUserIOImpl::kNormal) {
            EndModifier();
            return code;
        }
        // The mask changed during the prompt, so this point is dropped and a new one is asked for.
        // The remaining bits are not reset: if X is filled and the new mask is Y, the next point
        // gives Y and Z is still needed.
        if (ModifierStack()[depth - 1].value != current) {
            restart = true;
            continue;
        }
        // True when exactly one bit is left, so a lone number can have only one meaning.
        const bool single = remaining == kFilterX || remaining == kFilterY || remaining == kFilterZ;
        if (!restart && single) {
            // A lone number fills the one coordinate still needed.
            // (Coordinates typed whole stay a point.)
            const QString text = m_io->GetLastInputText().qstring();
            double value = 0.0;
            OdGePoint3d typed;
            // The number is put in all three places, so the masks below pick the right one. With X
            // and Y filled, typing 5 gives Z the value 5.
            if (!HmInputText::StringToPoint(text, OdGePoint3d(), typed) && HmInputText::StringToReal(text, value))
                working = OdGePoint3d(value, value, value);
        }
        // Traced for the mask X: the first point 3,7,1 gives X = 3 and leaves Y and Z; the second
        // point 8,9,2 gives both, and the result is 3,9,2. If the second question is cancelled,
        // the caller's point is left partly filled.
        const int take = restart ? current : remaining;
        if (take & kFilterX)
            point.x = working.x;
        if (take & kFilterY)
            point.y = working.y;
        if (take & kFilterZ)
            point.z = working.z;
        remaining &= ~take;
        if (remaining == 0) {
            EndModifier();
            return CHmUserIOImpl::kNormal;
        }
        restart = false;
    }
}
