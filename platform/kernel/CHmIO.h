#pragma once

// The optional format modules: the maker's own drawing format (QDX), DWF and
// SHP are read and written not by the drawing library but by modules that are
// looked for only when first needed. CHmIO is what the open and save paths
// call; the document layer implements it (CHmIOImpl) and the system services
// hand the one object out.
//
// A format module is an in-process module of the drawing library registered
// under its file name ("HMQDXIO.DLL", "HMDWFIO.DLL", "HMSHPIO.DLL",
// odrxRegisterModule) whose module object is a CHmFormatModule: it answers its
// entry points by name, each of the matching CHmFormatEntry type.

#include "drawing/OdRxModule.h"
#include "kernel/CHmString.h"

class OdDbDatabase;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

class CHmIO
{
public:
    virtual ~CHmIO() = default;

    // Reads return the drawing read, or null when nothing was read (module
    // or entry point missing, or the module read nothing). Writes are true
    // when the module wrote the file. An exception thrown inside a module
    // passes to the caller unchanged.

    // version: in, the version asked for (callers preset 14); out, the
    // version of the file read.
    virtual OdDbDatabasePtr ReadQdxFile(const CHmString& path, int& version) = 0;
    virtual bool WriteQdxFile(OdDbDatabasePtr database, const CHmString& path, int version) = 0;
    virtual OdDbDatabasePtr ReadDwfFile(const CHmString& path) = 0;
    virtual bool WriteDwfFile(OdDbDatabasePtr database, const CHmString& path) = 0;
    virtual OdDbDatabasePtr ReadShpFile(const CHmString& path) = 0;
    virtual bool WriteShpFile(OdDbDatabasePtr database, const CHmString& path) = 0;
};

// The entry points of the format modules. Paths are null-terminated UTF-16.
namespace CHmFormatEntry {
// "QDXIO_READQDXFILE"
typedef OdDbDatabasePtr (*ReadQdxFile)(const char16_t* path, int& version);
// "QDXIO_WRITEQDXFILE"
typedef bool (*WriteQdxFile)(OdDbDatabasePtr& database, const char16_t* path, int version);
// "DWFIO_READDWFFILE"
typedef OdDbDatabasePtr (*ReadDwfFile)(const char16_t* path);
// "DWFIO_WRITEDWFFILE"
typedef bool (*WriteDwfFile)(OdDbDatabase* database, const char16_t* path);
// "SHPIO_READSHPFILE"
typedef OdDbDatabasePtr (*ReadShpFile)(const char16_t* path);
// "SHPIO_WRITESHPFILE"
typedef bool (*WriteShpFile)(OdDbDatabase* database, const char16_t* path);

// What FindEntryPoint returns; the caller converts it back to the entry's
// own type above, like a symbol looked up in a shared library.
typedef void (*Any)();
} // namespace CHmFormatEntry

class CHmFormatModule : public OdRxModule
{
public:
    // The entry point of that name (case matters), or null when the module
    // has none.
    virtual CHmFormatEntry::Any FindEntryPoint(const char* name) const = 0;
};
