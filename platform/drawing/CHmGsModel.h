#pragma once

// The graphics model of a drawing: what every view of it draws besides the
// entities' own geometry. Made by the drawing's document layer when asked
// (CHmDatabaseImpl::GetGraphicsModel) and found by the views through the
// database; a drawing without one draws by the variables as they stand.
//
// Fields: a text, paragraph text or attribute whose extension dictionary
// holds a field ("ACAD_FIELD") is drawn on a grey box on screen while
// FIELDDISPLAY is 1. Paper (a plot, its preview) never shows the box.

#include "drawing/OdString.h"

#include <atomic>
#include <cstdint>

class OdDbDatabase;
class OdDbObject;

class CHmGsModelImpl
{
public:
    explicit CHmGsModelImpl(const OdDbDatabase* database);
    ~CHmGsModelImpl();
    CHmGsModelImpl(const CHmGsModelImpl&) = delete;
    CHmGsModelImpl& operator=(const CHmGsModelImpl&) = delete;

    // The model of the database, or null when it has none.
    static CHmGsModelImpl* Find(const OdDbDatabase* database);

    // Takes FIELDDISPLAY as it now stands; the views draw their pictures
    // again.
    void ApplyFIELDDISPLAYChanges();
    bool ShowsFieldBackgrounds() const { return m_fieldDisplay.load(); }
    // Grows with every change of what the views draw.
    uint64_t Generation() const { return m_generation.load(); }

private:
    const OdDbDatabase* m_database;
    std::atomic<bool> m_fieldDisplay;
    std::atomic<uint64_t> m_generation{0};
};

// Whether views of the database draw field backgrounds: its model's
// setting, else FIELDDISPLAY's.
bool HmShowsFieldBackgrounds(const OdDbDatabase* database);
// The generation of the database's model (0 without one).
uint64_t HmGraphicsModelGeneration(const OdDbDatabase* database);

// Whether the object (a text, paragraph text or attribute) shows a field:
// its extension dictionary holds "ACAD_FIELD", a FIELD object or a
// dictionary holding one.
bool HmHasField(const OdDbObject& object);
