#pragma once

// DIESEL for every caller, lower layers included (through the kernel's
// settable hook, which start-up connects to this function): the menu-macro
// parser, MODEMACRO on the status bar, menu labels, LISP's menucmd.

#include "kernel/CHmString.h"

class CHmDocument;

// Evaluates the text in the document (null: GETVAR reads a new default
// drawing). out receives the result, markers included; the return value is
// whether the evaluation ended without a failure marker. quiet false echoes
// input and result on the command line when MENUECHO has bit 8 (the
// menu-macro parser's form).
bool EvaluateDieselText(CHmDocument* document, const CHmString& in, CHmString& out, bool quiet);

// Installs the evaluator as the kernel's DIESEL hook (quiet; a result with a
// failure marker is still an answer). Start-up calls it once.
void RegisterHmDieselEvaluator();
