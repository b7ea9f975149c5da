#pragma once

// The DIESEL evaluator as the lower layers reach it. The command processing
// (command/diesel) installs its evaluator at start-up; until it does, callers
// get no answer and act as when the text could not be evaluated.

#include "kernel/CHmString.h"

#include <functional>

class CHmDocument;

// Evaluates the DIESEL text in the document (null: the active one). True with
// the result, false when nothing could evaluate it.
using CHmDieselEvaluator = std::function<bool(CHmDocument* document, const CHmString& text, CHmString& result)>;

// Replaces the evaluator; an empty function removes it.
void SetHmDieselEvaluator(CHmDieselEvaluator evaluator);
bool HasHmDieselEvaluator();
// The installed evaluator's answer; false (result untouched) without one.
bool HmEvaluateDiesel(CHmDocument* document, const CHmString& text, CHmString& result);
