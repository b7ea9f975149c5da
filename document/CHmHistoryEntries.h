#pragma once

// The entries the drawing's history stacks keep: a user coordinate system,
// the state of an in-place reference edit, the per-drawing file-search
// cache, the polyline vertex marked in the properties palette, the last
// dimension made and the automatic-save state. The command modules extend what they hold; the stacks rely only on
// what is declared here.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"
#include "kernel/CHmFindFileDatabaseData.h"
#include "kernel/CHmHistoryStack.h"

class CHmCCSInfo : public CHmHistoryItem
{
public:
    OdGePoint3d origin;
    OdGeVector3d xAxis = OdGeVector3d(1, 0, 0);
    OdGeVector3d yAxis = OdGeVector3d(0, 1, 0);
    int orthoView = 0;

    // The named UCS this one came from; null when none.
    OdDbObjectId GetNamedCCS() const { return m_namedCCS; }
    void SetNamedCCS(const OdDbObjectId& id) { m_namedCCS = id; }

    // Forgets a named UCS that has been erased; the axes and origin stay as
    // they were copied from it.
    void Validate();

    bool operator==(const CHmCCSInfo& other) const;
    bool operator!=(const CHmCCSInfo& other) const { return !(*this == other); }

private:
    OdDbObjectId m_namedCCS;
};

class CHmRefEditSettings : public CHmHistoryItem
{
public:
    OdDbObjectId blockId;
    // The reference's block when the edit concerns an external reference.
    OdDbObjectId xrefBlockId;

    bool IsXref() const { return !xrefBlockId.isNull(); }
    bool IsXRefLocked() const { return m_xrefLocked; }
    void LockXRef(bool lock) { m_xrefLocked = lock; }

    const OdDbObjectIdArray& GetWorkingSet() const { return m_workingSet; }
    // Adds the object once; newObject marks objects made during the edit.
    void AppendObject(const OdDbObjectId& id, bool newObject);
    void RemoveObject(const OdDbObjectId& id);
    void ObjectUnAppended(const OdDbObjectId& id) { RemoveObject(id); }
    void ObjectErased(const OdDbObjectId& id, bool erased);
    void ObjectModified(const OdDbObjectId&) {}
    bool IsNewObject(const OdDbObjectId& id) const;

    const OdGeVector3d& GetBaseTranslation() const { return m_baseTranslation; }
    void SetBaseTranslation(const OdGeVector3d& translation) { m_baseTranslation = translation; }

private:
    OdDbObjectIdArray m_workingSet;
    OdDbObjectIdArray m_newObjects;
    OdGeVector3d m_baseTranslation;
    bool m_xrefLocked = false;
};

class CHmFindFileDatabaseEntry : public CHmHistoryItem
{
public:
    CHmFindFileDatabaseData& GetData() { return m_data; }

private:
    CHmFindFileDatabaseData m_data;
};

// The vertex of a polyline (or point of a spline) the properties palette
// shows, and where its marker sits in the drawing while drawn.
class CHmPLineVertexInfo : public CHmHistoryItem
{
public:
    OdDbObjectId polylineId;
    int vertexIndex = 0;
    OdGePoint3d position;
    bool drawn = false;
};

// The dimension the dimensioning commands made last, to continue from.
class CHmDimensionHistoryEntry : public CHmHistoryItem
{
public:
    OdDbObjectId dimensionId;
};

// What the automatic save last knew of the drawing.
class CHmAutoSaveHistoryEntry : public CHmHistoryItem
{
public:
    OdString savedPath;
    bool modifiedSinceSave = false;
};
