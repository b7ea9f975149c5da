#include "commands/HmSaveQuestion.h"

#include "commands/HmSaveCommands.h"

#include "drawing/HmFileName.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmSaveQuestion", text);
}

enum class Answer { kYes, kNo, kCancel, kNone };

// The script's next line answers; a script without one has not answered.
Answer AskOnCommandLine(OdEdCommandContext* context, const QString& name)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io)
        return Answer::kNone;
    // The document's own input asks it as a message box's question: its
    // answers Cancel, Yes and No as the options of the prompt.
    if (auto* own = dynamic_cast<CHmUserIO*>(io)) {
        for (;;) {
            const int code = own->MessageBoxPrompt(false, CHmString(Tr("Save changes to %1?").arg(name)),
                                                   CHmString(QCoreApplication::applicationName()),
                                                   CHmSystemServices::kMbYesNoCancel);
            // Cancel chosen ends the quit; a cancel nobody chose (no line
            // left to answer) is no answer.
            if (code == -5002)
                return own->GetLastInputText().qstring().compare(QLatin1String("_Cancel"), Qt::CaseInsensitive) == 0
                           ? Answer::kCancel
                           : Answer::kNone;
            if (code != -5005)
                return Answer::kNone;
            const QString answer = own->GetLastInputText().qstring();
            if (answer.compare(QLatin1String("_Yes"), Qt::CaseInsensitive) == 0)
                return Answer::kYes;
            if (answer.compare(QLatin1String("_No"), Qt::CaseInsensitive) == 0)
                return Answer::kNo;
            // A blank line is no answer to a question without a default: ask again.
        }
    }
    const OdString prompt(Tr("Save changes to %1? [Yes/No/Cancel]: ").arg(name));
    for (;;) {
        try {
            switch (io->getKeyword(prompt, OdString(u"Yes No Cancel"))) {
            case 0: return Answer::kYes;
            case 1: return Answer::kNo;
            case 2: return Answer::kCancel;
            default: return Answer::kNone;
            }
        } catch (const OdEdEmptyInput&) {
            // A blank line is no answer to a question without a default: ask again.
        } catch (const OdError&) {
            // No line left (a cancel), or input that broke down.
            return Answer::kNone;
        }
    }
}

Answer AskInBox(CHmSystemServices& services, const QString& name)
{
    const int answer = services.MessageBox(CHmString(Tr("Save changes to %1?").arg(name)),
                                           CHmString(QCoreApplication::applicationName()),
                                           CHmSystemServices::kMbYesNoCancel | CHmSystemServices::kMbIconQuestion);
    if (answer == CHmSystemServices::kIdYes)
        return Answer::kYes;
    if (answer == CHmSystemServices::kIdNo)
        return Answer::kNo;
    return Answer::kCancel;
}

Answer Ask(OdEdCommandContext* context, CHmSystemServices& services, const QString& name)
{
    const CHmApplicationBase* application = GetHmApplication();
    const bool scripted = CHmScriptNesting::Depth() > 0;
    Answer answer = scripted ? AskOnCommandLine(context, name) : Answer::kNone;
    // A batch run's script speaks for the user until it ends.
    const bool userAsked = application && application->CanAskInWindow()
                           && !(scripted && application->IsBatchRun());
    if (answer == Answer::kNone && userAsked)
        answer = AskInBox(services, name);
    return answer;
}

// Saves the document's drawing, whichever drawing the command works on. A
// save that fails says why and counts as not done: the caller keeps the
// drawing and its changes.
bool Save(OdEdCommandContext* context, CHmDocument* document)
{
    OdRxObject* base = document->GetHmDatabase();
    try {
        if (context && context->baseDatabase() == base)
            return HmQuickSave(context);
        auto* database = dynamic_cast<OdDbDatabase*>(base);
        if (!database)
            return false;
        OdDbCommandContextPtr own =
            OdDbCommandContext::createWith(context ? context->userIO() : nullptr, database, database);
        return HmQuickSave(own.get());
    } catch (const OdEdCancel&) {
        return false;
    } catch (const OdError& error) {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(CHmString(error.description().qString().toHtmlEscaped()), document);
        return false;
    }
}

} // namespace

QString HmShownDrawingName(CHmDocument* document)
{
    const QString fileName = document->GetFileName().qstring();
    return fileName.isEmpty() ? QStringLiteral("Drawing%1").arg(document->GetHmNumber())
                              : HmFileName::Shown(QFileInfo(fileName).fileName());
}

HmSaveAnswer HmAskToSaveChanges(OdEdCommandContext* context, CHmDocument* document)
{
    CHmDatabase* database = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
    if (!database || database->getDBMOD() == 0)
        return HmSaveAnswer::kUnchanged;
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return HmSaveAnswer::kUnanswered;
    CHmDocumentPtr keptAlive(document);
    switch (Ask(context, *services, HmShownDrawingName(document))) {
    case Answer::kYes:
        return Save(context, document) ? HmSaveAnswer::kSaved : HmSaveAnswer::kCancelled;
    case Answer::kNo:
        return HmSaveAnswer::kDiscarded;
    case Answer::kCancel:
        return HmSaveAnswer::kCancelled;
    case Answer::kNone:
        break;
    }
    return HmSaveAnswer::kUnanswered;
}

void HmTellUnanswered(const QString& text, CHmDocument* document)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text.toHtmlEscaped()), document);
    std::fprintf(stderr, "Orlix: %s\n", text.toLocal8Bit().constData());
}
