#pragma once

// Reads a menu macro (menu items, tool-bar buttons, shortcut keys, the
// system services' string execution): a leading "$M=" DIESEL expression is
// replaced by its output, the control sequences ("^C", ";", "\", "*", "^P",
// ...) act as menu macros do, every other token goes to the command parser.
// The menu-echo bit that "^P" flips is given back when the macro ends.

#include "command/CHmCommandParser.h"

#include <functional>
#include <vector>

class OdDbDatabase;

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

    // One "number=value" part of a menu reference ("$P0=alias", "$P0=*"); a
    // number that does not read as one counts as 0.
    struct MenuReference
    {
        int number;
        QString value;
    };
    static std::vector<MenuReference> ParseMenuReferences(const CHmString& text);
    // Names or pops up the referenced menu through the user-interface manager.
    void ProcessMenuReference(const CHmString& text);

    // "^V": the next viewport becomes current (CVPORT), the first after the last.
    void OnCtrlV();
    // The numbers "^V" cycles through: tiled viewports in model space (2, 3,
    // ... for the "*ACTIVE" records), else the current layout's viewports
    // other than the sheet itself.
    static std::vector<int> ViewportNumbers(OdDbDatabase* database);
    // The viewport after the current one in the list, the first after the
    // last; the current one itself with fewer than two, for the sheet (1) or
    // when it is not in the list.
    static int NextViewport(const std::vector<int>& numbers, int current);

private:
    // A control sequence: true when the token was one, with its result.
    bool ProcessControl(const QString& text, OdResBufPtr& result);
    // True for a token the macro reader cuts as one control sequence (";", "\\", "^" and a letter).
    static bool IsControlSequence(const QString& token);
    void Toggle(const OdChar* variable);

    int m_menuEchoBit = 0;
};
