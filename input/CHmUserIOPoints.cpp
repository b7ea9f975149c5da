// Points, distances, angles and orientations of the user-input object.

#include "input/CHmUserIOImpl.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "command/actions/CHmActionRecorderImpl.h"
#include "command/CHmPromptRecord.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "input/CHmInputText.h"
#include "input/CHmInputTrackers.h"
#include "input/CHmUserIOTracker.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmCommandExecution.h"
#include "properties/CHmPropertyUnits.h"

#include <cmath>
#include <utility>

namespace {

// Turns picked points, typed text and values from programs into points, distances and angles. The
// request methods open the input bracket, tell the reactors, set the base point and the drawing's
// last point, run a loop, and then undo or keep that state before closing the bracket. Each loop
// calls AcquireValue until an answer is accepted or EndsRequest stops it, and refused answers
// print a message and ask again. Distances and angles work in two phases: without a given base, a
// first point becomes the base and a second completes the value. Typed relative coordinates depend
// on the last point or that base, so both must be set before the loop waits.
constexpr double kTolerance = 1e-10;

bool IsPoint(int type)
{
    return type == OdResBuf::kRtPoint2d || type == OdResBuf::kRtPoint3d;
}

bool IsNumber(int type)
{
    return type == OdResBuf::kRtDouble || type == OdResBuf::kRtInt16 || type == OdResBuf::kRtInt32
           || type == OdResBuf::kRtAngle;
}

// Expects a result that passed IsNumber: doubles and angles are read as double, and the two
// integer types both go through getInt32.
double Number(const OdResBuf* result)
{
    return result->restype() == OdResBuf::kRtDouble || result->restype() == OdResBuf::kRtAngle
               ? result->getDouble()
               : double(result->getInt32());
}

// The point the distance reaches from base towards the cursor.
OdGePoint3d AlongRubberLine(const OdGePoint3d& base, const OdGePoint3d& cursor, double distance)
{
    const OdGeVector3d direction = cursor - base;
    // A cursor sitting on the base gives no direction to normalise, so the base itself is
    // returned. Otherwise, base (0,0,0), cursor (3,4,0) and distance 10 give (6,8,0), and a
    // negative distance goes the opposite way.
    if (direction.length() <= kTolerance)
        return base;
    return base + direction.normal() * distance;
}

// Gives the request's user-input object back the base point it had when the
// scope began (a request nested in another, a transparent command's or a
// point modifier's, leaves the outer request's rubber line as it was), and
// has the view drawn again without the request's rubber line and preview.
class KeptBasePoint
{
public:
    // Must be constructed before the request sets its own base point, or it would save that one
    // instead of the outer one. m_point has meaning only while m_had is true.
    explicit KeptBasePoint(CHmUserIOImpl& io) : m_io(io) { m_had = io.GetBasePoint(m_point); }
    ~KeptBasePoint()
    {
        m_io.SetBasePoint(m_had ? &m_point : nullptr);
        m_io.RepaintView();
    }
    // A copy would restore the base point a second time, possibly after a newer request had set
    // its own.
    KeptBasePoint(const KeptBasePoint&) = delete;
    KeptBasePoint& operator=(const KeptBasePoint&) = delete;

private:
    CHmUserIOImpl& m_io;
    OdGePoint3d m_point;
    bool m_had = false;
};

} // namespace

// ---- the point loop -------------------------------------------------------------------------------

int CHmUserIOImpl::GetPointLoop(bool acceptRelease, const QString& prompt, const OdGePoint3d* defaultPoint,
                                OdGePoint3d& out, CHmTracker* tracker, const QString& invalidText,
                                CHmTrackerList* further)
{
    // The returned code tells the caller how to read out: this loop writes it for an accepted
    // point or the default, while keyword and cancel endings leave it to the caller's previous
    // value.
    m_currentPrompt = prompt;
    int code = kError;
    for (;;) {
        m_lastInputText.clear();
        bool fromText = false;
        OdResBufPtr result = AcquireValue(prompt, true, acceptRelease, tracker, further, true, fromText);
        if (EndsRequest(result.get(), fromText, code))
            break;
        const int type = result->restype();
        // A point modifier that found nothing (it said so): ask again.
        if (type == OdResBuf::kRtNone)
            continue;
        bool havePoint = false;
        bool haveDistance = false;
        OdGePoint3d point;
        double distance = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            // The order of the attempts matters: coordinates first, then a bare length, and last a
            // keyword or the empty answer. Relative coordinates are measured from the drawing's
            // last point, which the callers move to the base point beforehand.
            if (HmInputText::StringToPoint(text, LastPointOfDrawing(), point, Database())) {
                havePoint = true;
            } else if (HmInputText::StringToLength(text, distance)) {
                haveDistance = true;
            } else if ((code = AnswerForText(text, defaultPoint != nullptr)) != 0) {
                // Here kNormal stands for the default being taken, so this relies on AnswerForText
                // giving it only when told that a default exists. The default leaves the loop at
                // once and does not pass the limits check below.
                if (code == kNormal)
                    out = *defaultPoint;
                break;
            }
        } else if (HmIsNonFiniteAnswer(result.get())) {
            // Infinity or not-a-number from a program: refused as typed.
        } else if (IsPoint(type)) {
            // A point from a program, or from a pick or a snap override.
            point = AnsweredPoint(result.get(), fromText);
            havePoint = true;
        } else if (IsNumber(type)) {
            ReportInputCancelOrError(result.get());
            distance = Number(result.get());
            // A number from a program is also stored as text, so that a caller receiving it as
            // arbitrary input finds it where typed input would be.
            m_lastInputText = HmInputText::RealToString(distance);
            haveDistance = true;
        } else {
            CHmUserIOContext* context = GetActiveInputContext();
            // The active context's handler may claim values this loop does not understand. When it
            // returns true, the code it filled in ends the request, and out is not written here.
            int handled = kError;
            if (context && context->handler && context->handler(result.get(), handled, this)) {
                code = handled;
                break;
            }
            // A value of another kind (a program's list, a name) is refused
            // as a wrong text is: the prompt says so and asks again.
        }
        if (haveDistance) {
            // With arbitrary input allowed, a number is not turned into a point. It goes back as a
            // keyword, with its text in m_lastInputText.
            if (HasFlag(kArbitrary)) {
                code = kKeyword;
                break;
            }
            // Direct distance: along the rubber line from the base point,
            // or, while the cursor follows one tracking line, from the point
            // that line runs through.
            OdGePoint3d base;
            OdGePoint3d tracked;
            CHmTrackingCurve along;
            CHmTrackingCurve crossing;
            // The base is chosen in three steps: the point of the single tracking line being
            // followed, then the request's base point, then the drawing's last point. With two
            // tracking curves the first step does not apply.
            if (GetOtrackPointAndCurves(tracked, along, crossing) == 1)
                base = along.point;
            else if (!GetBasePoint(base))
                base = LastPointOfDrawing();
            point = AlongRubberLine(base, GetRubberLinePoint(), distance);
            havePoint = true;
        }
        if (havePoint) {
            // Typed, picked and direct-distance points all meet here, so one limits check covers
            // them. A point outside prints its message and the loop asks again.
            if (IsPointWithinLimits(point)) {
                out = point;
                code = kNormal;
                break;
            }
            WriteText(GetValueCheckMessage(5));
            continue;
        }
        WriteInvalid(invalidText, Tr("Invalid point."), Tr("Point or option keyword required."));
    }
    // Cleared however the loop ended, so a handler meant for this request does not answer the next
    // one.
    if (CHmUserIOContext* context = GetActiveInputContext())
        context->handler = nullptr;
    // A selection being recorded hears how its point request ended: the
    // Add or Remove typed, another keyword, a cancel.
    if (CHmActionRecorder* recorder = m_document ? m_document->GetHmActionRecorder() : nullptr;
        recorder && recorder->IsRecording())
        if (auto* own = dynamic_cast<CHmActionRecorderImpl*>(recorder))
            own->AddSelectionMode(code, this);
    return code;
}

int CHmUserIOImpl::GetPointRequest(const QString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                                   OdGePoint3d& out, OdEdInputTracker* tracker, const QString& invalidText,
                                   CHmTrackerList* further)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetPoint(this); });
    // Saves the outer base point before the next line replaces it. A null basePoint then clears
    // the base, so an outer request's rubber line does not show through in this one.
    const KeptBasePoint keptBase(*this);
    SetBasePoint(basePoint);
    // A value request (a number, a text) may have switched snapping off.
    EnableOsnapCalculation(true);
    // Even without a database the reactors get their end notice and the input bracket is closed,
    // to balance the calls above.
    if (!Database()) {
        Fire([this](CHmInputContextReactor* r) { r->EndGetPoint(kError, this, OdGePoint3d()); });
        EndInput();
        return kError;
    }
    CHmUserIOTracker rubber(tracker, this);
    // The rubber line from the base point, drawn on the view while it waits.
    CHmRubberBandTracker line(this, CHmRubberBandTracker::kLine, HasFlag(kDashed));
    // Declared after the line it refers to, so it is destroyed first, while the line still exists.
    // Without a base point there is nothing to draw from and the line stays off.
    const CHmScopedTracker shown(this, &line, basePoint != nullptr);
    // Read before the base point overwrites it. During the loop the last point is the base, so
    // relative coordinates start there: with base (10,0,0), a typed offset of 5 along x means
    // (15,0,0).
    OdGePoint3d kept = LastPointOfDrawing();
    if (basePoint)
        SetLastPointDirect(*basePoint);
    bool acceptRelease = false;
    // Releasing the mouse button counts as an answer only if the caller's list holds the tracker
    // with this name. Renaming that tracker would silently turn this off.
    if (further)
        for (CHmTracker* each : *further)
            if (each && each->GetName() == QLatin1String("CHmPickDragEnablerTracker"))
                acceptRelease = true;
    const int code = GetPointLoop(acceptRelease, prompt, defaultPoint, out, &rubber, invalidText, further);
    // An accepted point becomes the new last point. After any other ending kept still holds the
    // old one, so the temporary move to the base leaves no trace.
    if (code == kNormal) {
        kept = out;
        // The cast gives null both for a missing tracker and for one that does not handle points,
        // so neither needs a test of its own.
        if (auto* points = dynamic_cast<OdEdPointTracker*>(tracker))
            points->setValue(out);
    }
    // Set before the end notice, so reactors that read the last point see its final value.
    SetLastPointDirect(kept);
    Fire([&](CHmInputContextReactor* r) { r->EndGetPoint(code, this, out); });
    EndInput();
    return code;
}

int CHmUserIOImpl::GetPointInput(const QString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d& basePoint,
                                 OdGePoint3d& out, OdEdInputTracker* tracker, const QString& invalidText,
                                 CHmTrackerList* further)
{
    // The corner of a box from the base point: typed coordinates and
    // distances are taken from the base point.
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetCorner(this); });
    // Saved before the base point replaces it, since the loop resolves relative input against the
    // last point.
    const OdGePoint3d kept = LastPointOfDrawing();
    SetLastPointDirect(basePoint);
    const KeptBasePoint keptBase(*this);
    SetBasePoint(&basePoint);
    CHmUserIOTracker wrapper(tracker, this);
    // The frame of the box from the base point.
    CHmRubberBandTracker frame(this, CHmRubberBandTracker::kBox, HasFlag(kDashed));
    int code = kError;
    {
        // The inner scope ends the frame's display before the last point is settled and the
        // reactors hear that the corner request is over.
        const CHmScopedTracker shown(this, &frame);
        code = GetPointLoop(false, prompt, defaultPoint, out, &wrapper, invalidText, further);
    }
    // Only an unsuccessful request puts the previous last point back. Unlike GetPointRequest, this
    // method does not itself store the accepted corner there.
    if (code != kNormal)
        SetLastPointDirect(kept);
    Fire([&](CHmInputContextReactor* r) { r->EndGetCorner(code, this, out); });
    EndInput();
    return code;
}

// ---- distances ------------------------------------------------------------------------------------

int CHmUserIOImpl::GetDistanceInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                    double& out, const double* range, OdEdInputTracker* tracker,
                                    const QString& invalidText, CHmTrackerList* further)
{
    BeginInput();
    // Taken at once: a request nested in this one is a distance again.
    const bool scaleFactor = std::exchange(m_scaleFactorRequest, false);
    Fire([this, scaleFactor](CHmInputContextReactor* r) {
        if (scaleFactor)
            r->BeginGetScaleFactor(this);
        else
            r->BeginGetDistance(this);
    });
    EnableOsnapCalculation(true);
    // The loop moves the last point to its base, so the old value is put back whatever the
    // outcome: measuring a distance must not change where the next relative coordinate starts.
    const OdGePoint3d kept = LastPointOfDrawing();
    const KeptBasePoint keptBase(*this);
    if (basePoint)
        SetBasePoint(basePoint);
    CHmUserIOTracker wrapper(tracker, this);
    const int code = DistanceLoop(prompt, defaultValue, basePoint, out, range, &wrapper, invalidText, further);
    SetLastPointDirect(kept);
    // The local copy picks the matching end notice, since the member was already reset when the
    // request began.
    Fire([&](CHmInputContextReactor* r) {
        if (scaleFactor)
            r->EndGetScaleFactor(code, this, out);
        else
            r->EndGetDistance(code, this, out);
    });
    EndInput();
    return code;
}

int CHmUserIOImpl::DistanceLoop(const QString& prompt, const double* defaultValue, const OdGePoint3d* givenBase,
                                double& out, const double* range, CHmTracker* tracker, const QString& invalidText,
                                CHmTrackerList* further)
{
    // Phase two means the base is known and one more point completes the distance. A given base
    // starts there directly; otherwise the first accepted point switches to it.
    bool phase2 = givenBase != nullptr;
    OdGePoint3d base = givenBase ? *givenBase : OdGePoint3d();
    QString shown = prompt;
    if (givenBase)
        SetLastPointDirect(base);
    m_currentPrompt = prompt;
    // Applies to entered numbers and compares with exact zero, whereas a distance measured between
    // points is tested against kTolerance further down.
    auto refused = [&](double value) {
        return (value == 0.0 && HasFlag(kNoZero)) || (value < 0.0 && HasFlag(kNoNegative));
    };
    // From the second phase on, the rubber line from the base point.
    CHmRubberBandTracker line(this, CHmRubberBandTracker::kLine, HasFlag(kDashed));
    for (;;) {
        m_lastInputText.clear();
        if (phase2)
            SetBasePoint(&base);
        // Built anew each round, so the line appears as soon as the first point has turned phase2
        // on.
        const CHmScopedTracker lineShown(this, &line, phase2);
        bool fromText = false;
        OdResBufPtr result = AcquireValue(shown, true, false, tracker, further, true, fromText);
        int code = kError;
        if (EndsRequest(result.get(), fromText, code))
            return code;
        if (result->restype() == OdResBuf::kRtNone)
            continue; // a point modifier found nothing and said so
        const int type = result->restype();
        bool havePoint = false;
        bool haveNumber = false;
        OdGePoint3d point;
        double value = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            // Text that reads as a point wins over a length. In phase two relative coordinates
            // count from the base, before that from the drawing's last point.
            if (HmInputText::StringToPoint(text, phase2 ? base : LastPointOfDrawing(), point, Database()))
                havePoint = true;
            else if (HmInputText::StringToLength(text, value))
                haveNumber = true;
            else if ((code = AnswerForText(text, defaultValue != nullptr)) != 0) {
                // The default is returned as it stands, without the zero, sign and range checks
                // that an entered number goes through.
                if (code == kNormal)
                    out = *defaultValue;
                return code;
            }
        } else if (HmIsNonFiniteAnswer(result.get())) {
            // Infinity or not-a-number from a program: refused as typed.
        } else if (IsPoint(type)) {
            point = AnsweredPoint(result.get(), fromText);
            havePoint = true;
        } else if (IsNumber(type)) {
            ReportInputCancelOrError(result.get());
            value = Number(result.get());
            haveNumber = true;
        }
        if (haveNumber) {
            // After a first point the user gave, the sign is dropped instead of refused: -5
            // becomes 5 when negatives are not allowed. With a base given by the caller, -5 is
            // refused by the next check.
            if (phase2 && value < 0.0 && HasFlag(kNoNegative) && !givenBase)
                value = -value;
            if (refused(value)) {
                WriteText(GetValueCheckMessage(2));
                continue;
            }
            // Both bounds are included: for 1 to 10, the value 10 passes and 10.5 is refused.
            // Written as a negated test, it also refuses a value that is not a number, for which
            // each comparison is false.
            if (range && !(range[0] <= value && range[1] >= value)) {
                WriteRangeMessage(range[0], range[1]);
                continue;
            }
            out = value;
            return kNormal;
        }
        // The first point only sets the base. Making it the last point too keeps relative input
        // consistent, and the stored prompt changes so that it matches the question now shown.
        if (havePoint && !phase2) {
            base = point;
            SetLastPointDirect(base);
            // On a line of its own, as every prompt.
            shown = QStringLiteral("\n") + Tr("Specify second point: ");
            m_currentPrompt = shown;
            phase2 = true;
            continue;
        }
        if (havePoint) {
            OdGePoint3d from = base;
            // Dropping z measures the distance in plan: from (0,0,0) to (3,4,12) it is 5 with the
            // flag and 13 without. Only copies are changed, so the base keeps its height if the
            // loop asks again.
            if (HasFlag(kPlanar)) {
                from.z = 0.0;
                point.z = 0.0;
            }
            const double distance = from.distanceTo(point);
            if (distance <= kTolerance && HasFlag(kNoZero)) {
                WriteText(GetValueCheckMessage(2));
                continue;
            }
            out = distance;
            return kNormal;
        }
        if (!phase2)
            WriteInvalid(invalidText, Tr("Requires valid numeric distance or two points."),
                         Tr("Requires valid numeric distance or two points, or option keyword."));
        else
            WriteInvalid(invalidText, Tr("Requires valid numeric distance or second point."),
                         Tr("Requires valid numeric distance or second point, or option keyword."));
    }
}

// ---- angles and orientations ----------------------------------------------------------------------

int CHmUserIOImpl::GetAngleInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                 double& out, OdEdInputTracker* tracker, const QString& invalidText,
                                 CHmTrackerList* further)
{
    // The false argument selects the angle convention, where the answer counts from ANGBASE in the
    // ANGDIR direction. GetOrientationInput passes true to get it from the x axis.
    return AngleRequest(false, prompt, defaultValue, basePoint, out, tracker, invalidText, further);
}

int CHmUserIOImpl::GetOrientationInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                       double& out, OdEdInputTracker* tracker, const QString& invalidText,
                                       CHmTrackerList* further)
{
    // Orientations keep an input history of their own, apart from angles.
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kOrientationInput, OdString());
    const int code = AngleRequest(true, prompt, defaultValue, basePoint, out, tracker, invalidText, further);
    // Only a successful answer completes the history record, so cancels and keywords do not add a
    // value to it.
    if (code == kNormal)
        record.Done(out, OdResBuf::newRb(OdResBuf::kRtAngle, out));
    return code;
}

int CHmUserIOImpl::ComputeAngleInUcs(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                     double& out, OdEdInputTracker* tracker, const QString& invalidText,
                                     CHmTrackerList* further)
{
    OdGePoint3d origin;
    OdGeVector3d x;
    OdGeVector3d y;
    OdGeVector3d z;
    GetWorkingPlaneSystem(origin, x, y, z);
    double inPlane = 0.0;
    // The default arrives as a world angle but the request works in the working plane, so its
    // direction is projected on the plane's axes. With x along world (0,1,0) and y along (-1,0,0),
    // a default of 90 degrees becomes 0.
    if (defaultValue) {
        const OdGeVector3d direction(std::cos(*defaultValue), std::sin(*defaultValue), 0.0);
        inPlane = std::atan2(direction.dotProduct(y), direction.dotProduct(x));
    }
    double angle = 0.0;
    const int code = GetAngleInput(prompt, defaultValue ? &inPlane : nullptr, basePoint, angle, tracker,
                                   invalidText, further);
    if (code != kNormal)
        return code;
    // Converts the answer back to a world direction. This covers an accepted default as well,
    // since the request returned the in-plane value: with the axes above, 0 becomes 90 degrees
    // again.
    const OdGeVector3d world = x * std::cos(angle) + y * std::sin(angle);
    out = std::atan2(world.y, world.x);
    // atan2 answers between -pi and pi, and the shift moves negative results into the range from 0
    // to a full turn.
    if (out < 0.0)
        out += 2.0 * M_PI;
    return kNormal;
}

int CHmUserIOImpl::AngleRequest(bool orientation, const QString& prompt, const double* defaultValue,
                                const OdGePoint3d* basePoint, double& out, OdEdInputTracker* tracker,
                                const QString& invalidText, CHmTrackerList* further)
{
    BeginInput();
    Fire([this, orientation](CHmInputContextReactor* r) {
        if (orientation)
            r->BeginGetOrientation(this);
        else
            r->BeginGetAngle(this);
    });
    const OdGePoint3d kept = LastPointOfDrawing();
    // AngleLoop does not move the last point for a given base, so it has to happen here before the
    // loop starts.
    if (basePoint)
        SetLastPointDirect(*basePoint);
    const KeptBasePoint keptBase(*this);
    if (basePoint)
        SetBasePoint(basePoint);
    CHmUserIOTracker wrapper(tracker, this);
    const int code = AngleLoop(orientation, prompt, defaultValue, basePoint, out, &wrapper, invalidText, further);
    // Looks only at requests that had a base point. After a success the last point is not put
    // back, unlike in GetDistanceInput.
    if (basePoint && code != kNormal)
        SetLastPointDirect(kept);
    Fire([&](CHmInputContextReactor* r) {
        if (orientation)
            r->EndGetOrientation(code, this, out);
        else
            r->EndGetAngle(code, this, out);
    });
    EndInput();
    return code;
}

int CHmUserIOImpl::AngleLoop(bool orientation, const QString& prompt, const double* defaultValue,
                             const OdGePoint3d* givenBase, double& out, CHmTracker* tracker,
                             const QString& invalidText, CHmTrackerList* further)
{
    bool phase2 = givenBase != nullptr;
    OdGePoint3d base = givenBase ? *givenBase : OdGePoint3d();
    QString shown = prompt;
    m_currentPrompt = prompt;
    // A typed angle is the user's own: measured from the drawing's ANGBASE
    // in the direction ANGDIR selects. A direction (two points, a bearing)
    // is measured from the working plane's x axis. The angle request gives
    // its answer from ANGBASE in ANGDIR's direction, the orientation request
    // from the x axis.
    auto finish = [&](double angle, bool typed) {
        // The conversion is needed only when the kind of input differs from the kind of answer. A
        // typed angle for an angle request and a measured direction for an orientation request
        // already match and pass through unchanged.
        if (orientation && typed) {
            angle = CHmPropertyUnits::DirectionOfAngle(Database(), angle);
        } else if (!orientation && !typed) {
            OdDbDatabase* db = Database();
            double angbase = 0.0;
            bool clockwise = false;
            // A setting that cannot be read must not end the request, so whatever was not read
            // keeps its start value: zero base, counterclockwise.
            try {
                if (db) {
                    angbase = db->getSysVar(OdString(u"ANGBASE"))->getDouble();
                    clockwise = db->getSysVar(OdString(u"ANGDIR"))->getInt32() == 1;
                }
            } catch (const OdError&) {
            }
            // For a direction of 90 degrees with ANGBASE at 30, counterclockwise gives 60.
            // Clockwise gives -60, which the steps below turn into 300.
            angle = clockwise ? angbase - angle : angle - angbase;
        }
        // fmod keeps the sign of its first argument, so a negative angle stays negative and needs
        // the added turn. An input of 450 degrees comes out as 90.
        angle = std::fmod(angle, 2.0 * M_PI);
        if (angle < 0.0)
            angle += 2.0 * M_PI;
        out = angle;
        return kNormal;
    };
    // Both points are moved into the working plane and their z is ignored, so the angle is that of
    // the projected line. From (0,0) to (0,-1) in the plane, atan2 gives -90 degrees and the
    // result is 270.
    auto direction = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
        const OdGeMatrix3d toPlane = WorldToWorkingPlaneMatrix();
        OdGePoint3d a = from;
        OdGePoint3d b = to;
        a.transformBy(toPlane);
        b.transformBy(toPlane);
        double angle = std::atan2(b.y - a.y, b.x - a.x);
        if (angle < 0.0)
            angle += 2.0 * M_PI;
        return angle;
    };
    const QString secondPrompt =
        QStringLiteral("\n<b>") + Tr("Specify second point") + QStringLiteral("</b>&raquo;");
    CHmRubberBandTracker line(this, CHmRubberBandTracker::kLine, HasFlag(kDashed));
    for (;;) {
        m_lastInputText.clear();
        if (phase2)
            SetBasePoint(&base);
        const CHmScopedTracker lineShown(this, &line, phase2);
        bool fromText = false;
        OdResBufPtr result = AcquireValue(shown, true, false, tracker, further, true, fromText);
        int code = kError;
        if (EndsRequest(result.get(), fromText, code))
            return code;
        if (result->restype() == OdResBuf::kRtNone)
            continue; // a point modifier found nothing and said so
        const int type = result->restype();
        OdGePoint3d point;
        double angle = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            double distance = 0.0;
            if (HmInputText::StringToPoint(text, phase2 ? base : LastPointOfDrawing(), point, Database())) {
                // A first point starts the second phase exactly as a picked one does further down,
                // and the two branches have to stay alike.
                if (!phase2) {
                    base = point;
                    SetLastPointDirect(base);
                    shown = secondPrompt;
                    phase2 = true;
                    continue;
                }
                return finish(direction(base, point), false);
            }
            // In the drawing's AUNITS, or with a unit of its own; a
            // surveyor's bearing is a direction.
            const CHmPropertyUnits units = CHmPropertyUnits::FromDatabase(Database());
            // Bearings and angles are read only while no first point was entered by the user.
            // After one, a bare number such as 45 means a length towards the cursor, not 45
            // degrees. A base given by the caller still allows both, with the angle tried first.
            if ((!phase2 || givenBase) && units.IsSurveyors() && CHmPropertyUnits::ParseBearing(text, angle))
                return finish(angle, false);
            if ((!phase2 || givenBase) && (units.ParseAngle(text, angle) || HmInputText::StringToAngle(text, angle)))
                return finish(angle, true);
            // The length serves only to place the second point, so the result is the direction
            // towards the cursor whatever its size. A negative length reverses it, turning 30
            // degrees into 210.
            if (phase2 && HmInputText::StringToLength(text, distance))
                return finish(direction(base, AlongRubberLine(base, GetRubberLinePoint(), distance)), false);
            // Tried last, so text that reads as a point or an angle is not taken for a keyword. An
            // accepted default bypasses finish and is returned without conversion or wrapping.
            if ((code = AnswerForText(text, defaultValue != nullptr)) != 0) {
                if (code == kNormal)
                    out = *defaultValue;
                return code;
            }
        } else if (HmIsNonFiniteAnswer(result.get())) {
            // Infinity or not-a-number from a program: refused as typed.
        } else if (IsPoint(type)) {
            point = AnsweredPoint(result.get(), fromText);
            if (!phase2) {
                base = point;
                SetLastPointDirect(base);
                shown = secondPrompt;
                phase2 = true;
                continue;
            }
            return finish(direction(base, point), false);
        } else if (IsNumber(type)) {
            // Not tied to the phase: a number from a program is taken as an angle even after a
            // first point, where a typed one would be read as a length.
            ReportInputCancelOrError(result.get());
            // Numbers from programs are in the drawing's angular units.
            return finish(CHmPropertyUnits::FromDatabase(Database()).AngleFromUnits(Number(result.get())), true);
        }
        if (!phase2)
            WriteInvalid(invalidText, Tr("Requires valid numeric angle or two points."),
                         Tr("Requires valid numeric angle or two points, or option keyword."));
        else
            WriteInvalid(invalidText, Tr("Requires valid numeric angle or second point."),
                         Tr("Requires valid numeric angle or second point, or option keyword."));
    }
}
