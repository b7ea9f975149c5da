#pragma once

// The host-application services: the one object through which the drawing
// library asks the program for what lies outside a drawing (support files,
// passwords, progress, product names, warnings, undo controllers, the class
// of its databases), and the store of every application variable.
//
// Variables. Each application variable of the table (kernel/HmSysVarTable.def)
// has a typed getter get<NAME>() and setter set<NAME>(value), generated from
// the table:
// - a plain getter returns the variable object's value; a computed one
//   (kSvComputed) works its value out at the read from the profile, the
//   documents, the windows or other variables, and answers the table's
//   default where what it needs is not there (no document, no window);
// - a setter judges the value by the variable's rule and takes the set path
//   (sysvars/CHmVariable.h), raising OdError_InvalidSysvarValue with the
//   variable's name when it is refused; the eleven variables with a routine
//   of their own (kSvOwnSetter) hand the value to it, and a routine that
//   cannot apply the value raises the same error; a computed variable
//   without a routine is read-only and refuses every value;
// - the drawing library's registry variables override the base class's
//   accessor pairs, and their set path keeps the base class's copy equal, so
//   the library sees every change.
//
// The variables keep their values per profile (LoadAppSysVars and
// SaveAppSysVars, sysvars/CHmSavedSysVars.h). Every object starts at its
// default, so a read before the first load gives the default.
//
// Made once at start-up inside OdRxObjectImpl and destroyed at shutdown; the
// program reaches it through its system services, the drawing library as
// the host services of every database.

#include "host/CHmHostAppServicesImplSite.h"

#include "sysvars/CHmSavedSysVars.h"
#include "sysvars/CHmSysVarHolders.h"

#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbReadAhead.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CHmFileData;
class CHmSettingsImpl;

class CHmHostAppServicesImpl : public OdDbHostAppServices2, public CHmSavedSysVarsOwner
{
public:
    // site: borrowed, null for the default one that knows no document or
    // window. The progress meter of the whole run is asked of it here.
    explicit CHmHostAppServicesImpl(CHmHostAppServicesSite* site = nullptr);
    ~CHmHostAppServicesImpl() override;

    CHmHostAppServicesImpl(const CHmHostAppServicesImpl&) = delete;
    CHmHostAppServicesImpl& operator=(const CHmHostAppServicesImpl&) = delete;

    // The program's side (borrowed; null restores the default). The
    // progress meter stays the one the constructor got.
    void SetSite(CHmHostAppServicesSite* site);
    CHmHostAppServicesSite& GetSite() const;

    // OdDbBaseHostAppServices.
    // The drawing library's own search alone, without the site's.
    OdString FindFileInLibrary(const OdString& fileName, OdRxObject* database, FindFileHint hint)
    {
        return OdDbHostAppServices2::findFile(fileName, database, hint);
    }
    OdString findFile(const OdString& fileName, OdRxObject* database = nullptr,
                      FindFileHint hint = kDefault) override;
    // The site's search without a report, else the library's.
    OdString findFileQuietly(const OdString& fileName, OdRxObject* database = nullptr,
                             FindFileHint hint = kDefault) override;
    // The same meter every time, owned by these services.
    OdDbHostAppProgressMeter* newProgressMeter() override;
    // Stops the meter; frees nothing.
    void releaseProgressMeter(OdDbHostAppProgressMeter* meter) override;
    const OdString program() override;
    const OdString product() override;
    const OdString companyName() override;

    // OdDbHostAppServices.
    OdDbUndoControllerPtr newUndoController() override;

    // Fonts (CHmHostAppServicesImplFonts.cpp). Font searches here never
    // report a missing file. A font that cannot be found gets the alternate
    // of its kind (FONTALT, SHAPEALT, BIGFONTALT), else the user's choice;
    // what was settled for a name (in any letter case) is remembered until
    // shutdown, a refusal too. Substitutions are told on the command line.
    bool ttfFileNameByDescriptor(const OdTtfDescriptor& description, OdString& fileName) override;
    OdString getAlternateFontName() const override;
    // FONTMAP found as a font map file; empty when unset or nowhere.
    OdString getFontMapFileName() const override;
    OdString getPreferableFont(const OdString& fontName, OdFontType fontType) override;
    OdString getSubstituteFont(const OdString& fontName, OdFontType fontType) override;
    OdString recordedFontSubstitute(const OdString& fontName) const override;
    // The remembered substitute of a font name; with search, a miss asks the
    // library's own font search (TrueType, shape font, big font) without
    // remembering.
    virtual bool getSubstituteFontCached(const CHmString& fontName, CHmString& substitute, bool search);
    // Remembers the substitute (empty: none) and tells a non-empty one.
    OdString RecordFontSubstitution(const CHmString& fontName, const CHmString& substitute);
    // Settles the fonts the drawing's text styles name (shape font, shape
    // file, big font) as the drawing is opened, so that a font that is
    // nowhere is substituted, or asked about, once and at once.
    void SettleStyleFonts(OdDbDatabase* database);

    OdRxClass* databaseClass() const override;

    // Drawing files (CHmHostAppServicesImplFiles.cpp). The reader is chosen
    // by the file's suffix: DWG, DWT and DXF by the drawing library, the
    // maker's format, DWF and SHP by the format modules. Every read, a
    // recovered one too, is repaired (host/CHmDrawingRepairs.h) and leaves
    // its file facts with the database (host/CHmFileData.h). readFile tells
    // the user what went wrong and offers recovery; recoverFile is silent.
    // With defaults, the "Standard" table style is current.
    OdDbDatabasePtr createDatabase(bool createDefault = true,
                                   OdDb::MeasurementValue measurement = OdDb::kEnglish) const override;
    OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false, bool partialLoad = false,
                             Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                             const OdPassword& password = OdPassword()) override;
    // Null after a failure that was reported; exceptions other than OdError
    // pass out after a line on the command line.
    OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = false, bool partialLoad = false,
                             const OdPassword& password = OdPassword()) override;
    // Null for an unhandled suffix or a drawing-library error.
    OdDbDatabasePtr recoverFile(OdStreamBuf* stream, OdDbAuditInfo* auditInfo = nullptr,
                                const OdPassword& password = OdPassword()) override;
    using OdDbHostAppServices::warning;
    // The error's description as a text warning of the group.
    void warning(const char* warnVisGroup, const OdError& error) override;
    // An add-on application's error (eTxApplicationError) from the
    // architecture objects of earlier versions warns once about saving them
    // in the current version; every other error warns with its description.
    void warning(const OdError& error) override;
    void warning(OdResult warningCode, const OdDbObjectId& objectId) override;
    bool getPassword(const OdString& dwgName, bool isXref, OdPassword& password) override;

    // The registry variables' accessor pairs of the base class.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    TYPE get##NAME() const override;                                                               \
    void set##NAME(TYPE value) override;
#include "kernel/HmSysVarTable.def"

    // The program's own application variables.
#define HM_SYSVAR_APP(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    virtual TYPE get##NAME() const;                                                                \
    virtual void set##NAME(TYPE value);
#include "kernel/HmSysVarTable.def"

    // Any application variable by identifier, through its typed getter and
    // setter: for access by name, undo replay and the profile. A value of
    // another type than the variable's is refused like a value its rule
    // refuses; an identifier of no application variable raises
    // OdError_InvalidIndex.
    CHmSysVarValue GetSysVar(HmSysVarId id) const override;
    void SetSysVar(HmSysVarId id, const CHmSysVarValue& value) override;

    // The variable objects themselves: what a profile save writes for the
    // plain variables, whatever their getters compute.
    const CHmAppSysVars& GetAppSysVarObjects() const { return m_vars; }

    // The profile's "variables" group (sysvars/CHmSavedSysVars.h). A stored
    // value the load cannot take gives its variable the default and a
    // warning; the problems are also returned.
    std::vector<CHmSavedSysVarProblem> LoadAppSysVars(CHmSettingsImpl& settings);
    void SaveAppSysVars(CHmSettingsImpl& settings);
    // The settings key of a variable: its name.
    CHmString MapCommandVariableName(const CHmString& name) const override;

    // A file's whole content (the reader of the command-variable name map);
    // null when the file does not exist or does not open, an empty array for
    // an empty file.
    static std::unique_ptr<QByteArray> ReadWholeFile(const CHmString& path);

    // Begins reading fileName on a thread of its own, for the next read of
    // that file to take: the program's start-up drawing is read while its
    // windows are made. Only a DXF file that is there is read ahead; a read
    // begun earlier goes.
    void ReadAhead(const CHmString& fileName);
    // Lets go of a read begun ahead that nobody took.
    void DropReadAhead();
    // Waits for the end of a read begun ahead, which stays to be taken.
    void FinishReadAhead();

protected:
    // The drawing library's own reading and recovery, with what the caller
    // asked for.
    virtual OdDbDatabasePtr ReadWithLibrary(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                                            const OdPassword& password);
    virtual OdDbDatabasePtr RecoverWithLibrary(OdStreamBuf* stream, OdDbAuditInfo* auditInfo,
                                               const OdPassword& password);

private:
    CHmAppSysVars& GetAppSysVars() override { return m_vars; }

    // Files.
    int FileTypeOfSuffix(const QString& suffix, bool recovering) const;
    OdDbDatabasePtr ReadWithFormatModule(int fileType, CHmFileData& facts);
    // The database of the read begun ahead of fileName, into db; false when
    // there is none (or the file changed since), and the caller reads.
    bool TakeReadAhead(const OdString& fileName, OdDbDatabasePtr& db);
    // The repairs after a read; OdError(eInvalidDrawing) for a damaged
    // layout dictionary.
    void RunRepairs(const OdDbDatabasePtr& db, bool readFromDxf);
    // Looks up the files a drawing just read refers to (external references,
    // shape-file text styles), so that each missing one is reported.
    void ReportMissingReferences(const OdDbDatabasePtr& db);
    void KeepFileFacts(const OdDbDatabasePtr& db, CHmFileData& facts, bool keepInput);
    OdDbDatabasePtr RecoverOffered(OdStreamBuf* stream, CHmFileData& facts, const OdPassword& password,
                                   bool keepInput);
    // Fonts: the site's search without a report, else the library's.
    OdString FindFileQuietly(const OdString& fileName, FindFileHint hint);

    template <HmSysVarId ID>
    HmSysVarType_t<ID> Read() const;
    template <HmSysVarId ID>
    void Write(HmSysVarType_t<ID> value);
    // The value of a computed variable, for each of them.
    template <HmSysVarId ID>
    HmSysVarType_t<ID> Compute() const;
    // The routine of a variable with its own setter, for each of them.
    template <HmSysVarId ID>
    void Apply(HmSysVarType_t<ID> value);
    // The base class's copy of a registry variable; null for the others.
    template <HmSysVarId ID>
    HmSysVarType_t<ID>* LibraryCopy();

    CHmHostAppServicesSite* m_site;
    CHmAppSysVars m_vars;
    std::unique_ptr<OdDbHostAppProgressMeter> m_progressMeter;
    std::unique_ptr<OdDbReadAhead> m_readAhead;
    // Upper-case font name -> substitute (empty: shown without one); read
    // by the display's threads as texts find their faces.
    std::map<CHmString, CHmString> m_fontSubstitutions;
    mutable std::mutex m_fontSubstitutionsMutex;
};

typedef OdSmartPtr<CHmHostAppServicesImpl> CHmHostAppServicesImplPtr;
