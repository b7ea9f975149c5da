// Points, distances, angles and orientations of the user-input object.

#include "input/CHmUserIOImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "input/CHmInputText.h"
#include "input/CHmUserIOTracker.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmUtils.h"

#include <cmath>

namespace {

constexpr double kTolerance = 1e-10;

QString CutTrailing(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.trimmed();
}

bool IsText(const OdResBuf* result)
{
    return result && (result->restype() == OdResBuf::kRtString || result->restype() == OdResBuf::kRtText);
}

bool IsPoint(int type)
{
    return type == OdResBuf::kRtPoint2d || type == OdResBuf::kRtPoint3d;
}

bool IsNumber(int type)
{
    return type == OdResBuf::kRtDouble || type == OdResBuf::kRtInt16 || type == OdResBuf::kRtInt32
           || type == OdResBuf::kRtAngle;
}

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
    if (direction.length() <= kTolerance)
        return base;
    return base + direction.normal() * distance;
}

} // namespace

// ---- the point loop -------------------------------------------------------------------------------

int CHmUserIOImpl::GetPointLoop(bool acceptRelease, const QString& prompt, const OdGePoint3d* defaultPoint,
                                OdGePoint3d& out, CHmTracker* tracker, const QString& invalidText,
                                CHmTrackerList* further)
{
    m_currentPrompt = prompt;
    int code = kError;
    const bool keywords = !m_keywords.IsEmpty();
    for (;;) {
        m_lastInputText.clear();
        OdResBufPtr result = AcquireInput(prompt, true, acceptRelease, false, tracker, further);
        bool fromText = false;
        if (IsText(result.get())) {
            const QString text = CutTrailing(result->getString().qString());
            ReportInputCancelOrError(result.get());
            result = ProcessInputModifier(text, tracker, further, true);
            fromText = result->restype() == OdResBuf::kRtString;
        }
        int type = result->restype();
        if (type == OdResBuf::kRtKeyword) {
            if (!fromText)
                ReportInputCancelOrError(result.get());
            m_lastInputText = result->getString().qString();
            code = kKeyword;
            break;
        }
        if (type == OdResBuf::kRtCancel || type == OdResBuf::kRtError) {
            ReportInputCancelOrError(result.get());
            code = type;
            break;
        }
        bool havePoint = false;
        bool haveDistance = false;
        OdGePoint3d point;
        double distance = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            if (HmInputText::StringToPoint(text, LastPointOfDrawing(), point)) {
                havePoint = true;
            } else if (HmInputText::StringToReal(text, distance)) {
                haveDistance = true;
            } else if (text.isEmpty()) {
                if (defaultPoint) {
                    out = *defaultPoint;
                    code = kNormal;
                    break;
                }
                if (HasFlag(kArbitrary) || !HasFlag(kNoNull)) {
                    code = kKeyword;
                    break;
                }
            } else if (HasFlag(kArbitrary)) {
                code = kKeyword;
                break;
            }
        } else if (IsPoint(type)) {
            // A point from a program, or from a pick or a snap override.
            point = result->getPoint3d();
            havePoint = true;
        } else if (IsNumber(type)) {
            ReportInputCancelOrError(result.get());
            distance = Number(result.get());
            m_lastInputText = HmInputText::RealToString(distance);
            haveDistance = true;
        } else {
            CHmUserIOContext* context = GetActiveInputContext();
            int handled = kError;
            if (context && context->handler && context->handler(result.get(), handled, this)) {
                code = handled;
                break;
            }
            CHmString converted;
            if (!CHmUtils::ConvertToString(converted, result.get())) {
                code = kError;
                break;
            }
        }
        if (haveDistance) {
            if (HasFlag(kArbitrary)) {
                code = kKeyword;
                break;
            }
            // Direct distance: along the rubber line from the base point.
            OdGePoint3d base;
            if (!GetBasePoint(base))
                base = LastPointOfDrawing();
            point = AlongRubberLine(base, GetRubberLinePoint(), distance);
            havePoint = true;
        }
        if (havePoint) {
            if (IsPointWithinLimits(point)) {
                out = point;
                code = kNormal;
                break;
            }
            WriteText(GetValueCheckMessage(5));
            continue;
        }
        if (!invalidText.isEmpty())
            WriteText(invalidText);
        else
            WriteText(QStringLiteral("\n")
                      + (keywords ? Tr("Point or option keyword required.") : Tr("Invalid point.")));
    }
    if (CHmUserIOContext* context = GetActiveInputContext())
        context->handler = nullptr;
    return code;
}

int CHmUserIOImpl::GetPointRequest(const QString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                                   OdGePoint3d& out, OdEdInputTracker* tracker, const QString& invalidText,
                                   CHmTrackerList* further)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetPoint(this); });
    SetBasePoint(basePoint);
    // A value request (a number, a text) may have switched snapping off.
    EnableOsnapCalculation(true);
    if (!Database()) {
        Fire([this](CHmInputContextReactor* r) { r->EndGetPoint(kError, this, OdGePoint3d()); });
        EndInput();
        return kError;
    }
    CHmUserIOTracker rubber(tracker, this);
    OdGePoint3d kept = LastPointOfDrawing();
    if (basePoint)
        SetLastPointDirect(*basePoint);
    bool acceptRelease = false;
    if (further)
        for (CHmTracker* each : *further)
            if (each && each->GetName() == QLatin1String("CHmPickDragEnablerTracker"))
                acceptRelease = true;
    const int code = GetPointLoop(acceptRelease, prompt, defaultPoint, out, &rubber, invalidText, further);
    if (code == kNormal) {
        kept = out;
        if (auto* points = dynamic_cast<OdEdPointTracker*>(tracker))
            points->setValue(out);
    }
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
    const OdGePoint3d kept = LastPointOfDrawing();
    SetLastPointDirect(basePoint);
    SetBasePoint(&basePoint);
    CHmUserIOTracker wrapper(tracker, this);
    const int code = GetPointLoop(false, prompt, defaultPoint, out, &wrapper, invalidText, further);
    if (code != kNormal)
        SetLastPointDirect(kept);
    SetBasePoint(nullptr);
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
    Fire([this](CHmInputContextReactor* r) { r->BeginGetDistance(this); });
    EnableOsnapCalculation(true);
    const OdGePoint3d kept = LastPointOfDrawing();
    CHmUserIOTracker wrapper(tracker, this);
    const int code = DistanceLoop(prompt, defaultValue, basePoint, out, range, &wrapper, invalidText, further);
    SetLastPointDirect(kept);
    SetBasePoint(nullptr);
    Fire([&](CHmInputContextReactor* r) { r->EndGetDistance(code, this, out); });
    EndInput();
    return code;
}

int CHmUserIOImpl::DistanceLoop(const QString& prompt, const double* defaultValue, const OdGePoint3d* givenBase,
                                double& out, const double* range, CHmTracker* tracker, const QString& invalidText,
                                CHmTrackerList* further)
{
    const bool keywords = !m_keywords.IsEmpty();
    bool phase2 = givenBase != nullptr;
    OdGePoint3d base = givenBase ? *givenBase : OdGePoint3d();
    QString shown = prompt;
    if (givenBase)
        SetLastPointDirect(base);
    m_currentPrompt = prompt;
    auto refused = [&](double value) {
        return (value == 0.0 && HasFlag(kNoZero)) || (value < 0.0 && HasFlag(kNoNegative));
    };
    for (;;) {
        m_lastInputText.clear();
        if (phase2)
            SetBasePoint(&base);
        OdResBufPtr result = AcquireInput(shown, true, false, false, tracker, further);
        bool fromText = false;
        if (IsText(result.get())) {
            const QString text = CutTrailing(result->getString().qString());
            ReportInputCancelOrError(result.get());
            result = ProcessInputModifier(text, tracker, further, true);
            fromText = result->restype() == OdResBuf::kRtString;
        }
        const int type = result->restype();
        if (type == OdResBuf::kRtKeyword || type == OdResBuf::kRtCancel || type == OdResBuf::kRtError) {
            if (!fromText)
                ReportInputCancelOrError(result.get());
            if (type == OdResBuf::kRtKeyword)
                m_lastInputText = result->getString().qString();
            return type;
        }
        bool havePoint = false;
        bool haveNumber = false;
        OdGePoint3d point;
        double value = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            if (HmInputText::StringToPoint(text, phase2 ? base : LastPointOfDrawing(), point))
                havePoint = true;
            else if (HmInputText::StringToReal(text, value))
                haveNumber = true;
            else if (text.isEmpty()) {
                if (defaultValue) {
                    out = *defaultValue;
                    return kNormal;
                }
                if (HasFlag(kArbitrary) || !HasFlag(kNoNull))
                    return kKeyword;
            } else if (HasFlag(kArbitrary)) {
                return kKeyword;
            }
        } else if (IsPoint(type)) {
            point = result->getPoint3d();
            havePoint = true;
        } else if (IsNumber(type)) {
            ReportInputCancelOrError(result.get());
            value = Number(result.get());
            haveNumber = true;
        }
        if (haveNumber) {
            if (phase2 && value < 0.0 && HasFlag(kNoNegative) && !givenBase)
                value = -value;
            if (refused(value)) {
                WriteText(GetValueCheckMessage(2));
                continue;
            }
            if (range && !(range[0] <= value && range[1] >= value)) {
                const QString message = keywords ? Tr("Requires an number between %1 and %2, or option keyword.")
                                                 : Tr("Requires an number between %1 and %2.");
                WriteText(QStringLiteral("\n")
                          + message.arg(HmInputText::RealToString(range[0]), HmInputText::RealToString(range[1])));
                continue;
            }
            out = value;
            return kNormal;
        }
        if (havePoint && !phase2) {
            base = point;
            SetLastPointDirect(base);
            shown = Tr("Specify second point: ");
            m_currentPrompt = shown;
            phase2 = true;
            continue;
        }
        if (havePoint) {
            OdGePoint3d from = base;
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
        if (!invalidText.isEmpty())
            WriteText(invalidText);
        else if (!phase2)
            WriteText(QStringLiteral("\n")
                      + (keywords ? Tr("Requires valid numeric distance or two points, or option keyword.")
                                  : Tr("Requires valid numeric distance or two points.")));
        else
            WriteText(QStringLiteral("\n")
                      + (keywords ? Tr("Requires valid numeric distance or second point, or option keyword.")
                                  : Tr("Requires valid numeric distance or second point.")));
    }
}

// ---- angles and orientations ----------------------------------------------------------------------

int CHmUserIOImpl::GetAngleInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                 double& out, OdEdInputTracker* tracker, const QString& invalidText,
                                 CHmTrackerList* further)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetAngle(this); });
    const OdGePoint3d kept = LastPointOfDrawing();
    if (basePoint)
        SetLastPointDirect(*basePoint);
    CHmUserIOTracker wrapper(tracker, this);
    const int code = AngleLoop(false, prompt, defaultValue, basePoint, out, &wrapper, invalidText, further);
    if (basePoint && code != kNormal)
        SetLastPointDirect(kept);
    SetBasePoint(nullptr);
    Fire([&](CHmInputContextReactor* r) { r->EndGetAngle(code, this, out); });
    EndInput();
    return code;
}

int CHmUserIOImpl::GetOrientationInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                                       double& out, OdEdInputTracker* tracker, const QString& invalidText,
                                       CHmTrackerList* further)
{
    BeginInput();
    Fire([this](CHmInputContextReactor* r) { r->BeginGetOrientation(this); });
    const OdGePoint3d kept = LastPointOfDrawing();
    if (basePoint)
        SetLastPointDirect(*basePoint);
    CHmUserIOTracker wrapper(tracker, this);
    const int code = AngleLoop(true, prompt, defaultValue, basePoint, out, &wrapper, invalidText, further);
    if (basePoint && code != kNormal)
        SetLastPointDirect(kept);
    SetBasePoint(nullptr);
    Fire([&](CHmInputContextReactor* r) { r->EndGetOrientation(code, this, out); });
    EndInput();
    return code;
}

int CHmUserIOImpl::AngleLoop(bool orientation, const QString& prompt, const double* defaultValue,
                             const OdGePoint3d* givenBase, double& out, CHmTracker* tracker,
                             const QString& invalidText, CHmTrackerList* further)
{
    const bool keywords = !m_keywords.IsEmpty();
    bool phase2 = givenBase != nullptr;
    OdGePoint3d base = givenBase ? *givenBase : OdGePoint3d();
    QString shown = prompt;
    m_currentPrompt = prompt;
    // From the drawing's ANGBASE in the direction ANGDIR selects; an
    // orientation is measured from the working plane's x axis.
    auto finish = [&](double angle) {
        if (!orientation) {
            OdDbDatabase* db = Database();
            double angbase = 0.0;
            bool clockwise = false;
            try {
                if (db) {
                    angbase = db->getSysVar(OdString(u"ANGBASE"))->getDouble();
                    clockwise = db->getSysVar(OdString(u"ANGDIR"))->getInt32() == 1;
                }
            } catch (const OdError&) {
            }
            angle = clockwise ? angbase - angle : angle - angbase;
        }
        angle = std::fmod(angle, 2.0 * M_PI);
        if (angle < 0.0)
            angle += 2.0 * M_PI;
        out = angle;
        return kNormal;
    };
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
    for (;;) {
        m_lastInputText.clear();
        if (phase2)
            SetBasePoint(&base);
        OdResBufPtr result = AcquireInput(shown, true, false, false, tracker, further);
        bool fromText = false;
        if (IsText(result.get())) {
            const QString text = CutTrailing(result->getString().qString());
            ReportInputCancelOrError(result.get());
            result = ProcessInputModifier(text, tracker, further, true);
            fromText = result->restype() == OdResBuf::kRtString;
        }
        const int type = result->restype();
        if (type == OdResBuf::kRtKeyword || type == OdResBuf::kRtCancel || type == OdResBuf::kRtError) {
            if (!fromText)
                ReportInputCancelOrError(result.get());
            if (type == OdResBuf::kRtKeyword)
                m_lastInputText = result->getString().qString();
            return type;
        }
        OdGePoint3d point;
        double angle = 0.0;
        if (type == OdResBuf::kRtString) {
            const QString text = result->getString().qString();
            m_lastInputText = text;
            double distance = 0.0;
            if (HmInputText::StringToPoint(text, phase2 ? base : LastPointOfDrawing(), point)) {
                if (!phase2) {
                    base = point;
                    SetLastPointDirect(base);
                    shown = QStringLiteral("<b>") + Tr("Specify second point") + QStringLiteral("</b>&raquo;");
                    phase2 = true;
                    continue;
                }
                return finish(direction(base, point));
            }
            if ((!phase2 || givenBase) && HmInputText::StringToAngle(text, angle))
                return finish(angle);
            if (phase2 && HmInputText::StringToReal(text, distance))
                return finish(direction(base, AlongRubberLine(base, GetRubberLinePoint(), distance)));
            if (text.isEmpty()) {
                if (defaultValue) {
                    out = *defaultValue;
                    return kNormal;
                }
                if (HasFlag(kArbitrary) || !HasFlag(kNoNull))
                    return kKeyword;
            } else if (HasFlag(kArbitrary)) {
                return kKeyword;
            }
        } else if (IsPoint(type)) {
            point = result->getPoint3d();
            if (!phase2) {
                base = point;
                SetLastPointDirect(base);
                shown = QStringLiteral("<b>") + Tr("Specify second point") + QStringLiteral("</b>&raquo;");
                phase2 = true;
                continue;
            }
            return finish(direction(base, point));
        } else if (IsNumber(type)) {
            ReportInputCancelOrError(result.get());
            // Numbers from programs are in the drawing's angular units (degrees).
            return finish(Number(result.get()) * M_PI / 180.0);
        }
        if (!invalidText.isEmpty())
            WriteText(invalidText);
        else if (!phase2)
            WriteText(QStringLiteral("\n")
                      + (keywords ? Tr("Requires valid numeric angle or two points, or option keyword.")
                                  : Tr("Requires valid numeric angle or two points.")));
        else
            WriteText(QStringLiteral("\n")
                      + (keywords ? Tr("Requires valid numeric angle or second point, or option keyword.")
                                  : Tr("Requires valid numeric angle or second point.")));
    }
}
