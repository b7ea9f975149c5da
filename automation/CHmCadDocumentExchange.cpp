// Import and Export of the Document, in the formats the program reads and
// writes: DXF both ways, SHP shapes read in. The outcome is the member's
// answer; a file that cannot be read or written says why.

#include "automation/CHmCadDocumentDrawing.h"
#include "automation/CHmCadObjects.h"

#include "commands/HmEntityCopier.h"
#include "dispatch/HmPointConversion.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmIO.h"
#include "kernel/CHmSystemServices.h"

#include <QFileInfo>

#include <cmath>


namespace {

// Serves the refusal message only. The formats accepted are tested in Import, so both must change
// together.
const QString kImportFormats = QStringLiteral("DXF and SHP files");

// Fails in two ways: null when the shape reader cannot be had, an OdError when the library cannot
// read the file. Every suffix but shp is read as a drawing, so the caller must have checked it
// before.
OdDbDatabasePtr ReadForImport(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("shp")) {
        CHmSystemServices* services = GetHmSystemServices();
        CHmIO* formats = services ? services->GetIO() : nullptr;
        return formats ? formats->ReadShpFile(CHmString(fileName)) : OdDbDatabasePtr();
    }
    OdDbDatabasePtr drawing = oddbCreateDatabase(nullptr, false);
    drawing->readFile(OdString(fileName));
    return drawing;
}

} // namespace

HRESULT CHmCadDocumentDrawing::Import(const QString& fileName, const CHmDispVariant& insertionPoint, double scale)
{
    return Guard([&](CHmDatabase& database) {
        OdGePoint3d at;
        const HRESULT hr = HmCadReadPoint(insertionPoint, at);
        if (HmFailed(hr))
            return hr;
        // Stops NaN and infinity; a negative scale passes.
        if (!std::isfinite(scale)) {
            HmSetErrorText(QStringLiteral("A number given is not finite."));
            return E_INVALIDARG;
        }
        const QString suffix = QFileInfo(fileName).suffix().toLower();
        if (suffix != QLatin1String("dxf") && suffix != QLatin1String("shp")) {
            HmSetErrorText(QStringLiteral("Only %1 can be imported.").arg(kImportFormats));
            return E_FAIL;
        }
        // Scaling by 0 would collapse all entities into one point.
        if (scale == 0.0) {
            HmSetErrorText(QStringLiteral("The scale of an import cannot be 0."));
            return E_INVALIDARG;
        }
        OdDbDatabasePtr source;
        // Caught here and not left to Guard, which would answer E_FAIL without the description.
        try {
            source = ReadForImport(fileName);
        } catch (const OdError& error) {
            HmSetErrorText(error.description().qString());
            return E_FAIL;
        }
        if (source.isNull()) {
            HmSetErrorText(QStringLiteral("%1 could not be read.").arg(fileName));
            return E_FAIL;
        }
        // The right-hand factor acts first: scale about the origin, then move. With scale 2 and
        // insertion point (10,0,0), the source point (3,1,0) becomes (6,2,0) and lands at
        // (16,2,0).
        const OdGeMatrix3d place =
            OdGeMatrix3d::translation(at - OdGePoint3d::kOrigin) * OdGeMatrix3d::scaling(scale);
        // Takes the model space of the source only and puts it into the layout active now, which
        // may be a sheet.
        CHmEntityCopier(source.get(), &database)
            .CopyBlockContents(source->getModelSpaceId(), database.getActiveLayoutBTRId(), place);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::Export(const QString& fileName, const QString& extension)
{
    return Guard([&](CHmDatabase& database) {
        // Case does not matter, and the dot may be there or not.
        if (extension.compare(QLatin1String("dxf"), Qt::CaseInsensitive) != 0
            && extension.compare(QLatin1String(".dxf"), Qt::CaseInsensitive) != 0) {
            HmSetErrorText(QStringLiteral("Drawings are exported as DXF only."));
            return E_FAIL;
        }
        if (fileName.isEmpty())
            return E_INVALIDARG;
        QString target = fileName;
        // "plan" becomes "plan.dxf", but a name with any suffix is kept: "plan.v2" is written as
        // it stands.
        if (QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".dxf");
        // The file gets the version the drawing was read in.
        return HmWriteDxfFile(database, target, database.originalFileVersion());
    });
}
