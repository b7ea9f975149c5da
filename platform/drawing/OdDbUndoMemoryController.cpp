/*
 * Keeps undo blocks in a vector used as a stack: pushData() copies bytes from a stream to the end,
 * and popData() delivers the last block and removes it. Each block carries a flags byte, which
 * popData() returns and newIterator() lists without touching the data.
 */
#include "drawing/OdDbUndoMemoryController.h"

#include "drawing/OdError.h"
#include "drawing/OdLargeBuffer.h"
#include "drawing/OdRxObjectImpl.h"

namespace {

class MemoryRecord : public OdDbUndoControllerRecord
{
public:
    explicit MemoryRecord(OdUInt8 flags) : m_flags(flags) {}
    OdUInt32 flags() const override { return m_flags; }

private:
    OdUInt8 m_flags;
};

// Walks a copy of the flags, so that it stays valid whatever happens to the
// store afterwards.
class MemoryIterator : public OdRxIterator
{
public:
    explicit MemoryIterator(std::vector<OdUInt8> newestFirst) : m_flags(std::move(newestFirst)) {}

    bool done() const override { return m_at >= m_flags.size(); }
    // Returns whether an element is left after the step: over two flags the first call gives true,
    // the second false. Further calls stay at the end.
    bool next() override
    {
        if (done())
            return false;
        ++m_at;
        return !done();
    }
    OdRxObjectPtr object() const override
    {
        if (done())
            throw OdError(eIteratorDone);
        return OdRxObjectImpl<MemoryRecord>::createObject(m_flags[m_at]);
    }

private:
    std::vector<OdUInt8> m_flags;
    size_t m_at = 0;
};

} // namespace

OdDbUndoControllerPtr OdDbUndoMemoryController::createObject()
{
    return OdRxObjectImpl<OdDbUndoMemoryController, OdDbUndoController>::createObject();
}

// The block is filled before it joins the store, so a read that throws leaves the stored blocks as
// they were. With size 0 the stream is not touched, yet a block is still pushed to carry the
// flags.
void OdDbUndoMemoryController::pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags)
{
    Block block;
    block.flags = flags;
    odResizeLargeBuffer(block.data, qsizetype(size));
    if (size > 0)
        stream->getBytes(block.data.data(), size);
    m_blocks.push_back(std::move(block));
}

bool OdDbUndoMemoryController::hasData() const
{
    return !m_blocks.empty();
}

OdUInt8 OdDbUndoMemoryController::popData(OdStreamBuf* stream)
{
    if (m_blocks.empty())
        throw OdError(eUnexpectedEndOfFile);
    Block& newest = m_blocks.back();
    // A stream that can take a block is handed the byte array itself, even an empty one; any other
    // stream gets the bytes written to it, and nothing for an empty block.
    if (auto* taker = dynamic_cast<OdDbUndoBlockTaker*>(stream))
        taker->takeBlock(newest.data, 0);
    else if (!newest.data.isEmpty())
        stream->putBytes(newest.data.constData(), OdUInt32(newest.data.size()));
    // Copied out first because pop_back() destroys the block that newest refers to. Removing it
    // last also means a stream that throws leaves the block stored.
    const OdUInt8 flags = newest.flags;
    m_blocks.pop_back();
    return flags;
}

// Flags pushed as 1, 2, 3 are listed as 3, 2, 1, the order in which popData() would return them.
OdRxIteratorPtr OdDbUndoMemoryController::newIterator()
{
    std::vector<OdUInt8> flags;
    flags.reserve(m_blocks.size());
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
        flags.push_back(it->flags);
    return OdRxObjectImpl<MemoryIterator, OdRxIterator>::createObject(std::move(flags));
}

void OdDbUndoMemoryController::clearData()
{
    m_blocks.clear();
}
