/*
 * Keeps the one installed OdRxSystemServices object of the process and supplies a basic
 * implementation of it that works from local files and built-in texts. odInitialize registers the
 * core classes and stores the services, odrxSystemServices lends them out, and odUninitialize
 * unloads the modules before giving the services up. The convenience operations of the base class
 * end in virtual ones, so a host overrides formatMessage and the grouped warning to catch both
 * forms. The assertion handler and the allocation routines stand apart and need no initialisation.
 */
#include "drawing/OdRxSystemServices.h"

#include "drawing/OdError.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxInternal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <new>

ODRX_DEFINE_CORE_MEMBERS(OdRxSystemServices)
ODRX_DEFINE_CORE_MEMBERS(OdBasicSystemServices)

namespace {

// Returned by reference, so that odInitialize and odUninitialize change the one stored pointer; it
// is null until services are installed.
OdRxSystemServicesPtr& installedServices()
{
    // Never destroyed: the services may be released only by odUninitialize.
    static OdRxSystemServicesPtr* services = new OdRxSystemServicesPtr;
    return *services;
}

std::atomic<OdAssertFuncPtr> g_assertFunc{nullptr};

// Gives -1 for a missing file or an unknown time. The cast through OdUInt32 keeps a valid time
// from being negative, so -1 stays unambiguous.
OdInt64 secondsOrMissing(const QString& path, QFileDevice::FileTime which)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    QDateTime time = info.fileTime(which);
    // Some file systems record no creation time; the time of the last metadata change then stands
    // in for it.
    if (!time.isValid() && which == QFileDevice::FileBirthTime)
        time = info.fileTime(QFileDevice::FileMetadataChangeTime);
    if (!time.isValid())
        return -1;
    // A 32-bit unsigned count of seconds, as the interface gives it.
    return OdInt64(OdUInt32(time.toSecsSinceEpoch()));
}

} // namespace

// ---- OdRxSystemServices: the inherited operations -----------------------------------

OdString OdRxSystemServices::formatMsg(unsigned int code, ...)
{
    va_list args;
    va_start(args, code);
    // Goes through the virtual formatMessage, so an override of that serves this form as well.
    OdString text = formatMessage(code, &args);
    va_end(args);
    return text;
}

OdString OdRxSystemServices::createGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void OdRxSystemServices::warning(const char*, const OdString&) {}

void OdRxSystemServices::warning(const OdString& message)
{
    warning(nullptr, message);
}

int OdRxSystemServices::reserved1()
{
    return 0;
}

int OdRxSystemServices::reserved2()
{
    return 0;
}

// loadModule, unloadModule and findModule are with the module registry in
// OdRxDynamicLinker.cpp.

// ---- OdBasicSystemServices ------------------------------------------------------------

OdStreamBufPtr OdBasicSystemServices::createFile(const OdString& fileName,
                                                 Oda::FileAccessMode accessMode,
                                                 Oda::FileShareMode shareMode,
                                                 Oda::FileCreationDisposition creation)
{
    if (fileName.isEmpty())
        throw OdError(eNoFilename);
    OdSmartPtr<OdFileBuf> file = OdRxObjectImpl<OdFileBuf>::createObject();
    // Only the failure to open is turned into a plain OdError with eCantOpenFile; other errors
    // pass through unchanged.
    try {
        file->open(fileName, shareMode, accessMode, creation);
    } catch (const OdError_CantOpenFile&) {
        throw OdError(eCantOpenFile);
    }
    // The returned pointer adds its own reference before the local one gives up its own, so the
    // stream survives the return.
    return OdStreamBufPtr(file.get());
}

bool OdBasicSystemServices::accessFile(const OdString& fileName, int accessMode)
{
    const QFileInfo info(fileName.qString());
    const OdUInt32 mode = OdUInt32(accessMode);
    bool ok = true;
    if (mode & Oda::kFileRead)
        ok = ok && info.exists() && info.isReadable();
    // A file that does not exist yet counts as writable when its directory is, since it could be
    // created there.
    if (mode & Oda::kFileWrite) {
        if (info.exists())
            ok = ok && info.isWritable();
        else
            ok = ok && QFileInfo(info.absolutePath()).isWritable();
    }
    // With neither bit set the question is only whether the file exists.
    if (!(mode & (Oda::kFileRead | Oda::kFileWrite)))
        ok = info.exists();
    return ok;
}

OdInt64 OdBasicSystemServices::getFileCTime(const OdString& fileName)
{
    return secondsOrMissing(fileName, QFileDevice::FileBirthTime);
}

OdInt64 OdBasicSystemServices::getFileMTime(const OdString& fileName)
{
    return secondsOrMissing(fileName, QFileDevice::FileModificationTime);
}

OdInt64 OdBasicSystemServices::getFileSize(const OdString& fileName)
{
    const QFileInfo info(fileName.qString());
    return info.exists() ? OdInt64(info.size()) : -1;
}

OdString OdBasicSystemServices::formatMessage(unsigned int code, va_list* argList)
{
    const char* text = odrxBuiltInMessage(code);
    if (!text)
        return OdString().format("Unknown message (code: %u)", code);
    // Without arguments the text is returned raw, its format specifications still in it.
    if (!argList)
        return OdString(text);
    // Formatting uses up a va_list; working on a copy leaves the caller's list where it was.
    va_list copy;
    va_copy(copy, *argList);
    OdString formatted;
    formatted.formatV(text, copy);
    va_end(copy);
    return formatted;
}

OdCodePageId OdBasicSystemServices::systemCodePage() const
{
    return CP_ANSI_1252;
}

// ---- initialisation ---------------------------------------------------------------------

void odInitialize(OdRxSystemServices* services)
{
    OdRxCore::ensure();
    // The assignment references the new services before releasing the old, so installing the same
    // object again does not destroy it.
    installedServices() = services;
}

void odUninitialize()
{
    // Modules go first, while odrxSystemServices still returns the installed services.
    odrxDynamicLinker()->unloadAll();
    installedServices().release();
}

OdRxSystemServices* odrxSystemServices()
{
    return installedServices().get();
}

OdAssertFuncPtr odSetAssertFunc(OdAssertFuncPtr assertFunc)
{
    return g_assertFunc.exchange(assertFunc);
}

void odAssert(const char* expression, const char* fileName, int lineNumber)
{
    // The handler is loaded once, so a change by another thread cannot turn it null between the
    // test and the call.
    if (OdAssertFuncPtr handler = g_assertFunc.load())
        handler(expression, fileName, lineNumber);
}

// ---- allocation ---------------------------------------------------------------------------

void* odrxAlloc(size_t size)
{
    // malloc(0) may return null; asking for at least one byte makes null mean failure alone.
    void* memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* odrxRealloc(void* memory, size_t newSize, size_t /*oldSize*/)
{
    // On failure the old block is still valid and still the caller's. A new size of 0 keeps a
    // one-byte block instead of freeing it.
    void* moved = std::realloc(memory, newSize ? newSize : 1);
    if (!moved)
        throw std::bad_alloc();
    return moved;
}

void odrxFree(void* memory)
{
    std::free(memory);
}
