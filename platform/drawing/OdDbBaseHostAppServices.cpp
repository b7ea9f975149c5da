/*
 * Gives the library working answers where a host supplies none: a search for support files, a
 * progress meter that shows nothing, fixed names and version numbers, and wording for warnings and
 * messages. The operations call one another virtually, so an override also affects those built on
 * it: a warning code is worded by getErrorDescription(), which asks formatMessage(), and the
 * result goes to the text overload. Installed system services supply the message texts and receive
 * the warnings; without them built-in texts are used and warnings are dropped.
 */
#include "drawing/OdDbBaseHostAppServices.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "drawing/OdDbHostAppServicesRx.h"
#include "drawing/OdError.h"
#include "drawing/OdRxSystemServices.h"

#include <QDir>
#include <QFileInfo>

ODDB_HB_DEFINE_MEMBERS(OdDbBaseHostAppServices, OdRxObject, nullptr)

namespace {

class SilentProgressMeter : public OdDbHostAppProgressMeter
{
public:
    void start(const OdString&) override {}
    void stop() override {}
    void meterProgress() override {}
    void setLimit(int) override {}
};

// The suffix a name without one is also tried with.
QString impliedSuffix(OdDbBaseHostAppServices::FindFileHint hint)
{
    switch (hint) {
    case OdDbBaseHostAppServices::kFontFile:
    case OdDbBaseHostAppServices::kCompiledShapeFile:
        return QStringLiteral(".shx");
    case OdDbBaseHostAppServices::kTrueTypeFontFile:
        return QStringLiteral(".ttf");
    case OdDbBaseHostAppServices::kPatternFile:
        return QStringLiteral(".pat");
    case OdDbBaseHostAppServices::kFontMapFile:
        return QStringLiteral(".fmp");
    default:
        return QString();
    }
}

QString existingFile(const QString& path)
{
    // isFile() turns folders down, so a folder named txt does not end the search for a font of
    // that name.
    const QFileInfo info(path);
    return info.isFile() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

// The folder of the drawing's file; empty for an unnamed drawing or no drawing.
QString drawingFolder(OdRxObject* database)
{
    OdDbDatabasePtr db = OdDbDatabase::cast(database);
    if (db.isNull())
        return QString();
    const QString file = db->getFilename().qString();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace

OdDbBaseHostAppServices::OdDbBaseHostAppServices() : m_silentMeter(std::make_unique<SilentProgressMeter>()) {}

// Defined here because the header only declares OdDbHostAppProgressMeter, and unique_ptr needs the
// complete type to delete the meter.
OdDbBaseHostAppServices::~OdDbBaseHostAppServices() = default;

OdString OdDbBaseHostAppServices::findFileQuietly(const OdString& fileName, OdRxObject* database,
                                                  FindFileHint hint)
{
    // The qualified call skips virtual dispatch, so a host's own findFile(), which may print or
    // ask, is not run from here.
    return OdDbBaseHostAppServices::findFile(fileName, database, hint);
}

OdString OdDbBaseHostAppServices::findFile(const OdString& fileName, OdRxObject* database, FindFileHint hint)
{
    const QString name = fileName.qString();
    if (name.isEmpty())
        return OdString();
    // A hint cast from a plain number can lie outside the enum; as kDefault it implies no suffix.
    if (int(hint) < int(kDefault) || int(hint) > int(kFontMapFile))
        hint = kDefault;

    QStringList names{name};
    const QString suffix = impliedSuffix(hint);
    // A name with any suffix counts as complete: "txt" asked for as a font also gives "txt.shx",
    // but "txt.v2" stays alone.
    if (!suffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        names << name + suffix;

    // The order decides which of several files of one name wins. For "fonts/txt.shx" and a drawing
    // in /d it is fonts/txt.shx, /d/fonts/txt.shx, /d/txt.shx, then txt.shx in the current folder.
    QStringList places;
    for (const QString& candidate : names)
        places << candidate;
    const QString besideDrawing = drawingFolder(database);
    if (!besideDrawing.isEmpty()) {
        const QDir folder(besideDrawing);
        for (const QString& candidate : names) {
            if (QFileInfo(candidate).isRelative())
                places << folder.filePath(candidate);
            places << folder.filePath(QFileInfo(candidate).fileName());
        }
    }
    for (const QString& candidate : names)
        places << QDir::current().filePath(QFileInfo(candidate).fileName());

    for (const QString& place : places) {
        const QString found = existingFile(place);
        if (!found.isEmpty())
            return OdString(found);
    }
    return OdString();
}

OdDbHostAppProgressMeter* OdDbBaseHostAppServices::newProgressMeter()
{
    return m_silentMeter.get();
}

// The meter stays with m_silentMeter; deleting it here would leave the next newProgressMeter()
// caller with a dangling pointer. An override that allocates meters has to override this as well.
void OdDbBaseHostAppServices::releaseProgressMeter(OdDbHostAppProgressMeter*) {}

const OdString OdDbBaseHostAppServices::program()
{
    return OdString("Orlix drawing library");
}

const OdString OdDbBaseHostAppServices::product()
{
    return program();
}

const OdString OdDbBaseHostAppServices::companyName()
{
    return OdString("Orlix");
}

const OdString OdDbBaseHostAppServices::releaseMajorMinorString()
{
    return OdString(QStringLiteral("%1.%2").arg(releaseMajorVersion()).arg(releaseMinorVersion()));
}

int OdDbBaseHostAppServices::releaseMajorVersion()
{
    return 1;
}

int OdDbBaseHostAppServices::releaseMinorVersion()
{
    return 0;
}

const OdString OdDbBaseHostAppServices::versionString()
{
    // Adds a third number to the release: 1 and 0 give "1.0", and that gives "1.0.0".
    return OdString(QStringLiteral("%1.0").arg(releaseMajorMinorString().qString()));
}

void OdDbBaseHostAppServices::warning(const char* warnVisGroup, OdResult warningCode)
{
    warning(warnVisGroup, getErrorDescription(unsigned(warningCode)));
}

void OdDbBaseHostAppServices::warning(OdResult warningCode)
{
    warning(nullptr, warningCode);
}

void OdDbBaseHostAppServices::warning(const char* warnVisGroup, const OdString& message)
{
    if (OdRxSystemServices* services = odrxSystemServices())
        services->warning(warnVisGroup, message);
}

void OdDbBaseHostAppServices::warning(const OdString& message)
{
    warning(nullptr, message);
}

OdString OdDbBaseHostAppServices::getErrorDescription(unsigned int errorCode)
{
    return formatMessage(errorCode);
}

OdString OdDbBaseHostAppServices::formatMessage(unsigned int formatId, va_list* argList)
{
    if (OdRxSystemServices* services = odrxSystemServices())
        return services->formatMessage(formatId, argList);
    const char* text = odrxBuiltInMessage(formatId);
    if (!text)
        return odrxFormatMessage(formatId);
    // Without arguments the text goes out as it stands, including any % directives.
    if (!argList)
        return OdString(text);
    // Formatting uses up the list it reads, so it works on a copy and the caller's list stays
    // usable.
    va_list copy;
    va_copy(copy, *argList);
    OdString formatted;
    formatted.formatV(text, copy);
    va_end(copy);
    return formatted;
}
