/*
 * Reads and writes a multiline text through the groups of its AcDbMText section, and measures it
 * by estimate instead of with font metrics. Direction and columns can be stored in several places,
 * so their readers try these in a fixed order of precedence. Most derived values build on others:
 * the box needs direction, normal, attachment and the estimated size, and the size needs the
 * contents stripped of formatting codes. Setters that depend on the normal read it from the
 * groups, so the normal has to be written before the direction.
 */
#include "drawing/OdDbMText.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdGePlane.h"

#include <QStringList>

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbMText)

namespace {

// The order of the section's codes, passed along with the put calls. 3 stands before 1 because the
// leading pieces of a long text precede its last piece, and setContents relies on 7, 210 and 11
// coming after the text.
const int kOrder[] = {10, 40, 41, 46, 71, 72, 3, 1, 7, 210, 11, 42, 43, 50, 73, 44};
// Multiples of the text height used for the estimated size: the width taken for one character, and
// the distance from one line to the next at spacing factor 1.
const double kCharWidth = 1.0;
const double kLinePitch = 5.0 / 3.0;
// The longest piece of contents, in characters, that setContents puts in one group.
const int kChunk = 250;

// The text without its formatting codes.
QString plainText(const QString& contents)
{
    QString out;
    out.reserve(contents.size());
    for (int i = 0; i < contents.size(); ++i) {
        const QChar c = contents[i];
        // Bare braces only group formatting and are dropped; escaped ones are kept by the case
        // below.
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        // A backslash that ends the text has no code after it and is kept as an ordinary
        // character.
        if (c != QLatin1Char('\\') || i + 1 >= contents.size()) {
            out += c;
            continue;
        }
        const QChar code = contents[++i];
        switch (code.unicode()) {
        case 'P':
            out += QLatin1Char('\n');
            break;
        case '~':
            out += QLatin1Char(' ');
            break;
        case '\\':
        case '{':
        case '}':
            out += code;
            break;
        case 'S': {
            // A stacked fraction "\Sa^b;" reads a/b.
            const int end = contents.indexOf(QLatin1Char(';'), i + 1);
            // In "\Sa^b;" i is at the S (1) and the semicolon at 5, so mid(2, 3) gives "a^b".
            // Without a semicolon the rest of the text is the stack.
            QString stack = contents.mid(i + 1, end < 0 ? -1 : end - i - 1);
            stack.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('#'), QLatin1Char('/'));
            out += stack;
            // Leaves i on the semicolon, which the loop's own step then passes; without one the
            // scan ends.
            i = end < 0 ? contents.size() : end;
            break;
        }
        // Codes without a value: only the letter is skipped, since searching for a semicolon here
        // would swallow the text that follows.
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N':
            break;
        case 'C': case 'c': {
            // A colour's digits, then its ';' where the text has one.
            while (i + 1 < contents.size() && contents[i + 1].isDigit())
                ++i;
            if (i + 1 < contents.size() && contents[i + 1] == QLatin1Char(';'))
                ++i;
            break;
        }
        default: {
            // Codes with a value up to ";": font, height, colour, width...
            const int end = contents.indexOf(QLatin1Char(';'), i + 1);
            i = end < 0 ? contents.size() : end;
            break;
        }
        }
    }
    return out;
}

} // namespace

void OdDbMText::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.2));
    groups.push_back(OdDxfGroup::fromDouble(41, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, kTopLeft));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, kLtoR));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
    groups.push_back(OdDxfGroup::fromString(7, QStringLiteral("Standard")));
}

// The database must not be null. Its text size goes through setTextHeight and so must be above
// zero; without a style name the style already in the groups stays.
void OdDbMText::subSetDatabaseDefaults(OdDbDatabase* db)
{
    setTextHeight(db->getTEXTSIZE());
    const OdString style = OdDbEntityUtil::recordName(db->getTEXTSTYLE());
    if (!style.isEmpty())
        putString(kMarker, 7, style, kOrder);
}

OdGePoint3d OdDbMText::location() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbMText::setLocation(const OdGePoint3d& location)
{
    putPoint(kMarker, 10, location, kOrder);
}

OdGeVector3d OdDbMText::normal() const
{
    return getNormal(kMarker);
}

// Keeps the text running as nearly as possible the way it did, by projecting the old direction
// into the new plane. A zero normal is refused before anything changes.
void OdDbMText::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // Read before the normal is replaced, because a direction that comes from group 50 or from the
    // default depends on the normal.
    const OdGeVector3d dir = direction();
    putNormal(kMarker, normal, kOrder);
    OdGeVector3d inPlane = dir.orthoProject(normal);
    // The old direction was parallel to the new normal and leaves nothing in the plane, so the
    // plane's own x axis takes its place.
    if (inPlane.isZeroLength())
        inPlane = OdDbEntityUtil::ocsDirection(0.0, normal.normal());
    setDirection(inPlane);
}

// Tries group 11, then the point in the section after the text's own, then the angle in group 50,
// then the world's x axis. A vector of zero length counts as absent, and the result has unit
// length.
OdGeVector3d OdDbMText::direction() const
{
    // Group 11 is a vector in the world, whatever the normal.
    if (const OdDxfGroup* g = findGroup(11, kMarker)) {
        const OdGeVector3d v(g->x(), g->y(), g->z());
        if (!v.isZeroLength())
            return v.normal();
    }
    // A text with columns keeps its direction in the section after its own
    // (10 there) too, which holds where the text's own section has none.
    const OdDxfGroupList& list = groups();
    bool own = false;
    bool embedded = false;
    for (const OdDxfGroup& g : list) {
        // Extended data starts here, and its groups say nothing about the text's sections.
        if (g.code() == 1001)
            break;
        if (g.code() == 100) {
            if (embedded)
                break;
            // Set anew at each section marker, so that a 101 counts only when it follows the
            // text's own section.
            own = g.toString() == QLatin1String(kMarker);
        } else if (g.code() == 101 && own) {
            embedded = true;
        } else if (embedded && g.code() == 10 && g.kind() == OdDxfGroup::Kind::Point) {
            const OdGeVector3d v(g.x(), g.y(), g.z());
            if (!v.isZeroLength())
                return v.normal();
            break;
        }
    }
    const OdGeVector3d n = normal();
    // Group 50 holds degrees, whatever older references say: that is how
    // the files of other programs read and write it. It is an angle in the
    // text's own plane, as a text's rotation is.
    if (hasGroup(kMarker, 50))
        return OdDbEntityUtil::ocsDirection(getDouble(kMarker, 50) * M_PI / 180.0, n);
    // Neither: the world's x axis, as writers leave group 11 out exactly
    // when the text runs along it, in the text's plane (seen from above
    // with the normal turned down, the text still runs to the right).
    const OdGeVector3d along = OdGeVector3d::kXAxis.orthoProject(n);
    // Next to nothing is left when the normal runs along the world's x axis, as with (1, 0, 0);
    // the plane's own x axis is used then.
    if (along.length() > 1e-10)
        return along.normal();
    return OdDbEntityUtil::ocsDirection(0.0, n);
}

// Stores the part of the direction that lies in the text's plane, at unit length. A direction
// along the normal has no such part and is refused before any group changes.
void OdDbMText::setDirection(const OdGeVector3d& direction)
{
    const OdGeVector3d v = direction.orthoProject(normal());
    if (v.isZeroLength())
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    // The angle would be a second statement of the direction, and would go stale once group 11 is
    // written.
    removeGroup(kMarker, 50);
    const OdGeVector3d u = v.normal();
    putVector(kMarker, 11, u, kOrder);
}

// The angle is measured in the text's plane from that plane's own x axis, not from the world's;
// setRotation takes it the same way, in radians.
double OdDbMText::rotation() const
{
    return OdDbEntityUtil::ocsAngle(direction(), normal());
}

void OdDbMText::setRotation(double angle)
{
    setDirection(OdDbEntityUtil::ocsDirection(angle, normal()));
}

double OdDbMText::width() const
{
    return getDouble(kMarker, 41);
}

// A negative width is stored as 0, which actualWidth takes to mean that the text sets its own
// width.
void OdDbMText::setWidth(double width)
{
    putDouble(kMarker, 41, std::max(width, 0.0), kOrder);
}

double OdDbMText::textHeight() const
{
    return getDouble(kMarker, 40);
}

void OdDbMText::setTextHeight(double height)
{
    // Written as a negation so that NaN is refused along with zero and negative heights.
    if (!(height > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 40, height, kOrder);
}

// A stored value outside the enumeration reads as top left, so getBoundingPoints can compute a row
// and a column from the result without checking it. The setter refuses such values instead.
OdDbMText::AttachmentPoint OdDbMText::attachment() const
{
    const int a = getInt16(kMarker, 71, kTopLeft);
    return a >= kTopLeft && a <= kBottomRight ? AttachmentPoint(a) : kTopLeft;
}

void OdDbMText::setAttachment(AttachmentPoint attachment)
{
    if (attachment < kTopLeft || attachment > kBottomRight)
        throw OdError(eInvalidInput);
    putInt16(kMarker, 71, attachment, kOrder);
}

// Values out of range read as left to right. The setter stores what it is given, so the range is
// enforced here.
OdDbMText::FlowDirection OdDbMText::flowDirection() const
{
    const int d = getInt16(kMarker, 72, kLtoR);
    return d >= kLtoR && d <= kByStyle ? FlowDirection(d) : kLtoR;
}

void OdDbMText::setFlowDirection(FlowDirection direction)
{
    putInt16(kMarker, 72, direction, kOrder);
}

OdDbMText::BackgroundFill OdDbMText::backgroundFill() const
{
    // Bit 1: a fill colour; bit 2: the background (it wins, as it covers).
    const OdInt32 flags = getInt32(kMarker, 90, 0);
    if (flags & 2)
        return kFillBackground;
    return (flags & 1) ? kFillColor : kNoBackground;
}

bool OdDbMText::showBorders() const
{
    // Borders have a bit of their own in the same flags as the fill, so 17 means a fill colour
    // with borders.
    return (getInt32(kMarker, 90, 0) & 16) != 0;
}

namespace {

// One column setting by its code (the codes of the text's own groups and of
// the extended data; the section after the text's uses others, mapped by
// the caller).
void takeColumnSetting(OdDbMText::Columns& columns, int code, const OdDxfGroup& value)
{
    switch (code) {
    case 75:
        columns.type = int(value.toInt());
        break;
    case 76:
        columns.count = int(value.toInt());
        break;
    case 78:
        columns.flowReversed = value.toInt() != 0;
        break;
    case 79:
        columns.autoHeight = value.toInt() != 0;
        break;
    case 48:
        columns.width = value.toDouble();
        break;
    case 49:
        columns.gutter = value.toDouble();
        break;
    case 46:
        columns.definedHeight = value.toDouble();
        break;
    case 50:
        // Heights add up in the order they are met, while for the other settings the last value
        // met wins.
        columns.heights.push_back(value.toDouble());
        break;
    default:
        break;
    }
}

// Guards the extended data, where the group after a code should be its value but may be a string
// in a damaged or foreign list.
bool isNumber(const OdDxfGroup& g)
{
    return g.kind() == OdDxfGroup::Kind::Int16 || g.kind() == OdDxfGroup::Kind::Int32
        || g.kind() == OdDxfGroup::Kind::Int64 || g.kind() == OdDxfGroup::Kind::Double;
}

} // namespace

// Gathers the settings from the text's own section, then from the section after it, which
// overrides single values, and turns to extended data if neither gave a type. Returns true if the
// result can be laid out as columns; on false the output may still hold some of the values read.
bool OdDbMText::columns(Columns& columns) const
{
    columns = Columns();
    const OdDxfGroupList& list = groups();
    const size_t n = list.size();
    size_t xdata = n;
    // The end of the drawing groups; with no extended data it stays n, and the loop over extended
    // data below does not run.
    for (size_t i = 0; i < n; ++i)
        if (list[i].code() == 1001) {
            xdata = i;
            break;
        }
    size_t own = n;       // the text's own section
    size_t embedded = n;  // the section after it
    for (size_t i = 0; i < xdata; ++i) {
        if (list[i].code() == 100 && list[i].toString() == QLatin1String(kMarker))
            own = i + 1;
        else if (list[i].code() == 101 && own < n)
            embedded = i + 1;
    }
    if (own < n) {
        // Column groups follow the column type (75); 50 before it is the
        // text's rotation. 46 anywhere is the defined height.
        bool typed = false;
        // Stops at the next 100 or 101, because the section after the text uses the same codes
        // with other meanings: 46 is the defined height here but a single column's height there.
        for (size_t i = own; i < xdata && list[i].code() != 100 && list[i].code() != 101; ++i) {
            const int code = list[i].code();
            typed = typed || code == 75;
            if (typed || code == 46)
                takeColumnSetting(columns, code, list[i]);
        }
    }
    if (embedded < n) {
        // 71 type, 72 count, 44 width, 45 gutter, 73 auto height, 74 flow
        // reversed, 46 each height; 41 the defined height.
        static const int kMap[][2] = {{71, 75}, {72, 76}, {44, 48}, {45, 49}, {73, 79}, {74, 78}, {46, 50}, {41, 46}};
        for (size_t i = embedded; i < xdata && list[i].code() != 100; ++i)
            for (const auto& pair : kMap)
                if (list[i].code() == pair[0])
                    takeColumnSetting(columns, pair[1], list[i]);
    }
    if (columns.type == 0) {
        // Older versions: 1000 "ACAD_MTEXT_COLUMN_INFO_BEGIN", then code and
        // value in turn (1070 and 1070 or 1040) to its END; the defined
        // height in "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN" the same way.
        bool inside = false;
        for (size_t i = xdata; i < n; ++i) {
            const OdDxfGroup& g = list[i];
            if (g.code() == 1000) {
                const QString text = g.toString();
                inside = text == QLatin1String("ACAD_MTEXT_COLUMN_INFO_BEGIN")
                      || text == QLatin1String("ACAD_MTEXT_DEFINED_HEIGHT_BEGIN");
                continue;
            }
            // A code needs a number after it. Otherwise this group is passed over and the scan
            // goes on with the next.
            if (!inside || g.code() != 1070 || i + 1 >= n || !isNumber(list[i + 1]))
                continue;
            const int code = int(g.toInt());
            if (code == 50) {
                // A count, then that many heights.
                const int64_t heights = list[i + 1].toInt();
                size_t k = i + 2;
                for (int64_t h = 0; h < heights && k < n && list[k].code() == 1040; ++h, ++k)
                    columns.heights.push_back(list[k].toDouble());
                // The loop's step then moves to k, the first group after the heights. For a count
                // of 2 followed by two 1040 groups, i goes from the code at p to p + 3 and
                // continues at p + 4.
                i = k - 1;
                continue;
            }
            takeColumnSetting(columns, code, list[i + 1]);
            // Skips the value just used. In the pair 76, 3 the 3 would otherwise be read as a code
            // itself.
            ++i;
        }
    }
    // Types other than 1 and 2 count as a text without columns.
    if (columns.type != 1 && columns.type != 2)
        return false;
    // Columns without a usable width of their own take the width of the text.
    if (!(columns.width > 0.0) || !std::isfinite(columns.width))
        columns.width = width();
    if (columns.count < 1 && !columns.heights.empty())
        columns.count = int(columns.heights.size());
    if (columns.definedHeight <= 0.0 || !std::isfinite(columns.definedHeight))
        columns.definedHeight = getDouble(kMarker, 46, 0.0);
    // Dynamic columns of one height for all are as many as the text fills:
    // writers give their count as 0, or as they last saw it.
    if (columns.type == 2 && columns.autoHeight)
        columns.count = 0;
    // A single column is no column layout. A count of 0 leaves the number to the text, which needs
    // a defined height to tell where a column is full: type 2 with automatic height, 10 high,
    // passes with count 0 even if 4 was stored.
    return (columns.count > 1 || columns.count == 0) && columns.width > 0.0 && std::isfinite(columns.width)
        && (columns.count > 0 || columns.definedHeight > 0.0);
}

// Lists the handles between the BEGIN and END strings, in their stored order. The list also ends
// where the extended data of another application starts.
std::vector<OdDbObjectId> OdDbMText::linkedColumns() const
{
    std::vector<OdDbObjectId> linked;
    const OdDxfGroupList& list = groups();
    // Only the extended data of the format's own application holds the list.
    bool formatsOwnData = false;
    bool inside = false;
    for (const OdDxfGroup& g : list) {
        if (g.code() == 1001) {
            if (inside)
                break;
            formatsOwnData = g.toString() == QLatin1String("ACAD");
            continue;
        }
        if (!formatsOwnData)
            continue;
        if (g.code() == 1000) {
            const QString text = g.toString();
            if (text == QLatin1String("ACAD_MTEXT_COLUMNS_BEGIN"))
                inside = true;
            else if (text == QLatin1String("ACAD_MTEXT_COLUMNS_END") && inside)
                break;
            continue;
        }
        if (!inside || g.code() != 1005)
            continue;
        // A handle kept as text is hexadecimal, so "1F" is 31. Text that is no such number gives
        // 0.
        OdUInt64 handle = g.toHandle();
        if (g.kind() == OdDxfGroup::Kind::String)
            handle = g.toString().toULongLong(nullptr, 16);
        // A zero handle still takes a place as a null id, so the later columns keep their
        // positions; callers must expect null ids.
        linked.push_back(handle ? idFromHandle(handle) : OdDbObjectId());
    }
    return linked;
}

// Factors outside 1 to 5, and NaN, read as 1.5, the same as a missing group.
double OdDbMText::backgroundScaleFactor() const
{
    const double factor = getDouble(kMarker, 45, 1.5);
    return factor >= 1.0 && factor <= 5.0 ? factor : 1.5;
}

OdCmEntityColor OdDbMText::backgroundFillColor() const
{
    OdCmEntityColor colour;
    // The true colour wins over the index in 63. It packs red, green and blue from the high byte
    // down: 0xFF8000 gives 255, 128 and 0.
    if (hasGroup(kMarker, 421)) {
        const OdInt32 rgb = getInt32(kMarker, 421, 0);
        colour.setRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
        return colour;
    }
    colour.setColorIndex(getInt16(kMarker, 63, 7));
    return colour;
}

double OdDbMText::lineSpacingFactor() const
{
    return getDouble(kMarker, 44, 1.0);
}

void OdDbMText::setLineSpacingFactor(double factor)
{
    if (!(factor > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 44, factor, kOrder);
}

// Joins the 3 groups in stored order and puts the 1 group last wherever it stands, undoing the
// split made by setContents. The result still has its formatting codes; text() removes them.
OdString OdDbMText::contents() const
{
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return OdString();
    const OdDxfGroupList& list = groups();
    QString text, last;
    for (size_t i = begin; i < end; ++i) {
        if (list[i].code() == 3)
            text += list[i].toString();
        else if (list[i].code() == 1)
            last = list[i].toString();
    }
    return OdString(text + last);
}

void OdDbMText::setContents(const OdString& contents)
{
    assertWriteEnabled();
    const QString text = contents.qString();
    OdDxfGroupList run;
    int at = 0;
    // 600 characters become two 3 groups of 250 and a 1 group of 100. Exactly 250 fit in the 1
    // group alone, and an empty text still gets an empty 1 group.
    while (text.size() - at > kChunk) {
        run.push_back(OdDxfGroup::fromString(3, text.mid(at, kChunk)));
        at += kChunk;
    }
    run.push_back(OdDxfGroup::fromString(1, text.mid(at)));
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end)) {
        for (OdDxfGroup& g : run)
            putGroup(kMarker, std::move(g));
        return;
    }
    OdDxfGroupList& list = groupsForWrite();
    // The new groups go where the old text began, or before the first style, normal or direction
    // group if that comes earlier, or else at the end of the section.
    size_t place = end;
    for (size_t i = begin; i < end; ++i) {
        if (list[i].code() == 1 || list[i].code() == 3) {
            place = i;
            break;
        }
        if (list[i].code() == 7 || list[i].code() == 210 || list[i].code() == 11) {
            place = i;
            break;
        }
    }
    OdDxfGroupList rebuilt;
    rebuilt.reserve(list.size() + run.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Inserted before the old group at this place is tested, since that group is often old
        // text and about to be dropped.
        if (i == place)
            rebuilt.insert(rebuilt.end(), run.begin(), run.end());
        if (i >= begin && i < end && (list[i].code() == 1 || list[i].code() == 3))
            continue;
        rebuilt.push_back(std::move(list[i]));
    }
    // The section ran to the end of the list, so the loop never reached the place.
    if (place >= list.size())
        rebuilt.insert(rebuilt.end(), run.begin(), run.end());
    list.swap(rebuilt);
}

OdString OdDbMText::text() const
{
    return OdString(plainText(contents().qString()));
}

// The groups hold the style's name, not its id, so the id is looked up in the database's text
// style table. A text outside a database gets a null id.
OdDbObjectId OdDbMText::textStyle() const
{
    OdDbDatabase* db = database();
    return db ? OdDbEntityUtil::recordId(db->getTextStyleTableId(), getString(kMarker, 7, OdString("Standard")))
              : OdDbObjectId();
}

void OdDbMText::setTextStyle(const OdDbObjectId& styleId)
{
    const OdString name = OdDbEntityUtil::recordName(styleId);
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    putString(kMarker, 7, name, kOrder);
}

// The stored width wins if there is one. Otherwise the longest line is measured by its character
// count: 12 characters at height 0.2 give 2.4.
double OdDbMText::actualWidth() const
{
    const double w = width();
    if (w > 0.0)
        return w;
    int longest = 0;
    for (const QString& line : plainText(contents().qString()).split(QLatin1Char('\n')))
        longest = std::max(longest, int(line.size()));
    return longest * textHeight() * kCharWidth;
}

// Counts the line breaks in the contents, not lines wrapped at the width. Three lines of height
// 0.3 at factor 1 give 0.3 + 2 * 0.3 * 5/3 = 1.3.
double OdDbMText::actualHeight() const
{
    const int lines = int(plainText(contents().qString()).count(QLatin1Char('\n'))) + 1;
    const double h = textHeight();
    return h + (lines - 1) * h * kLinePitch * lineSpacingFactor();
}

// Gives the corners in the order top left, top right, bottom left, bottom right, as seen along the
// text's direction; this is not an order around the outline.
void OdDbMText::getBoundingPoints(OdGePoint3dArray& points) const
{
    const double w = actualWidth(), h = actualHeight();
    // Counted from 0, the remainder by 3 is the column (left, centre, right) and the quotient the
    // row (top, middle, bottom). Attachment 5 gives 4, so column 1 and row 1: a box 4 wide and 2
    // high starts at left -2 and top 1.
    const int a = int(attachment()) - 1;
    const double left = -w * (a % 3) / 2.0;
    const double top = h * (a / 3) / 2.0;
    const OdGeVector3d x = direction();
    const OdGeVector3d y = normal().crossProduct(x);
    const OdGePoint3d origin = location();
    points.clear();
    points.append(origin + x * left + y * top);
    points.append(origin + x * (left + w) + y * top);
    points.append(origin + x * left + y * (top - h));
    points.append(origin + x * (left + w) + y * (top - h));
}

OdResult OdDbMText::getGeomExtents(OdGeExtents3d& extents) const
{
    OdGePoint3dArray corners;
    getBoundingPoints(corners);
    extents = OdGeExtents3d();
    for (const OdGePoint3d& p : corners)
        extents.addPoint(p);
    return eOk;
}

// The width follows the scale along the text and the height the scale across it, so scaling by 2
// along and 3 across doubles the width and triples the height. Both refusals come before the first
// write.
OdResult OdDbMText::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    const OdGeVector3d x = direction();
    const OdGeVector3d xNew = transform * x;
    const OdGeVector3d yNew = transform * oldNormal.crossProduct(x);
    if (xNew.isZeroLength())
        return eCannotTransformByNonOrthoMatrix;
    const OdGeVector3d xUnit = xNew.normal();
    // Only the part of the transformed y axis square to the new direction counts as height; what
    // leans along the text is left out.
    const double yScale = (yNew - xUnit * yNew.dotProduct(xUnit)).length();
    assertWriteEnabled();
    setLocation(transform * location());
    // Has to precede setDirection, which projects onto the normal it finds in the groups.
    putNormal(kMarker, n, kOrder);
    setDirection(xNew);
    // setTextHeight throws for zero, so a transform that flattens the text across its direction
    // keeps the old height.
    if (yScale > 0.0)
        setTextHeight(textHeight() * yScale);
    setWidth(width() * xNew.length());
    return eOk;
}

// The insertion mode adds the location. Other modes add nothing and still succeed, and points
// already in the array stay.
OdResult OdDbMText::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                   const OdGeMatrix3d&, OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeIns)
        snapPoints.append(location());
    return eOk;
}

OdResult OdDbMText::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    plane.set(location(), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}
