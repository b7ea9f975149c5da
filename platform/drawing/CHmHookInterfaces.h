#pragma once

// Hooks through which the drawing library asks its host application what the
// plain library cannot answer. The application installs one object of each
// interface at start-up and removes it (installs null) at shutdown; the
// library keeps only the pointer, never owns it.
//
// Each base class gives the library's own answers, so a host overrides only
// what it knows better. Where the library calls a hook it asks the getter at
// the moment of the call, so a removed hook is never used.

#include "drawing/OdArray.h"
#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGiRasterImage.h"
#include "drawing/OdResult.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <cstdint>

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbEntity;
class OdDbObject;
class OdDbPlotSettings;
class OdError;
class OdGeExtents3d;
class OdGiCommonDraw;
class OdGiConveyorGeometry;
class OdGiTextStyle;
class OdRxObject;
class CHmTextEngine;

// ---- the root module's hook: exception log and the editor veto window ----
class CHmRootExtension
{
public:
    CHmRootExtension() = default;
    CHmRootExtension(const CHmRootExtension&) = delete;
    CHmRootExtension& operator=(const CHmRootExtension&) = delete;
    virtual ~CHmRootExtension();

    // True when one of the reactors vetoed in the window; closes the window.
    virtual bool EndEditorVeto(const OdArray<OdRxObject*>& reactors);
    virtual bool BeginEditorVeto(const OdArray<OdRxObject*>& reactors);
    // sourceFile and line may be null.
    virtual void LogException(const OdString* message, const OdString* sourceFile, const OdString* line);
    virtual void ReportError(const OdError* error, const OdString* sourceFile, const OdString* line);
};

void SetHmRootExtension(CHmRootExtension* extension);
CHmRootExtension* GetHmRootExtension();

// ---- the drawing-root module's hook: TrueType faces and text output ----

class CHmDbRootExtension
{
public:
    CHmDbRootExtension() = default;
    CHmDbRootExtension(const CHmDbRootExtension&) = delete;
    CHmDbRootExtension& operator=(const CHmDbRootExtension&) = delete;
    virtual ~CHmDbRootExtension();

    // The face of a collection file; 0 for a single-face file.
    virtual int32_t GetTrueTypeFaceIndex(const OdString& fileName, const OdTtfDescriptor& descriptor);
    virtual bool FindTrueTypeFileByName(const OdTtfDescriptor& in, OdTtfDescriptor& out, OdString& path);
    // Draws a text into the sink, its baseline starting at position and
    // running along direction, its up along upVector; extrusion (may be
    // null) gives its thickness. raw: the text is drawn as written, with
    // no control codes. length < 0: the text ends at its first 0. The base
    // draws nothing and answers false: the library then draws the text
    // itself.
    virtual bool DrawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& direction,
                          const OdGeVector3d& upVector, const OdChar* text, int32_t length, bool raw,
                          const OdGiTextStyle* style, const OdGeVector3d* extrusion);
    // The same into a drawing context; position may be moved on past the
    // text. The base answers false.
    virtual bool DrawTextCommon(OdGiCommonDraw* draw, OdGePoint3d& position, const OdChar* text, int32_t length,
                                const OdGiTextStyle* style, uint32_t flags);
    // The host's text engine; null in the base.
    virtual CHmTextEngine* GetTextEngine();
    // A face that has the characters of the text that the font lacks, for
    // drawing them; false (fallback unchanged) when the font has them all or
    // the host knows no such face. length < 0: the text ends at its first 0.
    virtual bool GetFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                                 OdTtfDescriptor& fallback);
};

void SetHmDbRootExtension(CHmDbRootExtension* extension);
CHmDbRootExtension* GetHmDbRootExtension();

// ---- the geometry module's hook ----
// The library's geometry operations (set, closest points, intersections,
// sample points, parameters, on-curve tests, interval checks) are its own;
// the hook is the place where a host could replace them. No host does.
class CHmGeExtension
{
public:
    CHmGeExtension() = default;
    CHmGeExtension(const CHmGeExtension&) = delete;
    CHmGeExtension& operator=(const CHmGeExtension&) = delete;
    virtual ~CHmGeExtension();
};

void SetHmGeExtension(CHmGeExtension* extension);
CHmGeExtension* GetHmGeExtension();

// ---- the database module's hook ----
class CHmDbExtension
{
public:
    CHmDbExtension() = default;
    CHmDbExtension(const CHmDbExtension&) = delete;
    CHmDbExtension& operator=(const CHmDbExtension&) = delete;
    virtual ~CHmDbExtension();

    // The file behind a database; false when the host knows none.
    virtual bool GetDatabaseFileName(OdDbDatabase* db, OdString& fileName);
    // Takes out of the ids a purge would remove those that must stay.
    virtual bool ExcludeKeptObjectIds(OdDbDatabase* db, OdArray<OdDbObjectId>& ids);
    // counts runs parallel to ids.
    virtual bool CountMarkedObjectIds(OdDbDatabase* db, const OdArray<OdDbObjectId>& ids, int32_t* counts);
    virtual void ForwardToLayoutReactor(OdRxObject* reactor, const OdString& layoutName, const OdDbObjectId& layoutId);
    virtual void ForwardToLayoutReactor2(OdRxObject* reactor, const OdString& layoutName,
                                         const OdDbObjectId& layoutId);
    virtual OdResult ForwardToPlotSettingsValidatorEx(OdRxObject* validator, OdDbPlotSettings* settings,
                                                      int32_t value);
    virtual OdResult ForwardToPlotSettingsValidatorEx2(OdRxObject* validator, OdDbPlotSettings* settings, double a,
                                                       double b);
    virtual OdResult ForwardToPlotSettingsValidatorEx3(OdRxObject* validator, OdDbPlotSettings* settings, double a,
                                                       double b, double c, double d);
    virtual OdResult ForwardToPlotSettingsValidatorEx4(OdRxObject* validator, OdDbPlotSettings* settings,
                                                       int32_t value);
    virtual void applyLayoutSettings();
    // Told when an object's graphics or data changed; the library calls
    // OnObjectChanged whenever an object starts being changed, is given new
    // data (reading, undo) or goes away.
    virtual void OnObjectGraphicsChanged(void* unused, OdDbObject* object);
    virtual void OnObjectChanged(void* unused, OdDbObject* object);
    virtual void Reserved13(int32_t, int32_t);
    virtual void Reserved14(int32_t, int32_t);
    virtual void Reserved15(int32_t, int32_t);
    virtual void Reserved16(int32_t, int32_t);

    // Entity extents. The base answers eNotImplementedYet: the library then
    // asks the entity itself.
    virtual OdResult GetEntityExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache);
    virtual OdResult GetBlockReferenceExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                              bool useCache);
    virtual OdResult GetSplineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache);
    virtual OdResult Get3dPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache);
    virtual OdResult Get2dPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache);
    virtual OdResult GetLightweightPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents,
                                                   bool useCache);
    virtual OdResult GetEllipseExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache);
    virtual OdResult GetCircleExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache);
    virtual OdResult GetArcExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache);
    virtual OdResult GetRayExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact);
    virtual OdResult GetXlineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact);
    virtual OdResult GetLineExtents(const OdDbEntity* entity, OdGeExtents3d& extents);
    virtual OdResult GetCachedGraphicsExtents(const OdDbEntity* entity, OdGeExtents3d& extents);

    virtual void SetLibraryFlag1(bool value);
    virtual bool GetLibraryFlag1() const;
    // True when attaching the external reference would close a cycle.
    virtual bool CheckXrefCycle(OdDbDatabase* db, OdDbBlockTableRecord* xrefBlock);
    // True when the block is the named one or holds, at any depth, a
    // reference to it (or to itself).
    virtual bool IsOrContainsBlock(const OdDbObjectId& blockId, const OdString& blockName);
    virtual bool& GetSavingFlag();
    virtual OdString& GetSavingFileName();
    virtual void SetLibraryFlag2(bool value);
    virtual bool GetLibraryFlag2() const;
    virtual void IncrementLibraryCounter();
    virtual void ResetLibraryCounter();
    virtual int32_t GetLibraryCounter() const;
    virtual OdString GetFontsFolder();
    virtual OdGiRasterImagePtr RenderViewToImage(OdDbDatabase* db, int32_t width, int32_t height);
    virtual OdGiRasterImagePtr RenderViewWithGDIContext(OdDbDatabase* db, int32_t width, int32_t height);
    virtual void Reserved44(int32_t);
    virtual void ShowGroupName(void* unused);
    // The view of the layout's active viewport; null when there is none.
    virtual OdRxObjectPtr GetLayoutActiveViewport(OdDbDatabase* db, bool modelSpace);
    virtual void SetupShadePlot(OdRxObject* device, OdDbPlotSettings* settings);
    virtual void ConstraintUtilsCall7(int32_t, int32_t, int32_t, int32_t);
    virtual bool ConstraintUtilsCall8(int32_t);
    virtual bool ConstraintUtilsCall10(int32_t, int32_t, int32_t);
    virtual void SetSnapshotExtentsFlag(bool value);
    virtual bool GetSnapshotExtentsFlag() const;

    // The library's own state: set while undo replays a block of records.
    bool IsUndoingBlock() const { return m_undoingBlock; }
    void SetUndoingBlock(bool undoing) { m_undoingBlock = undoing; }

private:
    bool m_undoingBlock = false;
    // The state the base keeps for the library when no host replaces it.
    bool m_flag1 = false;
    bool m_flag2 = false;
    bool m_saving = false;
    bool m_snapshot = false;
    int32_t m_counter = 0;
    OdString m_savingFileName;
};

void SetHmDbExtension(CHmDbExtension* extension);
CHmDbExtension* GetHmDbExtension();

// The extents of an entity as the library answers them: the database hook
// first, when one is installed and knows the entity; else the entity's own
// getGeomExtents.
OdResult odDbGetEntityExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact = false);

// Tells the database hook, when one is installed, that the object changed.
void odDbNotifyObjectChanged(OdDbObject* object);

// Draws a text through the drawing-root hook (its DrawText); false when no
// hook is installed or the hook left the text to the library.
bool odDbDrawTextThroughHook(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                             const OdGeVector3d& direction, const OdGeVector3d& upVector, const OdChar* text,
                             int32_t length, bool raw, const OdGiTextStyle* style,
                             const OdGeVector3d* extrusion = nullptr);
