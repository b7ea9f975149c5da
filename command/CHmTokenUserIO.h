#pragma once

// The user-input object through which commands take their answers until the
// interactive input takes its place: every request takes the next token of
// the parsers running in the active execution context (the newest parser
// first, a parser chained behind it next, then the older ones: what a script
// or a request list queued), hands it to that parser (so that a transparent
// command or a LISP expression entered at a prompt runs there) and turns what
// comes back into the value asked for. Invalid input prints a message and
// asks again; with nothing queued a request is cancelled.
//
// Typed values: numbers in the C locale; points "x,y", "x,y,z", relative
// "@dx,dy[,dz]", polar "d<angle" and "@d<angle" (degrees, from the last
// point); keywords by their local or global name; an empty token is Enter,
// which gives the request's default, or OdEdEmptyInput when it has none.
// Text at a point request that asked for it (OdEd::kInpThrowOther) and is
// neither a point nor a keyword raises OdEdOtherInput.
// Selections: "L"/"LAST", "ALL", "P"/"PREVIOUS", "W" or "C" with two corners,
// entity names, selection sets and points (the entity on which the point
// lies), until Enter, or until the queued input ends once something is
// selected.

#include "drawing/OdEdUserIO.h"
#include "drawing/OdResBuf.h"

#include "kernel/CHmString.h"
#include "kernel/CHmSystemServices.h"

#include <functional>
#include <vector>

class CHmDocument;
class CHmInputContextReactor;
class OdDbDatabase;

class CHmTokenUserIO : public OdDbUserIO, public CHmFileDialogAnswer
{
public:
    // document may be null: requests of commands that run without one.
    static OdSmartPtr<CHmTokenUserIO> createObject(CHmDocument* document);
    explicit CHmTokenUserIO(CHmDocument* document = nullptr);

    bool IsInputPending() const { return m_pending > 0; }
    // The answers taken since construction.
    int GetAnswerCount() const { return m_answers; }
    // Called when a prompt is cancelled (the document's repeat flag is cleared).
    void SetCancelHook(std::function<void()> hook) { m_onCancel = std::move(hook); }

    // Listeners to the begin and end of every prompt (the action recorder);
    // not owned, one added twice is told once.
    void AddInputContextReactor(CHmInputContextReactor* reactor);
    void RemoveInputContextReactor(CHmInputContextReactor* reactor);
    bool HasInputContextReactor(const CHmInputContextReactor* reactor) const;
    // The text of the answer last taken; empty when it was a value item.
    const CHmString& GetLastInputText() const { return m_lastInputText; }
    int GetChosenFileFilter() const override { return m_fileDialogFilter; }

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
    OdGePoint3d lastPoint() const override { return m_lastPoint; }
    void setLastPoint(const OdGePoint3d& point) override { m_lastPoint = point; }
    OdGePoint3d getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                         const OdString& keywords, OdEdPointTracker* tracker) override;
    double getAngle(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                    OdEdInputTracker* tracker) override;
    double getDist(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                   OdEdInputTracker* tracker) override;
    OdDbSelectionSetPtr select(const OdString& prompt, int options, const OdDbSelectionSet* defaultValue,
                               const OdString& keywords, OdEdInputTracker* tracker) override;
    OdSelectionSetPtr previousSelection() override;
    // The pick-first set: what the idle selection gathered for the next
    // command that works on it.
    void setPickfirst(OdSelectionSet* selection) override { m_pickfirst = selection; }
    OdSelectionSetPtr pickfirst() override { return m_pickfirst; }

    // Pure conversions, for tests: false when the text is no point. A polar
    // point's angle is read in the units of the drawing given, from its
    // ANGBASE in its ANGDIR; in degrees from the x axis without one.
    static bool ParsePoint(const QString& text, const OdGePoint3d& lastPoint, OdGePoint3d& point,
                           const OdDbDatabase* units = nullptr);
    static bool ParseReal(const QString& text, double& value);

private:
    // The requests without the prompt events, for requests made of others.
    int KeywordValue(const OdString& prompt, const OdString& keywords, int defaultIndex);
    int IntValue(int options, int defaultValue, const OdString& keywords, const OdString& prompt);
    double RealValue(int options, double defaultValue, const OdString& keywords, const OdString& prompt);
    OdString StringValue(int options, const OdString& defaultValue, const OdString& keywords,
                         const OdString& prompt);
    std::shared_ptr<OdCmColor> ColorValue(const OdCmColor* defaultValue, const OdString& keywords,
                                          const OdString& prompt);
    OdGePoint3d PointValue(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                           const OdString& keywords, OdEdPointTracker* tracker);
    OdDbSelectionSetPtr SelectionValue(const OdString& prompt, const OdDbSelectionSet* defaultValue,
                                       const OdString& keywords);
    void TellInteraction(int mode, const std::vector<OdGePoint3d>& points);

    // The next answer: a value item, or a string item (possibly empty).
    // Raises OdEdCancel when nothing is queued or the answer cancels,
    // OdError for a failed answer. lineText: the rest of a raw text line.
    OdResBufPtr Next(const OdString& prompt, bool lineText = false);
    // Raises OdEdKeyword when the text names one of the keywords.
    void CheckKeyword(const OdString& keywords, const QString& text) const;
    void Invalid(const QString& message);
    OdDbDatabase* Database() const;
    // Adds the entity on which the point lies, when there is one.
    void PickAt(const OdGePoint3d& point, OdDbSelectionSet& selection) const;

    CHmDocument* m_document;
    int m_pending = 0;
    int m_answers = 0;
    // The last request found nothing queued (rather than a cancel).
    bool m_queueEnded = false;
    OdGePoint3d m_lastPoint;
    OdDbSelectionSetPtr m_previous;
    OdSelectionSetPtr m_pickfirst;
    std::function<void()> m_onCancel;
    std::vector<CHmInputContextReactor*> m_reactors;
    CHmString m_lastInputText;
    // The filter entry chosen in the dialog of the last file-name request.
    int m_fileDialogFilter = -1;
    // A file name is asked for: its answer keeps bytes that are not UTF-8.
    bool m_fileNameWanted = false;
};
typedef OdSmartPtr<CHmTokenUserIO> CHmTokenUserIOPtr;
