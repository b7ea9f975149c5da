#include "commands/HmDocInitCommand.h"

#include "commands/HmCommandModules.h"

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

namespace {

const char16_t kGlobalName[] = u"_DOCINIT";

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmDocInitCommand", text);
}

// The document the command runs in: the command context itself where the
// document is its own command context, else the newest document without a
// drawing whose command context is running this command, else the one
// document without a drawing when there is exactly one.
CHmDocument* OwnDocument(OdEdCommandContext* context, CHmDocumentManager& manager)
{
    if (auto* document = dynamic_cast<CHmDocument*>(context))
        return document;
    CHmDocument* onlyEmpty = nullptr;
    int empty = 0;
    for (int i = int(manager.GetDocumentCount()) - 1; i >= 0; --i) {
        CHmDocument* document = manager.GetDocumentAt(uint16_t(i));
        if (!document || document->GetHmDatabase())
            continue;
        CHmCommandContext* commands = document->GetHmCommandContext();
        if (commands
            && commands->GetCurrentCommandName().qstring().compare(QString::fromUtf16(kGlobalName),
                                                                   Qt::CaseInsensitive)
                   == 0)
            return document;
        onlyEmpty = document;
        ++empty;
    }
    return empty == 1 ? onlyEmpty : nullptr;
}

// A request item that the manager may leave out (the file name of a short
// request): empty when the request has ended.
OdString OptionalString(OdEdUserIO& io)
{
    try {
        return io.getString(OdString(), OdEd::kInpArbitraryText);
    } catch (const OdEdCancel&) {
        return OdString();
    }
}

CHmDocument* Open(CHmDocumentManager& manager, OdEdUserIO& io, int kind, CHmDocument* own, int previous, int value)
{
    CHmOpenDocumentOptions options;
    options.requestCode = kHmDocInitReadFile;
    options.document = own;
    options.previousNumber = previous;
    options.value = value;
    if (kind == kHmDocInitOpen) {
        const int codePage = io.getInt(OdString());
        options.flags = io.getInt(OdString());
        const OdString password = io.getString(OdString(), OdEd::kInpArbitraryText);
        io.getString(OdString(), OdEd::kInpArbitraryText);
        const OdString fileName = io.getString(OdString(), OdEd::kInpArbitraryText);
        const OdCodePageId page = OdCodePageId(codePage);
        return manager.OpenDocumentFile(CHmString(fileName), codePage < 0 ? nullptr : &page, options, password);
    }
    // The short requests open the named file for editing; the program has
    // no file dialog to ask for one that is not named.
    const OdString fileName = OptionalString(io);
    if (fileName.isEmpty())
        return nullptr;
    options.flags = 0;
    return manager.OpenDocumentFile(CHmString(fileName), nullptr, options, OdString());
}

CHmDocument* MakeNew(CHmDocumentManager& manager, OdEdUserIO& io, int kind, CHmDocument* own, int previous)
{
    CHmNewDocumentOptions options;
    options.requestCode = kHmDocInitMakeNew;
    options.document = own;
    options.previousNumber = previous;
    if (kind == kHmDocInitNew) {
        io.getInt(OdString());
        options.units = io.getInt(OdString());
        const OdString password = io.getString(OdString(), OdEd::kInpArbitraryText);
        const OdString drawingName = io.getString(OdString(), OdEd::kInpArbitraryText);
        const OdString templateName = io.getString(OdString(), OdEd::kInpArbitraryText);
        return manager.CreateNewDocument(CHmString(templateName), options, password, CHmString(drawingName));
    }
    // The short requests make a metric drawing without template.
    options.units = 0;
    return manager.CreateNewDocument(CHmString(), options, OdString(), CHmString());
}

void DocInit(OdEdCommandContext* context)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (!io || !manager)
        throw OdError(eNotInitializedYet);
    CHmDocument* own = OwnDocument(context, *manager);
    if (!own)
        throw OdError(eNotApplicable, OdString(Tr("._DOCINIT runs only in a document being made.")));

    const int kind = io->getInt(OdString());
    const int previous = io->getInt(OdString());
    const int value = io->getInt(OdString());
    CHmDocument* made = nullptr;
    switch (kind) {
    case kHmDocInitOpen:
    case kHmOpenShort:
    case kHmOpenShort34:
    case kHmOpenShort35:
    case kHmOpenShort36:
        made = Open(*manager, *io, kind, own, previous, value);
        break;
    case kHmDocInitNew:
    case kHmNewShort38:
    case kHmNewShort40:
        made = MakeNew(*manager, *io, kind, own, previous);
        break;
    default:
        break;
    }
    // The manager has told the user why; the failure only makes it cancel
    // the document.
    if (!made)
        throw OdError(eNotApplicable, OdString(Tr("No drawing was loaded.")));
}

// Resolves "._NAME" and ".NAME" to the command named without the dot.
class CHmDotPrefixReactor : public OdEdCommandStackReactor
{
public:
    OdEdCommandPtr unknownCommand(const OdString& name, OdEdCommandContext*) override
    {
        const QString text = name.qString();
        if (text.size() < 2 || !text.startsWith(QLatin1Char('.')))
            return OdEdCommandPtr();
        OdEdCommandStackPtr stack = odedRegCmds();
        return stack.isNull() ? OdEdCommandPtr() : stack->lookupCmd(OdString(text.mid(1)));
    }
};

OdEdCommandStackReactorPtr& DotPrefixReactor()
{
    static OdEdCommandStackReactorPtr reactor;
    return reactor;
}

} // namespace

void RegisterHmDocInitCommand(OdEdCommandStack* stack)
{
    stack->addCommand(OdEdFunctionCommand::createObject(
                          OdString(HM_COMMANDS_GROUP), OdString(kGlobalName), OdString(u"DOCINIT"),
                          OdEdCommand::kNoHistory | OdEdCommand::kNoActionRecord | OdEdCommand::kNoUndoMarker
                              | OdEdCommand::kReloadLispApps,
                          &DocInit)
                          .get());
    OdEdCommandStackReactorPtr& reactor = DotPrefixReactor();
    if (reactor.isNull())
        reactor = OdRxObjectImpl<CHmDotPrefixReactor>::createObject();
    stack->addReactor(reactor.get());
}

void UnregisterHmDocInitCommand(OdEdCommandStack* stack)
{
    OdEdCommandStackReactorPtr& reactor = DotPrefixReactor();
    if (!reactor.isNull())
        stack->removeReactor(reactor.get());
    reactor = OdEdCommandStackReactorPtr();
}
