#pragma once

// A user-input object that answers every request from a queue of answers given
// beforehand: for tests of commands and for commands run from a list.
//
// Each request records its prompt and takes the next answer:
// - a text that names a keyword of the request: getKeyword returns its index,
//   every other request raises OdEdKeyword (index, global name);
// - a cancel, or an empty queue: OdEdCancel;
// - Enter: the request's default (getKeyword: the default index when it is
//   valid, else -1; getPoint without a default: the origin; select: an empty
//   set; getCmColor has no default to give and fails);
// - a value of the request's kind: returned (an integer also answers the
//   real, distance and angle requests);
// - a text at getPoint with OdEd::kInpThrowOther: OdEdOtherInput;
// - anything else: OdError with the request's text ("error in getInt()" ...).

#include "drawing/OdEdUserIO.h"

#include <deque>
#include <memory>
#include <vector>

class OdEdQueuedUserIO : public OdDbUserIO
{
public:
    // database: the drawing whose selection sets select() makes (borrowed).
    static OdSmartPtr<OdEdQueuedUserIO> createObject(const OdDbDatabase* database = nullptr);
    explicit OdEdQueuedUserIO(const OdDbDatabase* database = nullptr);

    OdEdQueuedUserIO& addInt(int value);
    OdEdQueuedUserIO& addReal(double value);
    OdEdQueuedUserIO& addText(const OdString& text);
    OdEdQueuedUserIO& addPoint(const OdGePoint3d& point);
    OdEdQueuedUserIO& addSelection(const OdDbObjectIdArray& ids);
    OdEdQueuedUserIO& addColor(std::shared_ptr<OdCmColor> color);
    OdEdQueuedUserIO& addEnter();
    OdEdQueuedUserIO& addCancel();

    size_t pendingCount() const { return m_answers.size(); }
    // Between requests, for a caller that reads command names from the same
    // queue: takes the next answer and gives its text when it is a text
    // (true); any other answer is dropped (false), as is nothing on an empty
    // queue.
    bool takeText(OdString& text);
    // Every prompt asked, in order.
    const std::vector<OdString>& prompts() const { return m_prompts; }
    // Every text given to putString, in order.
    const std::vector<OdString>& output() const { return m_output; }

    int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int options,
                   OdEdInputTracker* tracker) override;
    int getInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
               OdEdInputTracker* tracker) override;
    double getReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                   OdEdInputTracker* tracker) override;
    OdString getString(const OdString& prompt, int options, const OdString& defaultValue,
                       const OdString& keywords, OdEdInputTracker* tracker) override;
    void putString(const OdString& text) override;
    std::shared_ptr<OdCmColor> getCmColor(const OdString& prompt, int options, const OdCmColor* defaultValue,
                                          const OdString& keywords, OdEdInputTracker* tracker) override;
    OdString getFilePath(const OdString& prompt, int options, const OdString& dialogCaption,
                         const OdString& defaultExtension, const OdString& fileName, const OdString& filter,
                         const OdString& keywords, OdEdInputTracker* tracker) override;
    OdGePoint3d getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                         const OdString& keywords, OdEdPointTracker* tracker) override;
    double getAngle(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                    OdEdInputTracker* tracker) override;
    double getDist(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                   OdEdInputTracker* tracker) override;
    // A point answers these with its distance from the base point, and with
    // the direction from the base point to it (radians from the x axis).
    double getAngleFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options, double defaultValue,
                        const OdString& keywords, OdEdInputTracker* tracker) override;
    double getDistFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options, double defaultValue,
                       const OdString& keywords, OdEdInputTracker* tracker) override;
    OdDbSelectionSetPtr select(const OdString& prompt, int options, const OdDbSelectionSet* defaultValue,
                               const OdString& keywords, OdEdInputTracker* tracker) override;

private:
    struct Answer
    {
        enum Kind { kInt, kReal, kText, kPoint, kSelection, kColor, kEnter, kCancel };
        explicit Answer(Kind answerKind) : kind(answerKind) {}
        Kind kind;
        int intValue = 0;
        double realValue = 0.0;
        OdString text;
        OdGePoint3d point;
        OdDbObjectIdArray ids;
        std::shared_ptr<OdCmColor> color;
    };

    OdEdQueuedUserIO& enqueue(Answer answer);
    // Records the prompt and takes the next answer; raises OdEdCancel for a
    // cancel or an empty queue, OdEdKeyword for a keyword of the request.
    Answer next(const OdString& prompt, const OdString& keywords);
    // base: a point answer is measured from it by measure (none: points fail).
    double realAnswer(const OdString& prompt, double defaultValue, const OdString& keywords, const char* request,
                      const OdGePoint3d* base = nullptr,
                      double (*measure)(const OdGePoint3d& from, const OdGePoint3d& to) = nullptr);

    const OdDbDatabase* m_database;
    std::deque<Answer> m_answers;
    std::vector<OdString> m_prompts;
    std::vector<OdString> m_output;
};
typedef OdSmartPtr<OdEdQueuedUserIO> OdEdQueuedUserIOPtr;
