// Modules replace the drawing of the active document, keeping its window: a
// new drawing (from a template or the defaults) or one read from a file.
//
// The drawing replaced goes, so one with changes not saved is first put to
// the user as closing it would be: "Save changes to <name>?". Yes saves it
// and No lets it go; Cancel, a save that fails, or nobody to answer (a batch
// run whose script has no answer) keeps it and refuses the call. A template
// or file that cannot be found or read leaves the document's drawing as it
// was.

#include "api/ZebDrawings.h"

#include "api/CZEBWrapper.h"
#include "api/ZebDocumentLookup.h"
#include "api/ZebSystemCalls.h"

#include "commands/HmSaveQuestion.h"

#include "document/CHmDocumentDatabaseAccess.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdUserIO.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

using ZebDocumentLookup::Found;
using ZebDocumentLookup::Manager;
using ZebSystem::Call;
using ZebSystem::Text;

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

void Tell(CHmDocument* document, const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(QLatin1Char('\n') + text), document);
}

// The active document whose drawing may be replaced; null (the user told
// why) when there is none or the user keeps its changes.
CHmDocument* Replaceable(CHmDocumentManager* manager)
{
    CHmDocument* document = manager ? manager->GetCurrentDocument() : nullptr;
    CHmDatabase* drawing = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
    if (!drawing)
        return nullptr;
    if (HmGetDbmod(*drawing) == 0)
        return document;
    CHmDocumentPtr keptAlive(document);
    // The document's own input, so that a script playing answers on its next line.
    OdDbCommandContextPtr context =
        OdDbCommandContext::createWith(dynamic_cast<OdEdUserIO*>(document->GetHmUserIO()), drawing, drawing);
    switch (HmAskToSaveChanges(context.get(), document)) {
    case HmSaveAnswer::kUnchanged:
    case HmSaveAnswer::kSaved:
    case HmSaveAnswer::kDiscarded:
        return document;
    case HmSaveAnswer::kCancelled:
        return nullptr;
    case HmSaveAnswer::kUnanswered:
        break;
    }
    HmTellUnanswered(Tr("Nobody answered: %1 keeps its changes and is not replaced.")
                         .arg(HmShownDrawingName(document)),
                     document);
    return nullptr;
}

int NewDrawing(const QString& name, const QString& templateName)
{
    CHmDocumentManager* manager = Manager();
    CHmDocument* active = manager ? manager->GetCurrentDocument() : nullptr;
    if (!active)
        return ZEB_RTERROR;
    const QString full = Found(templateName);
    // A template asked for but not there is said, not replaced by the defaults;
    // the drawing is not put in question for a call that cannot be done.
    if (!templateName.isEmpty() && full.isEmpty()) {
        Tell(active, Tr("Template \"%1\" cannot be loaded.").arg(templateName));
        return ZEB_RTERROR;
    }
    CHmDocument* document = Replaceable(manager);
    if (!document)
        return ZEB_RTERROR;
    CHmNewDocumentOptions options;
    options.requestCode = kHmDocInitMakeNew;
    // The measurement of the drawing replaced, for a drawing made from nothing.
    options.units = HmDatabaseOf(document->GetHmDatabase())->getMEASUREMENT() == OdDb::kEnglish ? kHmNewImperial
                                                                                                  : kHmNewMetric;
    options.document = document;
    return manager->CreateNewDocument(CHmString(full), options, OdString(), CHmString(name)) ? ZEB_RTNORM
                                                                                               : ZEB_RTERROR;
}

int LoadDrawing(const QString& file, int readOnly)
{
    CHmDocumentManager* manager = Manager();
    const QString full = Found(file);
    if (!manager || !manager->GetCurrentDocument() || full.isEmpty())
        return ZEB_RTERROR;
    CHmDocument* document = Replaceable(manager);
    if (!document)
        return ZEB_RTERROR;
    CHmOpenDocumentOptions options;
    options.requestCode = kHmDocInitReadFile;
    options.flags = readOnly == 1 ? kHmOpenFlagReadOnly : 0;
    options.document = document;
    // A file that cannot be read is reported by the reader and leaves the
    // document's drawing in place.
    return manager->OpenDocumentFile(CHmString(full), nullptr, options, OdString()) ? ZEB_RTNORM : ZEB_RTERROR;
}

} // namespace

int Slot_NewDrawingA(ZebApi api, const char* name, const char* templateFile)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return NewDrawing(Text(name), Text(templateFile)); });
}
int Slot_NewDrawingW(ZebApi api, const zeb_wchar* name, const zeb_wchar* templateFile)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return NewDrawing(Text(name), Text(templateFile)); });
}
int Slot_LoadDrawingA(ZebApi api, const char* file, int readOnly)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return LoadDrawing(Text(file), readOnly); });
}
int Slot_LoadDrawingW(ZebApi api, const zeb_wchar* file, int readOnly)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return LoadDrawing(Text(file), readOnly); });
}

// Both only look the document up: nothing about a document is changed or
// told by them, and their answer is always -5001.
int Slot_TouchDocument(ZebApi api, int document, int)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (CHmDocumentManager* manager = Manager())
            manager->FindDocumentByNumber(document);
        return int(ZEB_RTERROR);
    });
}
int Slot_DocumentByNumber(ZebApi api, int document, int, int)
{
    return Slot_TouchDocument(api, document, 0);
}
