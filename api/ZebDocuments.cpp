// Documents for modules: make a new drawing from a template, open one, save
// it in place or under a new name, close it, and list the open drawings.
//
// Each operation answers what happened, not what was asked: a new or opened
// document that the document manager did not make is -5001. Save As writes a
// new file as well as an existing one. Closing names the document by its
// number, which stays valid (or finds nothing) however long the request
// waits; an address could by then be another document's.

#include "api/ZebDocumentSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebDocumentLookup.h"
#include "api/ZebLists.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"

#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <QFileInfo>

using ZebDocumentLookup::Found;
using ZebDocumentLookup::Manager;
using ZebSystem::Call;
using ZebSystem::Text;

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

CHmDocument* ActiveDocument()
{
    CHmDocumentManager* manager = Manager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}

CHmDatabase* DrawingOf(CHmDocument* document)
{
    return document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
}

bool BackupsWanted()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    return variables && variables->GetInt(OdString("ISAVEBAK")) != 0;
}

int Result(bool ok)
{
    return ok ? ZEB_RTNORM : ZEB_RTERROR;
}

// ---- the operations -------------------------------------------------------

int NewDocument(const QString& name, const QString& templateName)
{
    CHmDocumentManager* manager = Manager();
    if (!manager)
        return ZEB_RTERROR;
    CHmDocument* made = nullptr;
    if (templateName.isEmpty()) {
        // Without a template the drawing is imperial, as a drawing made from nothing is.
        made = manager->CreateNewDocument(CHmString(), kHmNewImperial, OdString(), CHmString(name));
    } else {
        const QString full = Found(templateName);
        if (full.isEmpty()) {
            if (CHmSystemServices* services = GetHmSystemServices())
                services->PrintLine(CHmString(QLatin1Char('\n') + Tr("Template \"%1\" cannot be loaded.").arg(templateName)));
            return ZEB_RTERROR;
        }
        made = manager->CreateNewDocument(CHmString(full), kHmNewMetric, OdString(), CHmString(name));
        if (made)
            if (CHmAppVariables* variables = GetHmSystemServices()->GetAppVariables())
                variables->SetString(OdString("ZMTEMPLATE"), CHmString(full));
    }
    return Result(made != nullptr);
}

int OpenDocument(const QString& file, int readOnly)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = Manager();
    const QString full = Found(file);
    if (!manager || full.isEmpty() || !services->CanAccessFile(CHmString(full)))
        return ZEB_RTERROR;
    const int32_t code = readOnly == 1 ? kHmOpenReadOnly : kHmOpenPlain;
    // Nothing opened: the user has been told why; the module hears it too.
    return Result(manager->OpenDocumentFile(CHmString(full), nullptr, code, OdString()) != nullptr);
}

// The kind a target's suffix names; -2 for a suffix that names none.
int KindOfSuffix(const QString& suffix)
{
    static const struct
    {
        const char* suffix;
        int kind;
    } kinds[] = {{"dwg", CHmFileData::kDwg}, {"dxf", CHmFileData::kDxf}, {"dwt", CHmFileData::kDwg},
                 {"qdx", CHmFileData::kQdx}};
    for (const auto& entry : kinds)
        if (suffix.compare(QLatin1String(entry.suffix), Qt::CaseInsensitive) == 0)
            return entry.kind;
    return -2;
}

int SaveAs(const QString& file)
{
    CHmDatabase* database = DrawingOf(ActiveDocument());
    CHmFileData* own = database ? database->GetHmFileData() : nullptr;
    if (!own || own->IsReadOnly() || file.isEmpty())
        return ZEB_RTERROR;
    CHmFileData target;
    target.CopyFrom(*own);
    target.SetReadOnly(false);
    QString name = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    const int kind = KindOfSuffix(QFileInfo(name).suffix());
    if (kind == -2) {
        // This program writes DXF: a name without a drawing suffix gets that one.
        name += QLatin1String(".dxf");
        target.SetFileType(CHmFileData::kDxf);
    } else {
        target.SetFileType(kind);
    }
    target.SetFileName(OdString(name));
    // The save itself refuses a DWG name and tells the user why.
    return Result(database->SaveWithBackup(&target, !BackupsWanted()));
}

int QSave(CZEBWrapper& wrapper)
{
    CHmDatabase* database = DrawingOf(ActiveDocument());
    CHmFileData* own = database ? database->GetHmFileData() : nullptr;
    if (!wrapper.GetDatabase() || !own || own->IsReadOnly())
        return ZEB_RTERROR;
    const int kind = own->GetFileType();
    if (!database->IsTitled() || kind < CHmFileData::kDwg || kind > CHmFileData::kDxb)
        return SaveAs(own->GetFileName().qString());
    // With ISAVEBAK the replaced file stays as the drawing's ".bak".
    return Result(database->SaveWithBackup(nullptr, !BackupsWanted()));
}

int CloseDocument(CZEBWrapper& wrapper, int mode)
{
    CHmDocument* document = ActiveDocument();
    if (!document)
        return ZEB_RTERROR;
    if (mode == 1) {
        const int saved = QSave(wrapper);
        if (saved != ZEB_RTNORM)
            return saved;
    }
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    if (!window)
        return ZEB_RTERROR;
    // The module may still be running in this document: the main window
    // closes it from its event loop, finding it by its number.
    QCoreApplication::postEvent(window, new CHmCustomEvent(nullptr, kHmEventCloseDocument,
                                                           QVariant(document->GetHmNumber())));
    return ZEB_RTNORM;
}

// Appends (number, file name) of a document with a named drawing.
bool AppendDocument(zeb_resbufW*& list, CHmDocument* document)
{
    CHmDatabase* database = DrawingOf(document);
    CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
    const QString name = facts ? facts->GetFileName().qString() : QString();
    if (name.isEmpty())
        return true;
    const short number = short(document->GetHmNumber());
    const std::u16string text = name.toStdU16String();
    return ZebLists::AppendW(list, ZEB_RTSHORT, &number) && ZebLists::AppendW(list, ZEB_RTSTR, text.c_str());
}

int GetDocuments(zeb_resbufW** out, bool activeOnly)
{
    if (!out)
        return ZEB_RTERROR;
    *out = nullptr;
    CHmDocumentManager* manager = Manager();
    if (!manager)
        return ZEB_RTERROR;
    zeb_resbufW* list = nullptr;
    auto fail = [&list] {
        ZebLists::RelRbW(list);
        return int(ZEB_RTERROR);
    };
    if (activeOnly) {
        CHmDocument* document = manager->GetCurrentDocument();
        if (!document || !DrawingOf(document) || !AppendDocument(list, document))
            return fail();
    } else {
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i) {
            CHmDocument* document = manager->GetDocumentAt(i);
            if (!document || document->GetHmNumber() < 0)
                continue;
            if (!DrawingOf(document) || !AppendDocument(list, document))
                return fail();
        }
    }
    *out = list;
    return ZEB_RTNORM;
}

template <class Char> int ListDocuments(ZebApi api, Char** out, bool activeOnly)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        zeb_resbufW* wide = nullptr;
        const int result = GetDocuments(out ? &wide : nullptr, activeOnly);
        if (out)
            ZebSystem::HandOut(wide, out);
        return result;
    });
}

} // namespace

// ---- slots ----------------------------------------------------------------

int Slot_NewDocumentW(ZebApi api, const zeb_wchar* name, const zeb_wchar* templateFile)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return NewDocument(Text(name), Text(templateFile)); });
}
int Slot_NewDocumentA(ZebApi api, const char* name, const char* templateFile)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return NewDocument(Text(name), Text(templateFile)); });
}
int Slot_OpenDocumentW(ZebApi api, const zeb_wchar* file, int readOnly)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return OpenDocument(Text(file), readOnly); });
}
int Slot_OpenDocumentA(ZebApi api, const char* file, int readOnly)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return OpenDocument(Text(file), readOnly); });
}
int Slot_QSave(ZebApi api)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return QSave(w); });
}
int Slot_SaveAsW(ZebApi api, const zeb_wchar* file)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SaveAs(Text(file)); });
}
int Slot_SaveAsA(ZebApi api, const char* file)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SaveAs(Text(file)); });
}
int Slot_CloseDocument(ZebApi api, int mode)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return CloseDocument(w, mode); });
}
int Slot_GetDocumentsW(ZebApi api, zeb_resbufW** list)
{
    return ListDocuments(api, list, false);
}
int Slot_GetDocumentsA(ZebApi api, zeb_resbufA** list)
{
    return ListDocuments(api, list, false);
}
int Slot_GetActiveDocumentW(ZebApi api, zeb_resbufW** list)
{
    return ListDocuments(api, list, true);
}
int Slot_GetActiveDocumentA(ZebApi api, zeb_resbufA** list)
{
    return ListDocuments(api, list, true);
}
