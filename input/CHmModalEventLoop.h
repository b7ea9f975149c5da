#pragma once

// The nested event loop in which a prompt waits for its answer, and the one
// application-wide event filter that hands every event to the newest loop of
// the document it concerns.
//
// A loop turns a left-button pick on its document's drawing widget into the
// snapped world point, and typed input queued for its document (custom event
// 1264) into the parameter parser's result; every event still goes on to its
// ordinary target. Only the filter, or Finish, ends a loop. An error raised
// while a loop handles an event never unwinds through Qt: the loop ends with
// an error result and keeps the error, which the waiter raises again once
// exec() has returned.

#include "drawing/OdResBuf.h"

#include <QEventLoop>
#include <QObject>

#include <cstdint>
#include <exception>
#include <vector>

class CHmDocument;
class CHmNoteEditorTracker;

class CHmModalEventLoop : public QEventLoop
{
public:
    CHmModalEventLoop(CHmDocument* document, bool acceptPress, bool acceptRelease);
    ~CHmModalEventLoop() override;

    CHmDocument* GetDocument() const { return m_document; }
    // Tells the loops of a run apart (a new loop may reuse an old one's address).
    uint64_t GetSerial() const { return m_serial; }
    const OdResBufPtr& GetResult() const { return m_result; }
    bool IsResultTaken() const { return m_taken; }
    // Ends the wait with the result unless it has one already.
    void Finish(const OdResBufPtr& result);
    // Tracker mode: every event goes to the in-place note editor, which
    // alone answers the wait (the ordinary picks and typed input do not).
    void SetEditorTracker(CHmNoteEditorTracker* editor) { m_editor = editor; m_trackerMode = true; }
    bool IsTrackerMode() const { return m_trackerMode; }
    // The error that ended the wait; null when none.
    std::exception_ptr TakeError() { return std::exchange(m_error, nullptr); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Handle(QObject* watched, QEvent* event);
    bool HandleForEditor(QObject* watched, QEvent* event);
    bool TakePick(QObject* watched, QEvent* event, bool checkWidgetUnderCursor);

    CHmDocument* m_document;
    bool m_acceptPress;
    bool m_acceptRelease;
    OdResBufPtr m_result;
    bool m_taken = false;
    // While a queued token is handed to the prompt.
    bool m_takingQueued = false;
    std::exception_ptr m_error;
    uint64_t m_serial;
    bool m_trackerMode = false;
    CHmNoteEditorTracker* m_editor = nullptr;
};

class CHmEventFilter : public QObject
{
public:
    CHmEventFilter();
    ~CHmEventFilter() override;

    // The filter installed on the application; null while none is.
    static CHmEventFilter* Instance();
    // Installs this filter on the application object (once).
    void Install();

    void AddLoop(CHmModalEventLoop* loop) { m_loops.push_back(loop); }
    void RemoveLoop(CHmModalEventLoop* loop);
    // Oldest first.
    const std::vector<CHmModalEventLoop*>& Loops() const { return m_loops; }
    // Ends every loop of the document with the result (the document closes).
    void FinishLoops(const CHmDocument* document, const OdResBufPtr& result);

    // The document an event concerns: the one a custom event carries when it
    // is still open, else the active document.
    static CHmDocument* TargetDocument(QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<CHmModalEventLoop*> m_loops;
};
