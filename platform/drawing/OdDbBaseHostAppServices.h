#pragma once

// What the drawing library asks of its host that does not depend on a
// drawing: where support files are, progress reporting, the product's names
// and versions, warnings and message texts. OdDbHostAppServices
// (OdDbHostAppServices.h) adds what concerns drawings.
//
// Every operation has a working default, so the library runs with a plain
// OdDbHostAppServices; an application derives its own services and overrides
// what it answers differently.
//
// Virtual operations, in this order after those of OdRxObject: findFile,
// newProgressMeter, releaseProgressMeter, program, product, companyName,
// releaseMajorMinorString, releaseMajorVersion, releaseMinorVersion,
// versionString, the four warning overloads (group and code, code, group and
// text, text), getErrorDescription, formatMessage, findFileQuietly.

#include "drawing/OdResult.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdString.h"

#include <cstdarg>
#include <memory>

class OdDbHostAppProgressMeter;

class OdDbBaseHostAppServices : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbBaseHostAppServices);

public:
    // What kind of file findFile is asked for; values above 8 count as kDefault.
    enum FindFileHint {
        kDefault = 0,
        kFontFile = 1,           // a shape font (.shx)
        kCompiledShapeFile = 2,  // a compiled shape file (.shx)
        kTrueTypeFontFile = 3,   // .ttf
        kEmbeddedImageFile = 4,
        kXRefDrawing = 5,
        kPatternFile = 6,        // .pat
        kTXApplication = 7,      // an add-on module of the library
        kFontMapFile = 8         // .fmp
    };

    OdDbBaseHostAppServices();
    ~OdDbBaseHostAppServices() override;

    // The full path of a support file, or empty when it is nowhere. The
    // library's own search tries the name as given (absolute, or relative to
    // the current folder), then the name's file part beside the drawing
    // (database, an OdDbDatabase, may be null), then in the current folder;
    // a name without suffix is tried as given and with the suffix the hint
    // implies (.shx for fonts and shapes, .ttf, .pat, .fmp). Found paths are
    // absolute and clean.
    virtual OdString findFile(const OdString& fileName, OdRxObject* database = nullptr,
                              FindFileHint hint = kDefault);

    // A meter for one long operation. The library stops the meter when the
    // operation ends and then gives it back. The default hands out a meter
    // that shows nothing, the same one every time, owned by these services,
    // and its release frees nothing.
    virtual OdDbHostAppProgressMeter* newProgressMeter();
    virtual void releaseProgressMeter(OdDbHostAppProgressMeter* meter);

    virtual const OdString program();
    virtual const OdString product();
    virtual const OdString companyName();
    // The library's release, "1.0" as major and minor, and its full version.
    virtual const OdString releaseMajorMinorString();
    virtual int releaseMajorVersion();
    virtual int releaseMinorVersion();
    virtual const OdString versionString();

    // Warnings of a visibility group (may be null). The default of the text
    // overloads hands the text to the system services' warning; the code
    // overloads word the code with getErrorDescription first.
    virtual void warning(const char* warnVisGroup, OdResult warningCode);
    virtual void warning(OdResult warningCode);
    virtual void warning(const char* warnVisGroup, const OdString& message);
    virtual void warning(const OdString& message);

    // The text of a result code.
    virtual OdString getErrorDescription(unsigned int errorCode);
    // The text of a message code, printf-formatted with the arguments when
    // given: through the system services when installed, else the library's
    // own English texts.
    virtual OdString formatMessage(unsigned int formatId, va_list* argList = nullptr);

    // findFile's search without a word to the user when the file is nowhere:
    // for look-ups made while a view draws, which must not print into it.
    // The default is the library's own search, which says nothing.
    virtual OdString findFileQuietly(const OdString& fileName, OdRxObject* database = nullptr,
                                     FindFileHint hint = kDefault);

private:
    std::unique_ptr<OdDbHostAppProgressMeter> m_silentMeter;
};
typedef OdSmartPtr<OdDbBaseHostAppServices> OdDbBaseHostAppServicesPtr;
