/*
 * Answers the prompts of commands from a queue prepared in advance, in place of a user. The add
 * methods append answers and return the object, so calls can be chained; requests take them in the
 * same order through next(), which also logs the prompt and turns cancels and keywords into
 * exceptions. A request then accepts the kinds of answer it can use and raises an error for the
 * rest. The answer is used up either way, so the queue must match the order of the prompts
 * exactly.
 */
#include "drawing/OdEdQueuedUserIO.h"

#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <cmath>

namespace {

// Declared noreturn so that methods with a result can end with this call. For "getInt" the message
// is "error in getInt()".
[[noreturn]] void failRequest(const char* request)
{
    throw OdError(OdString("error in ") + OdString(request) + OdString("()"));
}

} // namespace

OdEdQueuedUserIOPtr OdEdQueuedUserIO::createObject(const OdDbDatabase* database)
{
    return OdRxObjectImpl<OdEdQueuedUserIO>::createObject(database);
}

OdEdQueuedUserIO::OdEdQueuedUserIO(const OdDbDatabase* database) : m_database(database) {}

OdEdQueuedUserIO& OdEdQueuedUserIO::enqueue(Answer answer)
{
    m_answers.push_back(std::move(answer));
    return *this;
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addInt(int value)
{
    Answer answer(Answer::kInt);
    answer.intValue = value;
    return enqueue(std::move(answer));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addReal(double value)
{
    Answer answer(Answer::kReal);
    answer.realValue = value;
    return enqueue(std::move(answer));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addText(const OdString& text)
{
    Answer answer(Answer::kText);
    answer.text = text;
    return enqueue(std::move(answer));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addPoint(const OdGePoint3d& point)
{
    Answer answer(Answer::kPoint);
    answer.point = point;
    return enqueue(std::move(answer));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addSelection(const OdDbObjectIdArray& ids)
{
    Answer answer(Answer::kSelection);
    answer.ids = ids;
    return enqueue(std::move(answer));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addColor(std::shared_ptr<OdCmColor> color)
{
    Answer answer(Answer::kColor);
    answer.color = std::move(color);
    return enqueue(std::move(answer));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addEnter()
{
    return enqueue(Answer(Answer::kEnter));
}

OdEdQueuedUserIO& OdEdQueuedUserIO::addCancel()
{
    return enqueue(Answer(Answer::kCancel));
}

// Takes the front answer without a prompt, keyword matching or exceptions. An answer of another
// kind is removed as well, even a cancel, and the result is then false with text left unchanged.
bool OdEdQueuedUserIO::takeText(OdString& text)
{
    if (m_answers.empty())
        return false;
    const bool isText = m_answers.front().kind == Answer::kText;
    if (isText)
        text = m_answers.front().text;
    m_answers.pop_front();
    return isText;
}

OdEdQueuedUserIO::Answer OdEdQueuedUserIO::next(const OdString& prompt, const OdString& keywords)
{
    // Logged before anything can throw, so the list also shows the prompts that were cancelled or
    // found no answer.
    m_prompts.push_back(prompt);
    // Running out of answers acts as a cancel, which ends a command that asks more than was
    // prepared instead of leaving it waiting.
    if (m_answers.empty())
        throw OdEdCancel();
    Answer answer = std::move(m_answers.front());
    // Removed before the checks below, so a cancel or keyword is consumed and the next request
    // sees the answer after it.
    m_answers.pop_front();
    if (answer.kind == Answer::kCancel)
        throw OdEdCancel();
    if (answer.kind == Answer::kText) {
        const std::vector<OdEdKeywordPair> list = odedParseKeywords(keywords);
        const int index = odedFindKeyword(list, answer.text);
        // Index 0 is a valid match; a negative one means the text is no keyword, and it goes back
        // to the request as plain text.
        if (index >= 0)
            throw OdEdKeyword(index, list[size_t(index)].globalName);
    }
    return answer;
}

int OdEdQueuedUserIO::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int,
                                 OdEdInputTracker*)
{
    // The usual result arrives as an exception: next() throws OdEdKeyword for text that matches
    // the list, and the handler turns it into the index. OdEdCancel is not caught and reaches the
    // caller.
    try {
        const Answer answer = next(prompt, keywords);
        if (answer.kind == Answer::kEnter) {
            const int count = int(odedParseKeywords(keywords).size());
            // Enter picks the default only if it lies within the list. With three keywords, a
            // default of 2 gives 2, while 3 gives -1.
            return defaultIndex >= 0 && defaultIndex < count ? defaultIndex : -1;
        }
    } catch (const OdEdKeyword& keyword) {
        return keyword.keywordIndex();
    }
    failRequest("getKeyword");
}

int OdEdQueuedUserIO::getInt(const OdString& prompt, int, int defaultValue, const OdString& keywords,
                             OdEdInputTracker*)
{
    const Answer answer = next(prompt, keywords);
    if (answer.kind == Answer::kInt)
        return answer.intValue;
    if (answer.kind == Answer::kEnter)
        return defaultValue;
    // There is no conversion between kinds: a real answer is not rounded, and the text "5" is not
    // read as a number.
    failRequest("getInt");
}

// Common path of the real, angle and distance requests. The two "From" variants pass a base point
// and a function that turns a point answer into a number; the others leave these out and so refuse
// points.
double OdEdQueuedUserIO::realAnswer(const OdString& prompt, double defaultValue, const OdString& keywords,
                                    const char* request, const OdGePoint3d* base,
                                    double (*measure)(const OdGePoint3d& from, const OdGePoint3d& to))
{
    const Answer answer = next(prompt, keywords);
    switch (answer.kind) {
    case Answer::kPoint:
        if (!base || !measure)
            failRequest(request);
        return measure(*base, answer.point);
    case Answer::kReal:
        return answer.realValue;
    case Answer::kInt:
        // Whole numbers are accepted too and widened, so addInt(2) answers a distance request with
        // 2.0.
        return answer.intValue;
    case Answer::kEnter:
        return defaultValue;
    default:
        // Reached by text that matched no keyword, selections and colors; a cancel has already
        // been thrown by next().
        failRequest(request);
    }
}

double OdEdQueuedUserIO::getReal(const OdString& prompt, int, double defaultValue, const OdString& keywords,
                                 OdEdInputTracker*)
{
    return realAnswer(prompt, defaultValue, keywords, "getReal");
}

double OdEdQueuedUserIO::getAngle(const OdString& prompt, int, double defaultValue, const OdString& keywords,
                                  OdEdInputTracker*)
{
    return realAnswer(prompt, defaultValue, keywords, "getAngle");
}

double OdEdQueuedUserIO::getDist(const OdString& prompt, int, double defaultValue, const OdString& keywords,
                                 OdEdInputTracker*)
{
    return realAnswer(prompt, defaultValue, keywords, "getDist");
}

double OdEdQueuedUserIO::getAngleFrom(const OdGePoint3d& basePoint, const OdString& prompt, int,
                                      double defaultValue, const OdString& keywords, OdEdInputTracker*)
{
    return realAnswer(prompt, defaultValue, keywords, "getAngle", &basePoint,
                      [](const OdGePoint3d& from, const OdGePoint3d& to) {
                          // Measured in the XY plane, z being ignored. atan2 gives -π to π, and
                          // negative results are moved up a full turn: from (0,0) to (0,-1) it
                          // gives -π/2, which becomes 3π/2, about 4.712.
                          const double angle = std::atan2(to.y - from.y, to.x - from.x);
                          return angle < 0.0 ? angle + 2.0 * M_PI : angle;
                      });
}

double OdEdQueuedUserIO::getDistFrom(const OdGePoint3d& basePoint, const OdString& prompt, int, double defaultValue,
                                     const OdString& keywords, OdEdInputTracker*)
{
    return realAnswer(prompt, defaultValue, keywords, "getDist", &basePoint,
                      [](const OdGePoint3d& from, const OdGePoint3d& to) { return from.distanceTo(to); });
}

OdString OdEdQueuedUserIO::getString(const OdString& prompt, int, const OdString& defaultValue,
                                     const OdString& keywords, OdEdInputTracker*)
{
    const Answer answer = next(prompt, keywords);
    if (answer.kind == Answer::kText)
        return answer.text;
    if (answer.kind == Answer::kEnter)
        return defaultValue;
    failRequest("getString");
}

void OdEdQueuedUserIO::putString(const OdString& text)
{
    m_output.push_back(text);
}

std::shared_ptr<OdCmColor> OdEdQueuedUserIO::getCmColor(const OdString& prompt, int, const OdCmColor*,
                                                        const OdString& keywords, OdEdInputTracker*)
{
    // Enter is not accepted here, because the default color is ignored; a color has to be queued
    // explicitly.
    const Answer answer = next(prompt, keywords);
    if (answer.kind == Answer::kColor)
        return answer.color;
    failRequest("getCmColor");
}

OdString OdEdQueuedUserIO::getFilePath(const OdString& prompt, int, const OdString&, const OdString&,
                                       const OdString& fileName, const OdString&, const OdString& keywords,
                                       OdEdInputTracker*)
{
    const Answer answer = next(prompt, keywords);
    if (answer.kind == Answer::kText)
        return answer.text;
    // Enter accepts the file name suggested by the caller, which is returned as given.
    if (answer.kind == Answer::kEnter)
        return fileName;
    failRequest("getFilePath");
}

// The one request here that reads its options: with kInpThrowOther set, text that is no keyword is
// thrown as OdEdOtherInput for the caller to interpret; without it, such text is an error. Enter
// gives the default, or the origin when there is none.
OdGePoint3d OdEdQueuedUserIO::getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                       const OdString& keywords, OdEdPointTracker* tracker)
{
    const Answer answer = next(prompt, keywords);
    OdGePoint3d point;
    if (answer.kind == Answer::kPoint)
        point = answer.point;
    else if (answer.kind == Answer::kEnter)
        point = defaultValue ? *defaultValue : OdGePoint3d::kOrigin;
    else if (answer.kind == Answer::kText && (options & OdEd::kInpThrowOther))
        throw OdEdOtherInput(answer.text);
    else
        failRequest("getPoint");
    // Reached only with a valid point, so the tracker hears nothing of cancelled or failed
    // requests.
    if (tracker)
        tracker->setValue(point);
    return point;
}

OdDbSelectionSetPtr OdEdQueuedUserIO::select(const OdString& prompt, int, const OdDbSelectionSet*,
                                             const OdString& keywords, OdEdInputTracker*)
{
    const Answer answer = next(prompt, keywords);
    if (answer.kind != Answer::kSelection && answer.kind != Answer::kEnter)
        failRequest("select");
    // Enter carries no ids, so it yields an empty selection set, not a null pointer. The set is
    // created for the database passed to the constructor.
    OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(m_database);
    selection->append(answer.ids);
    return selection;
}
