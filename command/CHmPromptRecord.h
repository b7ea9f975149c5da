#pragma once

// Brackets one input request of a document for its input histories: the
// request's kind begins in the document's history; a value taken ends it
// with 5100 and joins that history and the command-history recorder's open
// entry; any other end (cancel, keyword, Enter, error) ends it without a
// value. Every user-input object of a document records its requests so.
//
// Nothing is recorded while the document's input comes from a parser with
// history disabled (a drawing's open request, which may carry its
// password), nor for a request that is part of another one (kPartOfRequest:
// the text a colour is asked by).

#include "drawing/OdResBuf.h"
#include "drawing/OdString.h"

class CHmCommandsHistoryImpl;
class CHmDocument;

class CHmPromptRecord
{
public:
    enum
    {
        kPartOfRequest = -1
    };
    CHmPromptRecord(CHmDocument* document, int kind, const OdString& keywords);
    ~CHmPromptRecord();
    CHmPromptRecord(const CHmPromptRecord&) = delete;
    CHmPromptRecord& operator=(const CHmPromptRecord&) = delete;

    // The request took this value, given as a result item.
    template <class Value>
    Value Done(Value value, const OdResBufPtr& item)
    {
        Took(item.get());
        return value;
    }

private:
    void Took(const OdResBuf* item);

    CHmCommandsHistoryImpl* m_history = nullptr;
    bool m_recorded = true;
    bool m_done = false;
};
