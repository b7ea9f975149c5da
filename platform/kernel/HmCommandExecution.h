#pragma once

// The door through which every command request enters the command processing.
//
// A request is a chain of result buffers: raw text lines (1000) typed as if at
// the command line, strings (5005), numbers, points, object names, selection
// sets, and cancels (-5002). The command processing installs the executor that
// runs them; until one is installed, a request runs nothing and gives an error.
//
// Value arguments of the (type code, value) lists, by type code:
//   1000, 5005        const OdChar*   (null is the empty text)
//   5003, 5010        int
//   5001, 5004        double
//   5002, 5009        const OdGePoint3d*
//   5006              const OdDbObjectId*
//   5007              const OdRxObject*
//   any other code    no value (-5002 cancel, 5016 and 5017 list marks, ...)
// A list ends with 5000 or 0, which does not become an item.

#include "drawing/OdResBuf.h"
#include "kernel/CHmSystemServices.h"

#include <cstdarg>
#include <functional>

class CHmDocument;

class CHmCommandExecutor
{
public:
    virtual ~CHmCommandExecutor();
    // Runs the request in the document with a command parser (commandParser
    // true) or a menu-macro parser; options may be null for the defaults.
    // Returns the result chain (an error item, -5001, when nothing could run).
    virtual OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument* document,
                                          const CHmSystemServices::CHmExpressionParserData* options,
                                          OdResBuf* request) = 0;
};

// Not owned; null removes it.
void SetHmCommandExecutor(CHmCommandExecutor* executor);
CHmCommandExecutor* GetHmCommandExecutor();

// What loads a document's start-up LISP applications again after a command
// that asks for it (OdEdCommand::kReloadLispApps). The add-on application
// registry sets it at start-up; while none is set nothing is loaded.
void SetHmLispApplicationsLoader(std::function<void(CHmDocument*)> loader);
void HmLoadDocumentLispApplications(CHmDocument* document);

// The chain of the (type code, value) pairs; null for an empty list.
OdResBufPtr BuildResBufList(int firstType, ...);
OdResBufPtr BuildResBufListV(int firstType, va_list values);

// Runs the chain through the installed executor; fills and returns result.
OdResBufPtr& ExecuteResBufList(OdResBufPtr& result, bool commandParser, CHmDocument* document,
                               const CHmSystemServices::CHmExpressionParserData* options,
                               OdResBuf* request);
// BuildResBufList, then ExecuteResBufList.
OdResBufPtr& ExecuteCommandList(OdResBufPtr& result, bool commandParser, CHmDocument* document,
                                const CHmSystemServices::CHmExpressionParserData* options,
                                int firstType, ...);

// The result chain of a request that could not run.
OdResBufPtr HmErrorResult();
// True when a result chain reports that the request could not run.
bool HmIsErrorResult(const OdResBuf* result);
// True when an answer that a program hands a prompt holds a number that is
// not finite (infinity or not-a-number), alone or as a point's coordinate:
// the prompt refuses it as it refuses such a value typed.
bool HmIsNonFiniteAnswer(const OdResBuf* answer);
