/*
 * Holds four replaceable extension objects and the default behaviour of their classes. A program
 * installs an extension with a SetHm function, other code fetches it with the matching GetHm
 * function, and the pointer is null until then. The default bodies are largely empty or answer
 * with false, null or eNotImplementedYet. The functions at the end, such as odDbGetEntityExtents,
 * call the installed hook and treat a missing one and an unimplemented one alike.
 */
#include "drawing/CHmHookInterfaces.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdGeExtents3d.h"

namespace {

// Plain pointers without ownership or a lock: whoever installs an extension keeps it alive until
// it is replaced or set to null, and installs it before other threads use the hooks.
CHmRootExtension* g_root = nullptr;
CHmDbRootExtension* g_dbRoot = nullptr;
CHmGeExtension* g_ge = nullptr;
CHmDbExtension* g_db = nullptr;

} // namespace

// ---- root ----

CHmRootExtension::~CHmRootExtension() = default;

bool CHmRootExtension::EndEditorVeto(const OdArray<OdRxObject*>&)
{
    return false;
}

// The default answer is true, the opposite of EndEditorVeto; an override that has nothing to add
// returns true to keep it.
bool CHmRootExtension::BeginEditorVeto(const OdArray<OdRxObject*>&)
{
    return true;
}

// ReportError ends here, so with this default the reports are dropped.
void CHmRootExtension::LogException(const OdString*, const OdString*, const OdString*) {}

void CHmRootExtension::ReportError(const OdError* error, const OdString* sourceFile, const OdString* line)
{
    if (error && error->code() != eOk) {
        // The text is a local and its address is good just for the call; a LogException that keeps
        // the message has to copy it. sourceFile and line go on unchecked and may be null.
        const OdString text = error->description();
        LogException(&text, sourceFile, line);
    }
}

void SetHmRootExtension(CHmRootExtension* extension)
{
    g_root = extension;
}

CHmRootExtension* GetHmRootExtension()
{
    return g_root;
}

// ---- drawing root ----

CHmDbRootExtension::~CHmDbRootExtension() = default;

int32_t CHmDbRootExtension::GetTrueTypeFaceIndex(const OdString&, const OdTtfDescriptor&)
{
    return 0;
}

bool CHmDbRootExtension::FindTrueTypeFileByName(const OdTtfDescriptor&, OdTtfDescriptor&, OdString&)
{
    return false;
}

// False says the text was not drawn. odDbDrawTextThroughHook gives the same answer when no
// extension is installed, so its callers need one fallback path for both cases.
bool CHmDbRootExtension::DrawText(OdGiConveyorGeometry*, const OdGePoint3d&, const OdGeVector3d&,
                                  const OdGeVector3d&, const OdChar*, int32_t, bool, const OdGiTextStyle*,
                                  const OdGeVector3d*)
{
    return false;
}

bool CHmDbRootExtension::DrawTextCommon(OdGiCommonDraw*, OdGePoint3d&, const OdChar*, int32_t,
                                        const OdGiTextStyle*, uint32_t)
{
    return false;
}

// Null means the extension brings no text engine, so the result has to be tested before use.
CHmTextEngine* CHmDbRootExtension::GetTextEngine()
{
    return nullptr;
}

bool CHmDbRootExtension::GetFallbackFont(const OdTtfDescriptor&, const OdChar*, int32_t, OdTtfDescriptor&)
{
    return false;
}

void SetHmDbRootExtension(CHmDbRootExtension* extension)
{
    g_dbRoot = extension;
}

CHmDbRootExtension* GetHmDbRootExtension()
{
    return g_dbRoot;
}

// ---- geometry ----

CHmGeExtension::~CHmGeExtension() = default;

void SetHmGeExtension(CHmGeExtension* extension)
{
    g_ge = extension;
}

CHmGeExtension* GetHmGeExtension()
{
    return g_ge;
}

// ---- database ----

CHmDbExtension::~CHmDbExtension() = default;

bool CHmDbExtension::GetDatabaseFileName(OdDbDatabase*, OdString&)
{
    return false;
}

bool CHmDbExtension::ExcludeKeptObjectIds(OdDbDatabase*, OdArray<OdDbObjectId>&)
{
    return false;
}

// The int32_t output is not written when the answer is false, so a caller checks the result before
// reading it.
bool CHmDbExtension::CountMarkedObjectIds(OdDbDatabase*, const OdArray<OdDbObjectId>&, int32_t*)
{
    return false;
}

// Nothing comes back from these two forwarders, so the caller cannot tell whether the event was
// handled; the plot settings ones below answer eNotImplementedYet for that.
void CHmDbExtension::ForwardToLayoutReactor(OdRxObject*, const OdString&, const OdDbObjectId&) {}
void CHmDbExtension::ForwardToLayoutReactor2(OdRxObject*, const OdString&, const OdDbObjectId&) {}

OdResult CHmDbExtension::ForwardToPlotSettingsValidatorEx(OdRxObject*, OdDbPlotSettings*, int32_t)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::ForwardToPlotSettingsValidatorEx2(OdRxObject*, OdDbPlotSettings*, double, double)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::ForwardToPlotSettingsValidatorEx3(OdRxObject*, OdDbPlotSettings*, double, double, double,
                                                           double)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::ForwardToPlotSettingsValidatorEx4(OdRxObject*, OdDbPlotSettings*, int32_t)
{
    return eNotImplementedYet;
}

void CHmDbExtension::applyLayoutSettings() {}
void CHmDbExtension::OnObjectGraphicsChanged(void*, OdDbObject*) {}
// odDbNotifyObjectChanged passes null as the first argument, so an override must allow for it.
void CHmDbExtension::OnObjectChanged(void*, OdDbObject*) {}
void CHmDbExtension::Reserved13(int32_t, int32_t) {}
void CHmDbExtension::Reserved14(int32_t, int32_t) {}
void CHmDbExtension::Reserved15(int32_t, int32_t) {}
void CHmDbExtension::Reserved16(int32_t, int32_t) {}

// eNotImplementedYet is a signal, not an error: on it odDbGetEntityExtents falls back to the
// entity's own getGeomExtents.
OdResult CHmDbExtension::GetEntityExtents(const OdDbEntity*, OdGeExtents3d&, bool, bool)
{
    return eNotImplementedYet;
}

// This and the other extents methods by entity kind are not called by the default
// GetEntityExtents; overriding one alone leaves odDbGetEntityExtents unchanged.
OdResult CHmDbExtension::GetBlockReferenceExtents(const OdDbEntity*, OdGeExtents3d&, bool, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetSplineExtents(const OdDbEntity*, OdGeExtents3d&, bool, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::Get3dPolylineExtents(const OdDbEntity*, OdGeExtents3d&, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::Get2dPolylineExtents(const OdDbEntity*, OdGeExtents3d&, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetLightweightPolylineExtents(const OdDbEntity*, OdGeExtents3d&, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetEllipseExtents(const OdDbEntity*, OdGeExtents3d&, bool, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetCircleExtents(const OdDbEntity*, OdGeExtents3d&, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetArcExtents(const OdDbEntity*, OdGeExtents3d&, bool, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetRayExtents(const OdDbEntity*, OdGeExtents3d&, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetXlineExtents(const OdDbEntity*, OdGeExtents3d&, bool)
{
    return eNotImplementedYet;
}

OdResult CHmDbExtension::GetLineExtents(const OdDbEntity*, OdGeExtents3d&)
{
    return eNotImplementedYet;
}

// Answers eNotApplicable, unlike its neighbours. A GetEntityExtents that passed this on would stop
// the fallback in odDbGetEntityExtents, which continues on eNotImplementedYet alone.
OdResult CHmDbExtension::GetCachedGraphicsExtents(const OdDbEntity*, OdGeExtents3d&)
{
    return eNotApplicable;
}

// The flags, the counter and the saving state live in the extension object, so installing another
// extension switches to that one's values.
void CHmDbExtension::SetLibraryFlag1(bool value)
{
    m_flag1 = value;
}

bool CHmDbExtension::GetLibraryFlag1() const
{
    return m_flag1;
}

bool CHmDbExtension::CheckXrefCycle(OdDbDatabase*, OdDbBlockTableRecord*)
{
    return false;
}

bool CHmDbExtension::IsOrContainsBlock(const OdDbObjectId&, const OdString&)
{
    return false;
}

// Returns the member itself, so callers set the flag by assigning through the reference; it must
// not be kept beyond the extension's life.
bool& CHmDbExtension::GetSavingFlag()
{
    return m_saving;
}

OdString& CHmDbExtension::GetSavingFileName()
{
    return m_savingFileName;
}

void CHmDbExtension::SetLibraryFlag2(bool value)
{
    m_flag2 = value;
}

bool CHmDbExtension::GetLibraryFlag2() const
{
    return m_flag2;
}

void CHmDbExtension::IncrementLibraryCounter()
{
    ++m_counter;
}

void CHmDbExtension::ResetLibraryCounter()
{
    m_counter = 0;
}

int32_t CHmDbExtension::GetLibraryCounter() const
{
    return m_counter;
}

OdString CHmDbExtension::GetFontsFolder()
{
    return OdString();
}

OdGiRasterImagePtr CHmDbExtension::RenderViewToImage(OdDbDatabase*, int32_t, int32_t)
{
    return OdGiRasterImagePtr();
}

OdGiRasterImagePtr CHmDbExtension::RenderViewWithGDIContext(OdDbDatabase*, int32_t, int32_t)
{
    return OdGiRasterImagePtr();
}

void CHmDbExtension::Reserved44(int32_t) {}
void CHmDbExtension::ShowGroupName(void*) {}

OdRxObjectPtr CHmDbExtension::GetLayoutActiveViewport(OdDbDatabase*, bool)
{
    return OdRxObjectPtr();
}

void CHmDbExtension::SetupShadePlot(OdRxObject*, OdDbPlotSettings*) {}
void CHmDbExtension::ConstraintUtilsCall7(int32_t, int32_t, int32_t, int32_t) {}

bool CHmDbExtension::ConstraintUtilsCall8(int32_t)
{
    return false;
}

bool CHmDbExtension::ConstraintUtilsCall10(int32_t, int32_t, int32_t)
{
    return false;
}

void CHmDbExtension::SetSnapshotExtentsFlag(bool value)
{
    m_snapshot = value;
}

bool CHmDbExtension::GetSnapshotExtentsFlag() const
{
    return m_snapshot;
}

// Null uninstalls the hook; the former extension is not deleted.
void SetHmDbExtension(CHmDbExtension* extension)
{
    g_db = extension;
}

CHmDbExtension* GetHmDbExtension()
{
    return g_db;
}

OdResult odDbGetEntityExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact)
{
    if (!entity)
        return eInvalidInput;
    if (CHmDbExtension* hook = GetHmDbExtension()) {
        const OdResult result = hook->GetEntityExtents(entity, extents, exact, true);
        // Any other result is final, an error included, so an extension's failure is not covered
        // up by the entity's own extents.
        if (result != eNotImplementedYet)
            return result;
    }
    return entity->getGeomExtents(extents);
}

void odDbNotifyObjectChanged(OdDbObject* object)
{
    if (CHmDbExtension* hook = GetHmDbExtension())
        hook->OnObjectChanged(nullptr, object);
}

bool odDbDrawTextThroughHook(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                             const OdGeVector3d& direction, const OdGeVector3d& upVector, const OdChar* text,
                             int32_t length, bool raw, const OdGiTextStyle* style, const OdGeVector3d* extrusion)
{
    CHmDbRootExtension* hook = GetHmDbRootExtension();
    return hook && hook->DrawText(geometry, position, direction, upVector, text, length, raw, style, extrusion);
}
