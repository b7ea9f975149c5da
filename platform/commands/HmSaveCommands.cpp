#include "commands/HmSaveCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <iterator>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmSaveCommands", text);
}

// The command window renders markup; file names may hold any character.
QString Shown(const QString& fileName)
{
    return HmFileName::Shown(QDir::toNativeSeparators(fileName)).toHtmlEscaped();
}

// The document whose drawing the command works on, for the output; the
// active one when the context holds no drawing of a document.
CHmDocument* DocumentOf(OdRxObject* database)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (manager && database)
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i) {
            CHmDocument* document = manager->GetDocumentAt(i);
            if (document && document->GetHmDatabase() == database)
                return document;
        }
    return HmActiveDocument();
}

struct SaveSite
{
    CHmDatabase* database = nullptr;
    CHmDocument* document = nullptr;

    void Tell(const QString& text) const
    {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(CHmString(text), document);
    }
};

// The drawing of the command's context, else the active document's.
SaveSite SiteOf(OdEdCommandContext* context)
{
    SaveSite site;
    OdRxObject* base = context ? context->baseDatabase() : nullptr;
    if (!base)
        if (CHmDocument* active = HmActiveDocument())
            base = active->GetHmDatabase();
    site.database = HmDatabaseOf(base);
    site.document = DocumentOf(base);
    return site;
}

// The full name a given file name stands for: quotes dropped, taken in the
// current folder when relative, ".dxf" added when it has no suffix.
QString ResolvedName(const QString& given)
{
    QString name = HmGivenFileName(given);
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dxf");
    return name;
}

// The file type a name is written in; the save refuses every type but DXF.
// A DXF name takes the form chosen (ASCII or binary DXF), or the drawing's
// own when none was chosen (kUnknown).
int FileTypeOfName(const QString& name, int chosenForm, const CHmFileData& own)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("dxf")) {
        if (chosenForm != CHmFileData::kUnknown)
            return chosenForm;
        return own.GetFileType() == CHmFileData::kDxb ? CHmFileData::kDxb : CHmFileData::kDxf;
    }
    if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dwt"))
        return CHmFileData::kDwg;
    return CHmFileData::kUnknown;
}

bool SameFile(const QString& one, const QString& other)
{
    const QString a = HmRegularFile::Canonical(one);
    const QString b = HmRegularFile::Canonical(other);
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return QDir::cleanPath(QFileInfo(one).absoluteFilePath()) == QDir::cleanPath(QFileInfo(other).absoluteFilePath());
}

// Writes the drawing under the name, which it carries from then on. The save
// tells the user of refusals and failures itself. True when it was written.
bool SaveUnder(const SaveSite& site, const QString& given, int chosenForm = CHmFileData::kUnknown)
{
    const QString name = ResolvedName(given);
    if (name.isEmpty()) {
        site.Tell(Tr("No file name was given: the drawing was not saved."));
        return false;
    }
    CHmFileData* own = site.database->GetHmFileData();
    if (!own)
        throw OdError(eNotInitializedYet);
    // A read-only drawing is refused without a word under its own name.
    if (own->IsReadOnly() && SameFile(own->GetFileName().qString(), name)) {
        site.Tell(Tr("%1 is read-only: use SAVEAS with another file name.").arg(Shown(name)));
        return false;
    }
    CHmFileData target;
    target.CopyFrom(*own);
    target.SetFileName(OdString(name));
    target.SetFileType(FileTypeOfName(name, chosenForm, *own));
    if (!site.database->SaveWithBackup(&target, false))
        return false;
    // What is on disk now is the drawing: nothing is left to save.
    site.database->setDBMOD(0);
    site.Tell(Tr("The drawing was saved as %1.").arg(Shown(name)));
    return true;
}

// The DXF form a keyword of SAVEAS chooses ("Binary", "Ascii" or the start
// of either, any case); kUnknown for any other word.
int FormKeyword(const QString& word)
{
    if (word.isEmpty())
        return CHmFileData::kUnknown;
    if (QStringLiteral("BINARY").startsWith(word.toUpper()))
        return CHmFileData::kDxb;
    if (QStringLiteral("ASCII").startsWith(word.toUpper()))
        return CHmFileData::kDxf;
    return CHmFileData::kUnknown;
}

// The forms of the save dialog's filter, in its order.
const int kDialogForms[] = {CHmFileData::kDxf, CHmFileData::kDxb};

// Asks for the name (and the DXF form) to save the drawing under and saves
// it there. The file dialog proposes the drawing's name and offers the two
// DXF forms; on the command line the keywords choose the form before the
// name, and without one the drawing keeps the form it was read in. True
// when the drawing was written; OdEdCancel when the user cancelled.
bool AskAndSave(const SaveSite& site, OdEdUserIO& io)
{
    CHmFileData* own = site.database->GetHmFileData();
    const QString proposed = own ? own->GetFileName().qString() : QString();
    const QString filter = QStringList{Tr("DXF ASCII (*.dxf)"), QStringLiteral("*.dxf"), Tr("DXF binary (*.dxf)"),
                                       QStringLiteral("*.dxf")}
                               .join(QLatin1Char('|'));
    int form = CHmFileData::kUnknown;
    for (;;) {
        const bool binary = form == CHmFileData::kDxb
            || (form == CHmFileData::kUnknown && own && own->GetFileType() == CHmFileData::kDxb);
        const QString prompt = Tr("Save drawing as (%1) [Binary/Ascii]: ")
                                   .arg(binary ? Tr("binary DXF") : Tr("ASCII DXF"));
        try {
            const QString given = io.getFilePath(OdString(prompt), OdEd::kFilePathForSave,
                                                 OdString(Tr("Save Drawing As")), OdString(u"dxf"),
                                                 OdString(proposed), OdString(filter), OdString(u"Binary Ascii"))
                                      .qString();
            const auto* answer = dynamic_cast<const CHmFileDialogAnswer*>(&io);
            const int entry = answer ? answer->GetChosenFileFilter() : -1;
            if (entry >= 0 && entry < int(std::size(kDialogForms)))
                return SaveUnder(site, given, kDialogForms[entry]);
            // A line read whole may carry the keyword before the name.
            QString name = given.trimmed();
            const int blank = name.indexOf(QLatin1Char(' '));
            const QString first = blank < 0 ? name : name.left(blank);
            const int chosen = FormKeyword(first);
            if (chosen != CHmFileData::kUnknown) {
                form = chosen;
                name = blank < 0 ? QString() : name.mid(blank + 1).trimmed();
                if (name.isEmpty())
                    continue;
            }
            return SaveUnder(site, name, form);
        } catch (const OdEdKeyword& keyword) {
            form = keyword.keywordIndex() == 0 ? CHmFileData::kDxb : CHmFileData::kDxf;
        }
    }
}

bool QuickSaveDrawing(OdEdCommandContext* context)
{
    const SaveSite site = SiteOf(context);
    if (!site.database)
        throw OdError(eNoDatabase);
    if (!site.database->IsTitled()) {
        // A drawing never saved asks for its name as SAVEAS does.
        OdEdUserIO* io = context ? context->userIO() : nullptr;
        try {
            if (io)
                return AskAndSave(site, *io);
        } catch (const OdEdCancel&) {
        }
        site.Tell(Tr("Drawing has not been saved yet: use SAVEAS with a file name."));
        return false;
    }
    CHmFileData* own = site.database->GetHmFileData();
    if (!own)
        throw OdError(eNotInitializedYet);
    const QString name = own->GetFileName().qString();
    if (own->IsReadOnly()) {
        site.Tell(Tr("%1 is read-only: use SAVEAS with another file name.").arg(Shown(name)));
        return false;
    }
    if (!site.database->SaveWithBackup(nullptr, false))
        return false;
    site.database->setDBMOD(0);
    site.Tell(Tr("The drawing was saved as %1.").arg(Shown(name)));
    return true;
}

// A save that did not happen fails the command, so that a script (a batch
// run) stops there rather than going on as if the drawing were saved. The
// save has told the user why.
void QuickSave(OdEdCommandContext* context)
{
    if (!QuickSaveDrawing(context))
        throw OdError(eInvalidInput);
}

void SaveAs(OdEdCommandContext* context)
{
    const SaveSite site = SiteOf(context);
    if (!site.database)
        throw OdError(eNoDatabase);
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io)
        throw OdError(eNotInitializedYet);
    if (!AskAndSave(site, *io))
        throw OdError(eInvalidInput);
}

} // namespace

bool HmQuickSave(OdEdCommandContext* context)
{
    return QuickSaveDrawing(context);
}

void RegisterHmSaveCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_QSAVE"), OdString(u"QSAVE"),
                                                        OdEdCommand::kNoUndoMarker, &QuickSave)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_SAVEAS"), OdString(u"SAVEAS"),
                                                        OdEdCommand::kNoUndoMarker, &SaveAs)
                          .get());
}
