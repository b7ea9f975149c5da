#pragma once

// A document's script engine. A script file is command-line input, one entry
// per line: lines that begin with ";" are comments, trailing blanks and line
// ends are dropped, and an empty line is an Enter. The lines become one
// request list of raw text lines that the engine leaves in the document's
// command context; the command processing runs it from there.

#include "drawing/OdResBuf.h"
#include "kernel/CHmScriptEngine.h"

#include <vector>

class CHmDocument;

// Reads a script into a request list: one 1000 item per line (its text and a
// newline), then a 5000 item; a file without lines gives no list at all.
// Lines are read one at a time, each of at most 8191 bytes. A longer line is
// not taken at all: a kHmScriptRefusedLine item stands in its place and ends
// the list, so the script stops there and nothing after it is read (a
// longer comment line is skipped as any comment). A line that is valid
// UTF-8 is read as UTF-8, any other in the locale's 8-bit encoding (Latin-1
// where the locale's encoding is UTF-8). Only a regular file is read: a named
// pipe or a device is refused before it is opened. False, with the reason in
// why when given, when the file cannot be read. `lines`, when given, gets the
// file's line (from 1) of each 1000 item, in order.
bool ReadScriptFile(const CHmString& fileName, OdResBufPtr& chain, QString* why = nullptr,
                    std::vector<int>* lines = nullptr);

class CHmScriptEngineImpl : public CHmScriptEngine
{
public:
    // The document owns the engine and outlives it.
    explicit CHmScriptEngineImpl(CHmDocument& document);
    ~CHmScriptEngineImpl() override;

    bool RunScript(const CHmString& fileName) override;
    void ReservedOperation1() override {}
    void ReservedOperation2() override {}
    bool RerunScript() override;
    // Runs of this engine's scripts count one inside another, here and in
    // CHmScriptNesting; RunScript refuses a script that would nest too deep.
    bool IsRunning() const override { return m_running > 0; }
    void SetRunning(bool running) override;
    std::shared_ptr<const CHmScriptSource> GetScriptSource() const override { return m_source; }
    // Prints "<file>, line <n>: <reason>. The script stopped." for the
    // engine's document; a batch run fails with it (CHmBatchRun).
    void ScriptStopped(const CHmScriptSource& source, int line, const CHmString& reason) override;

    const CHmString& GetScriptFile() const { return m_scriptFile; }

private:
    CHmString m_scriptFile;
    std::shared_ptr<const CHmScriptSource> m_source;
    CHmDocument& m_document;
    int m_running = 0;
};
