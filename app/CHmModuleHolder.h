#pragma once

// Holder of an optional add-on module of the program (the extended
// programming interface, the MFC user interface, the LISP engine): a shared
// object loaded by absolute path from the program's folder when it is
// installed there, else from the first of the user's module folders named in
// the environment (ORLIX_MODULE_PATH) that holds it; never by bare name.

#include <QLibrary>
#include <QString>

class CHmModuleHolder
{
public:
    // fileName: the module's file name without folder ("libhmarx.so").
    explicit CHmModuleHolder(QString fileName);
    ~CHmModuleHolder();

    CHmModuleHolder(const CHmModuleHolder&) = delete;
    CHmModuleHolder& operator=(const CHmModuleHolder&) = delete;

    // True when the module is loaded (now or before); false when its file
    // is not installed or does not load.
    bool Load();
    // Whether the library's file is there to be loaded.
    bool IsPresent() const;
    void Unload();
    bool IsLoaded() const { return m_library.isLoaded(); }
    // The module's path: in the program folder, or in a module folder of
    // the user's that holds it.
    QString GetFilePath() const;
    // An exported entry of the loaded module; null when it has none.
    QFunctionPointer Resolve(const char* symbol) { return m_library.isLoaded() ? m_library.resolve(symbol) : nullptr; }

    // The resources the module shows its texts and images from (the
    // document manager's resource-module stack hands its top over). Passed
    // on to a loaded module that offers the entry "SetResourceModule".
    void SetResourceModule(quintptr module);
    quintptr GetResourceModule() const { return m_resourceModule; }

private:
    QString m_fileName;
    QLibrary m_library;
    quintptr m_resourceModule = 0;
};
