/*
 * Draws a command's drawing and user input out of its context, and holds the helpers that commands
 * share for placing objects, asking for angles and files, and printing messages. A command gets
 * its site first; a context lacking either part raises an error there, so the site returned holds
 * no null. Messages go through the system services when they exist and otherwise to the input
 * object. File names given by the user become clean absolute paths before they are used.
 */
#include "commands/HmCommandSite.h"

#include "drawing/HmRegularFile.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUcsAngleIO.h"
#include "properties/CHmPropertyUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

CHmCommandSite HmCommandSiteOf(OdEdCommandContext* context)
{
    CHmCommandSite site;
    // The casts also give null for a database or input object of another type, so such a context
    // is refused just like an empty one.
    site.database = context ? dynamic_cast<OdDbDatabase*>(context->baseDatabase()) : nullptr;
    site.io = context ? dynamic_cast<OdDbUserIO*>(context->userIO()) : nullptr;
    if (!site.database)
        throw OdError(eNoDatabase);
    if (!site.io)
        throw OdError(eNotInitializedYet);
    return site;
}

OdDbObjectId HmWorkingSpaceId(OdDbDatabase* database)
{
    if (database->getTILEMODE())
        return database->getModelSpaceId();
    // CVPORT is 1 on the sheet itself and 2 or more in a viewport entered on it. Starting from 1
    // makes an unreadable variable mean paper space.
    int viewport = 1;
    try {
        OdResBufPtr number = database->getSysVar(OdString(u"CVPORT"));
        if (number)
            viewport = number->getInt32();
    } catch (const OdError&) {
        // No viewport to read: the sheet itself.
    }
    return viewport > 1 ? database->getModelSpaceId() : database->getPaperSpaceId();
}

double HmAskRotation(const CHmCommandSite& site, const OdGePoint3d& base, const OdString& prompt)
{
    // Measured in the current coordinate system: 0 runs along its x axis
    // (the default), and the angle base and direction apply there.
    double ucs = 0.0;
    if (site.database) {
        // Model and paper space each have their own current coordinate system, so the x axis must
        // come from the space being worked in.
        const bool model = HmWorkingSpaceId(site.database) == site.database->getModelSpaceId();
        const OdGeVector3d x = model ? site.database->getUCSXDIR() : site.database->getPUCSXDIR();
        // Only the axis's x and y count: an axis of (0, 1, 0) gives a quarter turn, pi/2.
        ucs = std::atan2(x.y, x.x);
    }
    const double world = HmGetAngleInUcs(site.io, base, prompt, ucs);
    // The picked or typed angle is made relative to the coordinate system, converted, and turned
    // back to world. The full turn is added because fmod keeps the sign of its argument: a sum of
    // -pi/2 comes out as 3 pi/2 instead of staying negative.
    return std::fmod(ucs + CHmPropertyUnits::DirectionOfAngle(site.database, world - ucs) + 2.0 * M_PI, 2.0 * M_PI);
}

void HmCommandPut(OdEdUserIO* io, const OdString& text)
{
    const QString shown = text.qString();
    // A text that already starts with a line break is left alone, as a second one would print an
    // empty line.
    io->putString(shown.startsWith(QLatin1Char('\n')) ? text : OdString(QLatin1Char('\n') + shown));
}

OdString HmCommandText(const char* text)
{
    return OdString(QCoreApplication::translate("HmDrawCommands", text));
}

void HmCommandSay(const CHmCommandSite& site, const QString& text)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (!services) {
        HmCommandPut(site.io, OdString(text));
        return;
    }
    CHmDocumentManager* manager = services->GetDocumentManager();
    // The document is found by the site's database, so the line is addressed to that drawing even
    // when another one is active.
    services->PrintLine(CHmString(text), manager ? manager->FindDocumentByDatabase(site.database) : nullptr);
}

OdString HmDrawingFileFilter()
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("HmCommandSite", text); };
    // Labels and patterns alternate, joined by a bar, and the patterns of one entry are parted by
    // semicolons. A translated label must not contain a bar, or the pairs after it would shift.
    return OdString(QStringList{tr("Drawings (*.dxf *.dwg *.dwt *.shp)"), QStringLiteral("*.dxf;*.dwg;*.dwt;*.shp"),
                                tr("DXF drawings (*.dxf)"), QStringLiteral("*.dxf"),
                                tr("DWG drawings (*.dwg)"), QStringLiteral("*.dwg"),
                                tr("Drawing templates (*.dwt)"), QStringLiteral("*.dwt"),
                                tr("Shape files (*.shp)"), QStringLiteral("*.shp"),
                                tr("All files (*)"), QStringLiteral("*")}
                        .join(QLatin1Char('|')));
}

QString HmGivenFileName(QString given)
{
    given = given.trimmed();
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one. Blanks inside the quotes are dropped too.
    if (given.size() >= 2 && given.startsWith(QLatin1Char('"')) && given.endsWith(QLatin1Char('"')))
        given = given.mid(1, given.size() - 2).trimmed();
    // Must come before the path is built, since an empty name would resolve to the current folder.
    if (given.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(QDir::current(), QDir::fromNativeSeparators(given)).absoluteFilePath());
}

QString HmAskDrawingFile(OdEdUserIO& io, const OdString& prompt, int options, const OdString& caption)
{
    QString name = HmGivenFileName(
        io.getFilePath(prompt, options, caption, OdString(u"dxf"), OdString(), HmDrawingFileFilter()).qString());
    // An existing file without a suffix is taken as it is. If no file "plan" exists, the name
    // becomes "plan.dxf", while "plan.dwg" stays unchanged even when missing.
    if (!name.isEmpty() && !HmRegularFile::Exists(name) && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dxf");
    return name;
}
