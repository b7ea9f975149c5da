#pragma once

// The loader of the optional format modules (kernel/CHmIO.h). Each module is
// loaded through the drawing library's dynamic linker on its first use and
// kept until FreeModules; one that is not there is looked for again on the
// next call. A missing module or entry point makes a read return null and a
// write return false; GetLastError then says why in words for the user.
//
// One object lives with the system services; it is not reference-counted.
// GUI thread only.

#include "kernel/CHmIO.h"

#include <array>

class CHmIOImpl : public CHmIO
{
public:
    // The modules, in the order of their handles.
    enum Module { kQdxModule = 0, kDwfModule = 1, kShpModule = 2 };

    CHmIOImpl() = default;
    // Leaves loaded modules to the linker: only FreeModules frees them.
    ~CHmIOImpl() override = default;

    CHmIOImpl(const CHmIOImpl&) = delete;
    CHmIOImpl& operator=(const CHmIOImpl&) = delete;

    OdDbDatabasePtr ReadQdxFile(const CHmString& path, int& version) override;
    bool WriteQdxFile(OdDbDatabasePtr database, const CHmString& path, int version) override;
    OdDbDatabasePtr ReadDwfFile(const CHmString& path) override;
    bool WriteDwfFile(OdDbDatabasePtr database, const CHmString& path) override;
    OdDbDatabasePtr ReadShpFile(const CHmString& path) override;
    bool WriteShpFile(OdDbDatabasePtr database, const CHmString& path) override;

    // The read of a file type's module (3 QDX with qdxVersion in and out,
    // 4 DWF, 6 SHP): what the host services' format-module reader calls.
    // Null for other file types, with the reason in GetLastError.
    OdDbDatabasePtr ReadFile(int fileType, const CHmString& path, int& qdxVersion);

    // Gives every loaded module back to the linker and forgets its handle.
    void FreeModules();

    // Whether the module is loaded now (no attempt to load it).
    bool IsLoaded(Module module) const { return !m_modules[module].isNull(); }
    // Whether the module of a file type (CHmFileData: 3 QDX, 4 DWF, 6 SHP)
    // can be had and offers the entry point for reading, or for writing;
    // loads it when needed. False for other file types.
    bool CanRead(int fileType);
    bool CanWrite(int fileType);

    // Why the last read or write failed before reaching the module (module
    // or entry point missing); empty when the last call reached its module.
    const CHmString& GetLastError() const { return m_lastError; }

    // The module's file name, as it is registered and looked for.
    static const char* ModuleFileName(Module module);

private:
    // The module's entry point as its own type, loading the module when
    // needed; null (with m_lastError set) when either is missing.
    template <class Entry>
    Entry FindEntry(Module module, const char* name);
    CHmFormatEntry::Any FindAny(Module module, const char* name);
    CHmFormatModule* Load(Module module);

    std::array<OdRxModulePtr, 3> m_modules;
    CHmString m_lastError;
};
