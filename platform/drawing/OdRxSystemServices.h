#pragma once

// The system services through which the drawing library reaches the platform:
// files, file facts, message texts, the code page, GUIDs, module loading and
// warnings. The application installs its implementation with odInitialize.
//
// The virtual operations come in this order after those of OdRxObject:
// createFile, accessFile, getFileCTime, getFileMTime, getFileSize,
// formatMessage, formatMsg, systemCodePage, createGuid, loadModule,
// unloadModule, findModule, warning(group, message), warning(message),
// reserved1, reserved2.

#include "drawing/OdCodePage.h"
#include "drawing/OdFileBuf.h"
#include "drawing/OdRxModule.h"

#include <cstdarg>
#include <cstddef>

class OdRxSystemServices : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxSystemServices> cast(const OdRxObject* object);

    virtual OdStreamBufPtr createFile(const OdString& fileName,
                                      Oda::FileAccessMode accessMode = Oda::kFileRead,
                                      Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                                      Oda::FileCreationDisposition creation = Oda::kOpenExisting) = 0;
    // accessMode holds Oda::FileAccessMode bits.
    virtual bool accessFile(const OdString& fileName, int accessMode) = 0;
    // Seconds since 1970-01-01 UTC; -1 when the file does not exist.
    virtual OdInt64 getFileCTime(const OdString& fileName) = 0;
    virtual OdInt64 getFileMTime(const OdString& fileName) = 0;
    // Bytes; -1 when the file does not exist.
    virtual OdInt64 getFileSize(const OdString& fileName) = 0;
    // The text of a result or message code, formatted printf-style with the
    // arguments when a list is given (%ls arguments are const OdChar*).
    virtual OdString formatMessage(unsigned int code, va_list* argList = nullptr) = 0;
    // formatMessage with the arguments given directly.
    virtual OdString formatMsg(unsigned int code, ...);
    virtual OdCodePageId systemCodePage() const = 0;
    // A new GUID as text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    virtual OdString createGuid();
    // The library's loader: an in-process module registered under the name, or
    // the shared object at an absolute path. It returns a module holding one
    // reference for the caller (the dynamic linker), null when nothing was found
    // and silent is set, and raises OdError_FileNotFound otherwise.
    virtual OdRxModule* loadModule(const OdString& moduleFileName, bool silent = true);
    // Releases the loader's reference and unloads the shared object behind the
    // module when nothing else holds it.
    virtual void unloadModule(OdRxModule* module);
    // Where loadModule would find the module: the registered name or the file
    // path; empty when it would find nothing.
    virtual OdString findModule(const OdString& moduleFileName);
    // A warning of a visibility group (may be null); the base shows nothing.
    virtual void warning(const char* warningGroup, const OdString& message);
    // A warning without a group: warning(nullptr, message).
    virtual void warning(const OdString& message);
    // Further slots of the interface with a meaning of the host's; the base answers 0.
    virtual int reserved1();
    virtual int reserved2();
};
typedef OdSmartPtr<OdRxSystemServices> OdRxSystemServicesPtr;

// System services that work without an application: files through QFile,
// the library's own English message texts, UTF-8 as the code page of text
// files and ANSI_1252 as the code page of new drawings. Tests and tools use it.
class OdBasicSystemServices : public OdRxSystemServices
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdBasicSystemServices> cast(const OdRxObject* object);

    OdStreamBufPtr createFile(const OdString& fileName, Oda::FileAccessMode accessMode,
                              Oda::FileShareMode shareMode,
                              Oda::FileCreationDisposition creation) override;
    bool accessFile(const OdString& fileName, int accessMode) override;
    OdInt64 getFileCTime(const OdString& fileName) override;
    OdInt64 getFileMTime(const OdString& fileName) override;
    OdInt64 getFileSize(const OdString& fileName) override;
    OdString formatMessage(unsigned int code, va_list* argList = nullptr) override;
    OdCodePageId systemCodePage() const override;
};

// Installs the system services (the library keeps a reference) and makes sure
// the library's own run-time classes are registered. A second call replaces the
// services.
void odInitialize(OdRxSystemServices* services);
// Unloads every module and releases the system services. The registered
// classes stay.
void odUninitialize();
// The installed system services (borrowed), or null.
OdRxSystemServices* odrxSystemServices();

// The handler of the library's internal assertions; returns the previous one.
// With no handler a failed assertion is ignored.
typedef void (*OdAssertFuncPtr)(const char* expression, const char* fileName, int lineNumber);
OdAssertFuncPtr odSetAssertFunc(OdAssertFuncPtr assertFunc);
void odAssert(const char* expression, const char* fileName, int lineNumber);
#define ODA_ASSERT(expression)                                                                     \
    ((expression) ? (void)0 : odAssert(#expression, __FILE__, __LINE__))

// The library's allocation routines; odrxAlloc raises std::bad_alloc on failure.
void* odrxAlloc(size_t size);
void* odrxRealloc(void* memory, size_t newSize, size_t oldSize);
void odrxFree(void* memory);
