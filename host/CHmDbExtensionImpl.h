#pragma once

// The application's answers to the drawing library's database hook: file
// names, purge exclusions, the fonts folder, entity extents computed per kind
// of geometry and cached per object, and reference-cycle checks.

#include "drawing/CHmHookInterfaces.h"
#include "host/CHmEntityExtents.h"

#include <QtGui/QImage>

#include <functional>
#include <set>

class CHmDbExtensionImpl : public CHmDbExtension
{
public:
    CHmDbExtensionImpl() = default;
    ~CHmDbExtensionImpl() override = default;

    bool GetDatabaseFileName(OdDbDatabase* db, OdString& fileName) override;
    // The program's marked ids and the named-objects dictionary's entries
    // are kept.
    bool ExcludeKeptObjectIds(OdDbDatabase* db, OdArray<OdDbObjectId>& ids) override;
    // Adds 1 to the count of the first place of each marked id.
    bool CountMarkedObjectIds(OdDbDatabase* db, const OdArray<OdDbObjectId>& ids, int32_t* counts) override;
    void OnObjectGraphicsChanged(void* unused, OdDbObject* object) override;
    void OnObjectChanged(void* unused, OdDbObject* object) override;

    OdResult GetEntityExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache) override;
    OdResult GetBlockReferenceExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                      bool useCache) override;
    OdResult GetSplineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache) override;
    OdResult Get3dPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache) override;
    OdResult Get2dPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache) override;
    OdResult GetLightweightPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache) override;
    OdResult GetEllipseExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache) override;
    OdResult GetCircleExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache) override;
    OdResult GetArcExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache) override;
    OdResult GetRayExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact) override;
    OdResult GetXlineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact) override;
    OdResult GetLineExtents(const OdDbEntity* entity, OdGeExtents3d& extents) override;
    // The display keeps no extents of its own yet: eNotApplicable.
    OdResult GetCachedGraphicsExtents(const OdDbEntity* entity, OdGeExtents3d& extents) override;

    bool CheckXrefCycle(OdDbDatabase* db, OdDbBlockTableRecord* xrefBlock) override;
    bool IsOrContainsBlock(const OdDbObjectId& blockId, const OdString& blockName) override;

    // Folder "Fonts" beside the program's folder.
    OdString GetFontsFolder() override;
    void ShowGroupName(void* unused) override;

    // Pictures of a database's current view (CHmDbExtensionImplViews.cpp),
    // as CHmRasterImage objects. The plain picture is the screen picture of
    // the document showing the database when the screen-picture source gives
    // one, else the active view drawn at width x height; the palette image is
    // made from the plain one. A database without an active view gives an
    // empty image.
    OdGiRasterImagePtr RenderViewToImage(OdDbDatabase* db, int32_t width, int32_t height) override;
    OdGiRasterImagePtr RenderViewWithGDIContext(OdDbDatabase* db, int32_t width, int32_t height) override;
    // Set by the display side: the current picture of the document window
    // that shows the database, or a null picture when none does.
    using ScreenPictureSource = std::function<QImage(OdDbDatabase*)>;
    void SetScreenPictureSource(ScreenPictureSource source) { m_screenPicture = std::move(source); }

    const CHmExtentsCache& ExtentsCache() const { return m_cache; }

    // Set by the database save for the duration of the drawing library's
    // write: whether a save runs, and the full name of the file written.
    // The library reads the same values through GetSavingFlag and
    // GetSavingFileName.
    bool& SavingFlag() { return GetSavingFlag(); }
    OdString& SavingFileName() { return GetSavingFileName(); }

private:
    using Compute = OdResult (*)(const OdDbEntity*, OdGeExtents3d&);
    // Reads the cache, else computes and fills it. The cache is used only
    // for an entity that is not being changed, whoever asks.
    OdResult Cached(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache,
                    const std::function<OdResult(OdGeExtents3d&)>& compute);

    CHmExtentsCache m_cache;
    ScreenPictureSource m_screenPicture;
    // Block references being measured, so a block that holds itself ends.
    std::set<const OdDbObject*> m_measuring;
};
