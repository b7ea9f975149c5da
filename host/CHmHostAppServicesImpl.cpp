/*
 * Connects the drawing library to the running application: service calls and system variables are
 * answered by a site object, by the current profile or by stored values. Where the site has
 * nothing to offer for a service such as file search or undo, the library's own implementation
 * steps in. The variable table is included several times to generate a getter and setter per
 * variable. Getters go through Read, which picks Compute or the stored value; setters go through
 * Write, which picks Apply or the variable's own Set. Access by id and the profile's load and save
 * build on the same object, so checks and side effects sit in one place.
 */
#include "host/CHmHostAppServicesImpl.h"

#include "drawing/HmRegularFile.h"

#include "host/CHmHostAppServicesImplComputed.h"

#include "sysvars/CHmAppSysVarsAccess.h"
#include "sysvars/HmSysVarDerived.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "kernel/CHmSystemFiles.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>

#include <limits>

namespace {

// Built on first use and shared by all service objects that have no site of their own, so GetSite
// can return a reference without a null case.
CHmHostAppServicesSite& DefaultSite()
{
    static CHmHostAppServicesSite site;
    return site;
}

template <HmSysVarId ID>
OdString NameOf()
{
    return OdString(HmSysVarTraits<ID>::Name);
}

// Being noreturn, it can end a branch or a switch case with nothing after it. The error carries
// the name of the template's ID, which need not be the variable being set: SELECTBOX refuses under
// PICKBOX's name.
template <HmSysVarId ID>
[[noreturn]] void Refuse()
{
    throw OdError_InvalidSysvarValue(NameOf<ID>());
}

// The answer of a variable that needs what is not there.
template <HmSysVarId ID>
HmSysVarType_t<ID> DefaultOf()
{
    return HmSysVarTraits<ID>::Default();
}

// The getter comes in as a member pointer, so the four file variables share one rule: without a
// current profile the answer is an empty string, not an error.
OdString ProfileFile(CHmHostAppServicesSite& site, CHmString (CHmSystemFiles::*get)())
{
    CHmSystemFiles* files = site.GetCurrentProfileFiles();
    return files ? OdString((files->*get)()) : OdString();
}

// The routines of the dictionaries, the font map and the text editor: the
// value goes into the current profile's files, the variable object stays.
template <HmSysVarId ID>
void StoreProfileFile(CHmHostAppServicesSite& site, void (CHmSystemFiles::*set)(const CHmString&),
                      const OdString& value)
{
    CHmSystemFiles* files = site.GetCurrentProfileFiles();
    // Reading without a profile gives an empty string, but a write has nowhere to go, so it must
    // throw rather than look successful.
    if (!files)
        Refuse<ID>();
    (files->*set)(CHmString(value));
}

const char kArchBaseWarning[] =
    "This drawing contains earlier version objects of one of the following products:\n\n"
    "Autodesk Architectural Desktop:\nAutodesk Building System:\nAutodesk Land Development:\n"
    "Autodesk Civil 3D:\nAutodesk Map 3D:\n\n"
    "Saving this drawing will upgrade any AEC objects to the current version which is "
    "incompatible with earlier versions. If you plan to edit this drawing, please keep it in mind.";

} // namespace

CHmHostAppServicesImpl::CHmHostAppServicesImpl(CHmHostAppServicesSite* site)
    : m_site(site)
{
    // Goes through GetSite rather than the parameter, since a null site stands for the default
    // one. The meter is made once, here, and a later SetSite does not replace it.
    m_progressMeter = GetSite().CreateProgressMeter();
}

CHmHostAppServicesImpl::~CHmHostAppServicesImpl() = default;

// Null returns the object to the default site. Answers taken from the site change from the next
// call on, because GetSite looks at the pointer each time.
void CHmHostAppServicesImpl::SetSite(CHmHostAppServicesSite* site)
{
    m_site = site;
}

CHmHostAppServicesSite& CHmHostAppServicesImpl::GetSite() const
{
    return m_site ? *m_site : DefaultSite();
}

// ---------------------------------------------------------------------------
// Services of the drawing library.

OdString CHmHostAppServicesImpl::findFile(const OdString& fileName, OdRxObject* database,
                                          FindFileHint hint)
{
    // The site has the first say. Its false return, not an empty name, is what starts the
    // library's own search.
    OdString found;
    if (GetSite().FindFile(found, fileName, database, int(hint)))
        return found;
    return OdDbHostAppServices2::findFile(fileName, database, hint);
}

// Hands out the same meter on each call and keeps ownership of it; the library makes one only when
// the site supplied none at construction.
OdDbHostAppProgressMeter* CHmHostAppServicesImpl::newProgressMeter()
{
    return m_progressMeter ? m_progressMeter.get() : OdDbHostAppServices2::newProgressMeter();
}

// Stops the meter without deleting it, because the one held in m_progressMeter will be handed out
// again by newProgressMeter.
void CHmHostAppServicesImpl::releaseProgressMeter(OdDbHostAppProgressMeter* meter)
{
    if (meter)
        meter->stop();
}

const OdString CHmHostAppServicesImpl::program()
{
    return GetSite().GetProgramName();
}

const OdString CHmHostAppServicesImpl::product()
{
    return GetSite().GetProgramName();
}

const OdString CHmHostAppServicesImpl::companyName()
{
    return GetSite().GetManufacturer();
}

OdDbUndoControllerPtr CHmHostAppServicesImpl::newUndoController()
{
    // A null pointer from the site means it has no controller to offer, and the library's default
    // is used instead.
    OdDbUndoControllerPtr controller = GetSite().CreateUndoController();
    return controller.isNull() ? OdDbHostAppServices2::newUndoController() : controller;
}

OdRxClass* CHmHostAppServicesImpl::databaseClass() const
{
    OdRxClass* databaseClass = GetSite().GetDatabaseClass();
    return databaseClass ? databaseClass : OdDbHostAppServices2::databaseClass();
}

void CHmHostAppServicesImpl::warning(const char* warnVisGroup, const OdError& error)
{
    warning(warnVisGroup, error.description());
}

// Application errors raised under the name ArchBase are handled apart: number 1 shows the fixed
// upgrade text above. Everything else goes on as the error's plain description.
void CHmHostAppServicesImpl::warning(const OdError& error)
{
    if (error.code() == eTxApplicationError) {
        // An error without a context names no application; it is told like
        // any other.
        const OdErrorContextPtr context = OdErrorContext::cast(error.context());
        // The null test must come first, as appName is read through the context. The name is
        // compared without regard to case.
        if (!context.isNull()
            && context->appName().qString().compare(QLatin1String("ArchBase"), Qt::CaseInsensitive) == 0) {
            // ArchBase numbers other than 1 are dropped without a message: number 2, for example,
            // reaches the return below and shows nothing.
            if (context->number() == 1)
                OdDbBaseHostAppServices::warning(OdString(kArchBaseWarning));
            return;
        }
    }
    // The cast gives the null group the type const char*, so that overload resolution picks the
    // form taking a group and a text.
    warning(static_cast<const char*>(nullptr), error.description());
}

void CHmHostAppServicesImpl::warning(OdResult warningCode, const OdDbObjectId& objectId)
{
    OdDbHostAppServices2::warning(nullptr, warningCode, objectId);
}

bool CHmHostAppServicesImpl::getPassword(const OdString& dwgName, bool isXref, OdPassword& password)
{
    return GetSite().GetPassword(dwgName, isXref, password);
}

// ---------------------------------------------------------------------------
// Computed variables.

template <HmSysVarId ID>
HmSysVarType_t<ID> CHmHostAppServicesImpl::Compute() const
{
    // The condition depends on ID, so it fails only when this general form is instantiated. A
    // variable flagged kSvComputed in the table but given no specialization here therefore stops
    // the build.
    static_assert(ID != ID, "every computed variable has its own routine");
    return {};
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_DCTCUST>() const
{
    return ProfileFile(GetSite(), &CHmSystemFiles::GetCustomDictionary);
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_DCTMAIN>() const
{
    return ProfileFile(GetSite(), &CHmSystemFiles::GetMainDictionary);
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_FONTMAP>() const
{
    return ProfileFile(GetSite(), &CHmSystemFiles::GetFontFileMap);
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_MTEXTED>() const
{
    return ProfileFile(GetSite(), &CHmSystemFiles::GetTextEditor);
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_TEMPPREFIX>() const
{
    // The profile's temporary folder is passed through HmTempPrefix rather than returned as
    // stored; without a profile the answer is empty.
    CHmSystemFiles* files = GetSite().GetCurrentProfileFiles();
    return files ? HmTempPrefix(files->GetTempPath()) : OdString();
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_CADPREFIX>() const
{
    CHmSystemFiles* files = GetSite().GetCurrentProfileFiles();
    return files ? HmCadPrefix(files->GetSupportPaths(), files->GetDriversPath()) : OdString();
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_DIMFIT>() const
{
    // No drawing, no header to read: 0, as the other values that need a
    // drawing answer without one.
    OdDbDatabase* database = GetSite().GetActiveDatabase();
    // The value is read from the active drawing itself, so it can change when another drawing
    // becomes active.
    return database ? database->dimfit() : OdInt16(0);
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_TEXTED>() const
{
    // Answers with DTEXTED, so a change made under either name is seen here. Apply for TEXTED sets
    // DTEXTED for the same reason.
    return getDTEXTED();
}

template <>
OdInt32 CHmHostAppServicesImpl::Compute<HmSysVar_SELECTBOX>() const
{
    // An alias of PICKBOX, widened to 32 bits; the matching setter has to narrow the value again.
    return getPICKBOX();
}

template <>
OdInt32 CHmHostAppServicesImpl::Compute<HmSysVar_OSNAPHATCH>() const
{
    // Worked out from OSOPTIONS at each read, so setting OSOPTIONS directly also shows up here.
    return HmOsnapHatchFromOsOptions(getOSOPTIONS());
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_UOSNAP>() const
{
    // Derived from the three current snap flags, not from the value stored in m_UOSNAP, so
    // changing one flag alone is taken into account.
    return HmUosnapFrom(getPDFOSNAP(), getDWFOSNAP(), getDGNOSNAP());
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_ACTDB>() const
{
    // Asks the site for the current document, so a switch made without the ACTDB setter is
    // reported too.
    return GetSite().GetCurrentDocumentNumber();
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_REFEDITNAME>() const
{
    OdString name;
    // The return value decides, not the text: anything left in name when the site answers false is
    // discarded.
    return GetSite().GetRefEditName(name) ? name : OdString();
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_CLEANSCREENSTATE>() const
{
    return GetSite().IsCleanScreen() ? 1 : 0;
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_CPROFILE>() const
{
    CHmString name;
    return GetSite().GetCurrentProfileName(name) ? OdString(name) : OdString();
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_LOCALE>() const
{
    return OdString(QLocale::system().name());
}

template <>
OdInt32 CHmHostAppServicesImpl::Compute<HmSysVar_MEMORYSIZE>() const
{
    return HmProcessMemorySize();
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_MYDOCUMENTSPREFIX>() const
{
    return OdString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_OPMSTATE>() const
{
    return GetSite().IsPropertiesPaletteShown() ? 1 : 0;
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_PLATFORM>() const
{
    return HmPlatformText(QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                          QSysInfo::currentCpuArchitecture());
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_ROAMABLEROOTPREFIX>() const
{
    return HmRoamableRootPrefix(GetSite().GetUserDataFolder());
}

template <>
OdGePoint2d CHmHostAppServicesImpl::Compute<HmSysVar_SCREENSIZE>() const
{
    int width = 0;
    int height = 0;
    // Without an active device the table's default is returned, and the two zeros above are not
    // used. A device of 1920 by 1080 gives the point (1920, 1080).
    if (!GetSite().GetActiveDeviceSize(width, height))
        return DefaultOf<HmSysVar_SCREENSIZE>();
    return OdGePoint2d(double(width), double(height));
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_VPMAXIMIZEDSTATE>() const
{
    return GetSite().IsActiveViewportMaximized() ? 1 : 0;
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_CLISTATE>() const
{
    return GetSite().IsCommandLineShown() ? 1 : 0;
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_PRODUCT>() const
{
    return GetSite().GetProgramName();
}

template <>
OdString CHmHostAppServicesImpl::Compute<HmSysVar_PROGRAM>() const
{
    return GetSite().GetProgramName();
}

template <>
OdInt16 CHmHostAppServicesImpl::Compute<HmSysVar_ACTRECORDERSTATE>() const
{
    return GetSite().GetActionRecorderState();
}

// ---------------------------------------------------------------------------
// Setters with a routine of their own. Each refusal is an error naming the
// variable, so a caller never takes an unapplied value for a success.

template <HmSysVarId ID>
void CHmHostAppServicesImpl::Apply(HmSysVarType_t<ID>)
{
    // The same build-time guard as in Compute, here for variables flagged kSvOwnSetter.
    static_assert(ID != ID, "every variable with its own setter has its own routine");
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_DCTCUST>(OdString value)
{
    StoreProfileFile<HmSysVar_DCTCUST>(GetSite(), &CHmSystemFiles::SetCustomDictionary, value);
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_DCTMAIN>(OdString value)
{
    StoreProfileFile<HmSysVar_DCTMAIN>(GetSite(), &CHmSystemFiles::SetMainDictionary, value);
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_FONTMAP>(OdString value)
{
    StoreProfileFile<HmSysVar_FONTMAP>(GetSite(), &CHmSystemFiles::SetFontFileMap, value);
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_MTEXTED>(OdString value)
{
    StoreProfileFile<HmSysVar_MTEXTED>(GetSite(), &CHmSystemFiles::SetTextEditor, value);
}

// Without an active drawing there is no DIMFIT to set.
template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_DIMFIT>(OdInt16 value)
{
    OdDbDatabase* database = GetSite().GetActiveDatabase();
    // A value outside the rule and a missing drawing are refused alike, before anything is written
    // to the header.
    if (!CHmSysVariableOf<HmSysVar_DIMFIT>::IsValid(value) || !database)
        Refuse<HmSysVar_DIMFIT>();
    database->setDimfit(value);
}

// PICKBOX's rule and error apply; a value beyond 16 bits is one PICKBOX
// could never hold.
template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_SELECTBOX>(OdInt32 value)
{
    // Must come before the narrowing below: 65541 cut to 16 bits would become 5 and could pass as
    // a valid box size.
    if (value < std::numeric_limits<OdInt16>::min() || value > std::numeric_limits<OdInt16>::max())
        Refuse<HmSysVar_PICKBOX>();
    // PICKBOX's own setter does the rest, so its range check applies to values that fit in 16
    // bits.
    setPICKBOX(OdInt16(value));
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_OSNAPHATCH>(OdInt32 value)
{
    if (!CHmSysVariableOf<HmSysVar_OSNAPHATCH>::IsValid(value))
        Refuse<HmSysVar_OSNAPHATCH>();
    // Nothing is stored for OSNAPHATCH itself. The current OSOPTIONS is passed in with the new
    // value, and the result goes through the OSOPTIONS setter.
    setOSOPTIONS(HmOsOptionsWithOsnapHatch(getOSOPTIONS(), value));
}

// Its own set path first, then the three snap flags follow it.
template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_UOSNAP>(OdInt16 value)
{
    auto& variable = m_vars.m_UOSNAP;
    const bool valid = variable.IsValid(value);
    // The validity is handed to SetValue, whose false return is turned into the error. Throwing
    // here leaves the three flags below untouched.
    if (!variable.SetValue(variable, value, CHmString(NameOf<HmSysVar_UOSNAP>()), valid))
        Refuse<HmSysVar_UOSNAP>();
    // The flags are given only 0 or 1: 0 clears all three, and any other accepted value sets all
    // three.
    setPDFOSNAP(value != 0);
    setDWFOSNAP(value != 0);
    setDGNOSNAP(value != 0);
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_TEXTED>(OdInt16 value)
{
    auto& variable = m_vars.m_TEXTED;
    const bool valid = variable.IsValid(value);
    // TEXTED's own value is set first, so a refused value throws before DTEXTED, the one that
    // reads answer from, is changed.
    if (!variable.SetValue(variable, value, CHmString(NameOf<HmSysVar_TEXTED>()), valid))
        Refuse<HmSysVar_TEXTED>();
    setDTEXTED(value);
}

// Makes another open document current; no undo record, since undoing would
// switch documents.
template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_ACTDB>(OdInt16 value)
{
    CHmHostAppServicesSite& site = GetSite();
    // Checked ahead of the notifications, so an unknown document number is refused without
    // listeners hearing of a change.
    if (!site.HasDocument(value))
        Refuse<HmSysVar_ACTDB>();
    CHmSysVarEnvironment& environment = HmSysVarEnvironment();
    const OdString name = NameOf<HmSysVar_ACTDB>();
    // Sent while the old document is still current, so listeners can act on it before the switch.
    environment.FireSysVarWillChange(name);
    // The stored number and the changed notification come only after a successful switch; a
    // failure throws before either.
    if (!site.ActivateDocument(value))
        Refuse<HmSysVar_ACTDB>();
    m_vars.m_ACTDB.value = value;
    environment.FireSysVarChanged(name);
}

template <>
void CHmHostAppServicesImpl::Apply<HmSysVar_REFEDITNAME>(OdString value)
{
    if (!GetSite().SetRefEditName(value))
        Refuse<HmSysVar_REFEDITNAME>();
}

// ---------------------------------------------------------------------------
// The accessor family.

template <HmSysVarId ID>
HmSysVarType_t<ID>* CHmHostAppServicesImpl::LibraryCopy()
{
    return nullptr;
}

// Only table rows of the HM_SYSVAR_REG kind get a specialization, returning the library's own
// member. Other rows keep the general form's null. These must stand before Write, whose use of
// LibraryCopy would otherwise instantiate the general form first.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    template <>                                                                                    \
    TYPE* CHmHostAppServicesImpl::LibraryCopy<HmSysVar_##NAME>()                                   \
    {                                                                                              \
        return &m_##NAME;                                                                          \
    }
#include "kernel/HmSysVarTable.def"

template <HmSysVarId ID>
HmSysVarType_t<ID> CHmHostAppServicesImpl::Read() const
{
    // The choice has to be made at compile time: with a plain if, Compute would be instantiated
    // for stored variables as well, and its static_assert would stop the build.
    if constexpr ((HmSysVarTraits<ID>::Flags & kSvComputed) != 0)
        return Compute<ID>();
    else
        return HmAppSysVar<ID>(m_vars).value;
}

template <HmSysVarId ID>
void CHmHostAppServicesImpl::Write(HmSysVarType_t<ID> value)
{
    // As in Read, the compile-time branch keeps Apply from being instantiated for variables
    // without a routine of their own.
    if constexpr ((HmSysVarTraits<ID>::Flags & kSvOwnSetter) != 0) {
        Apply<ID>(std::move(value));
    } else {
        auto& variable = m_vars.Get<ID>();
        // The variable does its own checking and storing. It also receives the address of the
        // library's member, or null when the library has none.
        variable.Set(variable, std::move(value), LibraryCopy<ID>());
    }
}

// Generates the public getter and setter of each variable. This include has to follow the Compute
// and Apply specializations, since the generated bodies instantiate them through Read and Write.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    TYPE CHmHostAppServicesImpl::get##NAME() const                                                 \
    {                                                                                              \
        return Read<HmSysVar_##NAME>();                                                            \
    }                                                                                              \
    void CHmHostAppServicesImpl::set##NAME(TYPE value)                                             \
    {                                                                                              \
        Write<HmSysVar_##NAME>(std::move(value));                                                  \
    }
// Application rows get the same accessors as library rows; the difference between them lies in
// LibraryCopy.
#define HM_SYSVAR_APP HM_SYSVAR_REG
#include "kernel/HmSysVarTable.def"

CHmSysVarValue CHmHostAppServicesImpl::GetSysVar(HmSysVarId id) const
{
    switch (id) {
// The explicit in_place_type fixes the variant's alternative to the type in the table, so no
// conversion can choose another. SetSysVar depends on that exact type.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    case HmSysVar_##NAME:                                                                          \
        return CHmSysVarValue(std::in_place_type<TYPE>, get##NAME());
#define HM_SYSVAR_APP HM_SYSVAR_REG
#include "kernel/HmSysVarTable.def"
    default:
        throw OdError_InvalidIndex();
    }
}

// The value must hold exactly the variable's own type; numbers are not converted. An OdInt32 of 3
// offered for DIMFIT, an OdInt16, is refused with DIMFIT's error although 3 would fit.
void CHmHostAppServicesImpl::SetSysVar(HmSysVarId id, const CHmSysVarValue& value)
{
    switch (id) {
// Each case leaves by its return or by the throw in Refuse, so none runs into the next.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    case HmSysVar_##NAME:                                                                          \
        if (const TYPE* typed = std::get_if<TYPE>(&value))                                         \
            return set##NAME(*typed);                                                              \
        Refuse<HmSysVar_##NAME>();
#define HM_SYSVAR_APP HM_SYSVAR_REG
#include "kernel/HmSysVarTable.def"
    default:
        throw OdError_InvalidIndex();
    }
}

// ---------------------------------------------------------------------------
// The profile.

std::vector<CHmSavedSysVarProblem> CHmHostAppServicesImpl::LoadAppSysVars(CHmSettingsImpl& settings)
{
    std::vector<CHmSavedSysVarProblem> problems = CHmSavedSysVars(*this).Load(settings);
    // Problems are both logged and returned to the caller. The text is passed as an argument to
    // "%s", so a percent sign in a saved value is not taken for a format.
    for (const CHmSavedSysVarProblem& problem : problems)
        qWarning("%s", qUtf8Printable(CHmSavedSysVars::Describe(problem)));
    return problems;
}

void CHmHostAppServicesImpl::SaveAppSysVars(CHmSettingsImpl& settings)
{
    CHmSavedSysVars(*this).Save(settings);
}

// Names are passed through unchanged, with no mapping applied.
CHmString CHmHostAppServicesImpl::MapCommandVariableName(const CHmString& name) const
{
    return name;
}

// Null means the file could not be opened, while an empty file gives an empty array, so callers
// must test the pointer before the content. The caller owns the result.
std::unique_ptr<QByteArray> CHmHostAppServicesImpl::ReadWholeFile(const CHmString& path)
{
    QFile file;
    if (!HmRegularFile::Open(file, path.qstring(), QIODevice::ReadOnly))
        return nullptr;
    auto content = std::make_unique<QByteArray>();
    // Read in pieces until the end or an error; what was read before an
    // error is kept.
    char buffer[1024];
    for (;;) {
        const qint64 read = file.read(buffer, sizeof buffer);
        // Zero marks the end and a negative count an error; both end the loop. A file of 1500
        // bytes comes in as 1024, then 476, then 0.
        if (read <= 0)
            break;
        // Appends by count, so zero bytes within the file are kept and the unused rest of the
        // buffer is left out.
        content->append(buffer, qsizetype(read));
    }
    return content;
}
