#pragma once

// Reads a menu macro (menu items, tool-bar buttons, shortcut keys, the
// system services' string execution): a leading "$M=" DIESEL expression is
// replaced by its output, the control sequences ("^C", ";", "\", "*", "^P",
// ...) act as menu macros do, every other token goes to the command parser.
// The menu-echo bit that "^P" flips is given back when the macro ends.

#include "command/CHmCommandParser.h"

#include <functional>

class CHmMacroParser : public CHmCommandParser
{
public:
    CHmMacroParser(CHmDocument* document, OdResBuf* request);
    ~CHmMacroParser() override;

    bool PrepareStringToParse(CHmString& text) override;
    CHmString ParseNextToken(CHmString& text, OdResBufPtr& token) override;
    void ProcessToken(OdResBuf* token, OdResBufPtr& result) override;

    // What evaluates the DIESEL expression of a "$M=" macro: true with the
    // output, false when it cannot. Until the DIESEL evaluator is installed
    // here, the expression is recorded (GetUnevaluatedDiesel), reported, and
    // the macro runs nothing.
    using DieselEvaluator = std::function<bool(CHmDocument* document, const CHmString& expression, CHmString& output)>;
    static void SetDieselEvaluator(DieselEvaluator evaluator);
    static const std::vector<CHmString>& GetUnevaluatedDiesel();

private:
    // A control sequence: true when the token was one, with its result.
    bool ProcessControl(const QString& text, OdResBufPtr& result);
    void Toggle(const OdChar* variable);

    int m_menuEchoBit = 0;
};
