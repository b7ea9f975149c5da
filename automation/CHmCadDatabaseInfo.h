#pragma once

// Objects a drawing's database object hands out about the drawing as a
// whole: its preferences (settings kept in the drawing's header, which the
// drawing's file carries to every other program) and its summary
// information (title, subject, author, keywords, comments, revision,
// hyperlink base, last saver and custom properties). Each reads the drawing
// on every call; a change is one undo step, refused with the reason when
// the value is not one the drawing can keep. Once the drawing is gone every
// member answers E_FAIL.

#include "automation/CHmCadDatabase.h"

class OdDbObject;

// What each of them holds: the drawing's database object.
class CHmCadDrawingPart : public CHmDispatch
{
public:
    explicit CHmCadDrawingPart(CHmCadDatabase* owner) : m_owner(owner) {}
    CHmCadDatabase& Owner() const { return *m_owner; }

private:
    CHmRefPtr<CHmCadDatabase> m_owner;
};

class CHmCadDatabasePreferences : public CHmCadDrawingPart
{
public:
    using CHmCadDrawingPart::CHmCadDrawingPart;
    const CHmMemberTable& Members() const override;
};

class CHmCadSummaryInfo : public CHmCadDrawingPart
{
public:
    using CHmCadDrawingPart::CHmCadDrawingPart;
    const CHmMemberTable& Members() const override;
};

// The files a drawing depends on, found again on every call: the fonts and
// shape files of its text styles, its attached drawings, images and
// underlays. Each entry is an object with the file as the drawing names it,
// where it was found, what uses it and how often.
class CHmCadFileDependencies : public CHmCadDrawingPart
{
public:
    using CHmCadDrawingPart::CHmCadDrawingPart;
    const CHmMemberTable& Members() const override;
};

// The section planes of a drawing (its SECTIONOBJECT entities, in any
// space or block), found again on every call: how many, each by index or
// name, and a name no section has yet.
class CHmCadSectionManager : public CHmCadDrawingPart
{
public:
    using CHmCadDrawingPart::CHmCadDrawingPart;
    const CHmMemberTable& Members() const override;
};

// The drawing's section planes as their SECTIONOBJECT data has them. Live
// sectioning of a section is bit 1 of its flags (group 91 of its own data);
// one section of a space at most has it on.
namespace HmCadSections {
bool IsSection(const OdDbObject& object);
bool IsLive(const OdDbObject& section);
// The section open for write; turning it on turns it off on the other
// sections of the same space.
void SetLive(OdDbObject& section, bool on);
} // namespace HmCadSections
