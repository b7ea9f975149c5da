/*
 * Gives two kinds of text entity their attribute data: the definition in a block and the attribute
 * in a block reference. Each puts a section of its own behind the text section and keeps tag,
 * flags, field length and vertical mode there as groups. The definition has a prompt besides.
 * setAttributeFromBlock joins the two: it copies the definition's text section, attribute values
 * and common properties into the attribute, then transforms the result into place.
 */
#include "drawing/OdDbAttributeDefinition.h"

#include <iterator>

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdError.h"

ODDB_DEFINE_MEMBERS(OdDbAttributeDefinition)
ODDB_DEFINE_MEMBERS(OdDbAttribute)

namespace {

// The definition's list differs from the attribute's by 3, the prompt. 280, 73 and 74 have their
// place here although composeDefaultGroups writes none of them.
const int kDefinitionOrder[] = {280, 3, 2, 70, 73, 74};
const int kAttributeOrder[] = {280, 2, 70, 73, 74};

// Bits of group 70, which combine: an invisible constant has 1 + 2 = 3.
enum AttributeFlags { kInvisible = 1, kConstant = 2, kVerifiable = 4, kPreset = 8 };

} // namespace

// ---- OdDbAttributeDefinition ----

void OdDbAttributeDefinition::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeTextSection(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kDefinitionMarker)));
    groups.push_back(OdDxfGroup::fromString(3, QString()));
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
}

OdDbObject::GroupOrder OdDbAttributeDefinition::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(kDefinitionMarker))
        return {kDefinitionOrder, std::size(kDefinitionOrder)};
    return OdDbText::groupOrder(marker);
}

// Tells the text code where the vertical mode is kept: group 74 of this class's own section, since
// 73 there holds the field length.
void OdDbAttributeDefinition::verticalModeGroup(const char*& marker, int& code, int& occurrence) const
{
    marker = kDefinitionMarker;
    code = 74;
    occurrence = 0;
}

OdString OdDbAttributeDefinition::prompt() const
{
    return getString(kDefinitionMarker, 3);
}

void OdDbAttributeDefinition::setPrompt(const OdString& prompt)
{
    putString(kDefinitionMarker, 3, prompt, kDefinitionOrder);
}

OdString OdDbAttributeDefinition::tag() const
{
    return getString(kDefinitionMarker, 2);
}

void OdDbAttributeDefinition::setTag(const OdString& tag)
{
    putString(kDefinitionMarker, 2, tag, kDefinitionOrder);
}

void OdDbAttributeDefinition::setFlag(int bit, bool on)
{
    // The group is read first so that the other bits survive: switching kVerifiable off in 5 gives
    // 5 & ~4 = 1.
    const int flags = getInt16(kDefinitionMarker, 70);
    putInt16(kDefinitionMarker, 70, on ? flags | bit : flags & ~bit, kDefinitionOrder);
}

bool OdDbAttributeDefinition::isInvisible() const
{
    return (getInt16(kDefinitionMarker, 70) & kInvisible) != 0;
}

void OdDbAttributeDefinition::setInvisible(bool invisible)
{
    setFlag(kInvisible, invisible);
}

bool OdDbAttributeDefinition::isConstant() const
{
    return (getInt16(kDefinitionMarker, 70) & kConstant) != 0;
}

void OdDbAttributeDefinition::setConstant(bool constant)
{
    setFlag(kConstant, constant);
}

bool OdDbAttributeDefinition::isVerifiable() const
{
    return (getInt16(kDefinitionMarker, 70) & kVerifiable) != 0;
}

void OdDbAttributeDefinition::setVerifiable(bool verifiable)
{
    setFlag(kVerifiable, verifiable);
}

bool OdDbAttributeDefinition::isPreset() const
{
    return (getInt16(kDefinitionMarker, 70) & kPreset) != 0;
}

void OdDbAttributeDefinition::setPreset(bool preset)
{
    setFlag(kPreset, preset);
}

OdUInt16 OdDbAttributeDefinition::fieldLength() const
{
    // The cast brings a value read as negative back into the unsigned range: -25536 becomes 40000.
    return OdUInt16(getInt16(kDefinitionMarker, 73));
}

void OdDbAttributeDefinition::setFieldLength(OdUInt16 length)
{
    putOptionalInt16(kDefinitionMarker, 73, int(length), 0, kDefinitionOrder);
}

// ---- OdDbAttribute ----

void OdDbAttribute::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeTextSection(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kAttributeMarker)));
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
}

OdDbObject::GroupOrder OdDbAttribute::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(kAttributeMarker))
        return {kAttributeOrder, std::size(kAttributeOrder)};
    return OdDbText::groupOrder(marker);
}

void OdDbAttribute::verticalModeGroup(const char*& marker, int& code, int& occurrence) const
{
    marker = kAttributeMarker;
    code = 74;
    occurrence = 0;
}

OdString OdDbAttribute::tag() const
{
    return getString(kAttributeMarker, 2);
}

void OdDbAttribute::setTag(const OdString& tag)
{
    putString(kAttributeMarker, 2, tag, kAttributeOrder);
}

bool OdDbAttribute::isInvisible() const
{
    return (getInt16(kAttributeMarker, 70) & kInvisible) != 0;
}

void OdDbAttribute::setInvisible(bool invisible)
{
    // Invisible is the one flag with a setter here; the others come from the definition through
    // setAttributeFromBlock.
    const int flags = getInt16(kAttributeMarker, 70);
    putInt16(kAttributeMarker, 70, invisible ? flags | kInvisible : flags & ~kInvisible, kAttributeOrder);
}

bool OdDbAttribute::isConstant() const
{
    return (getInt16(kAttributeMarker, 70) & kConstant) != 0;
}

bool OdDbAttribute::isVerifiable() const
{
    return (getInt16(kAttributeMarker, 70) & kVerifiable) != 0;
}

bool OdDbAttribute::isPreset() const
{
    return (getInt16(kAttributeMarker, 70) & kPreset) != 0;
}

OdUInt16 OdDbAttribute::fieldLength() const
{
    return OdUInt16(getInt16(kAttributeMarker, 73));
}

void OdDbAttribute::setFieldLength(OdUInt16 length)
{
    putOptionalInt16(kAttributeMarker, 73, int(length), 0, kAttributeOrder);
}

void OdDbAttribute::setAttributeFromBlock(const OdDbAttributeDefinition* definition,
                                          const OdGeMatrix3d& blockTransform)
{
    if (!definition)
        throw OdError(eNullObjectPointer);
    assertWriteEnabled();
    // The text section as the definition has it.
    size_t fromBegin = 0, fromEnd = 0, toBegin = 0, toEnd = 0;
    const OdDxfGroupList& source = definition->groups();
    OdDxfGroupList& list = groupsForWrite();
    // Finds the first text section of the definition, from behind its marker up to the next 100 or
    // the end of the list. With the marker at 4 and the next 100 at 11 the range is 5 to 11, six
    // groups. fromEnd is then at least 1, even for an empty section, which ends the loop.
    for (size_t i = 0; i < source.size() && !fromEnd; ++i) {
        if (source[i].code() == 100 && source[i].toString() == QLatin1String(kMarker)) {
            fromBegin = i + 1;
            fromEnd = fromBegin;
            while (fromEnd < source.size() && source[fromEnd].code() != 100)
                ++fromEnd;
        }
    }
    // The text is replaced when the definition has something to copy and the attribute has a
    // section to take it. Otherwise the attribute keeps its own text groups.
    if (fromEnd > fromBegin && sectionRange(kMarker, toBegin, toEnd)) {
        list.erase(list.begin() + std::ptrdiff_t(toBegin), list.begin() + std::ptrdiff_t(toEnd));
        list.insert(list.begin() + std::ptrdiff_t(toBegin), source.begin() + std::ptrdiff_t(fromBegin),
                    source.begin() + std::ptrdiff_t(fromEnd));
    }
    setTag(definition->tag());
    // Builds the whole value anew instead of merging, so flags the attribute had before are gone.
    // An invisible, verifiable definition gives 1 | 4 = 5.
    const int flags = (definition->isInvisible() ? kInvisible : 0) | (definition->isConstant() ? kConstant : 0)
                      | (definition->isVerifiable() ? kVerifiable : 0) | (definition->isPreset() ? kPreset : 0);
    putInt16(kAttributeMarker, 70, flags, kAttributeOrder);
    setFieldLength(definition->fieldLength());
    // The vertical mode sits in group 74 outside the text section, so the copy above didn't bring
    // it.
    setVerticalMode(definition->verticalMode());
    setLayer(definition->layer());
    setColor(definition->color());
    setLinetype(definition->linetype());
    setLineWeight(definition->lineWeight());
    // Comes last, because the copied position is still the one in the block; copying after the
    // transform would overwrite the placed text.
    setAttributeFromBlock(blockTransform);
}

void OdDbAttribute::setAttributeFromBlock(const OdGeMatrix3d& blockTransform)
{
    // Works on the attribute's present position, so a second call moves it a second time. When it
    // fails inside the other overload, the definition's values are already copied.
    const OdResult res = transformBy(blockTransform);
    if (res != eOk)
        throw OdError(res);
}
