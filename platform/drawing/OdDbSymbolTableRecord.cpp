/*
 * Gives symbol table records (layers, linetypes, text and dimension styles, UCSs, views,
 * viewports, registered applications) typed accessors over a list of DXF groups. There are no
 * member variables behind the accessors: a getter looks up a group code within the section named
 * by recordSubclass(), and a setter writes that same code back. composeDefaultGroups lays down a
 * new record's groups, starting with the shared head, and many getters carry a fallback for a
 * group that is absent. Renaming or erasing a record also drops the owning table's name index, so
 * lookups by name stay in step with the records.
 */
#include "drawing/OdDbSymbolTableRecord.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbSymbolTableRecord)
ODDB_DEFINE_MEMBERS(OdDbLayerTableRecord)
ODDB_DEFINE_MEMBERS(OdDbLinetypeTableRecord)
ODDB_DEFINE_MEMBERS(OdDbTextStyleTableRecord)
ODDB_DEFINE_MEMBERS(OdDbDimStyleTableRecord)
ODDB_DEFINE_MEMBERS(OdDbUCSTableRecord)
ODDB_DEFINE_MEMBERS(OdDbRegAppTableRecord)
ODDB_DEFINE_MEMBERS(OdDbAbstractViewTableRecord)
ODDB_DEFINE_MEMBERS(OdDbViewTableRecord)
ODDB_DEFINE_MEMBERS(OdDbViewportTableRecord)

namespace {

// The value kind follows the group code, not this helper's name: int16(281, 0) takes whatever kind
// belongs to code 281, which renderMode() reads back with getInt8.
OdDxfGroup int16(int code, OdInt64 value)
{
    return OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value);
}

// Ignores case, as record names do, so a layer spelled "DEFPOINTS" is still recognised as
// "Defpoints" by the erase checks.
bool isNamed(const OdString& name, const char* wanted)
{
    return name.qString().compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- OdDbSymbolTableRecord ----

void OdDbSymbolTableRecord::composeRecordHead(OdDxfGroupList& groups, int handleCode) const
{
    // Callers append their own groups after this head, so those land behind the second 100 marker,
    // in the section the accessors search through recordSubclass(). Both handles start as 0 and
    // the name starts empty. The handle's code is a parameter because dimension styles use 105 for
    // it.
    groups.push_back(OdDxfGroup::fromHandle(handleCode, 0));
    groups.push_back(OdDxfGroup::fromHandle(330, 0));
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbSymbolTableRecord")));
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(recordSubclass())));
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(int16(70, 0));
}

void OdDbSymbolTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeRecordHead(groups);
}

// The name sits in the record's own subclass section, not under AcDbSymbolTableRecord, because
// composeRecordHead puts group 2 after the second marker.
OdString OdDbSymbolTableRecord::getName() const
{
    return getString(recordSubclass(), 2);
}

// Both checks come before the first write, so a refused name leaves the record as it was. A record
// that belongs to no table skips the duplicate check.
void OdDbSymbolTableRecord::setName(const OdString& name)
{
    // Names with a leading asterisk, such as "*Active", contain a character isValidName refuses,
    // so they bypass that check. They still go through the duplicate check below.
    const bool special = name.qString().startsWith(QLatin1Char('*'));
    if (!special && !OdDbSymbolTable::isValidName(name))
        throw OdError(eInvalidSymbolTableName);
    OdDbSymbolTable* table = OdDbSymbolTable::tableOf(this);
    if (table) {
        // getAt passes over erased records, so an erased record does not reserve its name. Finding
        // this record itself is no conflict, which allows a change of case alone, such as "Walls"
        // to "WALLS".
        const OdDbObjectId other = table->getAt(name);
        if (!other.isNull() && other != objectId())
            throw OdError(eDuplicateRecordName);
    }
    setString(recordSubclass(), 2, name);
    // Must follow the write: the getAt above may just have built the index from the old name.
    if (table)
        table->invalidateIndex();
    nameChanged();
}

// Bit 16 of the flags in group 70 marks a record that came from an external reference.
bool OdDbSymbolTableRecord::isDependent() const
{
    return (getInt16(recordSubclass(), 70) & 16) != 0;
}

// Bit 32 is tested alone; whether the record is dependent at all has to be asked through
// isDependent().
bool OdDbSymbolTableRecord::isResolved() const
{
    return (getInt16(recordSubclass(), 70) & 32) != 0;
}

// Erasing and unerasing both change which record a name leads to, so the index is dropped whatever
// the argument says. The overrides below make their refusals first and call this last, so a
// refused erase leaves the index untouched.
OdResult OdDbSymbolTableRecord::subErase(bool)
{
    if (OdDbSymbolTable* table = OdDbSymbolTable::tableOf(this))
        table->invalidateIndex();
    return eOk;
}

// ---- layer ----

void OdDbLayerTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeRecordHead(groups);
    // Colour 7 is positive, so a new layer is on. Groups 290, 390 and 420 are not written: a new
    // layer is plottable, has the plot style name "Normal" and has no true colour through the
    // handling of absent groups in the getters.
    groups.push_back(int16(62, 7));
    groups.push_back(OdDxfGroup::fromString(6, QStringLiteral("Continuous")));
    groups.push_back(int16(370, OdDb::kLnWtByLwDefault));
}

OdInt16 OdDbLayerTableRecord::flags() const
{
    return getInt16(recordSubclass(), 70);
}

// Changes one bit of group 70 and keeps the others, among them the dependent and resolved bits of
// the base class. With flags 5 (frozen and locked), setFlag(1, false) gives 4, still locked.
void OdDbLayerTableRecord::setFlag(OdInt16 bit, bool on)
{
    const OdInt16 f = flags();
    setInt16(recordSubclass(), 70, OdInt16(on ? (f | bit) : (f & ~bit)));
}

bool OdDbLayerTableRecord::isFrozen() const
{
    return (flags() & 1) != 0;
}

void OdDbLayerTableRecord::setIsFrozen(bool frozen)
{
    setFlag(1, frozen);
}

// Bit 2: the layer starts out frozen in viewports created later. It is independent of bit 1, which
// freezes the layer itself.
bool OdDbLayerTableRecord::VPDFLT() const
{
    return (flags() & 2) != 0;
}

void OdDbLayerTableRecord::setVPDFLT(bool frozenInNewViewports)
{
    setFlag(2, frozenInNewViewports);
}

bool OdDbLayerTableRecord::isLocked() const
{
    return (flags() & 4) != 0;
}

void OdDbLayerTableRecord::setIsLocked(bool locked)
{
    setFlag(4, locked);
}

// There is no separate off flag. The sign of the colour index in group 62 carries it, so code that
// reads 62 directly must take the magnitude to get a colour.
bool OdDbLayerTableRecord::isOff() const
{
    return getInt16(recordSubclass(), 62, 7) < 0;
}

void OdDbLayerTableRecord::setIsOff(bool off)
{
    const OdInt16 c = getInt16(recordSubclass(), 62, 7);
    // Working from the magnitude makes the call repeatable: colour 5 becomes -5 when switched off,
    // stays -5 when switched off again, and returns to 5 when switched on.
    const OdInt16 magnitude = OdInt16(c < 0 ? -c : c);
    setInt16(recordSubclass(), 62, off ? OdInt16(-magnitude) : magnitude);
}

// A layer without group 290 counts as plottable.
bool OdDbLayerTableRecord::isPlottable() const
{
    return getBool(recordSubclass(), 290, true);
}

void OdDbLayerTableRecord::setIsPlottable(bool plottable)
{
    setBool(recordSubclass(), 290, plottable);
}

OdCmColor OdDbLayerTableRecord::color() const
{
    OdCmColor result;
    // A true colour in group 420 takes precedence over the index in 62. It is packed as 0xRRGGBB,
    // and the narrowing casts below keep the low eight bits of each shift.
    const OdDxfGroup* trueColor = findGroup(420, recordSubclass());
    if (trueColor) {
        const OdUInt32 rgb = OdUInt32(trueColor->toInt());
        result.setRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
    } else {
        const OdInt16 c = getInt16(recordSubclass(), 62, 7);
        // The sign only says that the layer is off, so it is removed before the value is used as a
        // colour.
        result.setColorIndex(OdInt16(c < 0 ? -c : c));
    }
    return result;
}

// Group 62 is written for a true colour too, holding the index that lookUpACI gives for it, since
// 62 also has to carry the on/off sign. Group 420 holds the exact value.
void OdDbLayerTableRecord::setColor(const OdCmColor& color)
{
    // Read before 62 is overwritten, so that recolouring a layer that is off does not switch it
    // on: index 5 is then stored as -5.
    const bool off = isOff();
    OdInt16 index = color.isByColor()
        ? OdInt16(OdCmEntityColor::lookUpACI(color.red(), color.green(), color.blue()))
        : color.colorIndex();
    // A layer needs a colour of its own, so 0 (ByBlock) and 256 (ByLayer) are refused along with
    // anything else outside 1 to 255. The throw comes before either group is changed.
    if (index < 1 || index > 255)
        throw OdError(eBadColorIndex);
    setInt16(recordSubclass(), 62, off ? OdInt16(-index) : index);
    // For red 255, green 128, blue 0 the packed value is 0xFF8000, or 16744448. For an indexed
    // colour the old 420 has to go, because color() would otherwise keep returning it.
    if (color.isByColor())
        setInt32(recordSubclass(), 420,
                 OdInt32((OdUInt32(color.red()) << 16) | (OdUInt32(color.green()) << 8) | color.blue()));
    else
        removeGroup(recordSubclass(), 420);
}

OdInt16 OdDbLayerTableRecord::colorIndex() const
{
    return color().colorIndex();
}

// Goes through setColor, so it shares the range check, keeps the on/off state and removes an
// earlier true colour.
void OdDbLayerTableRecord::setColorIndex(OdInt16 index)
{
    OdCmColor c;
    c.setColorIndex(index);
    setColor(c);
}

// The layer stores its linetype by name in group 6, so the id is looked up afresh on each call.
// The result is null when the layer is in no database, when the linetype table cannot be opened,
// or when no unerased linetype has that name.
OdDbObjectId OdDbLayerTableRecord::linetypeObjectId() const
{
    OdDbDatabase* db = database();
    if (!db)
        return OdDbObjectId();
    OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(db->getLinetypeTableId().openObject());
    return linetypes.isNull() ? OdDbObjectId() : linetypes->getAt(getString(recordSubclass(), 6, OdString("Continuous")));
}

void OdDbLayerTableRecord::setLinetypeObjectId(const OdDbObjectId& linetypeId)
{
    // The record is opened to get its name, which is what the layer keeps. An id that does not
    // lead to a linetype record throws and leaves group 6 unchanged.
    OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::cast(linetypeId.openObject());
    if (linetype.isNull())
        throw OdError(eUndefinedLineStyle);
    setString(recordSubclass(), 6, linetype->getName());
}

OdDb::LineWeight OdDbLayerTableRecord::lineWeight() const
{
    return OdDb::LineWeight(getInt16(recordSubclass(), 370, OdDb::kLnWtByLwDefault));
}

void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight weight)
{
    // ByLayer and ByBlock tell an entity to take its weight from elsewhere. The layer is where
    // such a lookup ends, so it cannot hold either of them.
    if (weight == OdDb::kLnWtByLayer || weight == OdDb::kLnWtByBlock)
        throw OdError(eBadLineweightValue);
    setInt16(recordSubclass(), 370, OdInt16(weight));
}

// Group 390 holds an id, and the name is the key under which the plot style dictionary lists that
// id. Without a database or an id the answer is "Normal"; without the dictionary it is an empty
// string.
OdString OdDbLayerTableRecord::plotStyleName() const
{
    OdDbDatabase* db = database();
    const OdDbObjectId id = getObjectId(recordSubclass(), 390);
    if (!db || id.isNull())
        return OdString("Normal");
    OdDbDictionaryPtr names = OdDbDictionary::cast(db->getPlotStyleNameDictionaryId().openObject());
    return names.isNull() ? OdString() : names->nameAt(id);
}

void OdDbLayerTableRecord::setPlotStyleName(const OdDbObjectId& placeHolderId)
{
    setObjectId(recordSubclass(), 390, placeHolderId);
}

bool OdDbLayerTableRecord::isInUse() const
{
    return true;
}

// The description lives in the extended data of the application "AcAecLayerStandard", as the
// second of two strings. The loop starts after the head item, stops at the first 1000 item that
// has a successor, and returns that successor's text.
OdString OdDbLayerTableRecord::description() const
{
    const OdResBufPtr data = xData(OdString("AcAecLayerStandard"));
    if (data.isNull())
        return OdString();
    for (OdResBufPtr rb = data->next(); !rb.isNull(); rb = rb->next())
        if (rb->restype() == 1000 && !rb->next().isNull())
            return rb->next()->getString();
    return OdString();
}

void OdDbLayerTableRecord::setDescription(const OdString& text)
{
    OdResBufPtr head = OdResBuf::newRb(1001, OdString("AcAecLayerStandard"));
    // The first 1000 item has to be there even though it is empty: description() returns the item
    // after the first string, so the text must come second.
    head->setNext(OdResBuf::newRb(1000, OdString()))->setNext(OdResBuf::newRb(1000, text));
    setXData(head);
}

OdResult OdDbLayerTableRecord::subErase(bool erasing)
{
    // Applies to erasing alone; bringing a layer back is not refused here. Layers "0" and
    // "Defpoints" and the database's current layer must stay.
    if (erasing) {
        const OdString name = getName();
        if (isNamed(name, "0") || isNamed(name, "Defpoints"))
            return eObjectCantBeErased;
        if (OdDbDatabase* db = database())
            if (db->getCLAYER() == objectId())
                return eObjectCantBeErased;
    }
    return OdDbSymbolTableRecord::subErase(erasing);
}

// ---- linetype ----

void OdDbLinetypeTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The order matters to setDashes: the dash count (73) stands before the total length (40), and
    // 40 comes last because the pattern follows it.
    composeRecordHead(groups);
    groups.push_back(OdDxfGroup::fromString(3, QString()));
    groups.push_back(int16(72, 65));
    groups.push_back(int16(73, 0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
}

OdString OdDbLinetypeTableRecord::comments() const
{
    return getString(recordSubclass(), 3);
}

void OdDbLinetypeTableRecord::setComments(const OdString& comments)
{
    setString(recordSubclass(), 3, comments);
}

// Returns the stored total, not a sum over the dashes. setDashes is what brings it and the count
// in group 73 into line with the pattern.
double OdDbLinetypeTableRecord::patternLength() const
{
    return getDouble(recordSubclass(), 40);
}

int OdDbLinetypeTableRecord::numDashes() const
{
    return getInt16(recordSubclass(), 73);
}

// Takes the occurrence of group 49 selected by index within the section. An index without a match
// throws instead of yielding a length of 0, which is itself a valid dash (a dot).
double OdDbLinetypeTableRecord::dashLengthAt(int index) const
{
    const OdDxfGroup* g = findGroup(49, recordSubclass(), index);
    if (!g)
        throw OdError_InvalidIndex();
    return g->toDouble();
}

// Replaces the whole pattern, then refreshes the count and total. For lengths 0.5 and -0.25 it
// writes 49 = 0.5, 74 = 0, 49 = -0.25, 74 = 0, with a count of 2 and a total of 0.75.
void OdDbLinetypeTableRecord::setDashes(const OdArray<double>& lengths)
{
    assertWriteEnabled();
    size_t begin = 0;
    size_t end = 0;
    // begin and end are positions, not iterators, so they can be used on the list obtained from
    // groupsForWrite below. A record without this section is left unchanged.
    if (!sectionRange(recordSubclass(), begin, end))
        return;
    OdDxfGroupList& list = groupsForWrite();
    // The pattern is everything after the total length (40).
    size_t cut = end;
    // The cut goes just behind the 40 group, so that group survives the erase. If there is none,
    // cut stays at end and nothing is removed.
    for (size_t i = begin; i < end; ++i) {
        if (list[i].code() == 40) {
            cut = i + 1;
            break;
        }
    }
    list.erase(list.begin() + std::ptrdiff_t(cut), list.begin() + std::ptrdiff_t(end));
    double total = 0.0;
    OdDxfGroupList pattern;
    for (unsigned i = 0; i < lengths.size(); ++i) {
        // A negative length is a gap. It takes up room along the line like a dash, so its
        // magnitude is added to the total while the signed value is stored.
        total += lengths[i] < 0 ? -lengths[i] : lengths[i];
        pattern.push_back(OdDxfGroup::fromDouble(49, lengths[i]));
        // A 74 of 0 marks a plain dash with no embedded shape or text. Groups describing such
        // contents in the old pattern were removed by the erase above.
        pattern.push_back(int16(74, 0));
    }
    list.insert(list.begin() + std::ptrdiff_t(cut), pattern.begin(), pattern.end());
    // Written once cut is no longer needed, since adding a group earlier in the list would shift
    // the position it stands for.
    setInt16(recordSubclass(), 73, OdInt16(lengths.size()));
    setDouble(recordSubclass(), 40, total);
}

OdResult OdDbLinetypeTableRecord::subErase(bool erasing)
{
    // These three names have a fixed meaning for entities and layers; "Continuous" is also the
    // fallback in linetypeObjectId(). Unerasing is not restricted.
    if (erasing) {
        const OdString name = getName();
        if (isNamed(name, "ByLayer") || isNamed(name, "ByBlock") || isNamed(name, "Continuous"))
            return eObjectCantBeErased;
    }
    return OdDbSymbolTableRecord::subErase(erasing);
}

// ---- text style ----

void OdDbTextStyleTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeRecordHead(groups);
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(41, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    groups.push_back(int16(71, 0));
    groups.push_back(OdDxfGroup::fromDouble(42, 0.2));
    groups.push_back(OdDxfGroup::fromString(3, QStringLiteral("txt")));
    groups.push_back(OdDxfGroup::fromString(4, QString()));
}

// Bit 1 of group 70 marks a record that loads a shape file instead of describing a style for text.
// The same bit means frozen on a layer and paper space on a view.
bool OdDbTextStyleTableRecord::isShapeFile() const
{
    return (getInt16(recordSubclass(), 70) & 1) != 0;
}

void OdDbTextStyleTableRecord::setIsShapeFile(bool shapeFile)
{
    const OdInt16 f = getInt16(recordSubclass(), 70);
    setInt16(recordSubclass(), 70, OdInt16(shapeFile ? (f | 1) : (f & ~1)));
}

bool OdDbTextStyleTableRecord::isVertical() const
{
    return (getInt16(recordSubclass(), 70) & 4) != 0;
}

void OdDbTextStyleTableRecord::setIsVertical(bool vertical)
{
    const OdInt16 f = getInt16(recordSubclass(), 70);
    setInt16(recordSubclass(), 70, OdInt16(vertical ? (f | 4) : (f & ~4)));
}

double OdDbTextStyleTableRecord::textSize() const
{
    return getDouble(recordSubclass(), 40);
}

void OdDbTextStyleTableRecord::setTextSize(double size)
{
    // Zero is allowed: it means the style fixes no height and each text brings its own. Writing
    // the test as a negated comparison also refuses NaN, which size < 0.0 would let through.
    if (!(size >= 0.0))
        throw OdError(eOutOfRange);
    setDouble(recordSubclass(), 40, size);
}

double OdDbTextStyleTableRecord::xScale() const
{
    return getDouble(recordSubclass(), 41, 1.0);
}

void OdDbTextStyleTableRecord::setXScale(double scale)
{
    // Unlike the text size, zero is refused here, as it would flatten characters to no width. NaN
    // fails the comparison as well.
    if (!(scale > 0.0))
        throw OdError(eOutOfRange);
    setDouble(recordSubclass(), 41, scale);
}

double OdDbTextStyleTableRecord::obliquingAngle() const
{
    return getDouble(recordSubclass(), 50);
}

void OdDbTextStyleTableRecord::setObliquingAngle(double angle)
{
    setDouble(recordSubclass(), 50, angle);
}

double OdDbTextStyleTableRecord::priorSize() const
{
    return getDouble(recordSubclass(), 42);
}

void OdDbTextStyleTableRecord::setPriorSize(double size)
{
    setDouble(recordSubclass(), 42, size);
}

OdString OdDbTextStyleTableRecord::fileName() const
{
    return getString(recordSubclass(), 3);
}

void OdDbTextStyleTableRecord::setFileName(const OdString& fileName)
{
    setString(recordSubclass(), 3, fileName);
}

OdString OdDbTextStyleTableRecord::bigFontFileName() const
{
    return getString(recordSubclass(), 4);
}

void OdDbTextStyleTableRecord::setBigFontFileName(const OdString& fileName)
{
    setString(recordSubclass(), 4, fileName);
}

OdResult OdDbTextStyleTableRecord::subErase(bool erasing)
{
    // "Standard" cannot be erased in any spelling of its case; unerasing goes straight to the base
    // class.
    if (erasing && isNamed(getName(), "Standard"))
        return eObjectCantBeErased;
    return OdDbSymbolTableRecord::subErase(erasing);
}

// ---- dimension style ----

void OdDbDimStyleTableRecord::composeStyleValues(OdDxfGroupList& g, OdDb::MeasurementValue m)
{
    // Just the variables listed here are written, each with its metric or English default. DIMALTF
    // converts to the other system, so the two values are reciprocals: 0.03937007874 is 1 / 25.4.
    // DIMDSEP holds a character code, 44 for a comma and 46 for a full stop.
    const bool metric = m == OdDb::kMetric;
    g.push_back(OdDxfGroup::fromDouble(40, 1.0));                    // DIMSCALE
    g.push_back(OdDxfGroup::fromDouble(41, metric ? 2.5 : 0.18));    // DIMASZ
    g.push_back(OdDxfGroup::fromDouble(42, metric ? 0.625 : 0.0625)); // DIMEXO
    g.push_back(OdDxfGroup::fromDouble(43, metric ? 3.75 : 0.38));   // DIMDLI
    g.push_back(OdDxfGroup::fromDouble(44, metric ? 1.25 : 0.18));   // DIMEXE
    g.push_back(OdDxfGroup::fromDouble(140, metric ? 2.5 : 0.18));   // DIMTXT
    g.push_back(OdDxfGroup::fromDouble(141, metric ? 2.5 : 0.09));   // DIMCEN
    g.push_back(OdDxfGroup::fromDouble(143, metric ? 0.03937007874 : 25.4)); // DIMALTF
    g.push_back(OdDxfGroup::fromDouble(147, metric ? 0.625 : 0.09)); // DIMGAP
    g.push_back(int16(73, metric ? 0 : 1));                          // DIMTIH
    g.push_back(int16(74, metric ? 0 : 1));                          // DIMTOH
    g.push_back(int16(77, metric ? 1 : 0));                          // DIMTAD
    g.push_back(int16(78, metric ? 8 : 0));                          // DIMZIN
    g.push_back(int16(172, metric ? 1 : 0));                         // DIMTOFL
    g.push_back(int16(171, metric ? 3 : 2));                         // DIMALTD
    g.push_back(int16(271, metric ? 2 : 4));                         // DIMDEC
    g.push_back(int16(272, metric ? 2 : 4));                         // DIMTDEC
    g.push_back(int16(274, metric ? 3 : 2));                         // DIMALTTD
    g.push_back(int16(278, metric ? 44 : 46));                       // DIMDSEP
    g.push_back(int16(284, metric ? 8 : 0));                         // DIMTZIN
}

void OdDbDimStyleTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // Dimension styles carry their handle in group 105, because in this record type code 5 belongs
    // to a dimension variable.
    composeRecordHead(groups, 105);
    // A record that is not yet in a database has no measurement setting to consult and gets the
    // English values.
    OdDb::MeasurementValue m = OdDb::kEnglish;
    if (OdDbDatabase* db = database())
        m = db->getMEASUREMENT();
    composeStyleValues(groups, m);
}

// ---- UCS ----

void OdDbUCSTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeRecordHead(groups);
    // The origin and the X and Y axes match the world coordinate system. There is no group for the
    // Z axis, which follows from the other two.
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(12, 0.0, 1.0, 0.0));
    groups.push_back(int16(79, 0));
    groups.push_back(OdDxfGroup::fromDouble(146, 0.0));
}

OdGePoint3d OdDbUCSTableRecord::origin() const
{
    return getPoint3d(recordSubclass(), 10);
}

void OdDbUCSTableRecord::setOrigin(const OdGePoint3d& origin)
{
    setPoint3d(recordSubclass(), 10, origin);
}

OdGeVector3d OdDbUCSTableRecord::xAxis() const
{
    return getVector3d(recordSubclass(), 11, OdGeVector3d::kXAxis);
}

// The axis is stored as given: it is not normalised here, and the Y axis is not adjusted to it.
void OdDbUCSTableRecord::setXAxis(const OdGeVector3d& axis)
{
    setVector3d(recordSubclass(), 11, axis);
}

OdGeVector3d OdDbUCSTableRecord::yAxis() const
{
    return getVector3d(recordSubclass(), 12, OdGeVector3d::kYAxis);
}

void OdDbUCSTableRecord::setYAxis(const OdGeVector3d& axis)
{
    setVector3d(recordSubclass(), 12, axis);
}

// ---- registered application ----

void OdDbRegAppTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // A registered application is no more than a name and flags, so the shared head is the whole
    // record.
    composeRecordHead(groups);
}

OdResult OdDbRegAppTableRecord::subErase(bool erasing)
{
    if (erasing && isNamed(getName(), "ACAD"))
        return eObjectCantBeErased;
    return OdDbSymbolTableRecord::subErase(erasing);
}

// ---- views and viewports ----

OdGePoint2d OdDbAbstractViewTableRecord::centerPoint() const
{
    // Views and viewports keep the same properties under different codes; viewCodes() supplies the
    // right one, which lets these accessors serve both record types.
    return getPoint2d(recordSubclass(), viewCodes().center);
}

void OdDbAbstractViewTableRecord::setCenterPoint(const OdGePoint2d& center)
{
    setPoint2d(recordSubclass(), viewCodes().center, center);
}

double OdDbAbstractViewTableRecord::height() const
{
    return getDouble(recordSubclass(), viewCodes().height, 1.0);
}

// Changes the height and keeps the width. Where the record stores a ratio in place of a width,
// that ratio has to be recomputed.
void OdDbAbstractViewTableRecord::setHeight(double height)
{
    if (!(height > 0.0))
        throw OdError(eInvalidInput);
    // Must be read before the height is stored, because width() multiplies the ratio by the
    // current height. A viewport of height 10 and ratio 1.5 is 15 wide; setHeight(5) then stores a
    // ratio of 3, and the width is still 15.
    const double w = width();
    setDouble(recordSubclass(), viewCodes().height, height);
    if (viewCodes().widthIsAspect)
        setDouble(recordSubclass(), viewCodes().width, w / height);
}

double OdDbAbstractViewTableRecord::width() const
{
    const Codes c = viewCodes();
    const double value = getDouble(recordSubclass(), c.width, 1.0);
    // Where the code holds a ratio it is turned into a length here, so callers see a width for
    // both record types.
    return c.widthIsAspect ? value * height() : value;
}

void OdDbAbstractViewTableRecord::setWidth(double width)
{
    if (!(width > 0.0))
        throw OdError(eInvalidInput);
    const Codes c = viewCodes();
    // The ratio is taken against the height in force now, so with height 10 a width of 20 is
    // stored as 2. When both change, either order of the two setters gives the same result, since
    // setHeight preserves the width.
    setDouble(recordSubclass(), c.width, c.widthIsAspect ? width / height() : width);
}

void OdDbAbstractViewTableRecord::keepView(const OdGePoint2d& center, double height, double width)
{
    // putGroup, not the setters: no assertWriteEnabled.
    const Codes c = viewCodes();
    putGroup(recordSubclass(), OdDxfGroup::fromPoint2d(c.center, center.x, center.y));
    putGroup(recordSubclass(), OdDxfGroup::fromDouble(c.height, height));
    // The ratio uses the height passed in, the same one stored just above. No range check is made
    // here, so the caller has to supply a positive height.
    putGroup(recordSubclass(), OdDxfGroup::fromDouble(c.width, c.widthIsAspect ? width / height : width));
}

void OdDbAbstractViewTableRecord::keepViewDirection(const OdGeVector3d& direction, double twist)
{
    // A record that already says so is left as it stands (a plan view of a
    // record without the groups keeps having none).
    const Codes c = viewCodes();
    // Both directions are normalised before comparing, so (0, 0, 5) counts as equal to a stored
    // (0, 0, 1) and is not written. A zero vector has no direction to compare and is ignored.
    if (!direction.isZeroLength() && !viewDirection().normal().isEqualTo(direction.normal(), OdGeTol(1e-12, 1e-12)))
        putGroup(recordSubclass(), OdDxfGroup::fromPoint(c.direction, direction.x, direction.y, direction.z));
    // The comparison is in radians, the unit of viewTwist(), and the conversion to degrees happens
    // on writing. NaN and infinite values are dropped.
    if (std::isfinite(twist) && std::abs(viewTwist() - twist) > 1e-12)
        putGroup(recordSubclass(), OdDxfGroup::fromDouble(c.twist, twist * 180.0 / M_PI));
}

OdGePoint3d OdDbAbstractViewTableRecord::target() const
{
    return getPoint3d(recordSubclass(), viewCodes().target);
}

void OdDbAbstractViewTableRecord::setTarget(const OdGePoint3d& target)
{
    setPoint3d(recordSubclass(), viewCodes().target, target);
}

// A record without the group is a plan view, looking along the Z axis.
OdGeVector3d OdDbAbstractViewTableRecord::viewDirection() const
{
    return getVector3d(recordSubclass(), viewCodes().direction, OdGeVector3d::kZAxis);
}

void OdDbAbstractViewTableRecord::setViewDirection(const OdGeVector3d& direction)
{
    // A zero vector gives no line of sight, and keepViewDirection normalises the stored direction.
    if (direction.isZeroLength())
        throw OdError(eInvalidInput);
    setVector3d(recordSubclass(), viewCodes().direction, direction);
}

// The file keeps the twist in degrees.
double OdDbAbstractViewTableRecord::viewTwist() const
{
    return getDouble(recordSubclass(), viewCodes().twist) * M_PI / 180.0;
}

void OdDbAbstractViewTableRecord::setViewTwist(double angle)
{
    // Callers work in radians: an angle of pi / 2 is stored as 90 and comes back from viewTwist()
    // as pi / 2.
    setDouble(recordSubclass(), viewCodes().twist, angle * 180.0 / M_PI);
}

// Lens length and the two clip distances have the same codes (42, 43, 44) in views and viewports,
// so they need no entry in viewCodes().
double OdDbAbstractViewTableRecord::lensLength() const
{
    return getDouble(recordSubclass(), 42, 50.0);
}

void OdDbAbstractViewTableRecord::setLensLength(double length)
{
    setDouble(recordSubclass(), 42, length);
}

double OdDbAbstractViewTableRecord::frontClipDistance() const
{
    return getDouble(recordSubclass(), 43);
}

void OdDbAbstractViewTableRecord::setFrontClipDistance(double distance)
{
    setDouble(recordSubclass(), 43, distance);
}

double OdDbAbstractViewTableRecord::backClipDistance() const
{
    return getDouble(recordSubclass(), 44);
}

void OdDbAbstractViewTableRecord::setBackClipDistance(double distance)
{
    setDouble(recordSubclass(), 44, distance);
}

OdDbAbstractViewTableRecord::RenderMode OdDbAbstractViewTableRecord::renderMode() const
{
    return RenderMode(getInt8(recordSubclass(), 281));
}

void OdDbAbstractViewTableRecord::setRenderMode(RenderMode mode)
{
    // Relies on the enumerators running upwards from k2DOptimized to kGouraudShadedWithWireframe;
    // a mode added outside that span would be refused.
    if (mode < k2DOptimized || mode > kGouraudShadedWithWireframe)
        throw OdError(eInvalidInput);
    setInt8(recordSubclass(), 281, OdInt8(mode));
}

void OdDbViewTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeRecordHead(groups);
    groups.push_back(OdDxfGroup::fromDouble(40, 1.0));
    groups.push_back(OdDxfGroup::fromPoint2d(10, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(41, 1.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 0.0, 0.0, 1.0));
    groups.push_back(OdDxfGroup::fromPoint(12, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(42, 50.0));
    groups.push_back(OdDxfGroup::fromDouble(43, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(44, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    groups.push_back(int16(71, 0));
    groups.push_back(int16(281, 0));
    groups.push_back(int16(72, 0));
}

OdDbAbstractViewTableRecord::Codes OdDbViewTableRecord::viewCodes() const
{
    // In order: centre, height, width, target, direction, twist, and whether the width code holds
    // a ratio. For a view, 41 is a true width. The values are positional, so they must follow the
    // member order of Codes.
    return Codes{10, 40, 41, 12, 11, 50, false};
}

bool OdDbViewTableRecord::isPaperspaceView() const
{
    return (getInt16(recordSubclass(), 70) & 1) != 0;
}

// Touches bit 1 alone, leaving the dependent and resolved bits in the same group as they were.
void OdDbViewTableRecord::setIsPaperspaceView(bool paperspace)
{
    const OdInt16 f = getInt16(recordSubclass(), 70);
    setInt16(recordSubclass(), 70, OdInt16(paperspace ? (f | 1) : (f & ~1)));
}

void OdDbViewportTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeRecordHead(groups);
    // The corners (0, 0) and (1, 1) make the viewport fill the whole drawing area. Group 10 is a
    // corner here, while in a view record it is the centre; the viewport's centre is in 12.
    groups.push_back(OdDxfGroup::fromPoint2d(10, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint2d(11, 1.0, 1.0));
    groups.push_back(OdDxfGroup::fromPoint2d(12, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint2d(13, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint2d(14, 0.5, 0.5));
    groups.push_back(OdDxfGroup::fromPoint2d(15, 0.5, 0.5));
    groups.push_back(OdDxfGroup::fromPoint(16, 0.0, 0.0, 1.0));
    groups.push_back(OdDxfGroup::fromPoint(17, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 10.0));
    // This is width over height, so with the height of 10 above the new viewport shows a width of
    // 15.
    groups.push_back(OdDxfGroup::fromDouble(41, 1.5));
    groups.push_back(OdDxfGroup::fromDouble(42, 50.0));
    groups.push_back(OdDxfGroup::fromDouble(43, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(44, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(51, 0.0));
    groups.push_back(int16(71, 0));
    groups.push_back(int16(72, 100));
    groups.push_back(int16(73, 1));
    groups.push_back(int16(74, 3));
    groups.push_back(int16(75, 0));
    groups.push_back(int16(76, 0));
    groups.push_back(int16(77, 0));
    groups.push_back(int16(78, 0));
    groups.push_back(int16(281, 0));
    groups.push_back(int16(65, 1));
    groups.push_back(OdDxfGroup::fromPoint(110, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(111, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(112, 0.0, 1.0, 0.0));
    groups.push_back(int16(79, 0));
    groups.push_back(OdDxfGroup::fromDouble(146, 0.0));
}

OdDbAbstractViewTableRecord::Codes OdDbViewportTableRecord::viewCodes() const
{
    // Same order as for a view, but 41 holds width over height, hence the true at the end. The
    // twist is in 51 because 50 is the snap angle in this record.
    return Codes{12, 40, 41, 17, 16, 51, true};
}

OdGePoint2d OdDbViewportTableRecord::lowerLeftCorner() const
{
    return getPoint2d(recordSubclass(), 10);
}

void OdDbViewportTableRecord::setLowerLeftCorner(const OdGePoint2d& point)
{
    setPoint2d(recordSubclass(), 10, point);
}

OdGePoint2d OdDbViewportTableRecord::upperRightCorner() const
{
    // The fallback repeats the value composeDefaultGroups writes, so a record lacking the group
    // still reaches the far corner of the drawing area.
    return getPoint2d(recordSubclass(), 11, OdGePoint2d(1.0, 1.0));
}

void OdDbViewportTableRecord::setUpperRightCorner(const OdGePoint2d& point)
{
    setPoint2d(recordSubclass(), 11, point);
}

bool OdDbViewportTableRecord::gridEnabled() const
{
    return getInt16(recordSubclass(), 76) != 0;
}

void OdDbViewportTableRecord::setGridEnabled(bool enabled)
{
    setInt16(recordSubclass(), 76, enabled ? 1 : 0);
}

OdGePoint2d OdDbViewportTableRecord::gridIncrements() const
{
    return getPoint2d(recordSubclass(), 15, OdGePoint2d(0.5, 0.5));
}

void OdDbViewportTableRecord::setGridIncrements(const OdGePoint2d& increments)
{
    setPoint2d(recordSubclass(), 15, increments);
}

bool OdDbViewportTableRecord::snapEnabled() const
{
    return getInt16(recordSubclass(), 75) != 0;
}

void OdDbViewportTableRecord::setSnapEnabled(bool enabled)
{
    setInt16(recordSubclass(), 75, enabled ? 1 : 0);
}

OdGePoint2d OdDbViewportTableRecord::snapBase() const
{
    return getPoint2d(recordSubclass(), 13);
}

void OdDbViewportTableRecord::setSnapBase(const OdGePoint2d& base)
{
    setPoint2d(recordSubclass(), 13, base);
}

OdGePoint2d OdDbViewportTableRecord::snapIncrements() const
{
    return getPoint2d(recordSubclass(), 14, OdGePoint2d(0.5, 0.5));
}

void OdDbViewportTableRecord::setSnapIncrements(const OdGePoint2d& increments)
{
    setPoint2d(recordSubclass(), 14, increments);
}

double OdDbViewportTableRecord::snapAngle() const
{
    return getDouble(recordSubclass(), 50);
}

void OdDbViewportTableRecord::setSnapAngle(double angle)
{
    setDouble(recordSubclass(), 50, angle);
}

bool OdDbViewportTableRecord::isometricSnapEnabled() const
{
    return getInt16(recordSubclass(), 77) != 0;
}

void OdDbViewportTableRecord::setIsometricSnapEnabled(bool enabled)
{
    setInt16(recordSubclass(), 77, enabled ? 1 : 0);
}

OdInt16 OdDbViewportTableRecord::snapPair() const
{
    return getInt16(recordSubclass(), 78);
}

void OdDbViewportTableRecord::setSnapPair(OdInt16 pair)
{
    // The value selects one of the three isometric planes, so 0, 1 and 2 are the whole range.
    if (pair < 0 || pair > 2)
        throw OdError(eInvalidInput);
    setInt16(recordSubclass(), 78, pair);
}

bool OdDbViewportTableRecord::iconEnabled() const
{
    // Group 74 packs two switches: bit 1 shows the icon and bit 2 places it at the origin. The
    // fallback of 3 means both are on.
    return (getInt16(recordSubclass(), 74, 3) & 1) != 0;
}

void OdDbViewportTableRecord::setIconEnabled(bool enabled)
{
    // Starting from the same fallback as the getters matters when the group is absent: hiding the
    // icon then stores 2, and iconAtOrigin() still answers true. A fallback of 0 would lose that
    // second switch.
    const OdInt16 f = getInt16(recordSubclass(), 74, 3);
    setInt16(recordSubclass(), 74, OdInt16(enabled ? (f | 1) : (f & ~1)));
}

bool OdDbViewportTableRecord::iconAtOrigin() const
{
    return (getInt16(recordSubclass(), 74, 3) & 2) != 0;
}

void OdDbViewportTableRecord::setIconAtOrigin(bool atOrigin)
{
    const OdInt16 f = getInt16(recordSubclass(), 74, 3);
    setInt16(recordSubclass(), 74, OdInt16(atOrigin ? (f | 2) : (f & ~2)));
}

bool OdDbViewportTableRecord::isUcsSavedWithViewport() const
{
    // An absent group counts as yes, in agreement with the 1 written for a new viewport.
    return getInt16(recordSubclass(), 65, 1) != 0;
}

OdInt16 OdDbViewportTableRecord::circleSides() const
{
    return getInt16(recordSubclass(), 72, 100);
}

void OdDbViewportTableRecord::setCircleSides(OdInt16 sides)
{
    // Both ends of the range, 1 and 20000, are accepted. The upper limit also fits in the 16-bit
    // value that is stored.
    if (sides < 1 || sides > 20000)
        throw OdError(eInvalidInput);
    setInt16(recordSubclass(), 72, sides);
}
