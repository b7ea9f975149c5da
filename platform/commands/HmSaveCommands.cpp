#include "commands/HmSaveCommands.h"

#include "commands/HmCommandModules.h"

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

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmSaveCommands", text);
}

// The command window renders markup; file names may hold any character.
QString Shown(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName).toHtmlEscaped();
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

// A text answer that the request may leave out: empty when none is given.
QString OptionalName(OdEdUserIO& io, const QString& prompt)
{
    try {
        return io.getString(OdString(prompt), OdEd::kInpArbitraryText).qString().trimmed();
    } catch (const OdEdCancel&) {
        return QString();
    }
}

// The full name a given file name stands for: quotes dropped, taken in the
// current folder when relative, ".dxf" added when it has no suffix.
QString ResolvedName(QString given)
{
    if (given.size() >= 2 && given.startsWith(QLatin1Char('"')) && given.endsWith(QLatin1Char('"')))
        given = given.mid(1, given.size() - 2).trimmed();
    if (given.isEmpty())
        return QString();
    QFileInfo info(QDir::current(), QDir::fromNativeSeparators(given));
    QString name = QDir::cleanPath(info.absoluteFilePath());
    if (info.suffix().isEmpty())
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
    const QFileInfo a(one);
    const QFileInfo b(other);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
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
    site.Tell(Tr("The drawing was saved as %1.").arg(Shown(name)));
    return true;
}

bool QuickSaveDrawing(OdEdCommandContext* context)
{
    const SaveSite site = SiteOf(context);
    if (!site.database)
        throw OdError(eNoDatabase);
    if (!site.database->IsTitled()) {
        // No file dialog here: only a name that comes with the request saves
        // a drawing never saved.
        OdEdUserIO* io = context ? context->userIO() : nullptr;
        const QString given = io ? OptionalName(*io, Tr("Save drawing as: ")) : QString();
        if (given.isEmpty()) {
            site.Tell(Tr("Drawing has not been saved yet: use SAVEAS with a file name."));
            return false;
        }
        return SaveUnder(site, given);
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
    site.Tell(Tr("The drawing was saved as %1.").arg(Shown(name)));
    return true;
}

void QuickSave(OdEdCommandContext* context)
{
    QuickSaveDrawing(context);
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

void SaveAs(OdEdCommandContext* context)
{
    const SaveSite site = SiteOf(context);
    if (!site.database)
        throw OdError(eNoDatabase);
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io)
        throw OdError(eNotInitializedYet);
    // The keywords choose the DXF form before the name; without one the
    // drawing keeps the form it was read in.
    CHmFileData* own = site.database->GetHmFileData();
    int form = CHmFileData::kUnknown;
    for (;;) {
        const bool binary = form == CHmFileData::kDxb
            || (form == CHmFileData::kUnknown && own && own->GetFileType() == CHmFileData::kDxb);
        const QString prompt = Tr("Save drawing as (%1) [Binary/Ascii]: ")
                                   .arg(binary ? Tr("binary DXF") : Tr("ASCII DXF"));
        try {
            const QString given =
                io->getString(OdString(prompt), OdEd::kInpArbitraryText, OdString(), OdString(u"Binary Ascii"))
                    .qString();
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
            SaveUnder(site, name, form);
            return;
        } catch (const OdEdKeyword& keyword) {
            form = keyword.keywordIndex() == 0 ? CHmFileData::kDxb : CHmFileData::kDxf;
        }
    }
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
