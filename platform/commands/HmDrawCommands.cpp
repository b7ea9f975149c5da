#include "commands/HmDrawCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmCommandValues.h"
#include "commands/HmPreviewTrackers.h"
#include "commands/HmViewCommands.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdScaleFactorIO.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmRecentlyErased.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmVariableRefusal.h"
#include "properties/CHmPropertyUnits.h"
#include "render/CHmRegenAbort.h"
#include "render/CHmViewWidget.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmDrawCommands", text);
}

OdString Prompt(const char* text)
{
    return HmCommandText(text);
}

using Site = CHmCommandSite;

Site SiteOf(OdEdCommandContext* context)
{
    return HmCommandSiteOf(context);
}

// A new entity with the drawing's current settings (layer, colour, line
// type; a text's style and height): the command sets its own values after
// these, so what the user gave wins.
template <class Entity>
OdSmartPtr<Entity> MakeEntity(OdDbDatabase* database)
{
    OdSmartPtr<Entity> entity = Entity::createObject();
    entity->setDatabaseDefaults(database);
    return entity;
}

OdDbObjectId Append(OdDbDatabase* database, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr space = HmWorkingSpaceId(database).safeOpenObject(OdDb::kForWrite);
    return space->appendOdDbEntity(entity);
}

OdDbObjectId AddLine(OdDbDatabase* database, const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdDbLinePtr line = MakeEntity<OdDbLine>(database);
    line->setStartPoint(start);
    line->setEndPoint(end);
    return Append(database, line.get());
}

void Erase(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    if (object)
        object->erase();
}

void Line(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const OdGePoint3d first = site.io->getPoint(Prompt("Specify first point: "));
    OdGePoint3d from = first;
    std::vector<std::pair<OdDbObjectId, OdGePoint3d>> made;
    for (;;) {
        OdGePoint3d to;
        try {
            to = site.io->getPointFrom(from, Prompt("Specify next point or [Undo/Close]: "), OdEd::kInpDefault,
                                       nullptr, OdString(u"Undo Close"));
        } catch (const OdEdEmptyInput&) {
            return;
        } catch (const OdEdKeyword& keyword) {
            if (keyword.keywordIndex() == 0 && !made.empty()) {
                Erase(made.back().first);
                from = made.back().second;
                made.pop_back();
            } else if (keyword.keywordIndex() == 1 && made.size() >= 2) {
                AddLine(site.database, from, first);
                return;
            }
            continue;
        }
        made.emplace_back(AddLine(site.database, from, to), from);
        from = to;
    }
}

void Circle(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const OdGePoint3d center = site.io->getPoint(Prompt("Specify center point for circle: "));
    // A circle has a radius: zero, a negative size and Enter are refused and
    // asked again.
    const int positive = OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative | OdEd::kInpRefuseEmpty;
    double radius = 0.0;
    try {
        CHmPreview preview(HmPreview::Circle(center));
        radius = site.io->getDistFrom(center, Prompt("Specify radius of circle or [Diameter]: "), positive, 0.0,
                                      OdString(u"Diameter"), &preview);
    } catch (const OdEdKeyword&) {
        CHmPreview preview(HmPreview::Circle(center, true));
        radius = site.io->getDistFrom(center, Prompt("Specify diameter of circle: "), positive, 0.0, OdString(),
                                      &preview)
                 / 2.0;
    }
    OdDbCirclePtr circle = MakeEntity<OdDbCircle>(site.database);
    circle->setCenter(center);
    circle->setRadius(radius);
    Append(site.database, circle.get());
}

void Arc(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const OdGePoint3d start = site.io->getPoint(Prompt("Specify start point of arc: "));
    const OdGePoint3d second = site.io->getPointFrom(start, Prompt("Specify second point of arc: "));
    CHmPreview preview(HmPreview::ArcThrough(start, second));
    const OdGePoint3d end =
        site.io->getPointFrom(second, Prompt("Specify end point of arc: "), OdEd::kInpDefault, nullptr, OdString(),
                              &preview);
    const OdGeVector3d a = second - start;
    const OdGeVector3d b = end - start;
    if (std::fabs(a.x * b.y - a.y * b.x) < 1e-12) {
        HmCommandPut(site.io, Prompt("The three points lie on one line: no arc."));
        return;
    }
    OdDbArcPtr arc = MakeEntity<OdDbArc>(site.database);
    arc->setFromGeArc(OdGeCircArc3d(start, second, end));
    Append(site.database, arc.get());
}

// The vertices of a polyline being drawn: each with the bulge of the segment
// that leaves it, and the direction in which the polyline arrives there (an
// arc segment leaves along it).
struct PolylineVertex
{
    OdGePoint3d point;
    double bulge = 0.0;
    OdGeVector3d arrival = OdGeVector3d::kXAxis;
};

// The next vertex of a polyline in line mode (arc false) or arc mode, or the
// last one taken back (Undo): true while the polyline goes on. Enter and
// Close end it.
bool NextPolylineVertex(const Site& site, std::vector<PolylineVertex>& vertices, bool& arc, bool& closed)
{
    for (;;) {
        PolylineVertex& last = vertices.back();
        try {
            OdGePoint3d to;
            if (arc) {
                CHmPreview preview(HmPreview::TangentArc(last.point, last.arrival));
                to = site.io->getPointFrom(last.point, Prompt("Specify end point of arc or [Line/Close/Undo]: "),
                                           OdEd::kInpDefault, nullptr, OdString(u"Line Close Undo"), &preview);
                OdGeVector3d arrival;
                last.bulge = HmTangentArcBulge(last.point, last.arrival, to, &arrival);
                vertices.push_back({to, 0.0, arrival});
            } else {
                to = site.io->getPointFrom(last.point, Prompt("Specify next point or [Arc/Close/Undo]: "),
                                           OdEd::kInpDefault, nullptr, OdString(u"Arc Close Undo"));
                const OdGeVector3d along = to - last.point;
                last.bulge = 0.0;
                vertices.push_back({to, 0.0, along.length() > 1e-12 ? along.normal() : last.arrival});
            }
            return true;
        } catch (const OdEdEmptyInput&) {
            return false;
        } catch (const OdEdKeyword& keyword) {
            // Both lists: the mode switch first, then Close and Undo.
            switch (keyword.keywordIndex()) {
            case 0:
                arc = !arc;
                break;
            case 1:
                if (vertices.size() >= 3) {
                    closed = true;
                    // An arc closes along the direction it arrives in.
                    vertices.back().bulge =
                        arc ? HmTangentArcBulge(last.point, last.arrival, vertices.front().point) : 0.0;
                    return false;
                }
                break;
            default:
                // Undo takes the last segment back; the caller shows it gone.
                if (vertices.size() > 1) {
                    vertices.pop_back();
                    return true;
                }
                break;
            }
        }
    }
}

// The polyline being drawn, in the drawing from its second vertex on, so that
// each segment shows as it is placed; with fewer than two vertices it leaves
// the drawing again. Only what changed since it was last shown is changed:
// a point placed adds one vertex, whatever the polyline's length.
class CHmPolylineInProgress
{
public:
    CHmPolylineInProgress(OdDbDatabase* database, double elevation) : m_database(database), m_elevation(elevation) {}

    void Show(const std::vector<PolylineVertex>& vertices, bool closed)
    {
        if (vertices.size() < 2) {
            if (!m_id.isNull())
                Erase(m_id);
            m_id = OdDbObjectId();
            m_shown.clear();
            return;
        }
        // Each vertex with the bulge it shows: the last one's segment is
        // drawn only when the polyline closes.
        std::vector<Shown> wanted(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            wanted[i] = {OdGePoint2d(vertices[i].point.x, vertices[i].point.y),
                         i + 1 < vertices.size() || closed ? vertices[i].bulge : 0.0};
        OdDbPolylinePtr polyline;
        if (m_id.isNull()) {
            polyline = MakeEntity<OdDbPolyline>(m_database);
            polyline->setElevation(m_elevation);
            m_shown.clear();
        } else {
            polyline = OdDbPolyline::cast(m_id.openObject(OdDb::kForWrite).get());
            if (polyline.isNull())
                return;
        }
        size_t same = 0;
        while (same < m_shown.size() && same < wanted.size() && m_shown[same] == wanted[same])
            ++same;
        while (m_shown.size() > same) {
            polyline->removeVertexAt(unsigned(m_shown.size() - 1));
            m_shown.pop_back();
        }
        for (size_t i = same; i < wanted.size(); ++i) {
            polyline->addVertexAt(unsigned(i), wanted[i].point, wanted[i].bulge);
            m_shown.push_back(wanted[i]);
        }
        if (polyline->isClosed() != closed)
            polyline->setClosed(closed);
        if (m_id.isNull())
            m_id = Append(m_database, polyline.get());
    }

private:
    struct Shown
    {
        OdGePoint2d point;
        double bulge = 0.0;
        bool operator==(const Shown& other) const
        {
            return point.x == other.point.x && point.y == other.point.y && bulge == other.bulge;
        }
    };

    OdDbDatabase* m_database;
    double m_elevation;
    OdDbObjectId m_id;
    // The vertices the polyline in the drawing has.
    std::vector<Shown> m_shown;
};

void Polyline(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const OdGePoint3d first = site.io->getPoint(Prompt("Specify start point: "));
    std::vector<PolylineVertex> vertices{{first}};
    CHmPolylineInProgress shown(site.database, first.z);
    bool arc = false;
    bool closed = false;
    // Escape keeps the segments placed so far, as Enter does.
    try {
        while (NextPolylineVertex(site, vertices, arc, closed))
            shown.Show(vertices, false);
    } catch (const OdEdCancel&) {
        closed = false;
    }
    shown.Show(vertices, closed);
}

void Text(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const OdGePoint3d position = site.io->getPoint(Prompt("Specify start point of text: "));
    // The drawing's text size is the default, and the height given becomes
    // the next one.
    const double size = site.database->getTEXTSIZE();
    const double height = site.io->getDistFrom(position, OdString(Tr("Specify height <%1>: ").arg(size)),
                                               OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative, size);
    const double rotation = HmAskRotation(site, position, Prompt("Specify rotation angle of text <0>: "));
    const OdString contents = site.io->getString(Prompt("Enter text: "), OdEd::kInpArbitraryText);
    OdDbTextPtr text = MakeEntity<OdDbText>(site.database);
    text->setPosition(position);
    text->setHeight(height);
    text->setRotation(rotation);
    text->setTextString(contents);
    Append(site.database, text.get());
    if (height != size)
        site.database->setTEXTSIZE(height);
}

OdDbObjectIdArray Select(const Site& site)
{
    OdDbSelectionSetPtr selection = site.io->select(Prompt("Select objects: "));
    return selection ? selection->objectIdArray() : OdDbObjectIdArray();
}

void EraseCommand(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    for (const OdDbObjectId& id : Select(site))
        Erase(id);
}

// Brings back what the last ERASE erased, as the drawing remembers it.
void Oops(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    CHmDatabase* drawing = HmDatabaseOf(site.database);
    CHmRecentlyErased* erased = drawing ? drawing->GetRecentlyErased() : nullptr;
    int restored = 0;
    if (erased)
        for (const OdDbObjectId& id : erased->GetErasedObjects()) {
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite, true);
            if (object && object->isErased()) {
                object->erase(false);
                ++restored;
            }
        }
    if (restored == 0)
        HmCommandPut(site.io, Prompt("Nothing to restore."));
}

// Copies of the entities, each added to the space or block that holds its
// original; their ids.
OdDbObjectIdArray CopiesOf(const OdDbObjectIdArray& ids)
{
    OdDbObjectIdArray copies;
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
        if (entity.isNull())
            continue;
        OdDbEntityPtr duplicate = OdDbEntity::cast(entity->clone().get());
        OdDbBlockTableRecordPtr owner = OdDbBlockTableRecord::cast(entity->ownerId().openObject(OdDb::kForWrite).get());
        if (duplicate.isNull() || owner.isNull())
            continue;
        copies.push_back(owner->appendOdDbEntity(duplicate.get()));
    }
    return copies;
}

void Transform(OdEdCommandContext* context, bool copy)
{
    const Site site = SiteOf(context);
    const OdDbObjectIdArray ids = Select(site);
    if (ids.empty())
        return;
    const OdGePoint3d base = site.io->getPoint(Prompt("Specify base point: "));
    OdGePoint3d target;
    try {
        CHmPreview preview(HmPreview::Moved(ids, base));
        target = site.io->getPointFrom(base, Prompt("Specify second point: "), OdEd::kInpDefault, nullptr,
                                       OdString(), &preview);
    } catch (const OdEdEmptyInput&) {
        // Enter: the base point is the displacement.
        target = base + (base - OdGePoint3d());
    }
    const OdGeMatrix3d move = OdGeMatrix3d::translation(target - base);
    odDbTransformEntities(copy ? CopiesOf(ids) : ids, move);
}

// Scales the objects about a base point by a factor typed or shown by a
// point's distance from the base, or by a new length against a reference
// length.
void Scale(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const OdDbObjectIdArray ids = Select(site);
    if (ids.empty())
        return;
    const OdGePoint3d base = site.io->getPoint(Prompt("Specify base point: "));
    const int positive = OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative;
    double factor = 1.0;
    bool copy = false;
    for (;;) {
        try {
            // The objects follow the cursor at the size its distance from
            // the base point gives.
            CHmPreview preview(HmPreview::Scaled(ids, base));
            factor = odedGetScaleFactorFrom(site.io, base, Prompt("Specify scale factor or [Copy/Reference] <1>: "),
                                            positive, 1.0, OdString(u"Copy Reference"), &preview);
            break;
        } catch (const OdEdKeyword& keyword) {
            if (keyword.keywordIndex() == 0) {
                copy = true;
                HmCommandPut(site.io, Prompt("Scaling a copy of the selected objects."));
                continue;
            }
            const double reference = site.io->getDist(Prompt("Specify reference length <1>: "), positive, 1.0);
            CHmPreview preview(HmPreview::Scaled(ids, base));
            const double length = site.io->getDistFrom(base, Prompt("Specify new length <1>: "), positive, 1.0,
                                                       OdString(), &preview);
            factor = length / reference;
            break;
        }
    }
    odDbTransformEntities(copy ? CopiesOf(ids) : ids, OdGeMatrix3d::scaling(factor, base));
}

void Regen(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    HmCommandPut(site.io, Prompt("Regenerating model."));
    // The window reads every entity afresh: what only a rebuild takes up
    // (FILLMODE) shows now. The user may stop a long one; what was read by
    // then shows until the next REGEN.
    if (CHmViewWidget* widget = GetHmViewForZoomPan(site.database)) {
        CHmRegenAbort abort;
        widget->View().Regen();
        widget->update();
        if (abort.Stopped())
            HmCommandPut(site.io, Prompt("Regeneration stopped."));
    }
}

// The bits of UNDOCTL that UNDO sets: undo on, one step back only, and a
// menu macro's commands taken back as one step.
constexpr OdInt16 kUndoOn = 1;
constexpr OdInt16 kUndoOneStep = 2;
constexpr OdInt16 kUndoAuto = 4;
// Computed from the drawing's undo state, never stored.
constexpr OdInt16 kUndoGroupOpen = 8;

OdInt16 UndoSettings(const Site& site)
{
    if (CHmDatabase* drawing = HmDatabaseOf(site.database))
        return drawing->getUNDOCTL();
    return site.database->isUndoRecordingDisabled() ? kUndoAuto : OdInt16(kUndoOn | kUndoAuto);
}

// Through the variable's own set path, which switches recording first.
void SetUndoSettings(const Site& site, OdInt16 value)
{
    value = OdInt16(value & ~kUndoGroupOpen);
    if (CHmDatabase* drawing = HmDatabaseOf(site.database))
        drawing->setUNDOCTL(value);
    else
        site.database->disableUndoRecording((value & kUndoOn) == 0);
}

// Says so, and is true, when undo is turned off.
bool SayIfUndoOff(const Site& site)
{
    if ((UndoSettings(site) & kUndoOn) != 0)
        return false;
    HmCommandPut(site.io, Prompt("Undo is turned off (UNDO Control None): nothing was undone."));
    return true;
}

// Ends the command's own open group first, and a group opened by UNDO
// BEgin, so that undo takes the group before it. With one step back only,
// the drawing keeps no step before the last: one is taken whatever the
// count, and REDO still brings it back. False when it ran out of steps
// before the count.
bool UndoSteps(const Site& site, int count)
{
    OdDbDatabase* database = site.database;
    const bool oneStep = (UndoSettings(site) & kUndoOneStep) != 0;
    database->blockUndoRecording(false);
    database->startUndoRecord();
    for (int i = 0; i < (oneStep ? 1 : count); ++i) {
        if (!database->hasUndo())
            return false;
        database->undo();
    }
    return true;
}

void SayAllUndone(const Site& site)
{
    HmCommandPut(site.io, Prompt("Everything has been undone"));
}

void U(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    if (SayIfUndoOff(site))
        return;
    if (!UndoSteps(site, 1))
        SayAllUndone(site);
}

void UndoBack(const Site& site)
{
    site.database->blockUndoRecording(false);
    site.database->startUndoRecord();
    const bool marked = site.database->hasUndoMark();
    if (!marked) {
        const int answer = site.io->getKeyword(Prompt("This will undo everything. OK? [Yes/No] <Y>: "),
                                               OdString(u"Yes No"), 0);
        if (answer != 0)
            return;
    }
    if (!site.database->hasUndo()) {
        SayAllUndone(site);
        return;
    }
    site.database->undoBack();
    if (marked)
        HmCommandPut(site.io, Prompt("Mark encountered"));
    else
        SayAllUndone(site);
}

void UndoControl(const Site& site)
{
    const OdInt16 settings = UndoSettings(site);
    const int current = (settings & kUndoOn) == 0 ? 1 : (settings & kUndoOneStep) != 0 ? 2 : 0;
    const QString names[] = {Tr("All"), Tr("None"), Tr("One")};
    const int answer = site.io->getKeyword(
        OdString(Tr("Enter an UNDO control option [All/None/One] <%1>: ").arg(names[current])),
        OdString(u"All None One"), current);
    switch (answer) {
    case 1:
        // Off: the steps kept so far go too.
        SetUndoSettings(site, OdInt16(settings & ~(kUndoOn | kUndoOneStep)));
        site.database->blockUndoRecording(false);
        site.database->clearUndo();
        break;
    case 2:
        SetUndoSettings(site, OdInt16(settings | kUndoOn | kUndoOneStep));
        break;
    default:
        SetUndoSettings(site, OdInt16((settings | kUndoOn) & ~kUndoOneStep));
        break;
    }
}

void UndoAuto(const Site& site)
{
    const OdInt16 settings = UndoSettings(site);
    const bool on = (settings & kUndoAuto) != 0;
    const int answer = site.io->getKeyword(OdString(Tr("Enter UNDO Auto mode [ON/OFF] <%1>: ")
                                                        .arg(on ? Tr("ON") : Tr("OFF"))),
                                           OdString(u"ON OFF"), on ? 0 : 1);
    SetUndoSettings(site, answer == 0 ? OdInt16(settings | kUndoAuto) : OdInt16(settings & ~kUndoAuto));
}

void Undo(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    int count = 1;
    try {
        count = site.io->getInt(
            Prompt("Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: "),
            OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative, 1, OdString(u"Auto Control BEgin End Mark Back"));
    } catch (const OdEdKeyword& keyword) {
        switch (keyword.keywordIndex()) {
        case 0:
            UndoAuto(site);
            return;
        case 1:
            UndoControl(site);
            return;
        case 2:
            // The commands up to End form one group, which U takes back whole.
            site.database->blockUndoRecording(false);
            site.database->startUndoRecord();
            site.database->blockUndoRecording(true);
            return;
        case 3:
            site.database->blockUndoRecording(false);
            return;
        case 4:
            site.database->blockUndoRecording(false);
            site.database->setUndoMark();
            return;
        default:
            if (!SayIfUndoOff(site))
                UndoBack(site);
            return;
        }
    }
    if (SayIfUndoOff(site))
        return;
    if (!UndoSteps(site, count))
        SayAllUndone(site);
}

void Redo(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    if (!site.database->hasRedo()) {
        HmCommandPut(site.io, Prompt("Nothing to redo"));
        return;
    }
    site.database->redo();
}

// The drawing's variables that hold an angle in radians.
bool IsAngleVariable(const QString& name)
{
    static const QStringList angles = {QStringLiteral("ANGBASE"), QStringLiteral("SNAPANG"),
                                       QStringLiteral("HPANG"), QStringLiteral("CHAMFERD")};
    return angles.contains(name);
}

OdResBufPtr AngleValue(const CHmPropertyUnits& units, const QString& text)
{
    double radians = 0.0;
    if (!units.ParseAngle(text, radians))
        return OdResBufPtr();
    return OdResBuf::newRb(OdResBuf::kRtDouble, radians);
}

void SetVar(OdEdCommandContext* context)
{
    const Site site = SiteOf(context);
    const QString name = site.io->getString(Prompt("Enter variable name: ")).qString().trimmed().toUpper();
    if (name.isEmpty())
        return;
    OdSysVarInfoPtr info = oddbSysVarInfo(OdString(name));
    if (info.isNull()) {
        HmCommandPut(site.io, OdString(Tr("Unknown variable name %1.").arg(name)));
        return;
    }
    OdResBufPtr current = site.database->getSysVar(OdString(name));
    if (current && info->m_mapFunc)
        info->m_mapFunc(site.database, current.get(), OdSysVarInfo::kToUser);
    if (info->isReadOnly()) {
        HmCommandPut(site.io, OdString(Tr("%1 = %2 (read only)").arg(name, HmShownValue(current.get()))));
        return;
    }
    // An angle is shown and typed in the drawing's angle units and kept in radians.
    const bool angle = IsAngleVariable(name) && current && current->valueKind() == OdResBuf::kDouble;
    const CHmPropertyUnits units = CHmPropertyUnits::FromDatabase(site.database);
    const QString shown = angle ? units.FormatAngle(current->getDouble()) : HmShownValue(current.get());
    const QString text = site.io->getString(OdString(Tr("Enter new value for %1 <%2>: ").arg(name, shown)),
                                            current && current->valueKind() == OdResBuf::kString
                                                ? int(OdEd::kInpArbitraryText)
                                                : int(OdEd::kInpDefault))
                             .qString();
    if (text.trimmed().isEmpty() || !current)
        return;
    const bool isText = current->valueKind() == OdResBuf::kString;
    // A value the variable does not take is told as LISP's setvar tells it,
    // and the variable keeps its value.
    const auto refuse = [&] {
        HmCommandPut(site.io, OdString(HmVariableRejectedMessage(name, isText ? text : text.trimmed())));
    };
    OdResBufPtr value = angle ? AngleValue(units, text) : HmValueLike(*current, isText ? text : text.trimmed());
    if (value.isNull()) {
        refuse();
        return;
    }
    if (info->m_mapFunc)
        info->m_mapFunc(site.database, value.get(), OdSysVarInfo::kToKept);
    try {
        site.database->setSysVar(OdString(name), value.get());
    } catch (const OdError&) {
        refuse();
    }
}

} // namespace

void RegisterHmDrawCommands(OdEdCommandStack* stack)
{
    static const CHmCommandEntry entries[] = {
        {u"_LINE", u"LINE", 0, &Line},
        {u"_CIRCLE", u"CIRCLE", 0, &Circle},
        {u"_ARC", u"ARC", 0, &Arc},
        {u"_PLINE", u"PLINE", 0, &Polyline},
        {u"_TEXT", u"TEXT", 0, &Text},
        {u"_ERASE", u"ERASE", OdEdCommand::kUsesPickfirst, &EraseCommand},
        {u"_OOPS", u"OOPS", 0, &Oops},
        {u"_MOVE", u"MOVE", OdEdCommand::kUsesPickfirst, [](OdEdCommandContext* context) { Transform(context, false); }},
        {u"_COPY", u"COPY", OdEdCommand::kUsesPickfirst, [](OdEdCommandContext* context) { Transform(context, true); }},
        {u"_SCALE", u"SCALE", OdEdCommand::kUsesPickfirst, &Scale},
        {u"_REGEN", u"REGEN", 0, &Regen},
        {u"_U", u"U", OdEdCommand::kNoUndoMarker, &U},
        {u"_UNDO", u"UNDO", OdEdCommand::kNoUndoMarker, &Undo},
        {u"_REDO", u"REDO", OdEdCommand::kNoUndoMarker, &Redo},
        {u"_SETVAR", u"SETVAR", OdEdCommand::kTransparent, &SetVar},
    };
    HmAddCommands(stack, entries);
}
