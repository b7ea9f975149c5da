/*
 * Gives the default behaviour of a host's services: which services object answers for the
 * application, font lookups, creating and reading databases, warnings, and reads begun on a thread
 * ahead of need. Reading by file name opens a stream and hands it to the overload that takes one,
 * which wraps it in a ProgressStream tied to a MeterScope, so that moving through the stream moves
 * the host's meter. OdDbReadAhead uses the same wrapper without a meter: its thread publishes the
 * hundredths reached, and take() shows them on the caller's thread. A read ahead is made, asked
 * with isOf() whether it still matches the file, and then taken once.
 */
#include "drawing/OdDbHostAppServices.h"
#include "drawing/HmRegularFile.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "drawing/OdDbHostAppServicesRx.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdDbReadAhead.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBytes.h"
#include "drawing/OdLargeBlock.h"
#include "drawing/OdMappedRelease.h"
#include "drawing/OdRxSystemServices.h"
#include "drawing/OdSysVarDictionary.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

ODDB_HB_DEFINE_MEMBERS(OdDbHostAppServices, OdDbBaseHostAppServices, &odrxPseudoConstructor<OdDbHostAppServices>)
ODDB_HB_DEFINE_MEMBERS(OdDbHostAppServices2, OdDbHostAppServices, &odrxPseudoConstructor<OdDbHostAppServices2>)
ODDB_HB_DEFINE_MEMBERS(OdDbUndoController, OdRxObject, nullptr)
ODDB_HB_DEFINE_MEMBERS(OdDbUndoControllerRecord, OdRxObject, nullptr)

// ---- the services that answer for the application ----

namespace {

// The newest services object still alive answers. With A made and then B, B answers; when B is
// destroyed A answers again, and if A goes first B simply stays.
struct LiveServices
{
    std::mutex mutex;
    std::vector<OdDbHostAppServices*> stack; // oldest first
};

LiveServices& liveServices()
{
    static LiveServices* live = new LiveServices; // outlives every services object
    return *live;
}

// Removing a pointer that is not in the stack does nothing, so an object may be forgotten more
// than once.
void forget(OdDbHostAppServices* services)
{
    LiveServices& live = liveServices();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.stack.erase(std::remove(live.stack.begin(), live.stack.end(), services), live.stack.end());
}

// Reports progress as the stream behind it is read: one step of the meter
// (which may be null) per hundredth of the stream's length, or, read on a
// thread without a meter, the hundredths reached for another to show.
class ProgressStream : public OdStreamBuf, public OdMappedRelease
{
public:
    // The inner stream is held by plain pointer and must outlive this object. Its length is taken
    // once here, so the scale of the progress stays fixed during the read.
    ProgressStream(OdStreamBuf* inner, OdDbHostAppProgressMeter* meter, std::atomic<unsigned>* reached = nullptr)
        : m_inner(inner), m_meter(meter), m_reachedOut(reached), m_length(inner->length())
    {
    }

    OdString fileName() override { return m_inner->fileName(); }
    OdUInt64 tell() override { return m_inner->tell(); }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override
    {
        // A reader of the mapped bytes moves forward by seeking.
        const OdUInt64 at = m_inner->seek(offset, from);
        // A seek backwards takes no steps off the meter, because m_reported just grows; the next
        // steps come when the read passes its furthest point again.
        report();
        return at;
    }
    OdUInt64 length() override { return m_length; }
    const char* mapRemaining(OdUInt64& size) override
    {
        size = 0;
        // A file is lent from a copy of this stream's own, which the reader
        // gives back as it passes (releaseMapped), rather than from the file
        // stream's, which is held whole for as long as that stream lives.
        if (!dynamic_cast<OdFileBuf*>(m_inner))
            return m_inner->mapRemaining(size);
        // A copy whose front was given back is not lent again, since its released pages can no
        // longer be counted on to hold the file's bytes. Making a new one ends the life of
        // pointers lent from the old.
        if (m_copy.isNull() || m_released) {
            // Dropped before the new copy is made, so that two copies of a large file need not be
            // in memory together.
            m_copy = QByteArray();
            m_released = 0;
            if (!copyRemaining())
                return m_inner->mapRemaining(size);
        }
        size = OdUInt64(m_copy.size());
        return m_copy.constData();
    }
    void releaseMapped(const char* upTo) override
    {
        // No copy means that the bytes were lent by the inner stream, and those are not ours to
        // give back.
        if (m_copy.isNull())
            return;
        char* const bytes = m_copy.data();  // never shared: no copy is made
        // A pointer outside the copy is ignored. One just past its last byte is accepted and
        // releases all that remains.
        if (upTo < bytes || upTo > bytes + m_copy.size())
            return;
        const std::size_t to = std::size_t(upTo - bytes);
        // Releases just the part not yet released: with m_released at 4096, a pointer at offset
        // 12288 gives back 8192 bytes, and a later one at offset 8192 does nothing.
        if (to > m_released) {
            odReleaseUnusedPages(bytes + m_released, to - m_released);
            m_released = to;
        }
    }
    bool isEof() override { return m_inner->isEof(); }
    OdUInt8 getByte() override
    {
        const OdUInt8 value = m_inner->getByte();
        report();
        return value;
    }
    void getBytes(void* buffer, OdUInt32 count) override
    {
        m_inner->getBytes(buffer, count);
        report();
    }
    void putByte(OdUInt8 value) override { m_inner->putByte(value); }
    void putBytes(const void* buffer, OdUInt32 count) override { m_inner->putBytes(buffer, count); }
    void copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) override
    {
        m_inner->copyDataTo(destination, start, end);
        report();
    }
    void truncate() override { m_inner->truncate(); }
    void flush() override { m_inner->flush(); }

private:
    // The bytes from the file's position to its end into m_copy, the
    // position left as it was. False when the file does not hold them all
    // (another program shortened it): the file stream's own lending then
    // gives what there is.
    bool copyRemaining()
    {
        // Called from mapRemaining once m_inner is known to be an OdFileBuf, which the static_cast
        // below depends on.
        const OdUInt64 at = m_inner->tell();
        const OdUInt64 length = m_inner->length();
        if (length <= at)
            return false;
        // Copied on several threads where the file lies, when it can be.
        if (static_cast<OdFileBuf*>(m_inner)->copyRemaining(m_copy))
            return true;
        QByteArray copy = odFreshBytes(qsizetype(length - at));
        bool whole = true;
        try {
            // getBytes counts in 32 bits, so a long file has to be read in pieces, here of 16 MiB:
            // 40 MiB are read as 16, 16 and 8.
            constexpr OdUInt64 kChunk = OdUInt64(1) << 24;
            for (OdUInt64 done = 0; done < length - at; done += kChunk)
                m_inner->getBytes(copy.data() + done, OdUInt32(std::min(kChunk, length - at - done)));
        } catch (const OdError&) {
            whole = false;
        }
        // Needed after success and failure alike, as lending must not move the position. Going to
        // m_inner directly, here and in the loop, keeps the copying from being reported as
        // progress.
        m_inner->seek(OdInt64(at), OdDb::kSeekFromStart);
        if (whole)
            m_copy = std::move(copy);
        return whole;
    }

    void report()
    {
        // An empty stream has no hundredths, and its length would be a division by zero below.
        if ((!m_meter && !m_reachedOut) || m_length == 0)
            return;
        // Whole hundredths, rounded down and capped at 100: at position 1234 of 5000 this gives
        // 24. If 20 were reported before, the loop below makes four steps.
        const OdUInt64 reached = std::min<OdUInt64>(m_inner->tell(), m_length) * 100 / m_length;
        // Relaxed order is enough because the number is for display; the data that was read is
        // handed over by joining the thread.
        if (m_reachedOut)
            m_reachedOut->store(unsigned(reached), std::memory_order_relaxed);
        for (; m_meter && m_reported < reached; ++m_reported)
            m_meter->meterProgress();
    }

    OdStreamBuf* m_inner;
    OdDbHostAppProgressMeter* m_meter;
    std::atomic<unsigned>* m_reachedOut;
    OdUInt64 m_length;
    OdUInt64 m_reported = 0;
    QByteArray m_copy;
    // The bytes of m_copy before this were given back; 0 when none were.
    std::size_t m_released = 0;
};

// Stops and gives back the meter of one operation, however it ends.
class MeterScope
{
public:
    // The services may return no meter, and then everything here does nothing. The limit of 100
    // matches the hundredths that ProgressStream and OdDbReadAhead::take count in.
    MeterScope(OdDbHostAppServices* services, const OdString& caption)
        : m_services(services), m_meter(services->newProgressMeter())
    {
        if (m_meter) {
            m_meter->start(caption);
            m_meter->setLimit(100);
        }
    }
    ~MeterScope()
    {
        if (m_meter) {
            m_meter->stop();
            m_services->releaseProgressMeter(m_meter);
        }
    }
    // A copy would stop and give back the same meter a second time.
    MeterScope(const MeterScope&) = delete;
    MeterScope& operator=(const MeterScope&) = delete;

    OdDbHostAppProgressMeter* meter() const { return m_meter; }

private:
    OdDbHostAppServices* m_services;
    OdDbHostAppProgressMeter* m_meter;
};

// Uses the name without its folders: "plans/house.dwg" gives "Reading house.dwg". A stream without
// a file name gets the general caption.
OdString readCaption(const OdString& fileName)
{
    const QString name = QFileInfo(fileName.qString()).fileName();
    return OdString(name.isEmpty() ? QStringLiteral("Reading drawing")
                                   : QStringLiteral("Reading %1").arg(name));
}

} // namespace

OdDbHostAppServices* oddbCurrentHostAppServices()
{
    {
        // The lock ends with this block, before the fallback is made: the fallback's constructor
        // and forget() take the same mutex, which is not recursive, and would otherwise deadlock.
        LiveServices& live = liveServices();
        std::lock_guard<std::mutex> lock(live.mutex);
        if (!live.stack.empty())
            return live.stack.back();
    }
    // Made once, never destroyed, and not one of the live services.
    static OdDbHostAppServices* fallback = [] {
        // The constructor puts the object on the stack like any other, so it is taken off at once;
        // left there, it would count as a live services object.
        OdDbHostAppServices* services = new OdStaticRxObject<OdDbHostAppServices2>;
        forget(services);
        return services;
    }();
    return fallback;
}

OdDbHostAppServices::OdDbHostAppServices()
{
    // The variable dictionary exists before the host registers variables of
    // its own, which it does once its services are made.
    oddbSysVarDictionary();
    LiveServices& live = liveServices();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.stack.push_back(this);
}

OdDbHostAppServices::~OdDbHostAppServices()
{
    forget(this);
}

// ---- objects for the library ----

OdDbUndoControllerPtr OdDbHostAppServices::newUndoController()
{
    // The result is a null pointer, so a caller has to be ready to have no controller.
    return OdDbUndoControllerPtr();
}

OdDbPlotSettingsValidator* OdDbHostAppServices::plotSettingsValidator()
{
    // Made at the first request and then kept by the member, so the caller does not own the
    // pointer returned.
    if (m_plotSettingsValidator.isNull())
        m_plotSettingsValidator = OdDbPlotSettingsValidator::createObject();
    return m_plotSettingsValidator.get();
}

OdHatchPatternManager* OdDbHostAppServices::patternManager()
{
    if (m_patternManager.isNull()) {
        m_patternManager = OdHatchPatternManager::createObject();
        // The manager is told of its services once, when it is made, before any caller sees it.
        m_patternManager->setApplicationService(this);
    }
    return m_patternManager.get();
}

bool OdDbHostAppServices::getPassword(const OdString&, bool, OdPassword&)
{
    return false;
}

OdDbLayoutManager* OdDbHostAppServices::layoutManager()
{
    return odDbLayoutManager();
}

OdString OdDbHostAppServices::recordedFontSubstitute(const OdString&) const
{
    return OdString();
}

// ---- fonts ----

bool OdDbHostAppServices::ttfFileNameByDescriptor(const OdTtfDescriptor& description, OdString& fileName)
{
    // fileName is written just when a file is found; on false the caller's value stands.
    const OdString found = findFile(description.fileName(), nullptr, kTrueTypeFontFile);
    if (found.isEmpty())
        return false;
    fileName = found;
    return true;
}

OdString OdDbHostAppServices::getAlternateFontName() const
{
    return getFONTALT();
}

OdString OdDbHostAppServices::getFontMapFileName() const
{
    return OdString();
}

OdString OdDbHostAppServices::getPreferableFont(const OdString& fontName, OdFontType fontType)
{
    // Without a name or a known type there is nothing to search for. Of the other types, TrueType
    // is searched for as such and the rest as kFontFile.
    if (fontName.isEmpty() || fontType == kFontTypeUnknown)
        return OdString();
    return findFile(fontName, nullptr, fontType == kFontTypeTrueType ? kTrueTypeFontFile : kFontFile);
}

OdString OdDbHostAppServices::getSubstituteFont(const OdString&, OdFontType fontType)
{
    // The requested name plays no part: every known type, TrueType included, gets the same
    // alternate font.
    return fontType == kFontTypeUnknown ? OdString() : getAlternateFontName();
}

// ---- databases ----

OdRxClass* OdDbHostAppServices::databaseClass() const
{
    // createDatabase builds its object from this class, and so do the reads below, which go
    // through it.
    return OdDbDatabase::desc();
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool createDefault, OdDb::MeasurementValue measurement) const
{
    return oddbCreateDatabase(databaseClass(), createDefault, measurement);
}

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                              Oda::FileShareMode shareMode, const OdPassword& password)
{
    if (fileName.isEmpty())
        throw OdError(eNoFilename);
    OdStreamBufPtr stream;
    // Without system services the file is opened directly through OdRdFileBuf. Either way the
    // local smart pointer holds the stream until the read has ended.
    if (OdRxSystemServices* services = odrxSystemServices()) {
        stream = services->createFile(fileName, Oda::kFileRead, shareMode, Oda::kOpenExisting);
    } else {
        OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
        file->open(fileName, shareMode);
        stream = file;
    }
    return readFile(stream.get(), allowCPConversion, partialLoad, password);
}

OdDbDatabasePtr OdDbHostAppServices::readFile(OdStreamBuf* stream, bool, bool, const OdPassword&)
{
    if (!stream)
        throw OdError(eNoInputFiler);
    // Made without default contents, since the file is to supply them.
    OdDbDatabasePtr db = createDatabase(false);
    // Declared before the ProgressStream, which uses its meter, and so destroyed after it. If the
    // read throws, the meter is still stopped and given back on the way out.
    MeterScope scope(this, readCaption(stream->fileName()));
    OdStaticRxObject<ProgressStream> progress(stream, scope.meter());
    db->readFile(&progress);
    return db;
}

OdDbDatabasePtr OdDbHostAppServices::recoverFile(OdStreamBuf* stream, OdDbAuditInfo* auditInfo, const OdPassword&)
{
    if (!stream)
        throw OdError(eNoInputFiler);
    OdDbDatabasePtr db = createDatabase(false);
    MeterScope scope(this, readCaption(stream->fileName()));
    OdStaticRxObject<ProgressStream> progress(stream, scope.meter());
    OdDbAuditInfo ownInfo;
    if (!auditInfo) {
        // Without audit info from the caller, errors are fixed and the report is dropped with
        // ownInfo. A caller's own object is passed on with its settings unchanged.
        ownInfo.setFixErrors(true);
        auditInfo = &ownInfo;
    }
    db->readFile(&progress, true, auditInfo);
    return db;
}

// ---- warnings ----

void OdDbHostAppServices::warning(const char* warnVisGroup, const OdError& error)
{
    // The overloads here all end in the one that takes a group and a text; a null group stands for
    // none.
    warning(warnVisGroup, error.description());
}

void OdDbHostAppServices::warning(const OdError& error)
{
    warning(nullptr, error);
}

void OdDbHostAppServices::warning(const char* warnVisGroup, OdResult warningCode, const OdDbObjectId& objectId)
{
    OdString text = getErrorDescription(unsigned(warningCode));
    // The object's handle is added to the text, as in "Some error (object 1A)". Both values go in
    // with one arg call, so a "%2" inside the description is not taken for a placeholder.
    if (!objectId.isNull())
        text = OdString(QStringLiteral("%1 (object %2)").arg(text.qString(), objectId.getHandle().ascii().qString()));
    warning(warnVisGroup, text);
}

void OdDbHostAppServices::warning(OdResult warningCode, const OdDbObjectId& objectId)
{
    warning(nullptr, warningCode, objectId);
}

// ---- registry variables ----

#define ODDB_REGISTRY_DEFINE(Name, Type, Default)                                                  \
    Type OdDbHostAppServices::get##Name() const { return m_##Name; }                               \
    void OdDbHostAppServices::set##Name(Type value) { m_##Name = value; }
// Defines a getter and a setter for each entry of the list, over a member named m_ plus the
// entry's name; the default value is not used here.
ODDB_REGISTRY_VARS(ODDB_REGISTRY_DEFINE)
#undef ODDB_REGISTRY_DEFINE

// ---- a read begun ahead ----

OdDbReadAhead::OdDbReadAhead(const OdDbDatabasePtr& db, const OdString& fileName) : m_db(db), m_fileName(fileName)
{
    // Noted before the read begins, so that isOf can tell whether the file has changed since.
    HmRegularFile::SizeAndTime(fileName.qString(), m_size, m_changed);
    m_classes = odrxClassDictionary()->numEntries();
    // Started last: run() uses the other members from its own thread, and they have to be ready by
    // then.
    m_thread = std::thread([this] { run(); });
}

OdDbReadAhead::~OdDbReadAhead()
{
    // Destroying a thread that is still joinable would end the program. There is no cancelling, so
    // this waits until the read is over.
    finish();
}

void OdDbReadAhead::finish()
{
    // After the first join the thread is no longer joinable, which lets take() and the destructor
    // both call this.
    if (m_thread.joinable())
        m_thread.join();
}

void OdDbReadAhead::run()
{
    // An exception leaving the thread's function would end the program, so it is kept in m_failure
    // for take() to throw again on the caller's thread.
    try {
        OdSmartPtr<OdFileBuf> file = OdRxObjectImpl<OdFileBuf>::createObject();
        file->open(m_fileName, Oda::kShareDenyNo, Oda::kFileRead, Oda::kOpenExisting);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Separates a file that could not be opened, for which take() returns false, from a
            // read that failed later, whose exception take() passes on.
            m_opened = true;
        }
        // No meter here: the host's meter is called from the thread that runs take().
        OdStaticRxObject<ProgressStream> progress(file.get(), nullptr, &m_reached);
        m_db->readFile(&progress);
    } catch (...) {
        m_failure = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set after m_failure and under the mutex, so whoever sees m_done also sees how the read
        // ended.
        m_done = true;
    }
    m_ended.notify_all();
}

bool OdDbReadAhead::isOf(const OdString& fileName) const
{
    // Refused once taken, for another name, or when the number of registered classes has changed
    // since the read began.
    if (m_taken || fileName != m_fileName || odrxClassDictionary()->numEntries() != m_classes)
        return false;
    qint64 size = -1;
    qint64 changed = -1;
    // A file that can no longer be queried does not match, nor does one saved again at the same
    // size but with another time.
    return HmRegularFile::SizeAndTime(fileName.qString(), size, changed) && size == m_size && changed == m_changed;
}

// Waits for the read and hands over its database. False means that the file could not be opened,
// with db left as it was; a failure after opening is thrown.
bool OdDbReadAhead::take(OdDbHostAppServices* services, OdDbDatabasePtr& db)
{
    // Set first, so that a take which fails is not offered again by isOf.
    m_taken = true;
    bool unopened = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // When opening is already known to have failed, the caller learns it without a meter
        // appearing.
        unopened = m_done && !m_opened;
    }
    if (unopened) {
        finish();
        return false;
    }
    {
        // The meter a read of the caller's own would have moved, as far as
        // this one got while the caller waits.
        MeterScope scope(services, readCaption(m_fileName));
        unsigned shown = 0;
        // Brings the meter up to the given hundredth: from 12 shown to 30 reached is 18 steps. A
        // lower figure, after a seek backwards, does nothing.
        const auto advance = [&scope, &shown](unsigned reached) {
            for (; scope.meter() && shown < reached; ++shown)
                scope.meter()->meterProgress();
        };
        std::unique_lock<std::mutex> lock(m_mutex);
        // Wakes at the end of the read or every 40 milliseconds to move the meter. The predicate
        // is checked under the lock before waiting, so an end that came earlier is not missed.
        while (!m_ended.wait_for(lock, std::chrono::milliseconds(40), [this] { return m_done; })) {
            // Unlocked while the host's meter runs, so that slow host code does not hold up the
            // reading thread when it sets its flags.
            lock.unlock();
            advance(m_reached.load(std::memory_order_relaxed));
            lock.lock();
        }
        lock.unlock();
        finish();
        // Opening may also fail after the first check above. The thread has been joined, so its
        // members can be read without the lock.
        if (!m_opened)
            return false;
        // A successful read fills the meter even if the reader did not need the end of the file; a
        // failed one stays at the point it reached.
        advance(m_failure ? m_reached.load() : 100u);
    }
    // Thrown after the block above has closed, so the meter is already stopped and given back when
    // the caller handles the failure.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    db = m_db;
    m_db.release();
    return true;
}
