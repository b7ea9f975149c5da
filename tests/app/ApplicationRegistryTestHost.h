/*
 * Answers the registry from public fields that a test fills in beforehand, and keeps the calls in
 * log as plain text, so that a test can compare their order as a list of strings. A line made by
 * Note holds the call, the tag of the document and any text, as in "LoadLisp doc0 /l/start.lsp";
 * file searches and module events name no document. Simple queries and the taking of the script
 * leave no line.
 */
#pragma once

// A registry host that stands in for documents, their add-on interface, the
// support-file search and command execution, and writes down every call the
// registry makes of them.

#include "app/CHmApplicationRegistryHost.h"

#include "drawing/OdRxModule.h"

#include <QStringList>

#include <map>

namespace ApplicationRegistryTest {

class RecordingHost : public CHmApplicationRegistryHost
{
public:
    // Documents are only ever compared by the registry: any distinct address
    // serves. Each has a database unless listed in withoutDatabase.
    CHmDocument* Document(int number)
    {
        // The number must be from 0 to kDocuments - 1; it is not checked. The address is of a
        // single char, so the pointer must not be dereferenced.
        return reinterpret_cast<CHmDocument*>(&m_documentSlots[number]);
    }
    QString Tag(const CHmDocument* document) const
    {
        if (!document)
            return QStringLiteral("process");
        for (int i = 0; i < kDocuments; ++i)
            if (reinterpret_cast<const CHmDocument*>(&m_documentSlots[i]) == document)
                return QStringLiteral("doc%1").arg(i);
        return QStringLiteral("?");
    }

    CHmDocument* GetActiveDocument() override { return active; }
    std::vector<CHmDocument*> GetOpenDocuments() override { return open; }
    OdRxObject* GetDatabase(CHmDocument* document) override
    {
        // Only the presence of the key counts: an entry set to false also takes the database away.
        // The result is the document's own address under another type, good for comparing and for
        // the null test.
        return withoutDatabase.count(document) ? nullptr : reinterpret_cast<OdRxObject*>(document);
    }
    CHmString GetDrawingFileName(CHmDocument* document) override
    {
        return QStringLiteral("/drawings/%1.dxf").arg(Tag(document));
    }
    // A document without an entry gets an empty one on first use, so it reads as having no
    // autoload; in the same way its error number reads as 0.
    CHmString GetLspaload(CHmDocument* document) override { return lspaload[document]; }
    int GetErrno(CHmDocument* document) override { return errnos[document]; }
    void BeginLispDocumentLoading(CHmDocument* document) override { Note("begin", document); }

    bool HasAddOnInterface(CHmDocument* document) override { return document != nullptr; }
    bool AddOnInterfaceHasDatabase(CHmDocument* document) override { return GetDatabase(document); }
    int LoadLisp(CHmDocument* document, const CHmString& file) override
    {
        Note("LoadLisp", document, file);
        // The path must match an entry of failing exactly, case included.
        return failing.contains(file.qstring()) ? kAddOnError : kAddOnOk;
    }
    int LoadAddOn(CHmDocument* document, const CHmString& file) override
    {
        Note("LoadAddOn", document, file);
        return failing.contains(file.qstring()) ? kAddOnError : kAddOnOk;
    }
    int UnloadAddOn(CHmDocument* document, const CHmString& file) override
    {
        Note("UnloadAddOn", document, file);
        // The file plays no part in the result; the cause of a failure is what the test put in
        // errnos.
        return unloadFails ? kAddOnError : kAddOnOk;
    }
    int EvalLisp(CHmDocument* document, const CHmString& source) override
    {
        Note("EvalLisp", document, source);
        return kAddOnOk;
    }
    void NotifyApps(CHmDocument* document, int code, const CHmString& text) override
    {
        Note(QStringLiteral("NotifyApps %1").arg(code), document, text);
    }
    CHmString FindFile(const CHmString& name, OdRxObject*) override
    {
        // Written before the search, so that names that are not found show in the log too. Those
        // return an empty string.
        log << QStringLiteral("FindFile ") + name.qstring();
        const auto found = supportFiles.find(name.qstring());
        return found == supportFiles.end() ? CHmString() : CHmString(found->second);
    }
    CHmString TakeStartupScript() override
    {
        // Copied before the member is emptied, so the script is handed out once and a second call
        // gets an empty string.
        const CHmString taken = script;
        script.Empty();
        return taken;
    }
    void ExecuteString(CHmDocument* document, const CHmString& text) override
    {
        Note("ExecuteString", document, text);
    }
    std::vector<CHmString> GetMenuGroupFiles() override { return menuGroupFiles; }
    CHmString GetProgramName() override { return CHmString("Orlix"); }
    void FireModuleEvent(int event, OdRxModule* module) override
    {
        log << QStringLiteral("module event %1 %2")
                   .arg(event)
                   .arg(module ? module->moduleName().qString() : QStringLiteral("<none>"));
    }

    CHmDocument* active = nullptr;
    std::vector<CHmDocument*> open;
    std::map<CHmDocument*, CHmString> lspaload;
    std::map<CHmDocument*, int> errnos;
    std::map<CHmDocument*, bool> withoutDatabase;
    std::map<QString, QString> supportFiles;
    std::vector<CHmString> menuGroupFiles;
    QStringList failing;
    bool unloadFails = false;
    CHmString script;
    QStringList log;

private:
    void Note(const QString& what, CHmDocument* document, const CHmString& text = CHmString())
    {
        QString line = what + QLatin1Char(' ') + Tag(document);
        // Empty text adds no trailing space: the start of LISP loading reads just "begin doc0".
        if (!text.isEmpty())
            line += QLatin1Char(' ') + text.qstring();
        log << line;
    }

    static const int kDocuments = 4;
    char m_documentSlots[kDocuments] = {};
};

} // namespace ApplicationRegistryTest
