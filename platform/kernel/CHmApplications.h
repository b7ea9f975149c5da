#pragma once

// The registry of add-on applications as the add-on interface and the
// automation server see it: what is registered, what was loaded for which
// document, and loading and unloading by file name.

#include "kernel/CHmAppInfo.h"

#include <vector>

class CHmApplications
{
public:
    virtual ~CHmApplications() = default;

    // Every registered application loaded at start-up, in registration order.
    virtual void ListApplicationsByReason(std::vector<CHmAppInfo*>& apps) = 0;
    // The applications loaded (or tried) for the document, null for the process.
    virtual void ListDocumentApplications(CHmDocument* document, std::vector<CHmAppInfo*>& apps) = 0;
    // The registered applications of type kTypeListed.
    virtual void ListApplicationsByType(std::vector<CHmAppInfo*>& apps) = 0;
    // Loads the application of that file, registering it when unknown; never null.
    virtual CHmAppInfo* LoadApplication(CHmDocument* document, const CHmString& fileName) = 0;
    // False when nothing of that file is registered or its unload failed.
    virtual bool UnloadApplication(CHmDocument* document, const CHmString& fileName) = 0;
    // By file name, or a module by its name with or without ".TX"; null when unknown.
    virtual CHmAppInfo* FindApplication(const CHmString& fileName) = 0;
    virtual int GetCount() = 0;
    // Null outside 0..GetCount()-1.
    virtual CHmAppInfo* GetAt(int index) = 0;
    // Descriptions and patterns of the kernel file dialogs, each followed by "&".
    virtual CHmString GetFileDialogFilter() = 0;
    virtual CHmString GetDefaultExtension() = 0;
    virtual CHmString GetFileTypeDescription(const CHmString& fileName) = 0;
};
