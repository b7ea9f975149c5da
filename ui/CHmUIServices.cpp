/*
 * Gives the windows access to the program's services and turns their wishes into request lists.
 * Lookups go step by step from the system services or the active profile and yield null as soon as
 * one step is missing, so callers have to test what they get. Closing, activating and switching by
 * key all end in RunInterruptingIn, which builds the list, and Run, which executes it. The only
 * state kept here is the key event on its way to the command line.
 */
#include "ui/CHmUIServices.h"

#include "drawing/OdError.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/CHmDocumentWindowManager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <utility>

namespace HmUI
{

namespace {

CHmPreferences* Preferences()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    return profile ? profile->GetPreferences() : nullptr;
}

OdResBufPtr Text(const QString& text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
}

} // namespace

CHmDocumentManager* DocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

CHmDocument* ActiveDocument()
{
    CHmDocumentManager* manager = DocumentManager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}

CHmMainFrame* MainFrame()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

bool IsOpen(const CHmDocument* document)
{
    CHmDocumentManager* manager = DocumentManager();
    return document && manager && manager->IsOpen(document);
}

// A null document, or one without a command context, counts as idle.
bool IsIdle(CHmDocument* document)
{
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    return !context || context->IsIdle();
}

CHmPreferencesDisplay* DisplayPreferences()
{
    CHmPreferences* preferences = Preferences();
    return preferences ? preferences->GetDisplay() : nullptr;
}

CHmPreferencesSystem* SystemPreferences()
{
    CHmPreferences* preferences = Preferences();
    return preferences ? preferences->GetSystem() : nullptr;
}

CHmPreferencesUser* UserPreferences()
{
    CHmPreferences* preferences = Preferences();
    return preferences ? preferences->GetUser() : nullptr;
}

// Errors of the two types caught go to stderr only; the caller cannot tell a failed request from
// one that worked.
void Run(CHmDocument* document, OdResBuf* request)
{
    try {
        CHmSystemServices::CHmExpressionParserData defaults;
        OdResBufPtr result;
        ExecuteResBufList(result, true, document, &defaults, request);
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.what());
    }
}

namespace {

void RunInterruptingIn(CHmDocument* document, const char16_t* command, const QString& option = QString(),
                       const QString& value = QString())
{
    // The head holds the chain until Run returns, while the tail moves on to each node appended.
    // An empty option or value adds no node, so a value given without an option would stand in the
    // option's place.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtCancel);
    OdResBuf* tail = head->setNext(OdResBuf::newRb(OdResBuf::kRtCancel).get());
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(command)).get());
    if (!option.isEmpty())
        tail = tail->setNext(Text(option).get());
    if (!value.isEmpty())
        tail->setNext(Text(value).get());
    Run(document, head.get());
}

} // namespace

void RunInterrupting(const char16_t* command, const QString& option, const QString& value)
{
    RunInterruptingIn(ActiveDocument(), command, option, value);
}

// The pointer is checked against the open documents first, so a request for a document closed
// meanwhile does nothing.
void RequestClose(CHmDocument* document)
{
    if (IsOpen(document))
        RunInterruptingIn(document, u"_CLOSE");
}

// The number is read from the document itself without asking IsOpen, so the pointer must still be
// valid. The request runs in the document active now, not in the one asked for.
void RequestActivation(CHmDocument* document)
{
    if (document)
        RunInterrupting(u"_SETACTIVEDOCUMENT", QStringLiteral("_NU"), QString::number(document->GetHmNumber()));
}

// Qt drops a queued call when its receiver is destroyed, which ties the work to the context. With
// a null context the application object receives it; without that either, the work is discarded.
void RunAfterMenu(QObject* context, std::function<void()> work)
{
    QObject* receiver = context ? context : QCoreApplication::instance();
    if (receiver)
        QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

bool HandleDocumentKeys(QKeyEvent* event)
{
    CHmDocument* active = ActiveDocument();
    if (!active || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // While a command runs the key does nothing, but it is still accepted below and goes no
        // further.
        if (press && IsIdle(active)) {
            // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both go backwards.
            const bool forward = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
            RunInterrupting(u"_SETACTIVEDOCUMENT", QStringLiteral("_NU"),
                            QString::number(CHmDocumentWindowManager::GetAdjacentDocumentNumber(forward)));
        }
    } else if (key == Qt::Key_F4) {
        if (press && IsIdle(active))
            RunInterrupting(u"_CLOSE");
    } else {
        return false;
    }
    event->accept();
    return true;
}

QWidget* CommandLine()
{
    CHmMainFrame* frame = MainFrame();
    return frame ? frame->GetCommandLine() : nullptr;
}

bool SendKeyToCommandLine(QKeyEvent* event)
{
    // The key on its way. Only that one is held back: a command the key
    // starts may wait for more input in an event loop of its own, and the
    // keys typed meanwhile go to the command line as any others.
    static QKeyEvent* sending = nullptr;
    QWidget* line = CommandLine();
    if (!line || event == sending)
        return false;
    // The outer key is remembered because calls can nest: if key A starts a command that waits in
    // its own loop and key B arrives, B is sent and A is put back afterwards, so A is still
    // recognised should it travel up to here again. The comparison is by address, so it must be
    // the same event object.
    QKeyEvent* const outer = std::exchange(sending, event);
    line->setFocus();
    QCoreApplication::sendEvent(line, event);
    sending = outer;
    return true;
}

} // namespace HmUI
