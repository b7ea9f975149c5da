#pragma once

// The application's system services for the drawing library: file streams and
// file facts, module loading under the library's versioned file names, the
// texts of the library's message codes (CHmResultMessages.h), the code page and
// warnings.
//
// Module loading: a name is first turned into its versioned form (see
// MakeVersionedModuleName). In-process modules registered by name
// (odrxRegisterModule) are found first; a shared object is loaded only by
// absolute path: a bare name from the program's module folder or else from a
// folder the user names in ORLIX_MODULE_PATH, so neither the current folder nor
// the system's library search can choose the code that runs; a path elsewhere
// only after the trust check of HmModuleTrust (asked, or refused with a line
// saying why when nobody can answer).
//
// Make the one instance with OdRxObjectImpl<CODASystemServices>::createObject
// and hand it to odInitialize.

#include "drawing/OdRxSystemServices.h"

#include <QString>

#include <map>

class CODASystemServicesHost;

class CODASystemServices : public OdRxSystemServices
{
public:
    // The suffix of the library's module file names: its release and build.
    static constexpr const char* kModuleVersionSuffix = ODRX_MODULE_VERSION_SUFFIX;

    explicit CODASystemServices(CODASystemServicesHost* host = nullptr);
    ~CODASystemServices() override;

    // Borrowed; may be null. The host must outlive this object or be reset.
    void SetHost(CODASystemServicesHost* host) { m_host = host; }
    CODASystemServicesHost* GetHost() const { return m_host; }

    // The folder shared objects may be loaded from; the program's folder
    // unless set. Relative module names are resolved against it.
    void SetModuleFolder(const QString& folder) { m_moduleFolder = folder; }
    QString GetModuleFolder() const;

    // The file name the library's modules are looked for under: the name's
    // folder (made absolute against the module folder), its complete base name,
    // the version suffix, a dot and its suffix (the dot even when the suffix is
    // empty), with native separators. A name whose complete base name already
    // ends with the version suffix is returned unchanged.
    OdString MakeVersionedModuleName(const OdString& name) const;

    OdStreamBufPtr createFile(const OdString& fileName, Oda::FileAccessMode accessMode,
                              Oda::FileShareMode shareMode,
                              Oda::FileCreationDisposition creation) override;
    // Whether the file could be opened for the access bits of the mode; a write
    // probe never creates or truncates the file.
    bool accessFile(const OdString& fileName, int accessMode) override;
    OdInt64 getFileCTime(const OdString& fileName) override;
    OdInt64 getFileMTime(const OdString& fileName) override;
    OdInt64 getFileSize(const OdString& fileName) override;
    OdString formatMessage(unsigned int code, va_list* argList = nullptr) override;
    OdCodePageId systemCodePage() const override;
    // Loads under the versioned name, once: later requests for the same
    // versioned name (compared exactly) answer the first result, a failed load
    // included. The status bar says which module is loading meanwhile.
    OdRxModule* loadModule(const OdString& moduleFileName, bool silent = true) override;
    void unloadModule(OdRxModule* module) override;
    // Prints the warning on the command line, except the library's font
    // substitution notes (group "FNTSUBST").
    void warning(const char* warningGroup, const OdString& message) override;
    using OdRxSystemServices::warning;
    int reserved1() override;
    int reserved2() override;

private:
    // Whether a shared object may be loaded from this absolute path.
    bool IsInModuleFolder(const QString& path) const;
    OdRxModule* LoadVersioned(const OdString& versionedName, bool silent);
    // Where the module of that name is: the versioned name, or for a bare
    // name missing there, the same file in a folder the user names.
    OdString FindVersioned(const OdString& moduleFileName, const OdString& versionedName) const;

    CODASystemServicesHost* m_host;
    QString m_moduleFolder;
    // Versioned name -> what the loader answered (null for a failed load). No
    // reference is held: the dynamic linker owns loaded modules.
    std::map<QString, OdRxModule*> m_modules;
};
