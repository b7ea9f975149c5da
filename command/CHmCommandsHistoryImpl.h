#pragma once

// The commands entered in one document: the command list that Enter on an
// empty line repeats from, the list of everything entered at the command
// prompt (commands, LISP expressions, unknown names), and the values given
// at prompts, one history per kind of prompt, that the Up and Down keys
// recall. An entry equal to the newest one is not stored again.

#include "drawing/OdResBuf.h"
#include "kernel/CHmDocumentParts.h"

#include <array>

class CHmCommandContextImpl;
class OdDbDatabase;
class CHmCommandToken;

class CHmCommandsHistoryImpl : public CHmCommandsHistory
{
public:
    // A plain text entered at the command prompt: added to both lists.
    void AddCommand(const CHmString& command) override;
    std::vector<CHmString> GetCommands() const override { return m_commands; }
    // The newest command; a recall in progress stays where it is.
    CHmString GetLastCommand() const override;
    void Clear() override;
    bool SaveHistory(const CHmString& path) const override;

    // A token the parser starts in the document, recorded as the history's
    // rules say: registered commands by their local name (a variable name
    // and a LISP command as typed), not while a LISP expression or a script
    // runs, nor those that ask to stay out; unknown names only at the
    // command prompt, and only in the entered list.
    void AddCommand(const CHmCommandToken& token, const CHmCommandContextImpl* context);

    // Everything entered at the command prompt, oldest first.
    const std::vector<CHmString>& GetEntered() const { return m_entered; }

    // ---- the values given at prompts, one history per kind of prompt ----
    enum InputKind
    {
        kCommandInput = 0, // the command prompt: what was entered there
        kPointInput = 1,   // points and corners
        kAngleInput = 2,
        kDistanceInput = 3,
        kOrientationInput = 4,
        kScaleInput = 6,
        kStringInput = 7,
        kKeywordInput = 8,
        kColorInput = 9,
        kIntegerInput = 10,
        kRealInput = 11,
        kInputKinds = 12
    };
    // A prompt of that kind begins; keywords: the prompt's keyword list.
    void BeginInput(int kind, const OdString& keywords = OdString());
    // The prompt ends: status 5100 records the value in the prompt's kind.
    // Every recall position but the real numbers' goes back to the newest.
    void EndInput(int status, const OdResBuf* value);
    // Up and Down at a prompt (the command prompt when none runs): a value
    // of the prompt's kind, null when there is none. At a keyword prompt
    // only keywords the prompt offers count, answered by its local name.
    // Null when the document has no drawing (hasDatabase false). With
    // showPoint a point recalled at a point prompt becomes the point to mark
    // in the view (GetRecalledPoint) until the prompt ends; any other answer
    // clears the mark.
    OdResBufPtr RecallPrevious(bool showPoint, bool hasDatabase = true);
    OdResBufPtr RecallNext(bool showPoint, bool hasDatabase = true);
    // What the Recent Input menu offers: the answers of count steps back
    // from the newest, as Up gives them at the prompt in progress (at a
    // keyword prompt only its keywords, by its local names); the oldest may
    // come more than once. The recall position and the mark stay as they
    // were: opening the menu recalls nothing.
    std::vector<OdResBufPtr> RecentInputs(int count, bool hasDatabase = true);
    // The recalled point to mark; null when none is.
    const OdGePoint3d* GetRecalledPoint() const { return m_marked ? &m_markedPoint : nullptr; }
    const std::vector<OdResBufPtr>& GetInputs(int kind) const;
    // A recalled value as the user types it at a prompt of the kind, whole
    // (the prompt reads it back as the same value, whatever the display
    // precision): angles in the drawing's angle units (an orientation
    // measured from ANGBASE in ANGDIR's direction, as typed), colours by the
    // names the colour prompt reads (BYLAYER, red, 9), everything else in its
    // plain text form. False for a value without one.
    static bool InputText(CHmString& text, const OdResBuf* item, int kind, const OdDbDatabase* database);
    // Grows with every change of the lists: a copy made of them is current
    // while the count is what it was.
    size_t GetChangeCount() const { return m_changes; }
    int GetCurrentInputKind() const { return m_kind; }

private:
    void Append(std::vector<CHmString>& list, const CHmString& text);
    void AppendInput(int kind, const OdResBuf* value);
    // The item at the position that answers the current prompt, or null.
    OdResBufPtr Answer(int kind, size_t position) const;
    OdResBufPtr Step(bool back, bool hasDatabase);
    // Marks the answer when it is a point of a point prompt and showPoint.
    OdResBufPtr Marked(const OdResBufPtr& answer, bool showPoint);

    std::vector<CHmString> m_commands;
    std::vector<CHmString> m_entered;
    struct InputHistory
    {
        std::vector<OdResBufPtr> items;
        size_t recall = 0;
    };
    std::array<InputHistory, kInputKinds> m_inputs;
    size_t m_changes = 0;
    int m_kind = -1;
    OdString m_keywords;
    OdGePoint3d m_markedPoint;
    bool m_marked = false;
};
