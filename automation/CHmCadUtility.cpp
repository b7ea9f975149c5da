/*
 * Answers automation calls that turn angles and distances into text and back, move points between
 * coordinate systems and ask the user for values. The methods do their work inside Bound, which
 * supplies the document's drawing; the requests go through Ask, which checks the prompt, finds the
 * document's input object and turns its code into an HRESULT. The input object is shared state:
 * InitializeUserInput stores bits and keywords in it, the requests run on it and GetInput reads
 * its last text. Members ties names and numbers to handlers that unpack the arguments, call the
 * method and pack its result.
 */
#include "automation/CHmCadUtility.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/HmUserRequest.h"
#include "dispatch/HmPointConversion.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "input/CHmUserIOImpl.h"
#include "properties/CHmPropertyUnits.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The context is the class name although the callers include free functions, so their texts are
// all looked up in one group. The %1 and %2 marks are filled in after the lookup, because the
// lookup needs the unchanged source text.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCadUtility", text);
}

// The answer of a request: the value, a keyword or Enter (S_FALSE), or the
// user's cancel, which a client must not take for a value.
HRESULT Answer(int code)
{
    switch (code) {
    case CHmUserIOImpl::kNormal: return S_OK;
    case CHmUserIOImpl::kCancel: return HmCadRefuse(E_ABORT, Tr("The input was cancelled."));
    case CHmUserIOImpl::kError: return HmCadRefuse(E_FAIL, Tr("The input failed."));
    // S_FALSE is a success code in COM, so a client that only tests for failure goes on; it has to
    // compare with S_OK to learn that no plain value was given.
    default: return S_FALSE;
    }
}

// The view of the active viewport: the model's current viewport record, or
// on a sheet the layout's active viewport (the sheet's own when the user
// works on the paper).
OdDbObjectPtr ActiveView(OdDbDatabase& database)
{
    // An unset id yields a null pointer rather than an attempt to open it, and both callers test
    // for that before they use the view.
    const OdDbObjectId id = database.activeViewportId();
    return id.isNull() ? OdDbObjectPtr() : id.openObject();
}

// Display coordinates to the world: the display system has its origin at the
// view's target, its z axis towards the viewer and its x axis along the
// screen's, so a twisted view turns it with the picture.
HRESULT DisplayToWorld(OdDbDatabase& database, OdGeMatrix3d& matrix)
{
    const OdDbObjectPtr view = ActiveView(database);
    // The view is read through a protocol extension, so the same call works for the model's
    // viewport record and for a viewport on a sheet, which are different classes.
    const OdAbstractViewPEPtr protocol = OdAbstractViewPE::cast(view.get());
    if (view.isNull() || protocol.isNull())
        return HmCadRefuse(E_FAIL, Tr("The drawing has no active view."));
    matrix = protocol->eyeToWorld(view.get());
    return S_OK;
}

// Paper-space display coordinates to the world: a point on the sheet maps
// through the active viewport's scale and view centre to its display system
// and on into the model. While the user works on the paper itself, the
// sheet's display coordinates are the paper's.
HRESULT SheetToWorld(OdDbDatabase& database, OdGeMatrix3d& matrix)
{
    const OdDbObjectPtr view = ActiveView(database);
    const OdDbViewportPtr viewport = OdDbViewport::cast(view.get());
    // With TILEMODE on, the model tab is current and there is no sheet to convert from. The cast
    // also gives null when the active view is not a sheet viewport.
    if (database.getTILEMODE() || viewport.isNull())
        return HmCadRefuse(E_FAIL, Tr("No viewport of a sheet is active."));
    const OdDbLayoutPtr layout = OdDbLayout::cast(database.currentLayoutId().openObject());
    // Either test marks the sheet's own viewport: the number 1, or being the one the layout names
    // as its overall viewport. The second still holds when the number is not 1. Paper coordinates
    // are then the answer as they are.
    if (viewport->number() == 1 || (!layout.isNull() && layout->overallVportId() == viewport->objectId())) {
        matrix = OdGeMatrix3d::kIdentity;
        return S_OK;
    }
    const OdAbstractViewPEPtr protocol = OdAbstractViewPE::cast(viewport.get());
    // Written as a negated "greater than", so a NaN height is refused along with zero and negative
    // ones. Both heights must be positive because their quotient is the scale below: a zero
    // divisor has no quotient, and a zero scale would give a matrix that TranslateCoordinates
    // cannot invert.
    if (protocol.isNull() || !(viewport->height() > 0) || !(viewport->viewHeight() > 0))
        return HmCadRefuse(E_FAIL, Tr("The active viewport shows no view."));
    const OdGePoint3d centre = viewport->centerPoint();
    const OdGePoint2d viewCentre = viewport->viewCenter();
    // Three steps lead from the sheet to the viewport's display system: move the viewport's centre
    // to the origin, scale, then move the origin to the view centre. The scaling is about the
    // origin, so it has to come between the two moves.
    OdGeMatrix3d toSheetCentre, scale, toViewCentre;
    toSheetCentre.setTranslation(OdGeVector3d(-centre.x, -centre.y, -centre.z));
    scale.setToScaling(viewport->viewHeight() / viewport->height());
    toViewCentre.setTranslation(OdGeVector3d(viewCentre.x, viewCentre.y, 0));
    // The rightmost matrix acts first. With a viewport 100 high at (200,150) showing a view 500
    // high centred on (10,20), the scale is 5: the sheet point (210,150) becomes (10,0), then
    // (50,0), then (60,20) in display coordinates, which eyeToWorld takes into the model.
    matrix = protocol->eyeToWorld(viewport.get()) * toViewCentre * scale * toSheetCentre;
    return S_OK;
}

// A base point: none when the argument is left out.
HRESULT BasePoint(const CHmDispVariant& value, OdGePoint3d& point, bool& given)
{
    // When the argument is absent the point is left untouched and the call succeeds, so callers
    // must look at the flag before they use the point. An argument that is present but does not
    // convert is a failure, not a missing base.
    given = !value.IsAbsent();
    return given ? VariantToPoint(value, point) : S_OK;
}

// Both ends are included. The two unit ranges are offset by one: 0 is an angle unit but no linear
// one, and 5 is a linear unit but no angle one.
bool LinearUnit(int32_t unit) { return unit >= 1 && unit <= 5; }
bool AngularUnit(int32_t unit) { return unit >= 0 && unit <= 4; }
bool Precision(int32_t precision) { return precision >= 0 && precision <= 8; }

} // namespace

// The common entry to the drawing. Methods that need no drawing, such as the unit conversions,
// pass through it as well, so that they share one treatment of m_document.
HRESULT CHmCadUtility::Bound(const std::function<HRESULT(OdDbDatabase&)>& body) const
{
    return HmWithDocumentDrawing(m_document, body);
}

// Runs one user request: the caller's function gets the input object and the prompt text and
// returns the input's code, which Answer translates. Values travel outside that code, through the
// pointers the function has captured.
HRESULT CHmCadUtility::Ask(const CHmDispVariant& prompt,
                           const std::function<int(CHmUserIOImpl&, const QString&)>& request)
{
    return Bound([&](OdDbDatabase&) {
        // Only a string or a left-out prompt is accepted; a number is refused here and not turned
        // into text. This happens before the user is asked anything.
        if (!prompt.IsAbsent() && prompt.Type() != VT_BSTR)
            return E_INVALIDARG;
        CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
        if (!input)
            return E_FAIL;
        // A left-out prompt reaches the request as an empty string.
        const QString text = prompt.Type() == VT_BSTR ? prompt.Text() : QString();
        return Answer(HmRunUserRequest(m_document, [&] { return request(*input, text); }));
    });
}

// ---- units ------------------------------------------------------------------------------------

HRESULT CHmCadUtility::AngleToReal(const QString& angle, int32_t unit, double* value)
{
    // The first pair of constructor arguments describes lengths and the second pair angles, as the
    // four conversions show by where they put the unit. Only the angle pair matters to ParseAngle;
    // the 2 and 4 just fill the length places.
    return Bound([&](OdDbDatabase&) {
        if (!AngularUnit(unit))
            return HmCadRefuse(E_INVALIDARG, Tr("%1 is no angle unit.").arg(unit));
        // A text that is no angle is refused, never read as 0.
        if (!CHmPropertyUnits(2, 4, unit, 8).ParseAngle(angle, *value))
            return HmCadRefuse(E_INVALIDARG, Tr("\"%1\" is no angle.").arg(angle));
        return S_OK;
    });
}

// The unit and the precision are checked together, so the refusal names both values and leaves
// open which one was wrong. The text is not written in that case.
HRESULT CHmCadUtility::AngleToString(double angle, int32_t unit, int32_t precision, QString* text)
{
    return Bound([&](OdDbDatabase&) {
        if (!AngularUnit(unit) || !Precision(precision))
            return HmCadRefuse(E_INVALIDARG, Tr("%1 is no angle unit or %2 no precision.").arg(unit).arg(precision));
        *text = CHmPropertyUnits(2, 4, unit, precision).FormatAngle(angle);
        return S_OK;
    });
}

// The counterpart of AngleToReal for lengths: here the unit goes into the first constructor place
// and the angle pair is filled with zeros. Text that does not parse is refused with the text
// quoted in the message.
HRESULT CHmCadUtility::DistanceToReal(const QString& distance, int32_t unit, double* value)
{
    return Bound([&](OdDbDatabase&) {
        if (!LinearUnit(unit))
            return HmCadRefuse(E_INVALIDARG, Tr("%1 is no distance unit.").arg(unit));
        if (!CHmPropertyUnits(unit, 8, 0, 0).ParseLength(distance, *value))
            return HmCadRefuse(E_INVALIDARG, Tr("\"%1\" is no distance.").arg(distance));
        return S_OK;
    });
}

// Unit 0 is refused here although AngleToString accepts it, because lengths have their own range.
// The precision range of 0 to 8 is the same for both.
HRESULT CHmCadUtility::RealToString(double value, int32_t unit, int32_t precision, QString* text)
{
    return Bound([&](OdDbDatabase&) {
        if (!LinearUnit(unit) || !Precision(precision))
            return HmCadRefuse(E_INVALIDARG,
                               Tr("%1 is no distance unit or %2 no precision.").arg(unit).arg(precision));
        *text = CHmPropertyUnits(unit, precision, 0, 0).FormatLength(value);
        return S_OK;
    });
}

// ---- geometry ---------------------------------------------------------------------------------

HRESULT CHmCadUtility::TranslateCoordinates(const CHmDispVariant& point, int32_t from, int32_t to,
                                            int32_t displacement, const CHmDispVariant& normal,
                                            CHmDispVariant* result)
{
    return Bound([&](OdDbDatabase& database) -> HRESULT {
        // The matrix from a system to the world, in the Document's own drawing.
        const auto toWorld = [&](int32_t system, OdGeMatrix3d& matrix) -> HRESULT {
            // Starting from identity makes the world case complete without further work.
            matrix = OdGeMatrix3d::kIdentity;
            switch (system) {
            case acWorld:
                return S_OK;
            case acUCS: {
                // Only the origin and two axes are read from the drawing; the third is their cross
                // product, which keeps the system right-handed. For x = (0,1,0) and y = (-1,0,0)
                // it comes out as (0,0,1).
                const OdGeVector3d x = database.getUCSXDIR(), y = database.getUCSYDIR();
                matrix.setCoordSystem(database.getUCSORG(), x, y, x.crossProduct(y));
                return S_OK;
            }
            case acDisplayDCS:
                return DisplayToWorld(database, matrix);
            case acPaperSpaceDCS:
                return SheetToWorld(database, matrix);
            case acOCS: {
                // The zero start value lets a left-out normal fall into the same refusal as an
                // explicit zero vector. The normal is looked at only when one of the two systems
                // is acOCS; for other pairs it may be missing.
                OdGePoint3d read(0, 0, 0);
                if (!normal.IsAbsent()) {
                    // A normal that does not read is the client's error.
                    const HRESULT hr = VariantToPoint3d(normal, read);
                    if (HmFailed(hr))
                        return hr;
                }
                const OdGeVector3d axis = read.asVector();
                if (axis.isZeroLength())
                    return HmCadRefuse(E_INVALIDARG, Tr("An object coordinate system needs a normal."));
                matrix = OdGeMatrix3d::planeToWorld(axis);
                return S_OK;
            }
            default:
                return HmCadRefuse(E_FAIL, Tr("%1 is no coordinate system.").arg(system));
            }
        };
        // Equal systems need no matrix, so the value goes back as it came, without being read as a
        // point and without looking up the system.
        if (from == to) {
            *result = point;
            return S_OK;
        }
        OdGeMatrix3d fromMatrix, toMatrix;
        // The source system is resolved first, and its failure is the one reported; the target is
        // then not looked at.
        HRESULT hr = toWorld(from, fromMatrix);
        if (HmSucceeded(hr))
            hr = toWorld(to, toMatrix);
        if (HmFailed(hr))
            return hr;
        // The route is always through the world: out of the source system, then into the target by
        // the inverse of its matrix. With this order of factors fromMatrix acts first.
        const OdGeMatrix3d transform = toMatrix.inverse() * fromMatrix;
        OdGePoint3d given;
        // A displacement is transformed as a vector, so origins do not count and only rotation and
        // scale act. From a UCS that is merely shifted to (10,0,0), the point (1,2,0) becomes
        // (11,2,0) in the world, while the displacement (1,2,0) stays (1,2,0).
        if (displacement) {
            if (HmFailed(hr = VariantToPoint3d(point, given)))
                return hr;
            return VectorToVariant(*result, transform * given.asVector());
        }
        if (HmFailed(hr = VariantToPoint(point, given)))
            return hr;
        return Point3dToVariant(*result, transform * given);
    });
}

HRESULT CHmCadUtility::AngleFromXAxis(const CHmDispVariant& start, const CHmDispVariant& end, double* angle)
{
    return Bound([&](OdDbDatabase&) {
        OdGePoint3d from, to;
        HRESULT hr = VariantToPoint(start, from);
        if (HmSucceeded(hr))
            hr = VariantToPoint(end, to);
        if (HmFailed(hr))
            return hr;
        // The angle is measured in space, so a difference in z counts too. As it carries no sign,
        // the directions (0,1,0) and (0,-1,0) both give pi/2, and a client that needs the side
        // must compare the y values itself.
        const OdGeVector3d direction = to - from;
        if (direction.isZeroLength())
            return HmCadRefuse(E_INVALIDARG, Tr("Two equal points give no direction."));
        // Unsigned, from 0 to pi.
        *angle = direction.angleTo(OdGeVector3d(1, 0, 0));
        return S_OK;
    });
}

// The angle is in radians and turns in the xy plane of the coordinates given; z is carried over.
// From (1,2,5) with angle pi/2 and distance 3 the result is (1,5,5). A negative distance goes the
// opposite way.
HRESULT CHmCadUtility::PolarPoint(const CHmDispVariant& point, double angle, double distance,
                                  CHmDispVariant* result)
{
    return Bound([&](OdDbDatabase&) {
        OdGePoint3d from;
        const HRESULT hr = VariantToPoint(point, from);
        if (HmFailed(hr))
            return hr;
        return Point3dToVariant(*result, OdGePoint3d(from.x + std::cos(angle) * distance,
                                                     from.y + std::sin(angle) * distance, from.z));
    });
}

// ---- requests ---------------------------------------------------------------------------------

HRESULT CHmCadUtility::InitializeUserInput(int32_t bits, const CHmDispVariant& keywords)
{
    return Bound([&](OdDbDatabase&) {
        CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
        if (!input)
            return E_FAIL;
        QStringList names;
        const auto& array = keywords.ArrayValue();
        // Anything but an array of strings, a left-out argument included, leaves the list empty,
        // and the call below then sets an empty list.
        if (keywords.Type() == (VT_ARRAY | VT_BSTR) && array) {
            // The bounds are asked for because a client's array need not start at 0: bounds 1 to 3
            // give three names. An upper bound below the lower one, as in these start values,
            // makes the loop run zero times.
            int32_t lower = 0, upper = -1;
            HRESULT hr = array->GetLBound(1, lower);
            if (HmSucceeded(hr))
                hr = array->GetUBound(1, upper);
            for (int32_t index = lower; HmSucceeded(hr) && index <= upper; ++index) {
                CHmDispVariant name;
                if (HmSucceeded(hr = array->GetElement(index, name)))
                    names << name.Text();
            }
            // A failed bound or element returns before the input object is touched, so it never
            // receives part of a list.
            if (HmFailed(hr))
                return hr;
        }
        // The cast keeps the bit pattern of a signed argument, so -1 arrives with all 32 bits set.
        input->SetKeywordLists(uint32_t(bits), names, names);
        return S_OK;
    });
}

HRESULT CHmCadUtility::GetInteger(const CHmDispVariant& prompt, int32_t* value)
{
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        // The request fills a local int that is copied out whatever the code was; it starts at 0,
        // so the client's value is defined even if the request writes nothing.
        int out = 0;
        const int code = input.GetIntegerInput(text, nullptr, out, nullptr, nullptr, QString(), nullptr);
        *value = out;
        return code;
    });
}

// The request writes straight into the caller's variable. Through the member table that variable
// starts at 0, and it is thrown away if the request is cancelled.
HRESULT CHmCadUtility::GetReal(const CHmDispVariant& prompt, double* value)
{
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        return input.GetRealInput(text, nullptr, *value, nullptr, nullptr, QString(), nullptr);
    });
}

// Starts no request and does not wait for the user: it hands over the text the input object holds
// from its last input.
HRESULT CHmCadUtility::GetInput(QString* text)
{
    return Bound([&](OdDbDatabase&) {
        CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
        if (!input)
            return E_FAIL;
        *text = input->GetLastInputText().qstring();
        return S_OK;
    });
}

HRESULT CHmCadUtility::GetKeyword(const CHmDispVariant& prompt, QString* keyword)
{
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        return input.GetKeywordInput(text, QString(), *keyword, nullptr, nullptr);
    });
}

HRESULT CHmCadUtility::GetString(int32_t hasSpaces, const CHmDispVariant& prompt, QString* value)
{
    // Any value other than 0 turns spaces on, which covers both 1 and the -1 that automation uses
    // for True.
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        return input.GetStringInput(hasSpaces != 0, text, QString(), *value, nullptr, nullptr);
    });
}

// The base is read before the request starts, so a bad one is refused without troubling the user.
// The refusal is returned from inside Bound, like the other answers of this class.
HRESULT CHmCadUtility::GetAngle(const CHmDispVariant& base, const CHmDispVariant& prompt, double* angle)
{
    OdGePoint3d point;
    bool given = false;
    if (HmFailed(BasePoint(base, point, given)))
        return Bound([](OdDbDatabase&) { return E_INVALIDARG; });
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        // A null pointer tells the request that there is no base point; passing the untouched
        // point instead would make it look like a real one.
        return input.GetAngleInput(text, nullptr, given ? &point : nullptr, *angle, nullptr, QString(), nullptr);
    });
}

// Unlike the other requests with a base, this one requires it: the argument goes directly to
// VariantToPoint with no test for absence, and the member table asks for at least one argument.
HRESULT CHmCadUtility::GetCorner(const CHmDispVariant& base, const CHmDispVariant& prompt, CHmDispVariant* corner)
{
    OdGePoint3d point;
    if (HmFailed(VariantToPoint(base, point)))
        return Bound([](OdDbDatabase&) { return E_INVALIDARG; });
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        OdGePoint3d out;
        const int code = input.GetPointInput(text, nullptr, point, out, nullptr, QString(), nullptr);
        // The corner is written only for a real point. After a keyword or Enter the client gets
        // S_FALSE and its variant is left as it was.
        if (code == CHmUserIOImpl::kNormal)
            Point3dToVariant(*corner, out);
        return code;
    });
}

HRESULT CHmCadUtility::GetDistance(const CHmDispVariant& base, const CHmDispVariant& prompt, double* distance)
{
    OdGePoint3d point;
    bool given = false;
    if (HmFailed(BasePoint(base, point, given)))
        return Bound([](OdDbDatabase&) { return E_INVALIDARG; });
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        return input.GetDistanceInput(text, nullptr, given ? &point : nullptr, *distance, nullptr, nullptr,
                                      QString(), nullptr);
    });
}

// Takes its base just as GetAngle does and differs only in the input call that it makes.
HRESULT CHmCadUtility::GetOrientation(const CHmDispVariant& base, const CHmDispVariant& prompt, double* angle)
{
    OdGePoint3d point;
    bool given = false;
    if (HmFailed(BasePoint(base, point, given)))
        return Bound([](OdDbDatabase&) { return E_INVALIDARG; });
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        return input.GetOrientationInput(text, nullptr, given ? &point : nullptr, *angle, nullptr, QString(),
                                         nullptr);
    });
}

HRESULT CHmCadUtility::GetPoint(const CHmDispVariant& base, const CHmDispVariant& prompt, CHmDispVariant* point)
{
    OdGePoint3d from;
    bool given = false;
    if (HmFailed(BasePoint(base, from, given)))
        return Bound([](OdDbDatabase&) { return E_INVALIDARG; });
    return Ask(prompt, [&](CHmUserIOImpl& input, const QString& text) {
        OdGePoint3d out;
        const int code =
            input.GetPointRequest(text, nullptr, given ? &from : nullptr, out, nullptr, QString(), nullptr);
        // As in GetCorner, the output is set only when a point was entered, so the initial value
        // of the local point never reaches the client as an answer.
        if (code == CHmUserIOImpl::kNormal)
            Point3dToVariant(*point, out);
        return code;
    });
}

// Writes the message and returns at once; it neither asks for input nor goes through Ask, so it
// cannot answer S_FALSE or a cancel.
HRESULT CHmCadUtility::Prompt(const QString& message)
{
    return Bound([&](OdDbDatabase&) {
        CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
        if (!input)
            return E_FAIL;
        input->WriteText(message);
        return S_OK;
    });
}

HRESULT CHmCadUtility::get_Application(CHmDispatchPtr* application)
{
    return Bound([&](OdDbDatabase&) {
        // The stored function supplies the application when there is one; otherwise the general
        // helper is called with a null first argument.
        return m_application ? m_application(application) : HmApplicationProperty(nullptr, application);
    });
}

// ---- the member table -------------------------------------------------------------------------

namespace {

typedef CHmCadUtility U;
// The common shape of the table's handlers. The object is passed in and not captured, which lets
// one table serve all instances.
typedef std::function<HRESULT(U&, const CHmDispArgs&, CHmDispVariant&)> Call;

// Arguments read in order; the first that does not convert is the answer.
template <class T>
HRESULT Read(const CHmDispArgs& args, size_t index, T& out)
{
    return HmFromVariant(args[index], out);
}

// Adapts a method with a typed output to that shape. The value starts as 0 or an empty string and
// is packed into the result only on success; after a cancel, with E_ABORT, the result stays
// untouched.
template <class V>
Call Returning(std::function<HRESULT(U&, const CHmDispArgs&, V*)> member)
{
    // The member is captured by copy because the handler lives on in the table long after this
    // function has returned.
    return [member](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        V value{};
        const HRESULT hr = member(self, args, &value);
        if (HmSucceeded(hr))
            result = HmToVariant(value);
        return hr;
    };
}

} // namespace

// The table is built on the first call and then shared for the life of the program. Nothing in it
// may depend on a particular object, as later instances get the same table.
const CHmMemberTable& CHmCadUtility::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadUtility"));
        CHmMemberTableBuilder<U> b(members);
        // After the name come the member's number and the fewest and most arguments it takes.
        // Clients may call by number, so existing numbers must stay as they are when members are
        // added.
        b.Method("AngleToReal", 1, 2, 2, Returning<double>([](U& self, const CHmDispArgs& args, double* value) {
             QString text;
             int32_t unit = 0;
             HRESULT hr = Read(args, 0, text);
             if (HmSucceeded(hr))
                 hr = Read(args, 1, unit);
             // Arguments are converted from left to right and the method is called only if all of
             // them succeed; otherwise the first failure is returned.
             return HmFailed(hr) ? hr : self.AngleToReal(text, unit, value);
         }))
            .Method("AngleToString", 2, 3, 3,
                    Returning<QString>([](U& self, const CHmDispArgs& args, QString* text) {
                        double angle = 0;
                        int32_t unit = 0, precision = 0;
                        HRESULT hr = Read(args, 0, angle);
                        if (HmSucceeded(hr))
                            hr = Read(args, 1, unit);
                        if (HmSucceeded(hr))
                            hr = Read(args, 2, precision);
                        return HmFailed(hr) ? hr : self.AngleToString(angle, unit, precision, text);
                    }))
            .Method("DistanceToReal", 3, 2, 2,
                    Returning<double>([](U& self, const CHmDispArgs& args, double* value) {
                        QString text;
                        int32_t unit = 0;
                        HRESULT hr = Read(args, 0, text);
                        if (HmSucceeded(hr))
                            hr = Read(args, 1, unit);
                        return HmFailed(hr) ? hr : self.DistanceToReal(text, unit, value);
                    }))
            .Method("RealToString", 4, 3, 3,
                    Returning<QString>([](U& self, const CHmDispArgs& args, QString* text) {
                        double value = 0;
                        int32_t unit = 0, precision = 0;
                        HRESULT hr = Read(args, 0, value);
                        if (HmSucceeded(hr))
                            hr = Read(args, 1, unit);
                        if (HmSucceeded(hr))
                            hr = Read(args, 2, precision);
                        return HmFailed(hr) ? hr : self.RealToString(value, unit, precision, text);
                    }))
            .Method("TranslateCoordinates", 5, 4, 5,
                    [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        // The point and the normal are passed on unconverted, since how the point
                        // is read depends on the displacement argument and the normal may be
                        // absent. With a minimum of 4 and a maximum of 5, args[4] is used even
                        // when the client left it out.
                        int32_t from = 0, to = 0, displacement = 0;
                        HRESULT hr = Read(args, 1, from);
                        if (HmSucceeded(hr))
                            hr = Read(args, 2, to);
                        if (HmSucceeded(hr))
                            hr = Read(args, 3, displacement);
                        return HmFailed(hr) ? hr
                                            : self.TranslateCoordinates(args[0], from, to, displacement, args[4],
                                                                        &result);
                    })
            .Method("InitializeUserInput", 6, 1, 2,
                    [](U& self, const CHmDispArgs& args, CHmDispVariant&) {
                        int32_t bits = 0;
                        const HRESULT hr = Read(args, 0, bits);
                        return HmFailed(hr) ? hr : self.InitializeUserInput(bits, args[1]);
                    })
            .Method("GetInteger", 7, 0, 1, Returning<int32_t>([](U& self, const CHmDispArgs& args, int32_t* value) {
                        return self.GetInteger(args[0], value);
                    }))
            .Method("GetReal", 8, 0, 1, Returning<double>([](U& self, const CHmDispArgs& args, double* value) {
                        return self.GetReal(args[0], value);
                    }))
            .Method("GetInput", 9, 0, 0,
                    Returning<QString>([](U& self, const CHmDispArgs&, QString* text) { return self.GetInput(text); }))
            .Method("GetKeyword", 10, 0, 1,
                    Returning<QString>([](U& self, const CHmDispArgs& args, QString* keyword) {
                        return self.GetKeyword(args[0], keyword);
                    }))
            .Method("GetString", 11, 1, 2, Returning<QString>([](U& self, const CHmDispArgs& args, QString* text) {
                        int32_t spaces = 0;
                        const HRESULT hr = Read(args, 0, spaces);
                        return HmFailed(hr) ? hr : self.GetString(spaces, args[1], text);
                    }))
            .Method("GetAngle", 12, 0, 2, Returning<double>([](U& self, const CHmDispArgs& args, double* angle) {
                        return self.GetAngle(args[0], args[1], angle);
                    }))
            .Method("AngleFromXAxis", 13, 2, 2,
                    Returning<double>([](U& self, const CHmDispArgs& args, double* angle) {
                        return self.AngleFromXAxis(args[0], args[1], angle);
                    }))
            .Method("GetCorner", 14, 1, 2,
                    [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        // The method fills a variant itself, so the handler passes the result
                        // directly and does without Returning. The other members that yield points
                        // do the same.
                        return self.GetCorner(args[0], args[1], &result);
                    })
            .Method("GetDistance", 15, 0, 2,
                    Returning<double>([](U& self, const CHmDispArgs& args, double* distance) {
                        return self.GetDistance(args[0], args[1], distance);
                    }))
            .Method("GetOrientation", 16, 0, 2,
                    Returning<double>([](U& self, const CHmDispArgs& args, double* angle) {
                        return self.GetOrientation(args[0], args[1], angle);
                    }))
            .Method("GetPoint", 17, 0, 2,
                    [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        return self.GetPoint(args[0], args[1], &result);
                    })
            .Method("PolarPoint", 18, 3, 3,
                    [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        double angle = 0, distance = 0;
                        HRESULT hr = Read(args, 1, angle);
                        if (HmSucceeded(hr))
                            hr = Read(args, 2, distance);
                        return HmFailed(hr) ? hr : self.PolarPoint(args[0], angle, distance, &result);
                    })
            .Method("Prompt", 21, 1, 1,
                    [](U& self, const CHmDispArgs& args, CHmDispVariant&) {
                        QString message;
                        const HRESULT hr = Read(args, 0, message);
                        return HmFailed(hr) ? hr : self.Prompt(message);
                    })
            .Get("Application", 28, &U::get_Application);
        // Further members join the same table before it is returned, so their names and numbers
        // must not collide with those above.
        AddMoreMembers(members);
        return members;
    }();
    return table;
}
