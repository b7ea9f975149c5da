// OdDbObject: the typed views over the group list, extended data, the
// extension dictionary, persistent reactors and the result-buffer form.

#include "drawing/OdDbObject.h"

#include "drawing/OdDbBorrowedGroups.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbGroupConvert.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfGroupInsert.h"
#include "drawing/OdError.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

const QLatin1String kOpenBrace("{");
const QLatin1String kCloseBrace("}");
// The opening group's text has no closing brace, since the block ends with a 102 group of its own.
// findBlock compares the whole text, so the name must match exactly, brace included.
const QLatin1String kReactorsBlock("{ACAD_REACTORS");
const QLatin1String kXDictionaryBlock("{ACAD_XDICTIONARY");

// A prefix test, so a 102 group with a name after the brace opens a block just as a bare brace
// does. closesBlock is stricter and wants the lone closing brace.
bool opensBlock(const OdDxfGroup& g)
{
    return g.code() == 102 && g.toString().startsWith(kOpenBrace);
}

bool closesBlock(const OdDxfGroup& g)
{
    return g.code() == 102 && g.toString() == kCloseBrace;
}

// The index of the closing group of the block that opens at i (or limit).
size_t blockEnd(const OdDxfGroupList& groups, size_t i, size_t limit)
{
    // Starts after the opening group and takes the first closing brace met, so blocks are treated
    // as not nested. For a block without a closing group the result is limit, which ends a
    // caller's loop that resumes from there.
    for (++i; i < limit; ++i)
        if (closesBlock(groups[i]))
            return i;
    return limit;
}

// Every typed getter asks this of the markers before its section: compared
// in place, character by character, with no length taken first, most
// markers differ within a few characters. Inlined where it is asked: a
// call for each marker cost about as much as the comparison.
[[gnu::always_inline]] inline bool isMarker(const OdDxfGroup& g, const char* subclass)
{
    // The code is compared first because it is cheap and rules out most groups before their text
    // is touched.
    if (g.code() != 100)
        return false;
    const QString& text = g.toString();
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i < size; ++i) {
        // The terminator is tested before the character, so a marker longer than subclass stops
        // here and the loop does not read past the end of the C string: at i = 8, "AcDbLineX"
        // against "AcDbLine" fails on the '\0'.
        if (subclass[i] == '\0' || chars[i].unicode() != static_cast<unsigned char>(subclass[i]))
            return false;
    }
    // The marker's text has run out; it is a match only if subclass ends here too. The text "AcDb"
    // against "AcDbEntity" leaves 'E' at index 4, so the answer is false.
    return subclass[i] == '\0';
}

// [begin, end) of the brace block named, or false.
bool findBlock(const OdDxfGroupList& groups, size_t limit, QLatin1String name, size_t& begin, size_t& end)
{
    for (size_t i = 0; i < limit; ++i) {
        // The named blocks looked for here stand before the first subclass marker. A brace block
        // inside a subclass section is that section's own and must not be mistaken for one of
        // them.
        if (groups[i].code() == 100)
            return false;
        if (opensBlock(groups[i])) {
            const size_t close = blockEnd(groups, i, limit);
            if (groups[i].toString() == name) {
                begin = i;
                end = close;
                return true;
            }
            // Steps over the whole block when the name differs, so that its inner groups are not
            // examined as if they were top-level ones.
            i = close;
        }
    }
    return false;
}


// Whether the code is one of the groups every entity keeps in its AcDbEntity
// section (layer, colour, line type, weight, visibility and the like).
bool isCommonEntityCode(int code)
{
    // entityTail skips these codes to find where an entity's own groups begin. Adding a code here
    // moves that start for an entity whose first own group uses the code, and with it what the
    // getters and putGroup see as its section.
    switch (code) {
    case 6: case 8: case 48: case 60: case 62: case 67: case 92: case 160: case 284: case 310:
    case 347: case 348: case 370: case 390: case 410: case 420: case 430: case 440:
        return true;
    default:
        return false;
    }
}

// Some writers leave out an entity's own subclass marker (an ELLIPSE
// written with AcDbEntity's marker alone): its groups then follow the
// entity's common groups in AcDbEntity's section, and they are its own
// section. Only where AcDbEntity's is the one marker there is.
bool entityTail(const OdDxfGroupList& groups, const char* subclass, size_t& begin, size_t& end)
{
    const size_t n = groups.size();
    static const char kEntity[] = "AcDbEntity";
    // The tail is what remains after AcDbEntity's common groups, so it cannot stand in for
    // AcDbEntity's own section.
    if (std::strcmp(subclass, kEntity) == 0)
        return false;
    size_t entity = n;
    for (size_t i = 0; i < n && groups[i].code() != 1001; ++i) {
        if (groups[i].code() != 100)
            continue;
        // Two cases give up here: a marker after AcDbEntity's, and a first marker that is not
        // AcDbEntity's. In both the file does name its sections, and a missing one is really
        // missing.
        if (entity != n || !isMarker(groups[i], kEntity))
            return false;
        entity = i;
    }
    if (entity == n)
        return false;
    // Skips the run of common groups and brace blocks right after the marker. With codes 5, 100,
    // 8, 62, 10, 11, 40 the marker is at 1, so begin moves from 2 to 4 (the 10) and end becomes 7.
    // A common code further on, after the first group of another kind, stays in the tail.
    begin = entity + 1;
    while (begin < n && groups[begin].code() != 1001 && groups[begin].code() != 101
           && (isCommonEntityCode(groups[begin].code()) || opensBlock(groups[begin])))
        begin = opensBlock(groups[begin]) ? blockEnd(groups, begin, n) + 1 : begin + 1;
    end = begin;
    while (end < n && groups[end].code() != 101 && groups[end].code() != 1001)
        ++end;
    // An empty tail still counts as found, so putGroup adds to it rather than writing a new
    // marker. The name asked for is not checked against anything in the file: any name but
    // AcDbEntity gets this same range.
    return true;
}
} // namespace

// ---- sections ----

size_t OdDbObject::xdataStart() const
{
    ensureGroups();
    const size_t n = m_groups.size();
    for (size_t i = 0; i < n; ++i)
        if (m_groups[i].code() == 1001)
            return i;
    // Without extended data the start is the size of the list, so [start, size) is an empty range
    // and inserting at start appends.
    return n;
}

// Gives the range [begin, end) of a section's groups, without its marker, as indices into
// m_groups. They hold until the list next changes. A null subclass asks for the part before the
// first marker, and false leaves the caller to use its default or to create the section.
bool OdDbObject::sectionRange(const char* subclass, size_t& begin, size_t& end) const
{
    // One pass, up to the section's end at most: every typed getter comes
    // through here.
    ensureGroups();
    const OdDxfGroup* groups = m_groups.data();
    const size_t n = m_groups.size();
    size_t i = 0;
    while (i < n && groups[i].code() != 100 && groups[i].code() != 1001)
        ++i;
    // The part before the first marker; without markers before the extended
    // data (an old file), the one section.
    if (!subclass || i == n || groups[i].code() == 1001) {
        // Covers two cases: no subclass asked for, and no marker before the extended data. In the
        // second any name gets the whole list up to the extended data, so typed getters work on
        // unmarked files without knowing of them.
        begin = 0;
        end = i;
        return true;
    }
    for (; i < n; ++i) {
        const int code = groups[i].code();
        if (code == 1001)
            return false;
        if (code == 100 && isMarker(groups[i], subclass)) {
            // The section starts after its marker. With codes 5, 330, 100, 8, 100, 10, 40, the
            // section of the second marker (index 4) is begin = 5, end = 7.
            begin = i + 1;
            end = begin;
            // A 101 opens an embedded object (a paragraph text's columns),
            // whose groups repeat codes of the section and are not its own.
            while (end < n && groups[end].code() != 100 && groups[end].code() != 101 && groups[end].code() != 1001)
                ++end;
            return true;
        }
    }
    return entityTail(m_groups, subclass, begin, end);
}

// Returns the group of that code numbered occurrence, counting from 0, or null if the section or
// the group is not there. The pointer is into m_groups and is good only until the list changes.
const OdDxfGroup* OdDbObject::findGroup(int code, const char* subclass, int occurrence) const
{
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(subclass, begin, end))
        return nullptr;
    for (size_t i = begin; i < end; ++i) {
        const OdDxfGroup& g = m_groups[i];
        // Groups inside a brace block reuse ordinary codes such as 330, so the block is skipped
        // whole. When 102 itself is asked for nothing is skipped, and the closing brace counts as
        // an occurrence as well as the opening one.
        if (code != 102 && opensBlock(g)) {
            i = blockEnd(m_groups, i, end);
            continue;
        }
        // The count goes down only on a matching code, since && does not evaluate its right side
        // otherwise. For occurrence 1 the first match tests 1 and leaves 0, and the second match
        // is returned.
        if (g.code() == code && occurrence-- == 0)
            return &g;
    }
    return nullptr;
}

// Fills found[k] with the first group of codes[k], or null. The caller supplies room for count
// pointers, which are good only until m_groups changes. All of them are cleared first, so a
// missing section gives nulls and not old values.
void OdDbObject::findGroups(const char* subclass, const int* codes, size_t count, const OdDxfGroup** found) const
{
    std::fill(found, found + count, nullptr);
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(subclass, begin, end))
        return;
    // As findGroup does for each code, in one walk of the section.
    size_t left = count;
    // left is the number of codes still without a group; the walk stops as soon as it reaches 0
    // instead of running to the section's end.
    for (size_t i = begin; i < end && left > 0; ++i) {
        const OdDxfGroup& g = m_groups[i];
        if (opensBlock(g)) {
            // A block's own groups count only for code 102 itself.
            for (size_t k = 0; k < count; ++k)
                if (codes[k] == 102 && !found[k]) {
                    found[k] = &g;
                    --left;
                }
            i = blockEnd(m_groups, i, end);
            continue;
        }
        // No break after a match: a code listed twice in codes gets the same group in both places,
        // and left is lowered for both.
        for (size_t k = 0; k < count; ++k)
            if (codes[k] == g.code() && !found[k]) {
                found[k] = &g;
                --left;
            }
    }
}

// Replaces the first group of the same code in the section, or adds the group at the section's
// end, creating the section if need be. It does not check write access itself: the setters below
// call assertWriteEnabled before they come here.
void OdDbObject::putGroup(const char* subclass, OdDxfGroup group)
{
    // The functions here that edit m_groups start with this call, before they read or change the
    // list. A new one must do the same.
    dropPackedGroups();
    ensureGroups();
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(subclass, begin, end)) {
        // The file has markers but not this one: add the section before the
        // extended data.
        const size_t at = xdataStart();
        // Both inserts use the same index: the group goes in first, then the marker pushes it one
        // place on, giving marker, group, extended data. A null subclass does not get here,
        // because sectionRange finds a range for it in any list.
        odDxfInsertGroup(m_groups.list(), at, std::move(group));
        odDxfInsertGroup(m_groups.list(), at, OdDxfGroup::fromString(100, QString::fromLatin1(subclass)));
        return;
    }
    for (size_t i = begin; i < end; ++i) {
        OdDxfGroup& g = m_groups[i];
        if (group.code() != 102 && opensBlock(g)) {
            i = blockEnd(m_groups, i, end);
            continue;
        }
        if (g.code() == group.code()) {
            // The new group takes over the old one's line number. This has to come before the
            // move, which overwrites g.
            group.setLine(g.line());
            g = std::move(group);
            return;
        }
    }
    odDxfInsertGroup(m_groups.list(), end, std::move(group));
}

// Removes the first group findGroup gives for the code. If there is none the answer is false, and
// write access is not asked for.
bool OdDbObject::removeGroup(const char* subclass, int code)
{
    dropPackedGroups();
    const OdDxfGroup* g = findGroup(code, subclass);
    if (!g)
        return false;
    assertWriteEnabled();
    m_groups.erase(m_groups.begin() + (g - m_groups.data()));
    return true;
}

// ---- typed getters ----

OdString OdDbObject::getString(const char* subclass, int code, const OdString& def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    if (!g)
        return def;
    // A handle is given as its text form, so callers can read a handle group as a string without
    // knowing its kind.
    if (g->kind() == OdDxfGroup::Kind::Handle)
        return OdDbHandle(g->toHandle()).ascii();
    return OdString(g->toString());
}

// A group stored as a double counts as true when it is not 0.0, besides whatever toBool takes as
// true. The default is used only when the group is missing.
bool OdDbObject::getBool(const char* subclass, int code, bool def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    return g ? g->toBool() || (g->kind() == OdDxfGroup::Kind::Double && g->toDouble() != 0.0) : def;
}

OdInt8 OdDbObject::getInt8(const char* subclass, int code, OdInt8 def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    // The stored integer is narrowed by a cast, with no range check: 300 reads as 44. getInt16 and
    // getInt32 narrow in the same way, and getInt64 returns the value as it is.
    return g ? OdInt8(g->toInt()) : def;
}

OdInt16 OdDbObject::getInt16(const char* subclass, int code, OdInt16 def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    return g ? OdInt16(g->toInt()) : def;
}

OdInt32 OdDbObject::getInt32(const char* subclass, int code, OdInt32 def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    return g ? OdInt32(g->toInt()) : def;
}

OdInt64 OdDbObject::getInt64(const char* subclass, int code, OdInt64 def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    return g ? g->toInt() : def;
}

double OdDbObject::getDouble(const char* subclass, int code, double def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    return g ? g->toDouble() : def;
}

OdGePoint3d OdDbObject::getPoint3d(const char* subclass, int code, const OdGePoint3d& def) const
{
    return pointOf(findGroup(code, subclass), def);
}

OdGePoint2d OdDbObject::getPoint2d(const char* subclass, int code, const OdGePoint2d& def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    // A group of this code that is not a point counts as missing and gives the default, as in
    // getVector3d. The z of a 3D point is dropped.
    if (!g || g->kind() != OdDxfGroup::Kind::Point)
        return def;
    return OdGePoint2d(g->x(), g->y());
}

OdGeVector3d OdDbObject::getVector3d(const char* subclass, int code, const OdGeVector3d& def) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    if (!g || g->kind() != OdDxfGroup::Kind::Point)
        return def;
    return OdGeVector3d(g->x(), g->y(), g->z());
}

OdDbHandle OdDbObject::getHandleValue(const char* subclass, int code) const
{
    const OdDxfGroup* g = findGroup(code, subclass);
    if (!g)
        return OdDbHandle();
    // A handle may have been kept as plain text under a code not typed as a handle; then it is
    // parsed from the string. A missing group gives a default handle, there being no default
    // argument.
    if (g->kind() == OdDxfGroup::Kind::String)
        return OdDbHandle(OdString(g->toString()));
    return OdDbHandle(g->toHandle());
}

// occurrence counts from 0 and lets a caller walk a repeated code: with three 330 groups, 2 gives
// the last and 3 gives a default id. That id is the same answer as for a missing section.
OdDbObjectId OdDbObject::getObjectId(const char* subclass, int code, int occurrence) const
{
    const OdDxfGroup* g = findGroup(code, subclass, occurrence);
    return g ? idFromHandle(g->toHandle()) : OdDbObjectId();
}

// ---- typed setters ----

void OdDbObject::setString(const char* subclass, int code, const OdString& value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromString(code, value.qString()));
}

void OdDbObject::setBool(const char* subclass, int code, bool value)
{
    assertWriteEnabled();
    // Flags stored as 16-bit integers (70) keep that kind.
    putGroup(subclass, OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value ? 1 : 0));
}

void OdDbObject::setInt8(const char* subclass, int code, OdInt8 value)
{
    assertWriteEnabled();
    // The stored kind follows from the group code, not from the width of the setter. setInt8 and
    // setInt64 on the same code therefore ask for the same kind of group.
    putGroup(subclass, OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value));
}

void OdDbObject::setInt16(const char* subclass, int code, OdInt16 value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value));
}

void OdDbObject::setInt32(const char* subclass, int code, OdInt32 value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value));
}

void OdDbObject::setInt64(const char* subclass, int code, OdInt64 value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value));
}

void OdDbObject::setDouble(const char* subclass, int code, double value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromDouble(code, value));
}

void OdDbObject::setPoint3d(const char* subclass, int code, const OdGePoint3d& value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromPoint(code, value.x, value.y, value.z));
}

void OdDbObject::setPoint2d(const char* subclass, int code, const OdGePoint2d& value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromPoint2d(code, value.x, value.y));
}

void OdDbObject::setVector3d(const char* subclass, int code, const OdGeVector3d& value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromPoint(code, value.x, value.y, value.z));
}

// A null id writes a default handle; it does not remove the group. removeGroup is the way to take
// it out.
void OdDbObject::setObjectId(const char* subclass, int code, const OdDbObjectId& value)
{
    setHandleValue(subclass, code, value.isNull() ? OdDbHandle() : value.getHandle());
}

void OdDbObject::setHandleValue(const char* subclass, int code, OdDbHandle value)
{
    assertWriteEnabled();
    putGroup(subclass, OdDxfGroup::fromHandle(code, value.value()));
}

// ---- persistent reactors ----

OdDbObjectIdArray OdDbObject::getPersistentReactors() const
{
    OdDbObjectIdArray result;
    // Reads the packed groups on loan when this object has not unpacked its own and they can be
    // reached through its stub. That spares filling m_groups just to look for reactors.
    const bool borrow = !(m_flags & kGroupsReady) && m_pStub && m_pStub->m_packedGroups && m_pStub->m_pDb;
    // Most entities read from a file have no reactors: a block of them opens
    // with a 102 group before the first subclass marker, which the packed
    // groups tell without being decoded. Every change of a million entities
    // notifies each one's reactors.
    if (borrow && !odDbPackedHasCode(m_pStub, 102, 100))
        return result;
    if (!borrow)
        ensureGroups();
    const OdDxfGroupList& groups = borrow ? odDbBorrowPackedGroups(m_pStub) : m_groups;
    size_t begin = 0;
    size_t end = 0;
    size_t xdata = 0;
    // Counted here and not with xdataStart, which calls ensureGroups and looks at m_groups, while
    // the list read here may be the borrowed one.
    while (xdata < groups.size() && groups[xdata].code() != 1001)
        ++xdata;
    if (!findBlock(groups, xdata, kReactorsBlock, begin, end))
        return result;
    for (size_t i = begin + 1; i < end; ++i) {
        const OdDbObjectId id = idFromHandle(groups[i].toHandle());
        // Handles that give a null id are left out, so the result can be shorter than the block.
        // hasPersistentReactor answers from this filtered list.
        if (!id.isNull())
            result.append(id);
    }
    return result;
}

bool OdDbObject::hasPersistentReactor(const OdDbObjectId& reactorId) const
{
    return getPersistentReactors().contains(reactorId);
}

void OdDbObject::addPersistentReactor(const OdDbObjectId& reactorId)
{
    // A null id or one already present returns below without asking for write access, so adding a
    // reactor twice leaves one entry.
    dropPackedGroups();
    if (reactorId.isNull() || hasPersistentReactor(reactorId))
        return;
    assertWriteEnabled();
    const OdUInt64 handle = reactorId.getHandle().value();
    size_t begin = 0;
    size_t end = 0;
    // xdataStart runs ensureGroups before findBlock is entered, and m_groups is passed by
    // reference, so the search sees the filled list.
    if (findBlock(m_groups, xdataStart(), kReactorsBlock, begin, end)) {
        // end is the index of the closing brace, so the new handle goes last inside the block.
        // With the block at 1 to 3, the handle goes in at 3 and the brace moves to 4.
        m_groups.insert(m_groups.begin() + std::ptrdiff_t(end), OdDxfGroup::fromHandle(330, handle));
        return;
    }
    // A new block goes after the handle, before everything else.
    size_t at = 0;
    if (!m_groups.empty() && (m_groups[0].code() == 5 || m_groups[0].code() == 105))
        at = 1;
    const OdDxfGroup block[] = {OdDxfGroup::fromString(102, QStringLiteral("{ACAD_REACTORS")),
                                OdDxfGroup::fromHandle(330, handle),
                                OdDxfGroup::fromString(102, QStringLiteral("}"))};
    m_groups.insert(m_groups.begin() + std::ptrdiff_t(at), std::begin(block), std::end(block));
}

void OdDbObject::removePersistentReactor(const OdDbObjectId& reactorId)
{
    dropPackedGroups();
    if (!hasPersistentReactor(reactorId))
        return;
    assertWriteEnabled();
    const OdUInt64 handle = reactorId.getHandle().value();
    size_t begin = 0;
    size_t end = 0;
    if (!findBlock(m_groups, xdataStart(), kReactorsBlock, begin, end))
        return;
    for (size_t i = begin + 1; i < end; ++i) {
        if (m_groups[i].toHandle() == handle) {
            m_groups.erase(m_groups.begin() + std::ptrdiff_t(i));
            // Erasing the handle moved the closing brace down by one. Without this step the test
            // for an empty block below would look one place too far.
            --end;
            break;
        }
    }
    // Nothing is left between the braces, so both go. With the block at 1 to 3 and its one handle
    // at 2 erased, end is 2, and indices 1 and 2 are removed.
    if (end == begin + 1)
        m_groups.erase(m_groups.begin() + std::ptrdiff_t(begin), m_groups.begin() + std::ptrdiff_t(end + 1));
}

// ---- extension dictionary ----

OdDbObjectId OdDbObject::extensionDictionary() const
{
    ensureGroups();
    size_t begin = 0;
    size_t end = 0;
    if (!findBlock(m_groups, xdataStart(), kXDictionaryBlock, begin, end))
        return OdDbObjectId();
    // Only a 360 group names the dictionary; other codes in the block are passed over. A block
    // without one gives a null id, as if there were no block.
    for (size_t i = begin + 1; i < end; ++i)
        if (m_groups[i].code() == 360)
            return idFromHandle(m_groups[i].toHandle());
    return OdDbObjectId();
}

// Does nothing if there is a dictionary already. The dictionary lives in the database as an object
// of its own, so an object outside a database throws before anything is made or changed.
void OdDbObject::createExtensionDictionary()
{
    dropPackedGroups();
    if (!extensionDictionary().isNull())
        return;
    OdDbDatabase* db = database();
    if (!db)
        throw OdError(eNoDatabase);
    assertWriteEnabled();
    OdDbDictionaryPtr dict = OdDbDictionary::createObject();
    dict->setHardOwnershipFlag(true);
    // The dictionary has to be in the database first: the id this returns supplies the handle for
    // the 360 group below. This object is passed as its owner, and is then also added to the
    // dictionary's persistent reactors.
    const OdDbObjectId dictId = db->addOdDbObject(dict, objectId());
    dict->addPersistentReactor(objectId());
    // After a reactor block, else after the handle.
    size_t at = (!m_groups.empty() && (m_groups[0].code() == 5 || m_groups[0].code() == 105)) ? 1 : 0;
    size_t begin = 0;
    size_t end = 0;
    if (findBlock(m_groups, xdataStart(), kReactorsBlock, begin, end))
        at = end + 1;
    const OdDxfGroup block[] = {OdDxfGroup::fromString(102, QStringLiteral("{ACAD_XDICTIONARY")),
                                OdDxfGroup::fromHandle(360, dictId.getHandle().value()),
                                OdDxfGroup::fromString(102, QStringLiteral("}"))};
    m_groups.insert(m_groups.begin() + std::ptrdiff_t(at), std::begin(block), std::end(block));
}

// True means the object has no extension dictionary afterwards, also when there was none to begin
// with. False means the dictionary still has entries, and then neither it nor the groups are
// changed.
bool OdDbObject::releaseExtensionDictionary()
{
    dropPackedGroups();
    const OdDbObjectId dictId = extensionDictionary();
    if (dictId.isNull())
        return true;
    OdDbDictionaryPtr dict = OdDbDictionary::cast(dictId.openObject(OdDb::kForWrite));
    if (dict.get() && dict->numEntries() != 0)
        return false;
    assertWriteEnabled();
    // If the id does not open as a dictionary there is nothing to erase, but the block that refers
    // to it is still removed below.
    if (dict.get())
        dict->erase(true);
    size_t begin = 0;
    size_t end = 0;
    if (findBlock(m_groups, xdataStart(), kXDictionaryBlock, begin, end))
        m_groups.erase(m_groups.begin() + std::ptrdiff_t(begin), m_groups.begin() + std::ptrdiff_t(end + 1));
    return true;
}

// ---- extended data ----

OdResBufPtr OdDbObject::xData(const OdString& regappName) const
{
    ensureGroups();
    const size_t start = xdataStart();
    const size_t n = m_groups.size();
    if (start == n)
        return OdResBufPtr();
    // An empty name asks for the extended data of all applications, in one chain.
    if (regappName.isEmpty())
        return OdDbGroupConvert::toChain(m_groups.data() + start, m_groups.data() + n, database());
    for (size_t i = start; i < n; ++i) {
        if (m_groups[i].code() != 1001
            || m_groups[i].toString().compare(regappName.qString(), Qt::CaseInsensitive) != 0)
            continue;
        // One application's data runs from its 1001 group up to the next 1001 or the end of the
        // list. With codes 1001 (A), 1000, 1070, 1001 (B), 1040, asking for "b" gives the last two
        // groups.
        size_t j = i + 1;
        while (j < n && m_groups[j].code() != 1001)
            ++j;
        return OdDbGroupConvert::toChain(m_groups.data() + i, m_groups.data() + j, database());
    }
    return OdResBufPtr();
}

// Replaces the data of the applications named in the chain and leaves that of others alone. The
// whole chain is read and checked before the extended data is touched, so an exception leaves it
// as it was. A null chain changes nothing.
void OdDbObject::setXData(const OdResBuf* xdata)
{
    dropPackedGroups();
    if (!xdata)
        return;
    // The chain may hold several applications, each starting with 1001.
    std::vector<std::pair<QString, OdDxfGroupList>> apps;
    for (const OdResBuf* rb = xdata; rb; rb = rb->next().get()) {
        if (rb->restype() == 1001) {
            apps.emplace_back(rb->getString().qString(), OdDxfGroupList());
            continue;
        }
        // Data before the first 1001 belongs to no application, and codes outside 1000 to 1071 are
        // not extended data; either rejects the whole chain.
        if (apps.empty() || rb->restype() < 1000 || rb->restype() > 1071)
            throw OdError(eInvalidResBuf);
        apps.back().second.push_back(OdDbGroupConvert::fromResBuf(rb));
    }
    if (apps.empty())
        throw OdError(eInvalidResBuf);
    // Names are checked against the database's table of registered applications. An object outside
    // a database has no table to ask, so there any name is accepted.
    if (OdDbDatabase* db = database()) {
        OdDbSymbolTablePtr regApps = db->getRegAppTableId().openObject();
        for (const auto& app : apps)
            if (regApps.isNull() || !regApps->has(OdString(app.first)))
                throw OdError(eInvalidRegApp);
    }
    assertWriteEnabled();
    for (auto& app : apps) {
        const size_t start = xdataStart();
        // An application not yet present is added at the end of the list. One that is found sets
        // at to its old place, so replacing data keeps the order of the applications.
        size_t at = m_groups.size();
        for (size_t i = start; i < m_groups.size(); ++i) {
            if (m_groups[i].code() != 1001
                || m_groups[i].toString().compare(app.first, Qt::CaseInsensitive) != 0)
                continue;
            size_t j = i + 1;
            while (j < m_groups.size() && m_groups[j].code() != 1001)
                ++j;
            m_groups.erase(m_groups.begin() + std::ptrdiff_t(i), m_groups.begin() + std::ptrdiff_t(j));
            at = i;
            break;
        }
        // A name with no data after it is how a caller deletes: the old groups were erased above
        // and nothing is put back.
        if (app.second.empty())
            continue;
        OdDxfGroupList block;
        block.reserve(app.second.size() + 1);
        block.push_back(OdDxfGroup::fromString(1001, app.first));
        for (OdDxfGroup& g : app.second)
            block.push_back(std::move(g));
        m_groups.insert(m_groups.begin() + std::ptrdiff_t(at), std::make_move_iterator(block.begin()),
                        std::make_move_iterator(block.end()));
    }
    if (m_pExtra) {
        // Transient reactors are told once, after all applications are in place, so they see the
        // finished list. The array is a local one taken before the calls.
        const auto reactors = getTransientReactors();
        for (unsigned i = 0; i < reactors.size(); ++i)
            reactors[i]->modifiedXData(this);
    }
}

// ---- class layout ----

OdDxfGroupList OdDbObject::layOver(OdDxfGroupList layout, OdDxfGroupList incoming)
{
    // Each group fills the first free group of its code in the layout; the
    // handle, owner and markers of the layout stay.
    std::vector<bool> filled(layout.size(), false);
    OdDxfGroupList extra;
    // With layout codes 100, 10, 40, 40 and incoming 40, 10, 40, 62, the first 40 fills index 2,
    // the 10 index 1 and the second 40 index 3; the 62 finds no place and goes to extra. filled is
    // what keeps the second 40 from overwriting the first.
    for (OdDxfGroup& g : incoming) {
        bool placed = false;
        for (size_t k = 0; k < layout.size(); ++k) {
            const int c = layout[k].code();
            if (!filled[k] && c == g.code() && c != 100) {
                layout[k] = std::move(g);
                filled[k] = true;
                placed = true;
                break;
            }
        }
        if (!placed)
            extra.push_back(std::move(g));
    }
    // The rest goes at the end of the last section, before extended data.
    size_t at = layout.size();
    // at moves on with each ordinary group, so these keep their order and stay ahead of extended
    // data already appended. With a layout of 4 and extras 62, 1001, 7, the 62 goes to 4, the 1001
    // to 5, and the 7 goes in at 5, pushing the 1001 to 6.
    for (OdDxfGroup& g : extra) {
        if (g.code() >= 1000)
            layout.push_back(std::move(g));
        else
            layout.insert(layout.begin() + std::ptrdiff_t(at++), std::move(g));
    }
    return layout;
}

bool OdDbObject::hasSubclassMarkers() const
{
    ensureGroups();
    for (const OdDxfGroup& g : m_groups)
        if (g.code() == 100)
            return true;
    return false;
}

// Returns a copy and leaves m_groups as it is. A list with markers is returned unchanged, and so
// is one whose class layout has no markers, since there would be no sections to sort its groups
// into.
OdDxfGroupList OdDbObject::groupsInClassLayout() const
{
    ensureGroups();
    if (hasSubclassMarkers())
        return m_groups;
    OdDxfGroupList layout;
    composeDefaultGroups(layout);
    bool layoutHasMarkers = false;
    for (const OdDxfGroup& g : layout)
        layoutHasMarkers = layoutHasMarkers || g.code() == 100;
    if (!layoutHasMarkers)
        return m_groups;
    return layOver(std::move(layout), m_groups);
}

// ---- standard order ----

OdDbObject::GroupOrder OdDbObject::groupOrder(const QString&) const
{
    return {};
}

namespace {

// Where a group goes in its section: by its code's place in the order; a
// record's groups by their record, after its leading group; a code the
// order does not know stays right after the group before it.
struct OrderKey
{
    // The default key sorts before any ranked one, so unknown codes at the very start of a section
    // stay at its front.
    int rank = -1;
    int record = 0;
    int inRecord = -1;
    bool operator<(const OrderKey& other) const
    {
        return std::tie(rank, record, inRecord) < std::tie(other.rank, other.record, other.inRecord);
    }
};

// The place of the code's first appearance in the order, or -1 for a code the order does not know.
int rankIn(const OdDbObject::GroupOrder& order, int code)
{
    for (size_t i = 0; i < order.count; ++i)
        if (order.codes[i] == code)
            return int(i);
    return -1;
}

// The keys of a section's groups, one after the other.
class SectionKeys
{
public:
    // Keeps a reference to the order, which must outlive this object. A recordLead of 0 means the
    // section has no records, and a recordEnd of 0 means no code closes them by its rank.
    explicit SectionKeys(const OdDbObject::GroupOrder& order)
        : m_order(order), m_lead(order.recordLead ? rankIn(order, order.recordLead) : -1),
          m_after(order.recordEnd ? rankIn(order, order.recordEnd) : -1)
    {
    }

    // Depends on the groups before it, so call it once per group, in list order. Take the order
    // 90, 10, 40, 41, 210 with lead 10 and end 210. The groups 10, 41, 40, 10, 40, 210, 90 get the
    // keys (1,1,-1), (1,1,3), (1,1,2), (1,2,-1), (1,2,2), (4,0,-1), (0,0,-1), and so sort to 90,
    // 10, 40, 41, 10, 40, 210.
    OrderKey next(int code)
    {
        const int rank = rankIn(m_order, code);
        OrderKey key;
        // Once the body's first code is met, the rest of the section belongs to it. All its groups
        // get the same key, one rank past the last code, so they end up last and in the order
        // read.
        m_inBody = m_inBody || (m_order.bodyFrom && code == m_order.bodyFrom);
        if (m_inBody) {
            // Repeated records of mixed codes: as read, after every other group.
            key = {int(m_order.count), 0, -1};
        } else if (m_lead >= 0 && rank == m_lead) {
            key = {m_lead, ++m_records, -1};
            m_inRecord = true;
        } else if (m_inRecord && rank > m_lead && (m_after < 0 || rank < m_after)) {
            key = {m_lead, m_records, rank};
        } else if (rank < 0) {
            // An unknown code shares the key of the group before it, and the stable sort then
            // keeps it right behind that group. It does not end a record.
            key = m_previous;
        } else {
            key = {rank, 0, -1};
            // A known code that is not part of the record closes it. A later group of a record's
            // code, with no new lead before it, is then ranked by its own code.
            m_inRecord = false;
        }
        m_previous = key;
        return key;
    }

private:
    const OdDbObject::GroupOrder& m_order;
    const int m_lead;
    const int m_after;
    OrderKey m_previous;
    int m_records = 0;
    bool m_inRecord = false;
    bool m_inBody = false;
};

// The indices of [begin, end) of list in order; empty when they are in
// order already.
std::vector<size_t> orderSection(const OdDxfGroupList& list, size_t begin, size_t end,
                                 const OdDbObject::GroupOrder& order)
{
    // Nearly every section is in order already: that is found without
    // allocating or sorting anything.
    {
        SectionKeys keys(order);
        OrderKey previous;
        bool sorted = true;
        for (size_t i = begin; i < end && sorted; ++i) {
            const OrderKey key = keys.next(list[i].code());
            sorted = i == begin || !(key < previous);
            previous = key;
        }
        if (sorted)
            return {};
    }
    // A second SectionKeys, because the first has already counted records and may be in a record
    // or the body.
    SectionKeys next(order);
    std::vector<std::pair<OrderKey, size_t>> keys;
    keys.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        keys.emplace_back(next.next(list[i].code()), i);
    // Must be stable: repeated codes, unknown codes and the body have equal keys, and their order
    // in the file carries meaning.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> indices;
    for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].second != begin + k) {
            indices.reserve(keys.size());
            for (const auto& key : keys)
                indices.push_back(key.second);
            break;
        }
    return indices;
}

} // namespace

// ordered is written only when something moves. On false it is untouched and the caller goes on
// with list itself.
bool OdDbObject::groupsInStandardOrder(const OdDxfGroupList& list, OdDxfGroupList& ordered) const
{
    size_t limit = 0;
    while (limit < list.size() && list[limit].code() < 1000)
        ++limit;
    bool moved = false;
    size_t i = 0;
    while (i < limit && list[i].code() != 100)
        ++i;
    while (i < limit) {
        const GroupOrder order = groupOrder(list[i].toString());
        const size_t begin = ++i;
        // An embedded object (101) or a brace block ends what is put in order.
        size_t end = begin;
        while (end < limit && list[end].code() != 100 && list[end].code() != 101 && list[end].code() != 102)
            ++end;
        // An order without codes, as the base class's groupOrder gives, leaves the section as it
        // was read.
        if (order.count) {
            const std::vector<size_t> indices = orderSection(list, begin, end, order);
            if (!indices.empty()) {
                // The copy is made once, at the first section that needs reordering.
                if (!moved)
                    ordered = list;
                moved = true;
                // Reads from list and not from ordered, so a group already overwritten in ordered
                // is not picked up again. indices holds positions in the whole list, hence no
                // begin on the right side.
                for (size_t k = 0; k < indices.size(); ++k)
                    ordered[begin + k] = list[indices[k]];
            }
        }
        // What follows a 101 or 102 group, up to the next marker, is passed over and keeps its
        // place.
        i = end;
        while (i < limit && list[i].code() != 100)
            ++i;
    }
    return moved;
}

// ---- result-buffer form ----

OdResBufPtr OdDbObject::dxfOutToResBuf(bool withXData) const
{
    ensureGroups();
    OdResBufPtr head = OdResBuf::newRb(-1, objectId());
    // tail is a plain pointer to the last buffer, so that appending does not walk the chain; head
    // is what keeps the chain alive.
    OdResBuf* tail = head.get();
    tail = tail->setNext(OdResBuf::newRb(0, dxfName()).get());
    if (const int code = leadingHandleCode()) {
        OdResBufPtr handle = OdResBuf::newRb(code);
        handle->setHandle(getDbHandle());
        tail = tail->setNext(handle.get());
    }
    const size_t start = xdataStart();
    for (size_t i = 0; i < start; ++i)
        tail = tail->setNext(OdDbGroupConvert::toResBuf(m_groups[i], database()).get());
    if (withXData && start < m_groups.size()) {
        // The -3 buffer separates the extended data from the rest and is written only when there
        // is some. dxfInFromResBuf switches on the same code.
        tail = tail->setNext(OdResBuf::newRb(-3).get());
        for (size_t i = start; i < m_groups.size(); ++i)
            tail = tail->setNext(OdDbGroupConvert::toResBuf(m_groups[i], database()).get());
    }
    return head;
}

// Takes the object's content from a chain while keeping its own handle, owner and brace blocks.
// The chain is converted and checked first, so a bad one throws before m_groups is replaced.
// Extended data comes from the chain alone: without any in it, the object's present extended data
// is dropped.
void OdDbObject::dxfInFromResBuf(const OdResBuf* chain)
{
    dropPackedGroups();
    ensureGroups();
    OdDxfGroupList incoming;
    OdDxfGroupList xdata;
    bool inXData = false;
    bool inBlock = false;
    bool sawMarker = false;
    for (const OdResBuf* rb = chain; rb; rb = rb->next().get()) {
        const int code = rb->restype();
        if (code == -1 || code == 0 || code == 5 || code == 105)
            continue;
        // Everything after this buffer is extended data, whatever its code, apart from the codes
        // skipped above.
        if (code == -3) {
            inXData = true;
            continue;
        }
        if (inXData) {
            xdata.push_back(OdDbGroupConvert::fromResBuf(rb));
            continue;
        }
        // Reactor and dictionary blocks, and the owner before the first
        // marker, belong to the object's place in the drawing: kept as they are.
        if (code == 102) {
            // A 102 that opens with a brace starts a block, and any other 102 ends it. The groups
            // between are dropped, since the object's own blocks are copied from m_groups below.
            inBlock = rb->getString().qString().startsWith(kOpenBrace);
            continue;
        }
        if (inBlock)
            continue;
        if (code == 330 && !sawMarker)
            continue;
        if (code == 100)
            sawMarker = true;
        incoming.push_back(OdDbGroupConvert::fromResBuf(rb));
    }
    // Only the first group is checked: extended data has to start with an application's name.
    if (!xdata.empty() && xdata.front().code() != 1001)
        throw OdError(eInvalidResBuf);
    assertWriteEnabled();

    // The structural head of the present list: handle, blocks, owner.
    OdDxfGroupList result;
    size_t i = 0;
    const size_t limit = xdataStart();
    // Copies only handle, owner and brace blocks. Other groups before the first marker are left
    // behind, as the chain is to supply the content.
    for (; i < limit && m_groups[i].code() != 100; ++i) {
        const OdDxfGroup& g = m_groups[i];
        if (g.code() == 5 || g.code() == 105 || g.code() == 330) {
            result.push_back(g);
        } else if (opensBlock(g)) {
            const size_t close = blockEnd(m_groups, i, limit);
            // Copies the block with its closing brace. For a block with no closing group close
            // equals limit, and the second test keeps j inside the range.
            for (size_t j = i; j <= close && j < limit; ++j)
                result.push_back(m_groups[j]);
            i = close;
        }
    }
    if (!sawMarker) {
        // The old form, without subclass markers: laid over the class's layout.
        OdDxfGroupList layout;
        composeDefaultGroups(layout);
        incoming = layOver(std::move(layout), std::move(incoming));
        // The head (handle, owner) is the object's own.
        size_t firstMarker = 0;
        // The layout brings a head of its own before its first marker. It is cut off, as result
        // already starts with the object's present one and would otherwise hold two.
        while (firstMarker < incoming.size() && incoming[firstMarker].code() != 100)
            ++firstMarker;
        incoming.erase(incoming.begin(), incoming.begin() + std::ptrdiff_t(firstMarker));
    }
    for (OdDxfGroup& g : incoming)
        result.push_back(std::move(g));
    for (OdDxfGroup& g : xdata)
        result.push_back(std::move(g));
    // The new list is built to the side and put in place in one step, as head, sections, extended
    // data. groupsReplaced comes after it, when m_groups already holds the new groups.
    m_groups = std::move(result);
    groupsReplaced();
}
