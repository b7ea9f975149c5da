/*
 * Follows the start-up script of a batch run through the states Waiting, Taken, HandedOver,
 * Running and then Finished or Failed. The script events act only in the state they belong to, so
 * those of other scripts or repeated ones are passed over; without a batch run the state stays
 * Waiting. Failures meet in Fail, which releases the views, reports, names the changed drawings
 * and calls the exit function.
 */
#include "app/CHmBatchRun.h"

#include "drawing/HmFileName.h"

#include "app/CHmStartupSwitches.h"
#include "commands/HmSaveQuestion.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmViewWidget.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

CHmBatchRun* g_current = nullptr;

// The run ends at once: each drawing changed and not saved is named, so that
// no change is thrown away unreported.
void TellChangedDrawings()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (!manager)
        return;
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i) {
        CHmDocument* document = manager->GetDocumentAt(i);
        CHmDatabase* database = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
        if (database && database->getDBMOD() != 0)
            HmTellUnanswered(QCoreApplication::translate("CHmBatchRun", "The run stopped: the changes to %1 were not saved.")
                                 .arg(HmShownDrawingName(document)),
                             document);
    }
}

} // namespace

CHmBatchRun::CHmBatchRun(bool batch, std::function<void(int)> exit) : m_batch(batch), m_exit(std::move(exit))
{
    g_current = this;
    // Nobody looks at the drawing either until the script has ended: the
    // views draw none of it (a script that only saves never reads the
    // drawing's blocks for a picture).
    if (m_batch)
        CHmViewWidget::HoldDrawings(true);
}

CHmBatchRun::~CHmBatchRun()
{
    if (m_batch)
        CHmViewWidget::HoldDrawings(false);
    // Only the registered instance clears the pointer, so a later one stays reachable.
    if (g_current == this)
        g_current = nullptr;
}

CHmBatchRun* CHmBatchRun::Current()
{
    return g_current;
}

CHmString CHmBatchRun::TakeStartupScript(CHmStartupSwitches& switches)
{
    // No value means no script was named. An empty value means the named one was not found; it is
    // still passed on, so that ScriptTaken can fail the run.
    const std::optional<CHmString> script = switches.TakeScriptFile();
    if (!script)
        return CHmString();
    if (CHmBatchRun* batch = Current())
        batch->ScriptTaken(*script);
    return *script;
}

void CHmBatchRun::ScriptTaken(const CHmString& script)
{
    if (!m_batch || m_state != State::Waiting)
        return;
    // The search said which script it did not find.
    if (script.isEmpty())
        Fail(QString());
    else
        m_state = State::Taken;
}

bool CHmBatchRun::EndsOnRequest()
{
    if (!m_batch || m_state == State::Running)
        return false;
    m_endingOnRequest = true;
    return true;
}

void CHmBatchRun::ScriptHandedOver(bool read, const QString& why)
{
    if (m_state != State::Taken)
        return;
    if (read)
        m_state = State::HandedOver;
    else
        Fail(why.isEmpty() ? QString()
                           : QCoreApplication::translate("CHmBatchRun", "The script was not run: %1").arg(why));
}

void CHmBatchRun::ScriptStarted()
{
    if (m_state != State::HandedOver)
        return;
    m_state = State::Running;
    // Remembered so that ScriptEnded can tell this script from the ones it runs.
    m_depth = CHmScriptNesting::Depth();
}

void CHmBatchRun::ScriptEnded()
{
    // The depth must already be lowered when this is called. With m_depth 1, a nested script ends
    // at depth 1 and changes nothing; the start-up script ends at depth 0 and finishes the run.
    if (m_state == State::Running && CHmScriptNesting::Depth() < m_depth) {
        m_state = State::Finished;
        CHmViewWidget::HoldDrawings(false);
    }
}

void CHmBatchRun::ScriptStopped(const QString& message)
{
    if (m_state == State::Running)
        Fail(message);
}

void CHmBatchRun::Fail(const QString& message)
{
    // Set first, so that NobodyAnswers holds while the drawings are named. The exit function comes
    // last because it ends the run.
    m_state = State::Failed;
    CHmViewWidget::HoldDrawings(false);
    if (!message.isEmpty())
        std::fprintf(stderr, "Orlix: %s\n", HmFileName::Shown(message).toLocal8Bit().constData());
    TellChangedDrawings();
    if (m_exit)
        m_exit(kExitScriptFailed);
}
