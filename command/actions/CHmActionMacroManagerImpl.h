#pragma once

// The action macros of the run: loaded from the action-macro folder (the
// application variable ACTPATH; by default "Actions" in the per-user data
// folder) at start-up, each registered as a command of the action-macro
// group, and written back at the end. Every file is written under a
// temporary name and renamed over the old one only when complete, so a
// failed write (full or read-only disk) leaves the old file as it was.

#include "command/actions/CHmActionMacroImpl.h"
#include "kernel/CHmActionMacro.h"

#include <vector>

class CHmActionMacroManagerImpl : public CHmActionMacroManager
{
public:
    CHmActionMacroManagerImpl() = default;
    // Takes the macros' commands off the command stack.
    ~CHmActionMacroManagerImpl() override;
    CHmActionMacroManagerImpl(const CHmActionMacroManagerImpl&) = delete;
    CHmActionMacroManagerImpl& operator=(const CHmActionMacroManagerImpl&) = delete;

    CHmString NewMacroName() override;
    int GetMacroCount() const override { return int(m_macros.size()); }
    CHmActionMacro* FindMacro(const CHmString& name) const override;
    CHmActionMacro* GetMacroAt(int index) const override;
    bool AddMacro(const CHmActionRecordArray& records, const CHmString& name, bool save,
                  CHmString& problem) override;
    bool RemoveMacro(const CHmString& name, CHmString& problem) override;
    bool RenameMacro(const CHmString& oldName, const CHmString& newName, CHmString& problem) override;
    bool CopyMacro(const CHmString& sourceName, const CHmString& newName, CHmString& problem) override;
    bool PlayMacro(const CHmString& name) override;

    // Reads every "*.am" file of the folder; files that cannot be read, or
    // whose macro takes the name of a command or of a macro loaded before,
    // are reported in problems and skipped (and left as they are).
    void LoadActionMacros(std::vector<CHmString>* problems = nullptr);
    // Writes every macro changed since it was read or last written to its
    // file (the one it was read from); the files that could not be written
    // are reported in problems and keep their old contents. The list is
    // emptied.
    void SaveActionMacros(std::vector<CHmString>* problems = nullptr);

    // The position of the macro (letter case ignored), or -1.
    int FindMacroIndex(const CHmString& name) const;
    // The macro folder, set to the default when ACTPATH is empty.
    static CHmString ActionFolder();
    // The macro's file in the folder; empty for a name that is not valid.
    static CHmString MacroFilePath(const CHmString& name);

private:
    bool Register(const CHmActionMacroImplPtr& macro, CHmString& problem);
    void Unregister(const CHmActionMacroImplPtr& macro);
    // FindMacroIndex, with the reason in problem when there is none.
    int FindMacroIndex(const CHmString& name, CHmString& problem) const;
    bool CheckNewName(const CHmString& name, CHmString& problem) const;
    // False, with the reason in problem, when the name (with or without the
    // prefixes a typed command may carry) reaches a command other than an
    // action macro or the macro itself.
    bool CheckNotCommandName(const CHmString& name, const CHmActionMacroImpl* macro, CHmString& problem) const;
    // Writes the macro to path and notes the file as its own.
    // keepFrom: the file whose additions of the user go into the new one.
    static bool WriteMacroFile(CHmActionMacroImpl& macro, const CHmString& path, CHmString& problem,
                               const CHmString& keepFrom = CHmString());
    // The file the macro came from, or the one its name gives.
    static CHmString FileOf(const CHmActionMacroImpl& macro);

    std::vector<CHmActionMacroImplPtr> m_macros;
    int32_t m_nameCounter = 1;
};
