#pragma once

// One registered add-on application (CHmAppInfo). The registry owns it and
// deletes it when it removes it; reference counting does nothing.

#include "kernel/CHmAppInfo.h"

class CHmApplicationRegistryHost;

class CHmAppInfoImpl : public CHmAppInfo
{
public:
    // A record made from a file path: name and type from the path, reasons
    // LOAD, not loaded.
    CHmAppInfoImpl(CHmApplicationRegistryHost& host, const CHmString& fileName);

    // Conversions of the settings file. A type text other than "LISP", "DLL"
    // or "TX" reads as kTypeNone. Reasons are written as their words joined by
    // "|" ("STARTUP|COMMAND"); a text with any unknown word, or none, reads as
    // kReasonDisable. No reasons at all give the empty text.
    static CHmString TypeToText(int type);
    static int TextToType(const CHmString& text);
    static CHmString ReasonsToText(int reasons);
    static int TextToReasons(const CHmString& text);
    // "lsp" and "mnl" give LISP, "dll" DLL, "tx" a module, anything else none.
    static int TypeFromPath(const CHmString& path);
    // The file's name with its suffix, upper-cased: C:/tools/Draw.beta.lsp
    // gives DRAW.BETA.LSP. Either separator ends a folder.
    static CHmString NameFromPath(const CHmString& path);

    // OdRxObject
    void addRef() override {}
    void release() override {}
    OdUInt32 numRefs() const override { return 1; }

    // CHmAppInfo
    int GetType() const override { return m_type; }
    void SetType(int type) override { m_type = type; }
    int GetReasons() const override { return m_reasons; }
    void SetReasons(int reasons) override { m_reasons = reasons; }
    CHmString GetFileName() const override { return m_fileName; }
    void SetFileName(const CHmString& fileName) override { m_fileName = fileName; }
    CHmString GetName() const override { return m_name; }
    void SetName(const CHmString& name) override { m_name = name; }
    CHmString GetDescription() const override { return m_description; }
    void SetDescription(const CHmString& description) override { m_description = description; }
    void SetFlag(bool flag) override { m_flag = flag; }
    bool GetFlag() const override { return m_flag; }
    void LoadFromSettings(CHmSettings* settings, const CHmString& itemGroup) override;
    void SaveToSettings(CHmSettings* settings, const CHmString& itemGroup) override;
    void SetListB(const std::vector<CHmString>& list) override { m_listB = list; }
    void GetListB(std::vector<CHmString>& list) const override { list = m_listB; }
    void SetListC(const std::vector<CHmString>& list) override { m_listC = list; }
    void GetListC(std::vector<CHmString>& list) const override { list = m_listC; }
    void SetListA(const std::vector<CHmString>& list) override { m_listA = list; }
    void GetListA(std::vector<CHmString>& list) const override { list = m_listA; }
    int GetLoadState() const override { return m_loadState; }
    void SetLoadState(int state) override { m_loadState = state; }
    bool Load(CHmDocument* document) override;
    bool Unload(CHmDocument* document) override;

private:
    bool LoadModule();
    bool UnloadModule();

    CHmApplicationRegistryHost& m_host;
    int m_type = kTypeNone;
    int m_reasons = kReasonLoad;
    CHmString m_name;
    CHmString m_fileName;
    CHmString m_description;
    std::vector<CHmString> m_listA;
    std::vector<CHmString> m_listB;
    std::vector<CHmString> m_listC;
    int m_loadState = kNotLoaded;
    bool m_flag = false;
};
