// The Add members of a space or a block beyond lines and circles: each
// reads its arguments, refuses what would make no entity the drawing can
// keep (with the reason), and appends the entity through AddEntity, so it
// gets the drawing's current layer, colour and styles and one undo step.
// Angles are radians, points arrays of reals as everywhere else.

#include "automation/CHmCadObjects.h"

#include "dispatch/HmPointConversion.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDb3dPolyline.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdDbXline.h"
#include "drawing/OdError.h"

#include <cmath>
#include <set>

namespace {

// Pairs E_INVALIDARG with the reason, so a rejected argument in this file returns that one code,
// while a failed conversion keeps the code its converter gave.
HRESULT Refuse(const QString& text) { return HmCadRefuse(E_INVALIDARG, text); }

// Forwards to the shared reader defined below the namespace, so the members here apply the same
// finite-coordinate rule as other callers of HmCadReadPoint.
HRESULT ReadPoint(const CHmDispVariant& value, OdGePoint3d& point)
{
    return HmCadReadPoint(value, point);
}

HRESULT ReadReal(const CHmDispVariant& value, double& number)
{
    return HmCadReadReal(value, number);
}

// A flat array of reals, by value or by reference, whose count is a
// multiple of per and makes at least least tuples of them.
HRESULT ReadCoordinates(const CHmDispVariant& given, int per, int least, std::vector<double>& reals)
{
    // Only one level of reference is followed. A by-reference value without a target is used as it
    // stands and then has to pass the array test itself.
    const CHmDispVariant& value = given.Type() & VT_BYREF && given.Target() ? *given.Target() : given;
    const std::shared_ptr<CHmSafeArray> array = value.Type() & VT_ARRAY ? value.ArrayValue() : nullptr;
    // The null test comes first because array stays null for a value that is not an array. Arrays
    // of two or more dimensions are refused as well, so a table of points has to be flattened by
    // the client.
    if (!array || array->Dimensions() != 1)
        return Refuse(QStringLiteral("The coordinates are an array of reals."));
    reals.clear();
    for (const CHmDispVariant& element : array->Elements()) {
        // Elements are converted one by one, so an array of integers or of variants passes as long
        // as each element converts to a real. On a refusal reals may already hold the elements
        // before the bad one, so callers must not use it after a failure.
        CHmDispVariant real;
        if (HmFailed(element.ChangeType(real, VT_R8)) || !std::isfinite(real.Real()))
            return Refuse(QStringLiteral("The coordinates are an array of finite reals."));
        reals.push_back(real.Real());
    }
    // With per 3 and least 2, 7 reals fail the remainder test, 3 reals fail the minimum of 6, and
    // 6 pass. An empty array has remainder 0 but falls below the minimum, which is why callers may
    // read the first point without a test of their own.
    if (reals.size() % size_t(per) != 0 || reals.size() < size_t(per * least))
        return Refuse(QStringLiteral("The coordinates are %1 reals a point, at least %2 points.").arg(per).arg(least));
    return S_OK;
}

// Expects three reals a point, as ReadCoordinates leaves them with per 3. The bound i + 2 < size
// needs no unsigned subtraction, so an empty vector gives no points instead of wrapping around;
// six reals give points at i = 0 and i = 3.
OdGePoint3dArray PointsOf(const std::vector<double>& reals)
{
    OdGePoint3dArray points;
    for (size_t i = 0; i + 2 < reals.size(); i += 3)
        points.push_back(OdGePoint3d(reals[i], reals[i + 1], reals[i + 2]));
    return points;
}

// A text the drawing keeps on one line: no control characters.
HRESULT ReadText(const CHmDispVariant& value, QString& text)
{
    const HRESULT hr = HmFromVariant(value, text);
    if (HmFailed(hr))
        return hr;
    // Tabs are control characters too and are refused here. An empty text passes, since the loop
    // finds nothing to object to.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return Refuse(QStringLiteral("A single-line text holds no line breaks or other control characters."));
    return S_OK;
}

// Appends a vertex at each point, once the polyline is in the drawing.
template <class Vertex, class Polyline>
std::function<HRESULT(OdDbDatabase&, OdDbBlockTableRecord&)> VerticesOf(Polyline& polyline,
                                                                         const OdGePoint3dArray& points)
{
    // The points are copied into the closure but the polyline is held by reference, so the caller
    // has to keep its smart pointer alive until AddEntity has run the step. Vertices are appended
    // in array order, which fixes the direction of the polyline.
    return [&polyline, points](OdDbDatabase&, OdDbBlockTableRecord&) {
        for (const OdGePoint3d& point : points) {
            OdSmartPtr<Vertex> vertex = Vertex::createObject();
            vertex->setPosition(point);
            polyline.appendVertex(vertex.get());
        }
        return S_OK;
    };
}

// Whether the block target is reached from the block inserted, itself or
// through the references inside it: inserting would make a block that
// holds itself.
bool Reaches(const OdDbObjectId& inserted, const OdDbObjectId& target, std::set<OdDbObjectId>& seen)
{
    // Tested before the visited set, so a block inserted into itself is found at once, without
    // opening anything.
    if (inserted == target)
        return true;
    // A block seen before needs no second walk: its earlier visit either found nothing or is still
    // running further up the recursion. If A refers to B and C and both refer to D, D is walked
    // once. This also ends the recursion when the drawing already holds a cycle.
    if (!seen.insert(inserted).second)
        return false;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserted.openObject().get());
    // An id that does not open as a block contains nothing, so it cannot lead to the target.
    if (block.isNull())
        return false;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        if (const OdDbBlockReference* reference = OdDbBlockReference::cast(it->entity().get()).get())
            if (Reaches(reference->blockTableRecord(), target, seen))
                return true;
    return false;
}

} // namespace

HRESULT HmCadReadPoint(const CHmDispVariant& value, OdGePoint3d& point)
{
    // A value that cannot be read as a point returns the converter's own failure code. Only a
    // converted point goes on to the finite test.
    const HRESULT hr = VariantToPoint(value, point);
    if (HmFailed(hr))
        return hr;
    // An infinite or NaN coordinate would slip past later comparisons, such as the equal-elevation
    // or distinct-point tests. The point has already been written when this refuses, so callers
    // must go by the result and not by the output.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return Refuse(QStringLiteral("A point has finite coordinates."));
    return S_OK;
}

HRESULT HmCadReadReal(const CHmDispVariant& value, double& number)
{
    const HRESULT hr = HmFromVariant(value, number);
    if (HmFailed(hr))
        return hr;
    // Range rules such as a positive height are left to the caller; this only guarantees that the
    // number is finite when S_OK is returned.
    return std::isfinite(number) ? S_OK : Refuse(QStringLiteral("A number given is not finite."));
}

// The order of the arguments matters: the walk starts in the block being inserted and looks for
// the one receiving it. If B holds a reference to A, inserting B into A gives true, while
// inserting A into B gives false unless A leads back to B. The visited set is new for each query
// because the drawing may change between two of them.
bool HmCadBlockReaches(const OdDbObjectId& inserted, const OdDbObjectId& target)
{
    std::set<OdDbObjectId> seen;
    return Reaches(inserted, target, seen);
}

const std::vector<CHmCadCollection::EntityMember>& CHmCadCollection::EntityMembers()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The methods index args without testing the count themselves, so a caller going
    // through this table must supply what they read: InsertBlock, for one, reads args[0] to
    // args[5].
    static const std::vector<EntityMember> members = {
        {"AddArc", 3, 4, 4, &CHmCadCollection::AddArc},
        {"AddPoint", 20, 1, 1, &CHmCadCollection::AddPoint},
        {"AddText", 21, 3, 3, &CHmCadCollection::AddText},
        {"AddMText", 22, 3, 3, &CHmCadCollection::AddMText},
        {"AddLightWeightPolyline", 23, 1, 1, &CHmCadCollection::AddLightWeightPolyline},
        {"AddPolyline", 24, 1, 1, &CHmCadCollection::AddPolyline},
        {"Add3DPoly", 25, 1, 1, &CHmCadCollection::Add3DPoly},
        {"AddEllipse", 26, 3, 3, &CHmCadCollection::AddEllipse},
        {"AddSpline", 27, 3, 3, &CHmCadCollection::AddSpline},
        {"InsertBlock", 28, 6, 7, &CHmCadCollection::InsertBlock},
        {"AddRay", 29, 2, 2, &CHmCadCollection::AddRay},
        {"AddXline", 30, 2, 2, &CHmCadCollection::AddXline},
        {"AddSolid", 31, 4, 4, &CHmCadCollection::AddSolid},
    };
    return members;
}

HRESULT CHmCadCollection::AddArc(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdGePoint3d center;
    double radius = 0.0, start = 0.0, end = 0.0;
    // The reads form a chain: the first failure is kept in hr and skips the rest, so the client
    // gets the code of the first bad argument. The other members with several arguments work the
    // same way.
    HRESULT hr = ReadPoint(args[0], center);
    if (HmSucceeded(hr))
        hr = ReadReal(args[1], radius);
    if (HmSucceeded(hr))
        hr = ReadReal(args[2], start);
    if (HmSucceeded(hr))
        hr = ReadReal(args[3], end);
    if (HmFailed(hr))
        return hr;
    if (!(radius > 0.0))
        return Refuse(QStringLiteral("An arc needs a positive radius."));
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(center);
    arc->setRadius(radius);
    // The angles are stored in the order given, with no test that start is below end. An arc runs
    // counterclockwise, so 5.5 to 0.5 is a short arc across angle 0, and swapping the two would
    // give the rest of the circle.
    arc->setStartAngle(start);
    arc->setEndAngle(end);
    return AddEntity(arc.get(), item);
}

HRESULT CHmCadCollection::AddPoint(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdGePoint3d at;
    const HRESULT hr = ReadPoint(args[0], at);
    if (HmFailed(hr))
        return hr;
    OdDbPointPtr point = OdDbPoint::createObject();
    // The position depends on nothing in the drawing, so it is set before the entity is appended
    // and no extra step is passed to AddEntity.
    point->setPosition(at);
    return AddEntity(point.get(), item);
}

HRESULT CHmCadCollection::AddText(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    QString text;
    OdGePoint3d at;
    double height = 0.0;
    HRESULT hr = ReadText(args[0], text);
    if (HmSucceeded(hr))
        hr = ReadPoint(args[1], at);
    if (HmSucceeded(hr))
        hr = ReadReal(args[2], height);
    if (HmFailed(hr))
        return hr;
    // Tested before the entity is created, so a refused height leaves the drawing untouched.
    if (!(height > 0.0))
        return Refuse(QStringLiteral("A text needs a positive height."));
    OdDbTextPtr entity = OdDbText::createObject();
    // The height after the drawing's defaults, which bring the current one.
    return AddEntity(entity.get(), item, [&](OdDbDatabase&, OdDbBlockTableRecord&) {
        // The step captures the locals by reference, so it is only valid while this method runs;
        // it must not be stored for later.
        entity->setPosition(at);
        entity->setHeight(height);
        entity->setTextString(OdString(text));
        return S_OK;
    });
}

HRESULT CHmCadCollection::AddMText(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdGePoint3d at;
    double width = 0.0;
    QString text;
    HRESULT hr = ReadPoint(args[0], at);
    if (HmSucceeded(hr))
        hr = ReadReal(args[1], width);
    if (HmSucceeded(hr))
        hr = HmFromVariant(args[2], text);
    if (HmFailed(hr))
        return hr;
    // Zero has to stay allowed because it is the way to ask for text without wrapping.
    if (width < 0.0)
        return Refuse(QStringLiteral("A multiline text's width is 0 (no wrapping) or positive."));
    // Line breaks become the text's own paragraph breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\P")).replace(QLatin1Char('\n'), QLatin1String("\\P"));
    // Runs after the replacements, so only what they left is judged: "a\r\nb" has become "a\Pb"
    // and passes, while a lone carriage return or a tab is refused. Replacing the pair before the
    // single line feed matters, as the other order would strand the carriage return and refuse the
    // text. Backslashes are not escaped, so formatting codes the client wrote stay in force.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return Refuse(QStringLiteral("A multiline text holds no control characters but line breaks."));
    OdDbMTextPtr entity = OdDbMText::createObject();
    // The member takes no text height, so the step leaves the height as it finds it and sets only
    // place, width and contents.
    return AddEntity(entity.get(), item, [&](OdDbDatabase&, OdDbBlockTableRecord&) {
        entity->setLocation(at);
        entity->setWidth(width);
        entity->setContents(OdString(text));
        return S_OK;
    });
}

HRESULT CHmCadCollection::AddLightWeightPolyline(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    std::vector<double> reals;
    // Two reals a vertex leave no room for an elevation. The reals 0, 0, 10, 0, 10, 5 make
    // vertices 0, 1 and 2 from i = 0, 2 and 4.
    const HRESULT hr = ReadCoordinates(args[0], 2, 2, reals);
    if (HmFailed(hr))
        return hr;
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    // Each vertex goes on the end in constant time: a million points take
    // no longer than reading them.
    for (size_t i = 0; i + 1 < reals.size(); i += 2)
        polyline->addVertexAt(unsigned(i / 2), OdGePoint2d(reals[i], reals[i + 1]));
    return AddEntity(polyline.get(), item);
}

HRESULT CHmCadCollection::AddPolyline(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    std::vector<double> reals;
    const HRESULT hr = ReadCoordinates(args[0], 3, 2, reals);
    if (HmFailed(hr))
        return hr;
    // ReadCoordinates has guaranteed at least two points, so points[0] exists. The elevations are
    // compared exactly, without a tolerance, so a Z that differs only by rounding is refused too.
    const OdGePoint3dArray points = PointsOf(reals);
    // A 2-D polyline lies at one elevation; points off it belong to a 3-D one.
    for (const OdGePoint3d& point : points)
        if (point.z != points[0].z)
            return Refuse(QStringLiteral("The points of a 2-D polyline share one elevation (Z)."));
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    // The elevation belongs to the polyline itself and is set before it is appended; the vertices
    // follow in the step, which needs the polyline in the drawing first.
    polyline->setElevation(points[0].z);
    return AddEntity(polyline.get(), item, VerticesOf<OdDb2dVertex>(*polyline, points));
}

HRESULT CHmCadCollection::Add3DPoly(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    std::vector<double> reals;
    const HRESULT hr = ReadCoordinates(args[0], 3, 2, reals);
    if (HmFailed(hr))
        return hr;
    const OdGePoint3dArray points = PointsOf(reals);
    OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    // Each vertex keeps its own Z, so no common elevation is asked for here. The local smart
    // pointer keeps the polyline alive for the step that refers to it.
    return AddEntity(polyline.get(), item, VerticesOf<OdDb3dPolylineVertex>(*polyline, points));
}

HRESULT CHmCadCollection::AddEllipse(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdGePoint3d center, axisEnd;
    double ratio = 0.0;
    HRESULT hr = ReadPoint(args[0], center);
    if (HmSucceeded(hr))
        hr = ReadPoint(args[1], axisEnd);
    if (HmSucceeded(hr))
        hr = ReadReal(args[2], ratio);
    if (HmFailed(hr))
        return hr;
    // The major axis is a vector from the centre, in the XY plane.
    const OdGeVector3d major = axisEnd.asVector();
    // The second argument is relative to the centre, not a point in the drawing: for a centre at
    // (10, 10, 0) and an axis end at (14, 10, 0), the client passes (4, 0, 0). The centre itself
    // may lie at any Z.
    if (major.isZeroLength() || major.z != 0.0)
        return Refuse(QStringLiteral("An ellipse's major axis is a vector of some length in the XY plane."));
    // The ratio is minor radius over major radius: an axis of length 4 with ratio 0.5 gives a
    // minor radius of 2, and ratio 1 gives a circle. Above 1 the minor axis would be the longer
    // one.
    if (!(ratio > 0.0 && ratio <= 1.0))
        return Refuse(QStringLiteral("An ellipse's radius ratio lies above 0 and at most 1."));
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    ellipse->set(center, OdGeVector3d::kZAxis, major, ratio);
    return AddEntity(ellipse.get(), item);
}

HRESULT CHmCadCollection::AddSpline(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    std::vector<double> reals;
    OdGePoint3d start, end;
    HRESULT hr = ReadCoordinates(args[0], 3, 2, reals);
    // The two tangents are read as points, so each must be three finite reals, and are turned into
    // vectors only when the fit data is set.
    if (HmSucceeded(hr))
        hr = ReadPoint(args[1], start);
    if (HmSucceeded(hr))
        hr = ReadPoint(args[2], end);
    if (HmFailed(hr))
        return hr;
    const OdGePoint3dArray points = PointsOf(reals);
    // Only neighbours are compared, so a spline may return to an earlier point: A, B, C, A passes,
    // while A, B, B, C is refused. The comparison uses the geometry library's tolerance, so points
    // that nearly coincide count as repeated.
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].isEqualTo(points[i - 1]))
            return Refuse(QStringLiteral("A spline's fit points follow each other without repeating."));
    // The fit data asks for degree 3 with a fit tolerance of 0, so the curve passes through the
    // given points instead of near them.
    OdDbSplinePtr spline = OdDbSpline::createObject();
    // Zero tangents leave the ends free.
    spline->setFitData(points, 3, 0.0, start.asVector(), end.asVector());
    return AddEntity(spline.get(), item);
}

HRESULT CHmCadCollection::InsertBlock(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdGePoint3d at;
    QString name;
    double scale[3] = {1.0, 1.0, 1.0};
    double rotation = 0.0;
    HRESULT hr = ReadPoint(args[0], at);
    if (HmSucceeded(hr))
        hr = HmFromVariant(args[1], name);
    // Reads args[2] to args[4] as the X, Y and Z scales and stops at the first that fails.
    for (int i = 0; i < 3 && HmSucceeded(hr); ++i)
        hr = ReadReal(args[size_t(2 + i)], scale[i]);
    if (HmSucceeded(hr))
        hr = ReadReal(args[5], rotation);
    if (HmFailed(hr))
        return hr;
    // A zero scale would flatten the block along that axis and leave a transform that cannot be
    // inverted. Negative scales pass and mirror the block.
    if (scale[0] == 0.0 || scale[1] == 0.0 || scale[2] == 0.0)
        return Refuse(QStringLiteral("A block reference's scales are not 0."));
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    // The block is looked up inside the step because the database and the receiving space are
    // known only there. The reference is filled in after the tests, so a refused block is never
    // assigned to it.
    return AddEntity(reference.get(), item, [&](OdDbDatabase& database, OdDbBlockTableRecord& space) {
        OdDbSymbolTablePtr blocks = database.getBlockTableId().safeOpenObject();
        const OdDbObjectId block = blocks->getAt(OdString(name));
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject().get());
        // Covers an unknown name as well: getAt then gives a null id, which opens to nothing, and
        // the cast stays null.
        if (record.isNull())
            return Refuse(QStringLiteral("The drawing has no block %1.").arg(name));
        // Has to follow the null test, since it reads the record.
        if (record->isLayout() || block == database.getModelSpaceId() || block == database.getPaperSpaceId())
            return Refuse(QStringLiteral("%1 is a layout's block and cannot be inserted.").arg(name));
        // The receiving space may itself be a block definition, so a cycle is possible: with Door
        // referring to Handle, inserting Door into Handle is refused, and so is inserting Handle
        // into Handle.
        if (HmCadBlockReaches(block, space.objectId()))
            return Refuse(QStringLiteral("The block %1 would hold itself.").arg(name));
        reference->setBlockTableRecord(block);
        reference->setPosition(at);
        reference->setScaleFactors(OdGeScale3d(scale[0], scale[1], scale[2]));
        reference->setRotation(rotation);
        return S_OK;
    });
}

namespace {

// A ray or construction line through two different points.
template <class Line>
HRESULT ReadLine(const CHmDispArgs& args, OdSmartPtr<Line>& line)
{
    OdGePoint3d first, second;
    HRESULT hr = ReadPoint(args[0], first);
    if (HmSucceeded(hr))
        hr = ReadPoint(args[1], second);
    if (HmFailed(hr))
        return hr;
    // Two equal points give no direction for the line to run in. The comparison is within the
    // geometry library's tolerance.
    if (first.isEqualTo(second))
        return Refuse(QStringLiteral("The two points of a line are different."));
    // The caller's pointer is assigned only after the tests, so it stays null on a failure and
    // must not be used then.
    line = Line::createObject();
    // The base point goes first because setSecondPoint derives the direction from the base point
    // already stored.
    line->setBasePoint(first);
    line->setSecondPoint(second);
    return S_OK;
}

} // namespace

HRESULT CHmCadCollection::AddRay(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdSmartPtr<OdDbRay> ray;
    // The type of the smart pointer picks the template instance, so the same reading and tests
    // serve the ray here and the construction line below.
    const HRESULT hr = ReadLine(args, ray);
    return HmFailed(hr) ? hr : AddEntity(ray.get(), item);
}

HRESULT CHmCadCollection::AddXline(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdSmartPtr<OdDbXline> line;
    const HRESULT hr = ReadLine(args, line);
    return HmFailed(hr) ? hr : AddEntity(line.get(), item);
}

HRESULT CHmCadCollection::AddSolid(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    OdDbSolidPtr solid = OdDbSolid::createObject();
    // Corners are stored in the order given. A solid joins its third corner to the first and its
    // fourth to the second, so a unit square is (0,0), (1,0), (0,1), (1,1); going round the
    // outline instead gives a bow tie. A triangle repeats the third corner as the fourth, so equal
    // corners are not refused.
    for (OdUInt16 i = 0; i < 4; ++i) {
        OdGePoint3d corner;
        const HRESULT hr = ReadPoint(args[i], corner);
        // Returning in the middle of the loop is harmless to the drawing: the solid has not been
        // appended yet and goes away with its smart pointer.
        if (HmFailed(hr))
            return hr;
        solid->setPointAt(i, corner);
    }
    return AddEntity(solid.get(), item);
}
