#pragma once

// The host services of the drawing library as a whole: those of
// OdDbBaseHostAppServices plus what concerns drawings — the class of the
// databases it makes, making, reading and recovering databases, undo
// controllers, fonts, passwords, warnings about errors and objects, plot
// settings, hatch patterns — and the library's registry variables
// (OdDbHostAppServicesRegistry.h), one virtual accessor pair each.
//
// The services the library reaches for application-wide settings (the
// registry variables read and set by name) are those of
// oddbCurrentHostAppServices(): the most recently made services object still
// alive, else a default one of the library's own.
//
// Virtual operations, in this order after those of OdDbBaseHostAppServices:
// newUndoController, ttfFileNameByDescriptor, getAlternateFontName,
// getFontMapFileName, getPreferableFont, getSubstituteFont, databaseClass,
// createDatabase, readFile (name), readFile (stream), recoverFile, the four
// warning overloads (group and error, error, group code and object, code and
// object), plotSettingsValidator, the registry accessor pairs (getter first),
// patternManager, getPassword, layoutManager, recordedFontSubstitute.

#include "drawing/OdDbBaseHostAppServices.h"
#include "drawing/OdDbHostAppServicesRegistry.h"
#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbUndoController.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBuf.h"

class OdDbAuditInfo;
class OdDbLayoutManager;
class OdDbDatabase;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

// A drawing's password; empty for none.
typedef OdString OdPassword;

class OdDbHostAppServices : public OdDbBaseHostAppServices
{
    ODRX_DECLARE_MEMBERS(OdDbHostAppServices);

public:
    OdDbHostAppServices();
    ~OdDbHostAppServices() override;

    // The undo store of one new database. The library's default is null: the
    // database then keeps its undo data itself.
    virtual OdDbUndoControllerPtr newUndoController();

    // The file of a TrueType face: the descriptor's file name found as a
    // TrueType font file; false (fileName unchanged) when it is nowhere.
    virtual bool ttfFileNameByDescriptor(const OdTtfDescriptor& description, OdString& fileName);
    // The font shown for a missing one: FONTALT.
    virtual OdString getAlternateFontName() const;
    // The font map file's full path; the library keeps no font map, so empty.
    virtual OdString getFontMapFileName() const;
    // The font file to use for a font: the name found as a font of that kind
    // (a TrueType file for kFontTypeTrueType, a shape file otherwise), empty
    // when it is nowhere.
    virtual OdString getPreferableFont(const OdString& fontName, OdFontType fontType);
    // A font to show in place of one that is nowhere: the alternate font for
    // every kind but kFontTypeUnknown, which has none (empty).
    virtual OdString getSubstituteFont(const OdString& fontName, OdFontType fontType);

    // The class of every database the library makes, new or read: a class
    // derived from OdDbDatabase; OdDbDatabase by default.
    virtual OdRxClass* databaseClass() const;
    // A new database of databaseClass(); with defaults, the content of a new
    // drawing in that measurement system (imperial or metric defaults).
    virtual OdDbDatabasePtr createDatabase(bool createDefault = true,
                                           OdDb::MeasurementValue measurement = OdDb::kEnglish) const;
    // Reads a drawing file: opens it through the system services (eNoFilename
    // for an empty name, eCantOpenFile / eFileNotFound from them) and reads
    // the stream. The drawing stand-in reads DXF whole, so partialLoad and
    // the code-page flag change nothing; a password is never needed.
    virtual OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false,
                                     bool partialLoad = false,
                                     Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                                     const OdPassword& password = OdPassword());
    // Reads a drawing into a new database of databaseClass(), reporting
    // progress through newProgressMeter() (caption, limit 100, one step per
    // hundredth of the stream read, stop). Errors of the read pass out.
    virtual OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = false,
                                     bool partialLoad = false, const OdPassword& password = OdPassword());
    // Reads a damaged drawing, repairing what it can and reporting into
    // auditInfo (may be null). Errors that leave nothing to recover pass out.
    virtual OdDbDatabasePtr recoverFile(OdStreamBuf* stream, OdDbAuditInfo* auditInfo = nullptr,
                                        const OdPassword& password = OdPassword());

    // Warnings about errors and objects: worded and handed to the text
    // warning of OdDbBaseHostAppServices.
    using OdDbBaseHostAppServices::warning;
    virtual void warning(const char* warnVisGroup, const OdError& error);
    virtual void warning(const OdError& error);
    virtual void warning(const char* warnVisGroup, OdResult warningCode, const OdDbObjectId& objectId);
    virtual void warning(OdResult warningCode, const OdDbObjectId& objectId);

    // The validator of plot settings (the same object every time).
    virtual OdDbPlotSettingsValidator* plotSettingsValidator();
    // The validator to hand out from now on (null: the built-in one again).
    void setPlotSettingsValidator(const OdDbPlotSettingsValidatorPtr& validator)
    {
        m_plotSettingsValidator = validator;
    }

    // The registry variables: getATTREQ()/setATTREQ(v) and so on; the
    // library reaches them only through these. The defaults keep the value
    // in the member (m_ATTREQ) without judging it. A host that keeps the
    // variables itself overrides the pairs; the members are protected so
    // that it can keep them equal to its own values.
#define ODDB_REGISTRY_ACCESSORS(Name, Type, Default)                                               \
    virtual Type get##Name() const;                                                                \
    virtual void set##Name(Type value);
    ODDB_REGISTRY_VARS(ODDB_REGISTRY_ACCESSORS)
#undef ODDB_REGISTRY_ACCESSORS

    // The hatch pattern manager, made on first use; its application services
    // are these.
    virtual OdHatchPatternManager* patternManager();
    // Asks for the password of an encrypted drawing; false when none can be
    // given (the library's default: it cannot ask).
    virtual bool getPassword(const OdString& dwgName, bool isXref, OdPassword& password);
    // The layout manager; the library's one (odDbLayoutManager()) by default.
    virtual OdDbLayoutManager* layoutManager();
    // The font settled on in place of one that is nowhere (the alternate
    // font, or the one the user chose when asked), without searching or
    // asking; empty when none was settled on (the library's default). Safe
    // on any thread.
    virtual OdString recordedFontSubstitute(const OdString& fontName) const;

protected:
#define ODDB_REGISTRY_MEMBER(Name, Type, Default) Type m_##Name = Default;
    ODDB_REGISTRY_VARS(ODDB_REGISTRY_MEMBER)
#undef ODDB_REGISTRY_MEMBER

private:
    OdDbPlotSettingsValidatorPtr m_plotSettingsValidator;
    OdHatchPatternManagerPtr m_patternManager;
};
typedef OdSmartPtr<OdDbHostAppServices> OdDbHostAppServicesPtr;

// The second generation of the interface; it adds nothing the stand-in uses.
class OdDbHostAppServices2 : public OdDbHostAppServices
{
    ODRX_DECLARE_MEMBERS(OdDbHostAppServices2);
};
typedef OdSmartPtr<OdDbHostAppServices2> OdDbHostAppServices2Ptr;

// The host services that answer for the whole application: the most
// recently constructed OdDbHostAppServices still alive, else a default one of
// the library's own that lives for the rest of the process. Never null.
OdDbHostAppServices* oddbCurrentHostAppServices();
