/*
 * A reading thread fills a ring of batches with parsed objects while next() empties them in the
 * same order. The counters m_published and m_released, changed only under m_mutex, say who owns a
 * slot: the thread fills the one at m_published and the caller drains the one at m_released, both
 * without the lock. The end of the data or an exception is stored in the batch behind the objects
 * read before it, so next() reports it only after handing those out.
 */
#include "drawing/OdDxfObjectPrefetch.h"

#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdUsableCores.h"

#include <QLatin1String>

namespace {

// Batches in flight, and objects in each: enough to keep both threads busy
// through an object that takes long, few enough to stay in the caches.
constexpr std::size_t kBatches = 8;
constexpr std::size_t kObjectsPerBatch = 512;
// Below this a thread costs more than it saves.
constexpr std::size_t kWorthwhileBytes = 1 << 20;

} // namespace

OdDxfObjectPrefetch::OdDxfObjectPrefetch(OdDxfTokenReader& tokens) : m_tokens(tokens), m_batches(kBatches)
{
    m_thread = std::thread([this] { run(); });
}

OdDxfObjectPrefetch::~OdDxfObjectPrefetch()
{
    {
        // The flag is set under the mutex so that the thread cannot miss it between testing its
        // condition and going to sleep. It is looked at only between batches, so the join may last
        // for up to 512 more objects.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool OdDxfObjectPrefetch::worthIt(std::size_t bytesLeft)
{
    return bytesLeft >= kWorthwhileBytes && odUsableCores() > 1;
}

bool OdDxfObjectPrefetch::endsSection(const std::vector<OdDxfGroup>& object)
{
    if (object.empty() || object.front().code() != 0)
        return true;
    const QString& type = object.front().toString();
    return type == QLatin1String("ENDSEC") || type == QLatin1String("SECTION") || type == QLatin1String("EOF");
}

void OdDxfObjectPrefetch::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With 8 batches published and none released the thread waits; after one release,
            // batch 8 goes into slot 8 % 8 = 0, which the caller has left.
            m_changed.wait(lock, [this] { return m_stop || m_published - m_released < kBatches; });
            if (m_stop)
                return;
        }
        Batch& batch = m_batches[m_published % kBatches];
        // Only the count is reset: the vectors of an earlier round stay in objects and are filled
        // again.
        batch.count = 0;
        batch.fault = nullptr;
        batch.ended = false;
        bool last = false;
        try {
            while (!last && batch.count < kObjectsPerBatch) {
                if (batch.objects.size() <= batch.count)
                    batch.objects.emplace_back();
                std::vector<OdDxfGroup>& object = batch.objects[batch.count];
                if (!m_tokens.readObject(object)) {
                    batch.ended = true;
                    batch.endLine = m_tokens.line();
                    last = true;
                    break;
                }
                // The object that ends the section is counted before the test, so the caller gets
                // it too.
                ++batch.count;
                last = endsSection(object);
            }
        } catch (...) {
            batch.fault = std::current_exception();
            last = true;
        }
        batch.offset = m_tokens.offset();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_published;
            m_threadDone = last;
        }
        m_changed.notify_all();
        if (last)
            return;
    }
}

bool OdDxfObjectPrefetch::next(std::vector<OdDxfGroup>& groups)
{
    for (;;) {
        if (m_finished)
            return false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_published > m_released || m_threadDone; });
            if (m_published == m_released) {
                // Asked past the end of the section: nothing more is read.
                m_finished = true;
                // The thread has published its last batch and no longer touches the token reader,
                // so the caller may ask it for the line.
                m_endLine = m_tokens.line();
                return false;
            }
        }
        Batch& batch = m_batches[m_released % kBatches];
        if (m_at < batch.count) {
            groups.swap(batch.objects[m_at++]);
            m_offset = batch.offset;
            return true;
        }
        if (batch.fault) {
            m_finished = true;
            std::rethrow_exception(batch.fault);
        }
        if (batch.ended) {
            m_finished = true;
            m_endLine = batch.endLine;
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_released;
            m_at = 0;
        }
        m_changed.notify_all();
    }
}
