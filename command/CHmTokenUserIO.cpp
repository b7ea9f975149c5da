/*
 * Answers a command's prompts from the tokens queued in the document's parsers. A public request
 * such as getInt wraps its value method in Prompted, which tells the registered reactors how the
 * request began and ended, and most requests also open a CHmPromptRecord. The value method calls
 * Next for an item and, as a rule, asks again until the item fits. Next lets the parser that held
 * the token process it and returns only items that can answer. Keywords, cancels and an Enter
 * without a default leave as exceptions. The last point and the previous selection are kept from
 * one request to the next.
 */
#include "command/CHmTokenUserIO.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmExecutionContextImpl.h"
#include "command/CHmPromptRecord.h"
#include "properties/HmColorNames.h"
#include "command/HmFileNameRequest.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "properties/CHmPropertyUnits.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmTokenUserIO", text);
}

// Taken from the parsers of the document in the order requests take from
// them; null when nothing is queued.
CHmExpressionParser* TakeToken(CHmDocument* document, OdResBufPtr& token, bool lineText)
{
    for (CHmExpressionParser* source : CHmExecutionContextImpl::QueuedParsers(document)) {
        // When a line is wanted but this parser has none to give, its plain token is tried before
        // the next parser is asked.
        if (lineText && source->GetLineToken(token))
            return source;
        if (source->GetToken(token))
            return source;
    }
    return nullptr;
}

bool IsStringItem(const OdResBuf* item)
{
    return item->restype() == OdResBuf::kRtString || item->restype() == OdResBuf::kRtText;
}

// Empty for a blank string and also for an item that is not text. Callers that must tell the two
// apart test IsStringItem as well.
QString TextOf(const OdResBuf* item)
{
    return IsStringItem(item) ? item->getString().qString().trimmed() : QString();
}

// The status of a prompt that was given a value.
constexpr int kPromptValue = 5100;

// Runs a request between its prompt's Begin and End events: End tells how
// it ended (5100 a value, -5005 a keyword, -5002 cancelled, 5000 Enter
// without a value, -5001 failed) to the listeners still registered.
template <class EndValue, class Body, class Convert>
auto Prompted(OdEdUserIO* io, const std::vector<CHmInputContextReactor*>& live,
              void (CHmInputContextReactor::*begin)(OdEdUserIO*),
              void (CHmInputContextReactor::*end)(int, OdEdUserIO*, EndValue), Body body, Convert convert)
    -> decltype(body())
{
    if (live.empty())
        return body();
    // A reactor may register or unregister others while it is called, which would upset a loop
    // over the live list, so the loops run over a copy. One added during the request is not in the
    // copy and hears nothing of its end.
    const std::vector<CHmInputContextReactor*> listeners = live;
    for (CHmInputContextReactor* reactor : listeners)
        (reactor->*begin)(io);
    // Looks each reactor up in the live list again, because one that unregistered during the
    // request may no longer exist.
    const auto tell = [&](int status, EndValue value) {
        for (CHmInputContextReactor* reactor : listeners)
            if (std::find(live.begin(), live.end(), reactor) != live.end())
                (reactor->*end)(status, io, value);
    };
    using Value = std::decay_t<EndValue>;
    // Each way out tells its status and then throws the same exception on, so the command still
    // sees how the prompt ended. The particular exceptions stand before the catch-all, which
    // reports everything else as failed.
    try {
        auto result = body();
        tell(kPromptValue, convert(result));
        return result;
    } catch (const OdEdKeyword&) {
        tell(OdResBuf::kRtKeyword, Value());
        throw;
    } catch (const OdEdOtherInput&) {
        // Text the command reads itself: given like a keyword.
        tell(OdResBuf::kRtKeyword, Value());
        throw;
    } catch (const OdEdCancel&) {
        tell(OdResBuf::kRtCancel, Value());
        throw;
    } catch (const OdEdEmptyInput&) {
        tell(OdResBuf::kRtNone, Value());
        throw;
    } catch (...) {
        tell(OdResBuf::kRtError, Value());
        throw;
    }
}

// The conversion for requests whose listeners take the same type the request returns.
template <class T>
T Same(const T& value)
{
    return value;
}

} // namespace

OdSmartPtr<CHmTokenUserIO> CHmTokenUserIO::createObject(CHmDocument* document)
{
    return OdRxObjectImpl<CHmTokenUserIO>::createObject(document);
}

CHmTokenUserIO::CHmTokenUserIO(CHmDocument* document) : m_document(document) {}

OdDbDatabase* CHmTokenUserIO::Database() const
{
    return m_document ? dynamic_cast<OdDbDatabase*>(m_document->GetHmDatabase()) : nullptr;
}

void CHmTokenUserIO::Invalid(const QString& message)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(message), m_document);
}

// Gives the next item that can answer a prompt. Null, kRtNone, kRtError and kRtCancel do not reach
// the caller: they throw or lead to another token. With lineText set, a whole line is preferred to
// a single token.
OdResBufPtr CHmTokenUserIO::Next(const OdString& prompt, bool lineText)
{
    struct Pending
    {
        // Counts the calls now waiting, nested ones included. The destructor lowers the count on a
        // throw too.
        int& count;
        explicit Pending(int& c) : count(c) { ++count; }
        ~Pending() { --count; }
    } pending(m_pending);
    (void)prompt;
    for (;;) {
        OdResBufPtr token;
        CHmExpressionParser* source = TakeToken(m_document, token, lineText);
        // SelectionValue reads this after a cancel to tell a queue that ran out from a token that
        // cancelled.
        m_queueEnded = !source;
        if (!source) {
            if (m_onCancel)
                m_onCancel();
            throw OdEdCancel();
        }
        // Set beforehand so that a token whose parser leaves the result alone counts as no answer,
        // and the loop goes on.
        OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
        {
            // The mark must cover ProcessToken and nothing more: a prompt started by the token
            // finds its source through it, and it has to be gone before the result is judged.
            const CHmExecutionContextImpl::AnsweringToken answering(source);
            source->ProcessToken(token.get(), result);
        }
        // A null result is an error for the command and is not asked for again.
        if (result.isNull())
            throw OdError(eInvalidInput);
        // Left out while getFilePath waits for a name, so the name arrives as the parser gave it.
        if (!m_fileNameWanted)
            HmAnswerWithLetters(result.get(), source);
        // Set before the result is judged, so an item without text, a cancel for one, clears the
        // text of the answer before it.
        m_lastInputText =
            IsStringItem(result.get()) ? CHmString(result->getString().qString().trimmed()) : CHmString();
        switch (result->restype()) {
        case OdResBuf::kRtNone:
        case OdResBuf::kRtError:
            // A transparent command or a LISP expression ran (and may have
            // failed, which is its own business): ask again.
            continue;
        case OdResBuf::kRtCancel:
            if (m_onCancel)
                m_onCancel();
            throw OdEdCancel();
        default:
            // Counts items that are handed to a prompt; tokens that merely ran something are not
            // included.
            ++m_answers;
            return result;
        }
    }
}

// Leaves by throwing when the text is a keyword and returns quietly when it is not. Callers run it
// before they read a number or a point, so a keyword wins over a value spelled the same. Empty
// text is passed over, since Enter is the caller's to handle.
void CHmTokenUserIO::CheckKeyword(const OdString& keywords, const QString& text) const
{
    if (keywords.isEmpty() || text.isEmpty())
        return;
    const std::vector<OdEdKeywordPair> pairs = odedParseKeywords(keywords);
    const int index = odedFindKeyword(pairs, OdString(text));
    // The global name goes out with the index, whichever spelling of the keyword was matched.
    if (index >= 0)
        throw OdEdKeyword(index, pairs[size_t(index)].globalName);
}

bool CHmTokenUserIO::ParseReal(const QString& text, double& value)
{
    bool ok = false;
    // The C locale fixes the decimal point, so "2.5" reads the same under each user locale. Words
    // such as "inf" and "nan" can convert, which is why the finite test follows. The value may be
    // overwritten even when false is returned.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

// Reads "x,y", "x,y,z" and "distance<direction", each from the origin or, after "@", from the last
// point. From (10,5,0), "@2,3" gives (12,8,0) and "@" alone gives (10,5,0). The point is written
// only on success.
bool CHmTokenUserIO::ParsePoint(const QString& given, const OdGePoint3d& lastPoint, OdGePoint3d& point,
                                const OdDbDatabase* units)
{
    QString text = given.trimmed();
    const bool relative = text.startsWith(QLatin1Char('@'));
    if (relative)
        text.remove(0, 1);
    // Absolute input uses the origin as its base, so the sums below serve both kinds. Two numbers
    // after "@" keep the last point's z, while without "@" z is 0.
    const OdGePoint3d base = relative ? lastPoint : OdGePoint3d();
    if (relative && text.isEmpty()) {
        point = lastPoint;
        return true;
    }
    // Looked for before the commas: a "<" makes the text polar, with the distance on its left and
    // the direction on its right.
    const int angleAt = int(text.indexOf(QLatin1Char('<')));
    if (angleAt >= 0) {
        double distance = 0.0;
        double radians = 0.0;
        if (!ParseReal(text.left(angleAt), distance)
            || !CHmPropertyUnits::ParseDirection(units, text.mid(angleAt + 1), radians))
            return false;
        point = OdGePoint3d(base.x + distance * std::cos(radians), base.y + distance * std::sin(radians), base.z);
        return true;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    // A single number is not a point, nor are four. An empty part, as in "1,,2", fails in
    // ParseReal below.
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < parts.size(); ++i)
        if (!ParseReal(parts[i], values[i]))
            return false;
    point = OdGePoint3d(base.x + values[0], base.y + values[1], base.z + values[2]);
    return true;
}

void CHmTokenUserIO::AddInputContextReactor(CHmInputContextReactor* reactor)
{
    // Null and reactors already listed are passed over, so a reactor hears an event once however
    // often it was added.
    if (reactor && !HasInputContextReactor(reactor))
        m_reactors.push_back(reactor);
}

void CHmTokenUserIO::RemoveInputContextReactor(CHmInputContextReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

bool CHmTokenUserIO::HasInputContextReactor(const CHmInputContextReactor* reactor) const
{
    return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

// Tells the reactors which selection option was used and with which points, so that the step can
// be recorded. It runs over a copy and checks registration before each call, as a reactor may
// remove itself or another meanwhile.
void CHmTokenUserIO::TellInteraction(int mode, const std::vector<OdGePoint3d>& points)
{
    OdArray<OdGePoint3d> given;
    for (const OdGePoint3d& point : points)
        given.append(point);
    const std::vector<CHmInputContextReactor*> listeners = m_reactors;
    for (CHmInputContextReactor* reactor : listeners)
        if (HasInputContextReactor(reactor))
            reactor->SelectionInteraction(mode, given);
}

// Returns a position in the keyword list. Reactors and the history get the keyword's global name
// instead.
int CHmTokenUserIO::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int,
                               OdEdInputTracker*)
{
    const std::vector<OdEdKeywordPair> pairs = odedParseKeywords(keywords);
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kKeywordInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetKeyword,
                    &CHmInputContextReactor::EndGetKeyword,
                    [&] { return KeywordValue(prompt, keywords, defaultIndex); },
                    [&](int index) {
                        return index >= 0 && index < int(pairs.size()) ? CHmString(pairs[size_t(index)].globalName)
                                                                       : CHmString();
                    });
    // An index outside the list is recorded as an empty string.
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtString, value >= 0 && value < int(pairs.size()) ? pairs[size_t(value)].globalName : OdString()));
}

// Here a matched keyword is the value and is returned, where the other requests throw it as
// OdEdKeyword.
int CHmTokenUserIO::KeywordValue(const OdString& prompt, const OdString& keywords, int defaultIndex)
{
    const std::vector<OdEdKeywordPair> pairs = odedParseKeywords(keywords);
    for (;;) {
        const QString text = TextOf(Next(prompt).get());
        // Enter takes the default when its index lies in the list. An index such as -1 means there
        // is no default, and Enter then throws OdEdEmptyInput. An item that is not text has empty
        // text and is treated alike.
        if (text.isEmpty() && defaultIndex >= 0 && defaultIndex < int(pairs.size()))
            return defaultIndex;
        if (text.isEmpty())
            throw OdEdEmptyInput();
        const int index = odedFindKeyword(pairs, OdString(text));
        if (index >= 0)
            return index;
        Invalid(Tr("Invalid option keyword."));
    }
}

int CHmTokenUserIO::getInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
                           OdEdInputTracker*)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kIntegerInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetInteger,
                    &CHmInputContextReactor::EndGetInteger,
                    [&] { return IntValue(options, defaultValue, keywords, prompt); },
                    [](int value) { return int32_t(value); });
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value)));
}

int CHmTokenUserIO::IntValue(int options, int defaultValue, const OdString& keywords, const OdString& prompt)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        // An integer item is returned at once; the refuse options are tested on typed text.
        if (answer->restype() == OdResBuf::kRtInt16 || answer->restype() == OdResBuf::kRtInt32)
            return answer->getInt32();
        const QString text = TextOf(answer.get());
        // The default is returned without the zero and negative tests. When empty input is
        // refused, the empty text fails to convert below and the prompt asks again.
        if (text.isEmpty() && IsStringItem(answer.get()) && !(options & OdEd::kInpRefuseEmpty))
            return defaultValue;
        CheckKeyword(keywords, text);
        bool ok = false;
        // Fails for "2.5" and for a number too large for an int, and both lead to the message and
        // a new question.
        const int value = text.toInt(&ok);
        if (ok && !((options & OdEd::kInpRefuseZero) && value == 0)
            && !((options & OdEd::kInpRefuseNegative) && value < 0))
            return value;
        Invalid(Tr("Requires an integer value."));
    }
}

double CHmTokenUserIO::getReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                               OdEdInputTracker*)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kRealInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetReal, &CHmInputContextReactor::EndGetReal,
                    [&] { return RealValue(options, defaultValue, keywords, prompt); }, &Same<double>);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

// Shared by getReal, getDist and getAngle, which differ in their events, history kind and units.
double CHmTokenUserIO::RealValue(int options, double defaultValue, const OdString& keywords, const OdString& prompt)
{
    for (;;) {
        // Must come before the switch, which would return such a value as a valid number.
        OdResBufPtr answer = Next(prompt);
        // Infinity or not-a-number from a program is refused as typed.
        if (HmIsNonFiniteAnswer(answer.get())) {
            Invalid(Tr("Requires a number."));
            continue;
        }
        switch (answer->restype()) {
        case OdResBuf::kRtDouble:
        case OdResBuf::kRtAngle:
            return answer->getDouble();
        // Whole numbers are accepted and widened, so 3 answers as 3.0.
        case OdResBuf::kRtInt16:
        case OdResBuf::kRtInt32:
            return answer->getInt32();
        default:
            break;
        }
        const QString text = TextOf(answer.get());
        // Enter gives the default unchecked unless empty input is refused. The item must be text,
        // as other items have empty text too.
        if (text.isEmpty() && IsStringItem(answer.get()) && !(options & OdEd::kInpRefuseEmpty))
            return defaultValue;
        CheckKeyword(keywords, text);
        double value = 0.0;
        if (ParseReal(text, value) && !((options & OdEd::kInpRefuseZero) && value == 0.0)
            && !((options & OdEd::kInpRefuseNegative) && value < 0.0))
            return value;
        Invalid(Tr("Requires a number."));
    }
}

OdString CHmTokenUserIO::getString(const OdString& prompt, int options, const OdString& defaultValue,
                                   const OdString& keywords, OdEdInputTracker*)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kStringInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetString,
                    &CHmInputContextReactor::EndGetString,
                    [&] { return StringValue(options, defaultValue, keywords, prompt); },
                    [](const OdString& value) { return CHmString(value); });
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtString, value));
}

OdString CHmTokenUserIO::StringValue(int options, const OdString& defaultValue, const OdString& keywords,
                                     const OdString& prompt)
{
    // Asks once and does not loop: any text will do, so there is nothing to refuse. Arbitrary text
    // asks for the whole line, so that blanks inside it do not split the answer.
    OdResBufPtr answer = Next(prompt, (options & OdEd::kInpArbitraryText) != 0);
    // An item that is not text gives an empty string and not the default.
    if (!IsStringItem(answer.get()))
        return OdString();
    QString text = answer->getString().qString();
    // Arbitrary text keeps its outer blanks, so a single blank is an answer there, while for plain
    // input it is trimmed away and takes the default.
    if (!(options & OdEd::kInpArbitraryText))
        text = text.trimmed();
    if (text.isEmpty())
        return defaultValue;
    // Keywords are compared without outer blanks, though the text returned below keeps them.
    CheckKeyword(keywords, text.trimmed());
    return OdString(text);
}

void CHmTokenUserIO::putString(const OdString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), m_document);
}

std::shared_ptr<OdCmColor> CHmTokenUserIO::getCmColor(const OdString& prompt, int, const OdCmColor* defaultValue,
                                                     const OdString& keywords, OdEdInputTracker*)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kColorInput, keywords);
    // Reactors and the history get the colour index alone; the caller gets the whole colour
    // object.
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetColor, &CHmInputContextReactor::EndGetColor,
                    [&] { return ColorValue(defaultValue, keywords, prompt); },
                    [](const std::shared_ptr<OdCmColor>& color) {
                        return color ? int32_t(color->colorIndex()) : int32_t(0);
                    });
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value ? value->colorIndex() : 0)));
}

std::shared_ptr<OdCmColor> CHmTokenUserIO::ColorValue(const OdCmColor* defaultValue, const OdString& keywords,
                                                     const OdString& prompt)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        const QString text = TextOf(answer.get());
        // A new object each round, so the default is copied into it and the caller's own colour is
        // not shared.
        auto color = std::make_shared<OdCmColor>();
        if (text.isEmpty() && defaultValue) {
            *color = *defaultValue;
            return color;
        }
        // Comes before the colour is read, so a keyword of the command hides a colour written the
        // same way.
        CheckKeyword(keywords, text);
        if (const std::optional<OdInt16> index = HmParseColor(text)) {
            color->setColorIndex(*index);
            return color;
        }
        Invalid(Tr("Requires a colour number from 0 to 256."));
    }
}

OdString CHmTokenUserIO::getFilePath(const OdString& prompt, int options, const OdString& dialogCaption,
                                     const OdString& defaultExtension, const OdString& fileName,
                                     const OdString& filter, const OdString& keywords, OdEdInputTracker* tracker)
{
    // Without a document there is no command line to wait at: a name not
    // given with the command comes from the dialog or not at all.
    m_fileDialogFilter = -1;
    // Queued input goes before the dialog: a name that came with the command is read as text even
    // when the user prefers dialogs.
    const bool dialog = HmFileDialogPreferred() && !HmHasQueuedInput(m_document);
    if (!dialog) {
        struct Wanted
        {
            // The old value is put back on a throw as well, and a request inside another one
            // leaves the outer one's flag standing.
            bool& flag;
            bool before;
            explicit Wanted(bool& f) : flag(f), before(f) { flag = true; }
            ~Wanted() { flag = before; }
        } wanted(m_fileNameWanted);
        // getString opens its own record and sends its own string events, so a typed name is not
        // announced as a file name request. The record and the events below belong to the dialog.
        const OdString given = getString(prompt, OdEd::kInpArbitraryText, fileName, keywords, tracker);
        // Text that asks for the dialog is not a name: control falls through to the dialog part.
        if (!HmAsksForFileDialog(given.qString()))
            return given;
    }
    // No dialog can be shown, so there is no way left to get a name, and the request ends as a
    // cancel does in Next.
    if (!HmFileDialogPossible(m_document)) {
        if (m_onCancel)
            m_onCancel();
        throw OdEdCancel();
    }
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kStringInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetFileName,
                                &CHmInputContextReactor::EndGetFileName,
                                [&] {
                                    CHmFileDialogRequest request =
                                        HmFileDialogRequestOf(options, dialogCaption.qString(),
                                                              defaultExtension.qString(), fileName.qString(),
                                                              filter.qString());
                                    QString name;
                                    // The dialog's code decides the way out: 5100 goes on with the
                                    // name, -5002 cancels, and each other code is an error.
                                    const int code = HmAskFileName(request, name);
                                    if (code == -5002) {
                                        if (m_onCancel)
                                            m_onCancel();
                                        throw OdEdCancel();
                                    }
                                    if (code != 5100)
                                        throw OdError(OdString(u"error in getFilePath()"));
                                    // The dialog does not pass through Next, so the answer is
                                    // counted here.
                                    ++m_answers;
                                    // Read after the dialog has closed. For a typed name the -1
                                    // set at the start remains.
                                    m_fileDialogFilter = request.filterIndex;
                                    return OdString(name);
                                },
                                [](const OdString& name) { return CHmString(name); });
    // Does what Next does for typed input, so the last input text is the name in both cases.
    m_lastInputText = CHmString(value);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtString, value));
}

OdGePoint3d CHmTokenUserIO::getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                     const OdString& keywords, OdEdPointTracker* tracker)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kPointInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetPoint, &CHmInputContextReactor::EndGetPoint,
                    [&] { return PointValue(prompt, options, defaultValue, keywords, tracker); },
                    &Same<OdGePoint3d>);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtPoint3d, value));
}

// Called by getPoint and also by SelectionValue for window corners, which therefore cause no point
// events and no record of their own.
OdGePoint3d CHmTokenUserIO::PointValue(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                       const OdString& keywords, OdEdPointTracker* tracker)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        OdGePoint3d point;
        bool ok = false;
        // The point stays unread here, which leads to the message and a new question.
        if (HmIsNonFiniteAnswer(answer.get())) {
            // Infinity or not-a-number from a program: refused as typed.
        } else if (answer->restype() == OdResBuf::kRtPoint3d || answer->restype() == OdResBuf::kRtPoint2d) {
            point = answer->getPoint3d();
            ok = true;
        } else {
            const QString text = TextOf(answer.get());
            // Enter gives the default if there is one and otherwise throws OdEdEmptyInput. If
            // empty input is refused, the empty text fails in ParsePoint and the prompt asks
            // again. A default returned here moves neither the last point nor the tracker.
            if (text.isEmpty() && IsStringItem(answer.get())) {
                if (defaultValue)
                    return *defaultValue;
                if (!(options & OdEd::kInpRefuseEmpty))
                    throw OdEdEmptyInput();
            }
            CheckKeyword(keywords, text);
            ok = ParsePoint(text, m_lastPoint, point, Database());
            // With this option, text that is neither a keyword nor a point goes to the command,
            // which reads it itself. Empty text is held back, so it is asked for again.
            if (!ok && !text.isEmpty() && (options & OdEd::kInpThrowOther))
                throw OdEdOtherInput(OdString(text));
        }
        if (ok) {
            // The base for the next "@" input, in later requests too: after "1,1", "@2,0" gives
            // (3,1,0).
            m_lastPoint = point;
            if (tracker)
                tracker->setValue(point);
            return point;
        }
        Invalid(Tr("Invalid point."));
    }
}

double CHmTokenUserIO::getAngle(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                                OdEdInputTracker*)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kAngleInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetAngle, &CHmInputContextReactor::EndGetAngle,
                    [&] { return RealValue(options, defaultValue * 180.0 / M_PI, keywords, prompt) * M_PI / 180.0; },
                    &Same<double>);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtAngle, value));
}

double CHmTokenUserIO::getDist(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                               OdEdInputTracker*)
{
    CHmPromptRecord record(m_document, CHmCommandsHistoryImpl::kDistanceInput, keywords);
    const auto value = Prompted(this, m_reactors, &CHmInputContextReactor::BeginGetDistance,
                    &CHmInputContextReactor::EndGetDistance,
                    [&] { return RealValue(options, defaultValue, keywords, prompt); }, &Same<double>);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

void CHmTokenUserIO::PickAt(const OdGePoint3d& point, OdDbSelectionSet& selection) const
{
    OdDbDatabase* database = Database();
    if (!database)
        return;
    // The nearest curve through the point (within rounding), in model space.
    constexpr double kPickTolerance = 1e-6;
    // Starting at the tolerance shuts out curves farther than 1e-6 from the point. Each hit then
    // narrows the limit to its own distance.
    double nearest = kPickTolerance;
    OdDbObjectId found;
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        // Entities that are not curves cannot be picked by a point, nor can a curve that fails to
        // give a closest point.
        OdDbCurvePtr curve = OdDbCurve::cast(it->entity().get());
        OdGePoint3d onEntity;
        if (curve.isNull() || curve->getClosestPointTo(point, onEntity) != eOk)
            continue;
        const double distance = onEntity.distanceTo(point);
        // Equal distances pass too, so of two curves through the same point the later one in the
        // block is taken.
        if (distance <= nearest) {
            nearest = distance;
            found = it->objectId();
        }
    }
    // No hit leaves the selection as it is, and an entity picked twice is not added again.
    if (!found.isNull() && !selection.isMember(found))
        selection.append(found);
}

OdSelectionSetPtr CHmTokenUserIO::previousSelection()
{
    // Null until a selection has been completed. The pointer shares the kept set and does not copy
    // it.
    return OdSelectionSetPtr(m_previous.get());
}

OdDbSelectionSetPtr CHmTokenUserIO::select(const OdString& prompt, int, const OdDbSelectionSet* defaultValue,
                                           const OdString& keywords, OdEdInputTracker*)
{
    // Opens no CHmPromptRecord: the steps of a selection reach the reactors one by one through
    // TellInteraction.
    return Prompted(this, m_reactors, &CHmInputContextReactor::BeginSSGet, &CHmInputContextReactor::EndSSGet,
                    [&] { return SelectionValue(prompt, defaultValue, keywords); },
                    [](const OdDbSelectionSetPtr& selection) { return static_cast<OdSelectionSet*>(selection.get()); });
}

// Collects entities over as many answers as come, until an Enter or the end of queued input closes
// the set. A keyword, or an Enter at a corner prompt, throws and drops what was gathered so far.
OdDbSelectionSetPtr CHmTokenUserIO::SelectionValue(const OdString& prompt, const OdDbSelectionSet* defaultValue,
                                                   const OdString& keywords)
{
    OdDbDatabase* database = Database();
    OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(database);
    // Without a drawing the empty set is returned and nothing is asked.
    if (!database)
        return selection;
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
    // The ids are read anew at each use, so entities made by a command that ran during the prompt
    // are included.
    auto entities = [&]() {
        OdDbObjectIdArray ids;
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            ids.push_back(it->objectId());
        return ids;
    };
    for (;;) {
        OdResBufPtr answer;
        try {
            answer = Next(prompt);
        } catch (const OdEdCancel&) {
            // Queued input that ends after a pick (the idle mouse's click)
            // ends the selection as Enter would; with nothing selected it
            // cancels.
            if (selection->numEntities() == 0 || !m_queueEnded)
                throw;
            break;
        }
        if (answer->restype() == OdResBuf::kRtEntName) {
            selection->append(answer->getObjectId());
            continue;
        }
        if (answer->restype() == OdResBuf::kRtPickSet) {
            // A pick set is unpacked into ids. One that gives none is passed over and the prompt
            // goes on.
            OdDbObjectIdArray given;
            if (odGetSelectionSetIds(answer->getPickSet().get(), given))
                selection->append(given);
            continue;
        }
        // Upper case makes the option names below independent of how they were typed.
        const QString text = TextOf(answer.get()).toUpper();
        OdGePoint3d picked;
        if (answer->restype() == OdResBuf::kRtPoint3d || answer->restype() == OdResBuf::kRtPoint2d) {
            // A point picks what lies under it and leaves the last point where it was, as does a
            // typed point further down.
            PickAt(answer->getPoint3d(), *selection);
            continue;
        }
        // Enter ends the selection, even an empty one.
        if (text.isEmpty())
            break;
        // The command's keywords come before points and options, so a keyword "L" would hide the
        // option for the last entity.
        CheckKeyword(keywords, text);
        if (ParsePoint(text, m_lastPoint, picked, Database())) {
            PickAt(picked, *selection);
            continue;
        }
        // One leading underscore is dropped, so "_W" and "W" are the same option.
        QString option = text.startsWith(QLatin1Char('_')) ? text.mid(1) : text;
        if (option == QLatin1String("WINDOW"))
            option = QStringLiteral("W");
        else if (option == QLatin1String("CWINDOW") || option == QLatin1String("CROSSING"))
            option = QStringLiteral("C");
        if (option == QLatin1String("L") || option == QLatin1String("LAST")) {
            TellInteraction(8, {});
            // The last entity is the last one met in model space; an empty drawing adds nothing.
            const OdDbObjectIdArray ids = entities();
            if (!ids.empty())
                selection->append(ids.last());
        } else if (option == QLatin1String("ALL")) {
            TellInteraction(7, {});
            selection->append(entities());
        } else if (option == QLatin1String("P") || option == QLatin1String("PREVIOUS")) {
            TellInteraction(10, {});
            // The caller's default set stands in while no earlier selection exists. With neither,
            // nothing is added and the prompt goes on.
            if (m_previous)
                selection->append(m_previous->objectIdArray());
            else if (defaultValue)
                selection->append(defaultValue->objectIdArray());
        } else if (option == QLatin1String("W") || option == QLatin1String("C")) {
            // The corners have no default, so Enter at either throws OdEdEmptyInput and ends the
            // whole request. The first corner becomes the last point, which lets the second be
            // typed as "@4,3".
            const OdGePoint3d first =
                PointValue(OdString(Tr("Specify first corner: ")), 0, nullptr, OdString(), nullptr);
            const OdGePoint3d second =
                PointValue(OdString(Tr("Specify opposite corner: ")), 0, nullptr, OdString(), nullptr);
            // Replayed as "_WINDOW" or "_CWINDOW" with the two corners.
            TellInteraction(option == QLatin1String("W") ? 2 : 3, {first, second});
            // The corners may come in any order: (5,1) and (2,4) give x from 2 to 5 and y from 1
            // to 4.
            const double minX = std::min(first.x, second.x), maxX = std::max(first.x, second.x);
            const double minY = std::min(first.y, second.y), maxY = std::max(first.y, second.y);
            for (const OdDbObjectId& id : entities()) {
                OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
                OdGeExtents3d extents;
                // An entity without extents, an empty one perhaps, cannot be compared and is left
                // out.
                if (entity.isNull() || entity->getGeomExtents(extents) != eOk)
                    continue;
                // The whole box must lie in the window, edges included. With a window from 0 to
                // 10, a box from 8 to 12 is not inside but does touch.
                const bool inside = extents.minPoint().x >= minX && extents.maxPoint().x <= maxX
                                    && extents.minPoint().y >= minY && extents.maxPoint().y <= maxY;
                // Compares boxes and not the geometry itself, so a slanted line may be taken
                // although just its box reaches into the window.
                const bool touches = extents.maxPoint().x >= minX && extents.minPoint().x <= maxX
                                     && extents.maxPoint().y >= minY && extents.minPoint().y <= maxY;
                if (option == QLatin1String("W") ? inside : touches)
                    selection->append(id);
            }
        } else {
            // What was selected so far is kept, and the prompt asks again.
            Invalid(Tr("Invalid selection."));
        }
    }
    // Reached only when the selection ends normally, so a cancel or a keyword leaves the older set
    // for "P". The kept set is the same object the caller receives.
    m_previous = selection;
    return selection;
}
