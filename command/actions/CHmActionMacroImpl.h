#pragma once

// One action macro: a named list of action records that is also a command
// of the action-macro group. Running the command plays the macro in the
// active document: every command, answer and selection goes through the
// command processing again as a request, every property change is applied
// to the pick-first selection. A play is one undo group.

#include "command/actions/CHmActionRecordsImpl.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/CHmCommandToken.h"

#include <QByteArray>

class CHmDocument;
class OdEdCommandContext;

class CHmActionMacroImpl : public CHmActionMacro, public CHmCommand
{
public:
    // ---- CHmActionMacro ----
    CHmString GetName() const override { return m_name; }
    int GetRecordCount() const override { return int(m_records.size()); }
    const CHmActionRecordPtr& GetRecordAt(int index) const override;
    CHmActionRecordPtr& GetRecordAt(int index);
    const CHmActionRecordArray& GetRecords() const { return m_records; }

    // ---- command ----
    OdString groupName() const override { return CHmActionMacro::GroupName(); }
    OdString globalName() const override { return m_name.toOdString(); }
    OdString localName() const override { return m_localName.toOdString(); }
    int Run(OdEdCommandContext* context) override { return PlayActionMacro(context); }

    void SetNames(const CHmString& name);
    // A copy of the saveable part of the records.
    void SetRecords(const CHmActionRecordArray& records) { m_records = HmCopyActionRecords(records); }

    // The file the macro was read from or last written to (empty when it
    // has none yet), and what that file then held as this macro writes it:
    // a macro that writes the same again is unchanged and not written.
    struct FileState
    {
        CHmString path;
        QByteArray content;
    };
    const CHmString& GetFilePath() const { return m_file.path; }
    const QByteArray& GetFileContent() const { return m_file.content; }
    void SetFile(const CHmString& path, const QByteArray& content) { m_file = {path, content}; }

    // Plays the macro in the active document: 5100, or -5002 when the user
    // cancelled it; -5001 when there is no document to play in.
    int PlayActionMacro(OdEdCommandContext* context);

    // The question asked when a record fails: true plays on. Replaceable
    // for tests; by default the system services' message box asks.
    typedef std::function<bool(const CHmString& macroName)> ErrorQuestion;
    static void SetErrorQuestion(ErrorQuestion question);

    // Applies a property change to every object of the document's pick-first
    // selection; a value-less item whose type is the outcome (5100 done).
    static OdResBufPtr ApplyPropertyChange(CHmDocument* document, const CHmPropertyChanged& record);

private:
    CHmString m_name;
    CHmString m_localName;
    CHmActionRecordArray m_records;
    FileState m_file;
};
typedef OdSmartPtr<CHmActionMacroImpl> CHmActionMacroImplPtr;
