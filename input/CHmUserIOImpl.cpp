#include "input/CHmUserIOImpl.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmPromptRecord.h"

#include "command/CHmExecutionContextImpl.h"
#include "command/HmFileNameRequest.h"
#include "commands/HmColorPrompt.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "input/CHmInputText.h"
#include "input/CHmInputTrackers.h"
#include "input/CHmModalEventLoop.h"
#include "input/CHmUserIOTracker.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUcs.h"
#include "kernel/CHmUtils.h"
#include "render/CHmView.h"
#include "render/CHmViewDisplayDevice.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

bool IsNoValue(const OdResBuf* result)
{
    return !result || result->restype() == OdResBuf::kRtNone;
}

// A command's prompt as the command window shows it: on a line of its own.
QString HtmlEncoded(const OdString& text)
{
    const QString encoded = text.qString().toHtmlEscaped();
    return encoded.isEmpty() || encoded.startsWith(QLatin1Char('\n')) ? encoded : QStringLiteral("\n") + encoded;
}

// The words of a command's prompt without what a prompt with a default
// shows by itself: its keyword list in brackets, its default in angle
// brackets and the closing colon.
QString PromptWords(const OdString& text)
{
    static const QRegularExpression shownByFragment(
        QStringLiteral("\\s*(\\[[^\\]]*\\])?\\s*(<[^<>]*>)?\\s*:?\\s*$"));
    QString words = text.qString().trimmed();
    words.remove(shownByFragment);
    return words.toHtmlEscaped();
}

// A prompt's words that end in a remark in parentheses ("Polar tracking
// (1 on, 0 off)"): the words before it and the remark, shown as the prompt's
// suffix. False when the words end otherwise.
bool SplitSuffix(const QString& words, QString& prompt, QString& suffix)
{
    static const QRegularExpression remark(QStringLiteral("^(.*\\S)\\s*\\(([^()]+)\\)$"));
    const QRegularExpressionMatch match = remark.match(words);
    if (!match.hasMatch())
        return false;
    prompt = match.captured(1);
    suffix = match.captured(2);
    return true;
}

} // namespace

QString CHmUserIOImpl::Tr(const char* text, const char* disambiguation)
{
    return QCoreApplication::translate("CHmUserIOImpl", text, disambiguation);
}

// ---- life -----------------------------------------------------------------------------------------

CHmUserIOImpl::CHmUserIOImpl(CHmDocument* document)
    : CHmInputPointManagerImpl(document), m_document(document),
      m_osnapMarker(std::make_unique<CHmOsnapMarkerTracker>(this))
{
    // The stack of input contexts is never empty while the object lives.
    BeginInput();
    HmRegisterNoteEditorGate();
}

CHmUserIOImpl::~CHmUserIOImpl()
{
    if (CHmEventFilter* filter = CHmEventFilter::Instance())
        filter->FinishLoops(m_document, OdResBuf::newRb(OdResBuf::kRtCancel));
    EndInput();
}

CHmUserIOImpl* CHmUserIOImpl::Of(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CHmUserIOImpl*>(own->GetHmUserIO()) : nullptr;
}

void CHmUserIOImpl::SetMainTrackerActive(bool active)
{
    m_mainTrackerActive = active;
    SetDefaultTracker(active ? m_mainTracker : nullptr);
    if (!active)
        StopContinuousEventTimer();
}

void CHmUserIOImpl::SetMainTracker(CHmTracker* tracker)
{
    m_mainTracker = tracker;
    SetDefaultTracker(m_mainTrackerActive ? tracker : nullptr);
}

OdDbDatabase* CHmUserIOImpl::Database() const
{
    return m_document ? dynamic_cast<OdDbDatabase*>(m_document->GetHmDatabase()) : nullptr;
}

CHmDisplayDevice* CHmUserIOImpl::GetDisplayDevice() const
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    return own ? own->GetHmDisplayDevice() : nullptr;
}

CHmView* CHmUserIOImpl::GetDocumentView() const
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    auto* device = own ? dynamic_cast<CHmViewDisplayDevice*>(own->GetHmDisplayDevice()) : nullptr;
    return device ? device->GetView() : nullptr;
}

void CHmUserIOImpl::SyncActiveView()
{
    CHmView* view = GetDocumentView();
    if (view != GetActiveView())
        SetActiveView(view);
}

void CHmUserIOImpl::UpdateTrackers(QEvent* event)
{
    SyncActiveView();
    CHmInputPointManagerImpl::UpdateTrackers(event);
}

std::unique_ptr<CHmSelectionSetImplPrivate> CHmUserIOImpl::CreateSelectionEngine() const
{
    if (CHmView* view = GetDocumentView())
        return std::make_unique<CHmSelectionSetImplPrivate>(view->Cache());
    OdDbDatabase* db = Database();
    return std::make_unique<CHmSelectionSetImplPrivate>(
        db ? std::make_shared<CHmDrawingCache>(db, db->getModelSpaceId()) : nullptr);
}

// ---- listeners --------------------------------------------------------------------------------------

void CHmUserIOImpl::AddInputContextReactor(CHmInputContextReactor* reactor)
{
    CHmInputPointManagerImpl::AddInputContextReactor(reactor);
}

void CHmUserIOImpl::RemoveInputContextReactor(CHmInputContextReactor* reactor)
{
    CHmInputPointManagerImpl::RemoveInputContextReactor(reactor);
}

void CHmUserIOImpl::FireBeginQuiescentState()
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->SetUserBreak(false);
    Fire([](CHmInputContextReactor* reactor) { reactor->BeginQuiescentState(); });
}

void CHmUserIOImpl::FireEndQuiescentState()
{
    Fire([](CHmInputContextReactor* reactor) { reactor->EndQuiescentState(); });
}

void CHmUserIOImpl::ResetInputContexts()
{
    for (auto& context : m_contexts)
        context->baseState = false;
}

void CHmUserIOImpl::ResetCurrentInputContext()
{
    if (CHmUserIOContext* context = GetActiveInputContext())
        context->baseState = false;
}

bool CHmUserIOImpl::GetInputRequestFlag(int flag) const
{
    const CHmUserIOContext* context = GetActiveInputContext();
    if (!context)
        return false;
    switch (flag) {
    case 1: return context->selecting;
    case 2: return context->singlePick;
    case 3: return context->polygonInput;
    default: return false;
    }
}

void CHmUserIOImpl::ReleaseInputPointManager()
{
    // The drawing goes: a prompt that waits in this document is cancelled.
    if (CHmEventFilter* filter = CHmEventFilter::Instance())
        filter->FinishLoops(m_document, OdResBuf::newRb(OdResBuf::kRtCancel));
    for (auto& context : m_contexts)
        context->FinalRelease();
    SetActiveView(nullptr);
    static_cast<CHmHitTestInfoImpl&>(GetHitTestInfo()).Uninit();
}

// ---- requests ---------------------------------------------------------------------------------------

CHmUserIOContext* CHmUserIOImpl::GetActiveInputContext() const
{
    return m_contexts.empty() ? nullptr : m_contexts.back().get();
}

std::vector<const CHmSelectionSetImplPrivate*> CHmUserIOImpl::SelectionsBeingMade() const
{
    std::vector<const CHmSelectionSetImplPrivate*> sets;
    for (const std::unique_ptr<CHmUserIOContext>& context : m_contexts)
        if (context->selecting && context->selectionSet)
            sets.push_back(context->selectionSet);
    return sets;
}

void CHmUserIOImpl::RepaintView() const
{
    if (QWidget* drawing = m_document ? m_document->GetWidget() : nullptr)
        drawing->update();
}

uint32_t CHmUserIOImpl::GetInputContextMode() const
{
    const CHmUserIOContext* context = GetActiveInputContext();
    return context ? context->flags : 0;
}

void CHmUserIOImpl::BeginInput()
{
    // A refusal ends the asking it happened in, no later one.
    m_answerRefused = false;
    CHmUserIOContext* previous = GetActiveInputContext();
    m_contexts.push_back(std::make_unique<CHmUserIOContext>());
    CHmUserIOContext* context = m_contexts.back().get();
    if (previous)
        context->flags = previous->flags;
    if (Database()) {
        CHmSystemServices* services = GetHmSystemServices();
        CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
        try {
            if (variables) {
                SetCurrentOSMODE(variables->GetInt(OdString(u"OSMODE")));
                // The snap's box, in pixels each way from the cursor.
                SetApertureSize(variables->GetInt(OdString(u"APERTURE")));
            }
        } catch (const OdError&) {
        }
        SetPrimaryPoint(previous ? previous->currentPoint : LastPointOfDrawing(), false);
        FollowDrawingUcs();
    }
}

void CHmUserIOImpl::FollowDrawingUcs()
{
    // The working plane is the current coordinate system of the space the
    // view shows (of the model through a sheet's viewport).
    OdDbDatabase* db = Database();
    const CHmView* view = GetDocumentView();
    const bool sheet = db && view && view->IsSheetView();
    try {
        if (sheet)
            SetWorkingPlane(db->getPUCSORG(), db->getPUCSXDIR(), db->getPUCSYDIR());
        else if (db)
            SetWorkingPlane(db->getUCSORG(), db->getUCSXDIR(), db->getUCSYDIR());
    } catch (const OdError&) {
        // A drawing without the variables keeps the plane it had.
    }
}

OdGePoint3d CHmUserIOImpl::GetFinalPoint()
{
    // Whatever switched ortho or polar tracking (a key, a button, a
    // transparent command, a temporary override key, a drawing opened with
    // ortho on) acts on the very next point.
    if (Database())
        FollowDraftingVariables();
    return CHmInputPointManagerImpl::GetFinalPoint();
}

void CHmUserIOImpl::FollowDraftingVariables()
{
    // Polar tracking is bit 8 of DYNASNAP; ortho wins when a drawing holds it
    // on together with polar tracking.
    constexpr int kPolarTrackingBit = 0x8;
    const bool ortho = HmInputDrawingInt(Database(), u"ORTHOMODE") == 1;
    EnableOrthoCalculation(ortho);
    EnablePolarCalculation(!ortho && (HmInputAppInt(u"DYNASNAP", 0) & kPolarTrackingBit) != 0);
    SetPolarIncrement(HmInputAppReal(u"POLARANG", 90.0) * M_PI / 180.0);
}

void CHmUserIOImpl::EndInput()
{
    const OdGePoint3d primary = GetPrimaryPoint();
    m_keywords.Clear();
    if (m_contexts.empty())
        return;
    std::unique_ptr<CHmUserIOContext> context = std::move(m_contexts.back());
    m_contexts.pop_back();
    context->FinalRelease();
    // What the selection showed highlighted goes with it.
    if (context->selecting && context->selectionSet)
        RepaintView();
    if (m_contexts.size() == 1)
        m_contexts.front()->flags = 0;
    if (!m_contexts.empty())
        m_contexts.back()->currentPoint = primary;
    SetPrimaryPoint(primary, false);
    static_cast<CHmHitTestInfoImpl&>(GetHitTestInfo()).ClearCursorDisableCount();
}

bool CHmUserIOImpl::CheckInputResult(int code, const CHmKeywordArray& keywords) const
{
    switch (code) {
    case kNormal:
        return true;
    case kCancel:
        throw OdEdCancel();
    case kKeyword: {
        if (m_lastInputText.isEmpty())
            return true;
        for (size_t i = 0; i < keywords.size(); ++i)
            if (keywords[i].first.qstring().compare(m_lastInputText, Qt::CaseInsensitive) == 0)
                throw OdEdKeyword(int(i), keywords[i].first.toOdString());
        return true;
    }
    default:
        return false;
    }
}

void CHmUserIOImpl::ReportInputCancelOrError(const OdResBuf* result)
{
    if (!result || m_lastSuppressed || m_lastFromUser)
        return;
    QString text;
    if (result->restype() == OdResBuf::kRtCancel) {
        text = CHmUtils::quoteString(CHmString(QCoreApplication::translate("CHmMainTracker", "Cancel")), true).qstring();
    } else if (result->restype() == OdResBuf::kRtError) {
        text = CHmUtils::quoteString(CHmString(QCoreApplication::translate("CHmMainTracker", "Error")), true).qstring();
    } else if (result->restype() == OdResBuf::kRtKeyword) {
        text = result->getString().qString().toHtmlEscaped();
    } else {
        CHmString converted;
        CHmUtils::ConvertToString(converted, result);
        text = converted.qstring().toHtmlEscaped();
    }
    WriteText(text);
}

void CHmUserIOImpl::WriteText(const QString& text) const
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Print(CHmString(text), m_document);
}

bool CHmUserIOImpl::IsSystemOutputSuppressed() const
{
    const CHmExpressionParser* parser = GetParameterParser();
    return parser && parser->IsSystemOutputSuppressed();
}

OdGePoint3d CHmUserIOImpl::LastPointOfDrawing() const
{
    OdDbDatabase* db = Database();
    if (!db)
        return OdGePoint3d();
    try {
        OdResBufPtr value = db->getSysVar(OdString(u"LASTPOINT"));
        return value ? value->getPoint3d() : OdGePoint3d();
    } catch (const OdError&) {
        return OdGePoint3d();
    }
}

OdGePoint3d CHmUserIOImpl::AnsweredPoint(const OdResBuf* result, bool fromText) const
{
    const OdGePoint3d point = result->getPoint3d();
    return m_lastInUcs && !fromText ? CHmUcs::Of(Database()).ToWorld(point) : point;
}

void CHmUserIOImpl::SetLastPointDirect(const OdGePoint3d& point)
{
    if (CHmDatabase* db = HmDatabaseOf(Database()))
        db->SetLastPointDirect(point);
}

OdGePoint3d CHmUserIOImpl::lastPoint() const
{
    return LastPointOfDrawing();
}

void CHmUserIOImpl::setLastPoint(const OdGePoint3d& point)
{
    SetLastPointDirect(point);
}

bool CHmUserIOImpl::IsPointWithinLimits(const OdGePoint3d& point) const
{
    OdDbDatabase* db = Database();
    CHmView* view = GetDocumentView();
    if (!db || (view && view->IsSheetView()) || HasFlag(kNoLimits))
        return true;
    try {
        OdResBufPtr check = db->getSysVar(OdString(u"LIMCHECK"));
        if (!check || check->getInt32() != 1)
            return true;
        const OdGePoint3d minimum = db->getSysVar(OdString(u"LIMMIN"))->getPoint3d();
        const OdGePoint3d maximum = db->getSysVar(OdString(u"LIMMAX"))->getPoint3d();
        return minimum.x <= point.x && point.x <= maximum.x && minimum.y <= point.y && point.y <= maximum.y;
    } catch (const OdError&) {
        return true;
    }
}

void CHmUserIOImpl::SetSelectedIds(const OdDbObjectIdArray& ids)
{
    if (!ids.empty())
        m_selectedIds = ids;
}

// ---- queued input -----------------------------------------------------------------------------------

CHmExpressionParser* CHmUserIOImpl::GetRunningParser() const
{
    return CHmExecutionContextImpl::RunningParser(m_document);
}

CHmExpressionParser* CHmUserIOImpl::GetParameterParser() const
{
    return CHmExecutionContextImpl::ParameterParser(m_document);
}

bool CHmUserIOImpl::TakeQueuedToken(OdResBufPtr& token, CHmExpressionParser*& source, bool lineText)
{
    for (CHmExpressionParser* each : CHmExecutionContextImpl::QueuedParsers(m_document)) {
        if ((lineText && each->GetLineToken(token)) || each->GetToken(token)) {
            source = each;
            m_lastFromUser = each->IsUserInput();
            m_lastFromRequest = each->IsContinuousCommand();
            m_lastInUcs = each->IsUCS();
            m_lastSuppressed = each->IsSystemOutputSuppressed();
            return true;
        }
    }
    return false;
}

bool CHmUserIOImpl::TakeQueuedResult(OdResBufPtr& result)
{
    OdResBufPtr token;
    CHmExpressionParser* source = nullptr;
    if (!TakeQueuedToken(token, source, false))
        return false;
    result = OdResBuf::newRb(OdResBuf::kRtNone);
    {
        const CHmExecutionContextImpl::AnsweringToken answering(source);
        source->ProcessToken(token.get(), result);
    }
    if (result.isNull())
        result = OdResBuf::newRb(OdResBuf::kRtNone);
    if (!m_fileNameWanted)
        HmAnswerWithLetters(result.get(), source);
    // A transparent command or LISP expression that failed is its own
    // business: the prompt asks again.
    if (result->restype() == OdResBuf::kRtError)
        result = OdResBuf::newRb(OdResBuf::kRtNone);
    return true;
}

OdResBufPtr CHmUserIOImpl::AcquireInput(const QString& prompt, bool acceptPress, bool acceptRelease,
                                        bool ignoreWhiteSpace, CHmTracker* tracker, CHmTrackerList* further)
{
    OdResBufPtr result;
    // A nested request (a transparent command's) leaves the outer one pending.
    const PendingMark pending(*this);
    struct TextOnly
    {
        bool& flag;
        bool was;
        ~TextOnly() { flag = was; }
    } textOnly{m_textOnly, std::exchange(m_textOnly, !acceptPress && !acceptRelease)};
    while (IsNoValue(result.get())) {
        if (std::exchange(m_answerRefused, false)) {
            result = OdResBuf::newRb(OdResBuf::kRtError);
            break;
        }
        OdResBufPtr token;
        CHmExpressionParser* source = nullptr;
        m_lastFromRequest = false;
        m_lastInUcs = false;
        if (TakeQueuedToken(token, source, ignoreWhiteSpace)) {
            OdResBufPtr processed = OdResBuf::newRb(OdResBuf::kRtNone);
            {
                const CHmExecutionContextImpl::AnsweringToken answering(source);
                source->ProcessToken(token.get(), processed);
            }
            if (processed && processed->restype() == OdResBuf::kRtError)
                processed = OdResBuf::newRb(OdResBuf::kRtNone);
            result = processed;
            if (!m_fileNameWanted)
                HmAnswerWithLetters(result.get(), source);
            if (!IsNoValue(result.get())) {
                if (!prompt.isEmpty() && !m_lastSuppressed)
                    WriteText(prompt);
                break;
            }
            continue;
        }
        const bool noSuspend = !result.isNull();
        WaitForInput(prompt, acceptPress, acceptRelease, ignoreWhiteSpace, tracker, result, further, noSuspend);
        // The request that resumed this one may have answered first with
        // what gives no value (a LISP expression that failed or only
        // printed, a transparent command): the prompt asks again and what
        // that request still holds answers, as queued input does above.
        if (IsNoValue(result.get()) && !CanWait() && !HmHasQueuedInput(m_document))
            result = OdResBuf::newRb(OdResBuf::kRtCancel);
    }
    ++m_answers;
    if (result->restype() == OdResBuf::kRtCancel)
        if (CHmCommandContext* context = m_document ? m_document->GetHmCommandContext() : nullptr)
            context->SetRepeatFlag(false);
    return result;
}

OdResBufPtr CHmUserIOImpl::AcquireValue(const QString& prompt, bool acceptPress, bool acceptRelease,
                                        CHmTracker* tracker, CHmTrackerList* further, bool pointModifiers,
                                        bool& fromText)
{
    // A point is asked for: the snap a pick would take shows at the cursor
    // (an outer point request's marker serves a nested one too).
    struct Marker
    {
        CHmUserIOImpl* io;
        bool shown;
        ~Marker()
        {
            if (!shown)
                return;
            io->RemoveTracker(io->m_osnapMarker.get());
            io->m_osnapMarker->Hide();
            io->m_osnapMarkerShown = false;
        }
    } marker{this, pointModifiers && !m_osnapMarkerShown};
    if (marker.shown) {
        m_osnapMarkerShown = true;
        AddTracker(m_osnapMarker.get(), false);
    }
    OdResBufPtr result = AcquireInput(prompt, acceptPress, acceptRelease, false, tracker, further);
    fromText = result->restype() == OdResBuf::kRtString || result->restype() == OdResBuf::kRtText;
    if (!fromText)
        return result;
    const QString text = HmInputText::CutTrailing(result->getString().qString()).trimmed();
    ReportInputCancelOrError(result.get());
    return ProcessInputModifier(text, tracker, further, pointModifiers);
}

bool CHmUserIOImpl::EndsRequest(const OdResBuf* result, bool fromText, int& code)
{
    const int type = result->restype();
    if (type != OdResBuf::kRtKeyword && type != OdResBuf::kRtCancel && type != OdResBuf::kRtError)
        return false;
    if (!fromText)
        ReportInputCancelOrError(result);
    if (type == OdResBuf::kRtKeyword)
        m_lastInputText = result->getString().qString();
    code = type;
    return true;
}

int CHmUserIOImpl::AnswerForText(const QString& text, bool hasDefault) const
{
    if (text.isEmpty()) {
        if (hasDefault)
            return kNormal;
        if (HasFlag(kArbitrary) || !HasFlag(kNoNull))
            return kKeyword;
        return 0;
    }
    return HasFlag(kArbitrary) ? kKeyword : 0;
}

void CHmUserIOImpl::WriteInvalid(const QString& given, const QString& plain, const QString& withKeywords) const
{
    if (!given.isEmpty())
        WriteText(given);
    else
        WriteText(QStringLiteral("\n") + (m_keywords.IsEmpty() ? plain : withKeywords));
    RefuseAnswer();
}

void CHmUserIOImpl::RefuseAnswer() const
{
    if (m_lastFromRequest)
        m_answerRefused = true;
}

void CHmUserIOImpl::WriteRangeMessage(double minimum, double maximum) const
{
    const QString message = m_keywords.IsEmpty() ? Tr("Requires an number between %1 and %2.")
                                                  : Tr("Requires an number between %1 and %2, or option keyword.");
    WriteText(QStringLiteral("\n")
              + message.arg(HmInputText::RealToString(minimum), HmInputText::RealToString(maximum)));
    RefuseAnswer();
}

void CHmUserIOImpl::GetInputToken(bool acceptPress, bool ignoreWhiteSpace, CHmTracker* tracker, OdResBufPtr& result,
                                  CHmTrackerList* further)
{
    BeginInput();
    result = AcquireInput(QString(), acceptPress, false, ignoreWhiteSpace, tracker, further);
    EndInput();
}

// ---- the wait -------------------------------------------------------------------------------------

bool CHmUserIOImpl::CanWait() const
{
    // Somebody must be able to answer: the application's filter delivers
    // picks and typed input and the main window shows the prompt. A script
    // that runs out of answers hands its prompt to the user, except while
    // a batch run's script plays, where nobody is there to answer.
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    CHmScriptEngine* engine = m_document ? m_document->GetHmScriptEngine() : nullptr;
    CHmApplicationBase* application = GetHmApplication();
    const bool batch = !application || application->NobodyAnswers();
    return CHmEventFilter::Instance() && window && window->isVisible() && !(engine && engine->IsRunning() && batch);
}

void CHmUserIOImpl::PushInputTrackers(CHmTracker* tracker, CHmTrackerList* further)
{
    if (!m_trackerStack.empty()) {
        RemoveTracker(m_trackerStack.back().second);
        if (CHmTrackerList* list = m_trackerStack.back().first)
            for (CHmTracker* each : *list)
                RemoveTracker(each);
    }
    m_trackerStack.emplace_back(further, tracker);
    if (further)
        for (CHmTracker* each : *further)
            AddTracker(each, false);
    AddTracker(tracker, false);
}

void CHmUserIOImpl::PopInputTrackers(CHmTracker* tracker, CHmTrackerList* further)
{
    RemoveTracker(tracker);
    if (further)
        for (CHmTracker* each : *further)
            RemoveTracker(each);
    if (m_trackerStack.size() >= 2) {
        const auto& below = m_trackerStack[m_trackerStack.size() - 2];
        if (below.first)
            for (CHmTracker* each : *below.first)
                AddTracker(each, false);
        AddTracker(below.second, false);
    }
    if (!m_trackerStack.empty())
        m_trackerStack.pop_back();
}

void CHmUserIOImpl::WaitForInput(const QString& prompt, bool acceptPress, bool acceptRelease, bool ignoreWhiteSpace,
                                 CHmTracker* tracker, OdResBufPtr& result, CHmTrackerList* further,
                                 bool noSuspend)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (services && services->IsExitRequested()) {
        result = OdResBuf::newRb(OdResBuf::kRtCancel);
        return;
    }
    // A continuous command (an add-on's or LISP's command request) that
    // nothing answers stops here and hands control back to its caller; a
    // request for this document later goes on with it, its input queued.
    if (!noSuspend) {
        // Requests chained behind the running parser that have given all
        // they held (the answers the user typed or the pauses of the
        // command's caller) no longer speak for the request: the newest one
        // with input left does, else the parser the context runs.
        CHmExpressionParser* parser = GetRunningParser();
        for (CHmExpressionParser* each = parser ? parser->GetNextParser() : nullptr; each;
             each = each->GetNextParser())
            if (!each->IsEmpty())
                parser = each;
        CHmExecutionContext* context = CHmExecutionContext::GetActiveHmExecutionContext();
        if (parser && parser->IsContinuousCommand() && context && context->CanSuspend()) {
            context->Suspend();
            if (TakeQueuedResult(result))
                return;
        }
    }
    if (!CanWait() || m_document != HmActiveDocument()) {
        result = OdResBuf::newRb(OdResBuf::kRtCancel);
        return;
    }
    // The command line reads this switch of the document's parser to know
    // whether a blank ends what the user types (a text that takes blanks
    // ends only with Enter); typed text inherits it. Restored on every way
    // out, an error raised in the loop included.
    struct WhiteSpace
    {
        CHmExpressionParser* parser;
        bool was;
        ~WhiteSpace()
        {
            if (parser)
                parser->SetIgnoreWhiteSpace(was);
        }
    } whiteSpace{GetParameterParser(), false};
    if (whiteSpace.parser) {
        whiteSpace.was = whiteSpace.parser->IsWhiteSpaceIgnored();
        whiteSpace.parser->SetIgnoreWhiteSpace(ignoreWhiteSpace);
    }
    SyncActiveView();
    // The view shows the state the prompt asks in (what a selection found
    // so far, the trackers of this request) before the cursor moves.
    RepaintView();
    // Restored on every way out, an error raised in the loop included.
    PushInputTrackers(tracker, further);
    struct Pop
    {
        CHmUserIOImpl* io;
        CHmTracker* tracker;
        CHmTrackerList* further;
        ~Pop() { io->PopInputTrackers(tracker, further); }
    } pop{this, tracker, further};

    CHmView* view = GetDocumentView();
    // The request starts where the cursor is now: off the view (over the
    // command line, say), no snap marker shows for a place it left long ago.
    QWidget* drawing = view ? m_document->GetWidget() : nullptr;
    const bool shown = drawing && drawing->isVisible();
    const QPointF cursor = shown ? QPointF(drawing->mapFromGlobal(QCursor::pos())) : QPointF();
    if (shown && view->ContainsDevicePoint(cursor))
        SetPrimaryPoint(view->DeviceToInput(cursor), false);
    {
        CHmCustomEvent started(m_document, kHmEventInputStarted);
        InitializeHitTestInfo(view, &started);
        PlaceHitTestCursor(shown ? &cursor : nullptr);
        UpdateTrackers(&started);
    }
    if (!IsSystemOutputSuppressed() && !prompt.isEmpty())
        WriteText(prompt);

    // A pick is the user's own; typed input that ends the wait says where it
    // came from when it is taken.
    m_lastFromUser = true;
    m_lastSuppressed = false;
    std::exception_ptr error;
    {
        CHmModalEventLoop loop(m_document, acceptPress, acceptRelease);
        loop.exec(QEventLoop::AllEvents);
        result = loop.GetResult();
        error = loop.TakeError();
    }
    {
        CHmCustomEvent ended(m_document, kHmEventInputEnded);
        InitializeHitTestInfo(GetDocumentView(), &ended);
        UpdateTrackers(&ended);
    }
    if (result && result->restype() == OdResBuf::kRtCancel)
        if (CHmCommandContext* context = m_document->GetHmCommandContext())
            context->SetRepeatFlag(false);
    if (CHmActionRecorder* recorder = m_document->GetHmActionRecorder(); recorder && result) {
        // A cancel while a macro plays ends the play and drops the rest of
        // the play's answers; what the user queued behind it (the rest of a
        // menu macro whose ^C it was) runs when the play's run ends. While
        // a macro is recorded, the recorder hears what the user's answer was
        // (Enter typed to a default is a question to it).
        if (recorder->IsPlaying()) {
            if (result->restype() == OdResBuf::kRtCancel)
                recorder->DrainPlaybackInput(GetRunningParser());
        } else if (recorder->IsRecording()) {
            recorder->SetLastReturnStatus(result->restype());
        }
    }
    if (error)
        std::rethrow_exception(error);
}

// ---- drawing-library entry points -------------------------------------------------------------------

namespace {

// Sets the request's keywords for the time of an entry point.
CHmKeywordArray EnterKeywords(CHmUserIOImpl& io, const OdString& keywords, uint32_t flags)
{
    CHmKeywordArray array;
    CHmUserIOImpl::ParseKeywordList(keywords.qString(), array);
    io.SetKeywords(flags, array);
    return array;
}

// Keywords that are exactly Yes and No: the request is a question to confirm.
bool IsYesNoQuestion(const CHmKeywordArray& keywords)
{
    if (keywords.size() != 2)
        return false;
    const QString first = keywords[0].first.qstring();
    const QString second = keywords[1].first.qstring();
    return first.compare(QLatin1String("_Yes"), Qt::CaseInsensitive) == 0
           && second.compare(QLatin1String("_No"), Qt::CaseInsensitive) == 0;
}

// The options of a value request that are input flags of its context: what
// the request refuses (an empty answer, zero, a negative value), the limits
// test, a dashed rubber line, planar distances and arbitrary text.
uint32_t RequestFlags(int options)
{
    constexpr uint32_t kFlags = CHmUserIOImpl::kNoNull | CHmUserIOImpl::kNoZero | CHmUserIOImpl::kNoNegative
                                | CHmUserIOImpl::kNoLimits | CHmUserIOImpl::kDashed | CHmUserIOImpl::kPlanar
                                | CHmUserIOImpl::kArbitrary;
    return uint32_t(options) & kFlags;
}

// The default an empty answer gives; none when the request refuses empty
// answers, so that Enter is refused instead of answering with it.
template <class Value>
const Value* DefaultOf(int options, const Value& value)
{
    return (options & OdEd::kInpRefuseEmpty) ? nullptr : &value;
}

} // namespace

OdGePoint3d CHmUserIOImpl::getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                    const OdString& keywords, OdEdPointTracker* tracker)
{
    return PointEntry(nullptr, prompt, options, defaultValue, keywords, tracker);
}

OdGePoint3d CHmUserIOImpl::getPointFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                                        const OdGePoint3d* defaultValue, const OdString& keywords,
                                        OdEdPointTracker* tracker)
{
    return PointEntry(&basePoint, prompt, options, defaultValue, keywords, tracker);
}

OdGePoint3d CHmUserIOImpl::PointEntry(const OdGePoint3d* basePoint, const OdString& prompt, int options,
                                      const OdGePoint3d* defaultValue, const OdString& keywords,
                                      OdEdPointTracker* tracker)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kPointInput, keywords);
    // Other text is arbitrary input: it ends the request as a keyword would.
    const bool other = (options & OdEd::kInpThrowOther) != 0;
    const CHmKeywordArray array = EnterKeywords(*this, keywords, RequestFlags(options) | (other ? kArbitrary : 0u));
    OdGePoint3d point;
    int code = kError;
    const QString shown = defaultValue ? FormatPromptDefaultPoint(PromptWords(prompt), defaultValue)
                                       : HtmlEncoded(prompt);
    if (options & OdEd::kInpRectFrame)
        code = GetPointInput(shown, defaultValue, basePoint ? *basePoint : lastPoint(), point, tracker, QString(),
                             nullptr);
    else
        code = GetPointRequest(shown, defaultValue, basePoint, point, tracker, QString(), nullptr);
    // Enter is no point: it answers "none", never the origin.
    if (code == kKeyword && m_lastInputText.isEmpty())
        throw OdEdEmptyInput();
    if (!CheckInputResult(code, array))
        throw OdError(OdString(u"error in getPoint()"));
    if (code == kKeyword && other)
        throw OdEdOtherInput(OdString(m_lastInputText));
    return record.Done(point, OdResBuf::newRb(OdResBuf::kRtPoint3d, point));
}

double CHmUserIOImpl::getAngle(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                               OdEdInputTracker* tracker)
{
    return MeasureEntry(CHmCommandsHistoryImpl::kAngleInput, nullptr, prompt, options, defaultValue, keywords,
                        tracker);
}

double CHmUserIOImpl::getAngleFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                                   double defaultValue, const OdString& keywords, OdEdInputTracker* tracker)
{
    return MeasureEntry(CHmCommandsHistoryImpl::kAngleInput, &basePoint, prompt, options, defaultValue, keywords,
                        tracker);
}

double CHmUserIOImpl::getDist(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                              OdEdInputTracker* tracker)
{
    return MeasureEntry(CHmCommandsHistoryImpl::kDistanceInput, nullptr, prompt, options, defaultValue, keywords,
                        tracker);
}

double CHmUserIOImpl::getDistFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                                  double defaultValue, const OdString& keywords, OdEdInputTracker* tracker)
{
    return MeasureEntry(CHmCommandsHistoryImpl::kDistanceInput, &basePoint, prompt, options, defaultValue, keywords,
                        tracker);
}

double CHmUserIOImpl::getScaleFactorFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                                         double defaultValue, const OdString& keywords, OdEdInputTracker* tracker)
{
    return MeasureEntry(CHmCommandsHistoryImpl::kScaleInput, &basePoint, prompt, options, defaultValue, keywords,
                        tracker);
}

double CHmUserIOImpl::GetAngleInUcs(const OdGePoint3d* basePoint, const OdString& prompt, double defaultValue)
{
    return MeasureEntry(CHmCommandsHistoryImpl::kAngleInput, basePoint, prompt, OdEd::kInpDefault, defaultValue,
                        OdString(), nullptr, true);
}

double CHmUserIOImpl::MeasureEntry(int kind, const OdGePoint3d* basePoint, const OdString& prompt, int options,
                                   double defaultValue, const OdString& keywords, OdEdInputTracker* tracker,
                                   bool inUcs)
{
    const bool angle = kind == CHmCommandsHistoryImpl::kAngleInput;
    CHmPromptRecord record(m_document, kind, keywords);
    const CHmKeywordArray array = EnterKeywords(*this, keywords, RequestFlags(options));
    double value = 0.0;
    const double* given = DefaultOf(options, defaultValue);
    // Asked in the working plane, the default shows as measured there.
    double inPlane = 0.0;
    if (given && angle && inUcs) {
        OdGePoint3d origin;
        OdGeVector3d x, y, z;
        GetWorkingPlaneSystem(origin, x, y, z);
        const OdGeVector3d direction(std::cos(*given), std::sin(*given), 0.0);
        inPlane = std::atan2(direction.dotProduct(y), direction.dotProduct(x));
        if (inPlane < 0.0)
            inPlane += 2.0 * M_PI;
    }
    const double* shownDefault = given && angle && inUcs ? &inPlane : given;
    const QString shown = !given  ? HtmlEncoded(prompt)
                          : angle ? FormatPromptDefaultAngle(PromptWords(prompt), shownDefault)
                                  : FormatPromptDefaultDistance(PromptWords(prompt), given);
    m_scaleFactorRequest = kind == CHmCommandsHistoryImpl::kScaleInput;
    const int code = !angle  ? GetDistanceInput(shown, given, basePoint, value, nullptr, tracker, QString(), nullptr)
                     : inUcs ? ComputeAngleInUcs(shown, given, basePoint, value, tracker, QString(), nullptr)
                             : GetAngleInput(shown, given, basePoint, value, tracker, QString(), nullptr);
    if (code == kKeyword && m_lastInputText.isEmpty())
        throw OdEdEmptyInput();
    if (!CheckInputResult(code, array))
        throw OdError(OdString(angle ? u"error in getAngle()" : u"error in getDist()"));
    return record.Done(value, OdResBuf::newRb(angle ? OdResBuf::kRtAngle : OdResBuf::kRtDouble, value));
}

int CHmUserIOImpl::getInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
                          OdEdInputTracker* tracker)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kIntegerInput, keywords);
    const CHmKeywordArray array = EnterKeywords(*this, keywords, RequestFlags(options));
    int value = 0;
    const int* given = DefaultOf(options, defaultValue);
    QString words = PromptWords(prompt);
    QString suffix;
    const bool suffixed = SplitSuffix(words, words, suffix);
    const QString shown = given ? (suffixed ? FormatPromptDefaultIntegerWithSuffix(words, given, suffix)
                                            : FormatPromptDefaultInteger(words, given))
                          : suffixed ? FormatPromptWithSuffix(words, suffix)
                                     : HtmlEncoded(prompt);
    const int code = GetIntegerInput(shown, given, value, nullptr, tracker, QString(), nullptr);
    if (!CheckInputResult(code, array))
        throw OdError(OdString(u"error in getInt()"));
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value)));
}

double CHmUserIOImpl::getReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                              OdEdInputTracker* tracker)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kRealInput, keywords);
    const CHmKeywordArray array = EnterKeywords(*this, keywords, RequestFlags(options));
    double value = 0.0;
    const double* given = DefaultOf(options, defaultValue);
    const QString shown = given ? FormatPromptDefaultReal(PromptWords(prompt), given) : HtmlEncoded(prompt);
    const int code = GetRealInput(shown, given, value, nullptr, tracker, QString(), nullptr);
    if (!CheckInputResult(code, array))
        throw OdError(OdString(u"error in getReal()"));
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

OdString CHmUserIOImpl::getString(const OdString& prompt, int options, const OdString& defaultValue,
                                  const OdString& keywords, OdEdInputTracker* tracker)
{
    // Taken at once: a request nested in this one (a transparent command's)
    // is a prompt of its own again.
    const bool partOfColor = m_colorRequest;
    const QScopedValueRollback<bool> taken(m_colorRequest, false);
    CHmPromptRecord record(m_document, partOfColor ? int(CHmPromptRecord::kPartOfRequest)
                                                   : int(CHmCommandsHistoryImpl::kStringInput),
                           keywords);
    const CHmKeywordArray array = EnterKeywords(*this, keywords, 0);
    QString value;
    // Arbitrary text (a text's contents, a file name) keeps its blanks.
    const bool spaces = (options & OdEd::kInpArbitraryText) != 0;
    QString words = PromptWords(prompt);
    QString suffix;
    const bool suffixed = SplitSuffix(words, words, suffix);
    const QString given = defaultValue.qString().toHtmlEscaped();
    const QString shown = !given.isEmpty() ? (suffixed ? FormatPromptDefaultStringWithSuffix(words, given, suffix)
                                                       : FormatPromptDefaultString(words, given))
                          : suffixed ? FormatPromptWithSuffix(words, suffix)
                                     : HtmlEncoded(prompt);
    const int code = GetStringInput(spaces, shown, defaultValue.qString(), value, tracker, nullptr);
    if (!CheckInputResult(code, array))
        throw OdError(OdString(u"error in getString()"));
    return record.Done(OdString(value), OdResBuf::newRb(OdResBuf::kRtString, OdString(value)));
}

int CHmUserIOImpl::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int,
                              OdEdInputTracker* tracker)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kKeywordInput, keywords);
    const CHmKeywordArray array = EnterKeywords(*this, keywords, 0);
    const QString defaultText = defaultIndex >= 0 && defaultIndex < int(array.size())
                                    ? array[size_t(defaultIndex)].first.qstring()
                                    : QString();
    QString chosen;
    // A question answered Yes or No asks to confirm it; otherwise, with a
    // default, the options stand above the prompt, the default first.
    const QString words = PromptWords(prompt);
    const QString defaultLocal = defaultText.isEmpty() ? QString() : array[size_t(defaultIndex)].second.qstring();
    const QString shown = IsYesNoQuestion(array)   ? FormatConfirmPrompt(words, defaultLocal)
                          : defaultText.isEmpty() ? HtmlEncoded(prompt)
                                                  : FormatOptionPrompt(defaultLocal, &words);
    const int code = GetKeywordInput(shown, defaultText, chosen, tracker, nullptr);
    try {
        if (code == kNormal) {
            CheckInputResult(kKeyword, array);
            throw OdError(OdString(u"error in getKeyword()"));
        }
        if (code == kKeyword && m_lastInputText.isEmpty())
            throw OdEdEmptyInput();
        if (!CheckInputResult(code, array))
            throw OdError(OdString(u"error in getKeyword()"));
    } catch (const OdEdKeyword& keyword) {
        const int index = keyword.keywordIndex();
        const OdString name = index >= 0 && index < int(array.size()) ? OdString(array[size_t(index)].first.qstring())
                                                                      : OdString();
        return record.Done(index, OdResBuf::newRb(OdResBuf::kRtString, name));
    }
    return -1;
}

void CHmUserIOImpl::putString(const OdString& text)
{
    WriteText(text.qString());
}

std::shared_ptr<OdCmColor> CHmUserIOImpl::getCmColor(const OdString& prompt, int options,
                                                    const OdCmColor* defaultValue, const OdString& keywords,
                                                    OdEdInputTracker*)
{
    // The commands library's colour prompt asks through this object's text
    // request, which brackets, records and echoes the answer itself; Enter
    // keeps the default (by layer without one) unless empty answers are
    // refused.
    const bool keepOnEnter = (options & OdEd::kInpRefuseEmpty) == 0;
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kColorInput, keywords);
    auto color = std::make_shared<OdCmColor>();
    if (defaultValue)
        *color = *defaultValue;
    else
        color->setColorIndex(256);
    try {
        const QScopedValueRollback<bool> asking(m_colorRequest, true);
        HmGetColor(*this, *color, prompt, true, true, keepOnEnter, keywords);
    } catch (const OdEdCancel&) {
        throw;
    } catch (const OdEdKeyword&) {
        throw;
    } catch (const OdEdEmptyInput&) {
        throw;
    } catch (const OdError&) {
        throw OdError(OdString(u"error in getCmColor()"));
    }
    return record.Done(color, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(color->colorIndex())));
}

OdString CHmUserIOImpl::getFilePath(const OdString& prompt, int options, const OdString& dialogCaption,
                                    const OdString& defaultExtension, const OdString& fileName,
                                    const OdString& filter, const OdString& keywords, OdEdInputTracker* tracker)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kStringInput, keywords);
    const CHmKeywordArray array = EnterKeywords(*this, keywords, 0);
    CHmFileDialogRequest request = HmFileDialogRequestOf(options, dialogCaption.qString(), defaultExtension.qString(),
                                                         fileName.qString(), filter.qString());
    bool dialog = HmFileDialogPreferred();
    QString value;
    const int code =
        GetFileNameInput(dialog, HtmlEncoded(prompt), request, fileName.qString(), value, tracker);
    if (!CheckInputResult(code, array))
        throw OdError(OdString(u"error in getFilePath()"));
    return record.Done(OdString(value), OdResBuf::newRb(OdResBuf::kRtString, OdString(value)));
}

QStringList CHmUserIOImpl::getFilePathsWithCodePage(const OdString& prompt, const OdString& dialogCaption,
                                                    const OdString& defaultExtension, const OdString& filter,
                                                    OdCodePageId& codePage)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kStringInput, OdString());
    CHmFileDialogRequest request = HmFileDialogRequestOf(OdEd::kFilePathForOpen, dialogCaption.qString(),
                                                         defaultExtension.qString(), QString(), filter.qString());
    bool dialog = HmFileDialogPreferred();
    QStringList names;
    const int code = GetCodePageInput(dialog, HtmlEncoded(prompt), request, QString(), names, codePage, nullptr);
    if (code == kCancel)
        throw OdEdCancel();
    if (code != kNormal)
        names.clear();
    record.Done(OdString(names.join(QLatin1Char(' '))), OdResBuf::newRb(OdResBuf::kRtString,
                                                                      OdString(names.join(QLatin1Char(' ')))));
    return names;
}

void CHmUserIOImpl::setPickfirst(OdSelectionSet* selection)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    if (!main) {
        m_pickfirst = selection;
        return;
    }
    m_pickfirst = nullptr;
    main->Clear();
    if (!selection)
        return;
    main->OnSelectionStarted();
    for (OdSelectionSetIteratorPtr it = selection->newIterator(); !it->done(); it->next())
        main->Append(it->objectId(), false);
    main->OnSelectionEnded();
}

OdSelectionSetPtr CHmUserIOImpl::pickfirst()
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    if (!main)
        return m_pickfirst;
    // An empty set is no pick-first set.
    if (main->GetIds().empty())
        return OdSelectionSetPtr();
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : main->GetIds())
        ids.push_back(id);
    OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(Database());
    selection->append(ids);
    return OdSelectionSetPtr(selection.get());
}

OdSelectionSetPtr CHmUserIOImpl::previousSelection()
{
    return OdSelectionSetPtr(m_previous.get());
}

OdDbSelectionSetPtr CHmUserIOImpl::select(const OdString& prompt, int options, const OdDbSelectionSet*,
                                          const OdString& keywords, OdEdInputTracker*)
{
    const CHmKeywordArray array = EnterKeywords(*this, keywords, kNoLimits);
    std::unique_ptr<CHmSelectionSetImplPrivate> engine = CreateSelectionEngine();
    OdArray<OdGePoint3d> points;
    const QString shown = HtmlEncoded(prompt);
    const bool single = (options & OdEd::kSelSinglePass) != 0;
    const bool savedSinglePass = m_singlePassSelect;
    m_singlePassSelect = single;
    int code = kNone;
    try {
        code = SelectEntities(1, *engine, 0x7F1FF, shown, QString(), nullptr, &points, single, 0x79, nullptr);
    } catch (...) {
        m_singlePassSelect = savedSinglePass;
        throw;
    }
    m_singlePassSelect = savedSinglePass;
    if (code != kNone && !CheckInputResult(code, array))
        throw OdError(OdString(u"error in select()"));
    // One array for the set, the previous selection and the caller that asks
    // the set for its ids: a selection of everything holds a million.
    const OdDbObjectIdArray ids = engine->GetIdArray();
    // A pick for the pick-first set in its remove mode: what was picked
    // leaves the set, and the selection handed on is empty. Other commands'
    // picks never take from it.
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    CHmCommandContext* commands = own ? own->GetHmCommandContext() : nullptr;
    if (main && main->IsRemoveMode() && commands
        && commands->GetCurrentCommandName().qstring().contains(QLatin1String("MAINSELECT"), Qt::CaseInsensitive)) {
        main->OnSelectionStarted();
        for (const OdDbObjectId& id : ids)
            main->Remove(id);
        main->OnSelectionEnded();
        return SelectionOf(OdDbObjectIdArray());
    }
    OdDbSelectionSetPtr selection = SelectionOf(ids);
    CHmSelectionSetImplPrivate::SetPrevious(Database(), ids);
    m_previous = selection;
    return selection;
}
