#include "document/CHmUndoControllerImpl.h"

#include "drawing/OdError.h"
#include "drawing/OdLargeBuffer.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

#include <algorithm>


ODRX_DEFINE_MEMBERS_EX(CHmUndoControllerImpl, OdDbUndoController, &CHmUndoControllerImpl::pseudoConstructor,
                       0, 0, 0, "", "")

namespace {

class CHmUndoControllerRecord : public OdDbUndoControllerRecord
{
public:
    explicit CHmUndoControllerRecord(OdUInt32 flags) : m_flags(flags) {}
    OdUInt32 flags() const override { return m_flags; }

private:
    OdUInt32 m_flags;
};

} // namespace

// Walks from the newest block to the oldest. It keeps the controller alive but
// not the blocks' positions: it must not be used across changes to the store.
class CHmUndoControllerIterator : public OdRxIterator
{
public:
    void init(CHmUndoControllerImpl* controller)
    {
        m_controller = controller;
        m_left = controller->m_blocks.size();
    }
    bool done() const override { return m_left == 0; }
    bool next() override
    {
        if (m_left == 0)
            return false;
        --m_left;
        return m_left != 0;
    }
    OdRxObjectPtr object() const override
    {
        if (m_left == 0 || m_left > m_controller->m_blocks.size())
            throw OdError(eIteratorDone);
        const QByteArray& block = m_controller->m_blocks[m_left - 1];
        return OdRxObjectPtr(
            OdRxObjectImpl<CHmUndoControllerRecord>::createObject(OdUInt8(block.at(0))).get());
    }

private:
    CHmUndoControllerImplPtr m_controller;
    size_t m_left = 0; // blocks still to visit; the current one is m_left - 1
};

OdUInt32 CHmUndoControllerImpl::ByteLimitFor(OdUInt64 physicalBytes)
{
    return odDbUndoBudgetFor(physicalBytes);
}

OdUInt32 CHmUndoControllerImpl::MachineByteLimit()
{
    return odDbMachineUndoBudget();
}

OdRxObjectPtr CHmUndoControllerImpl::pseudoConstructor()
{
    return OdRxObjectPtr(OdRxObjectImpl<CHmUndoControllerImpl>::createObject().get());
}

void CHmUndoControllerImpl::pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags)
{
    const OdUInt64 length = OdUInt64(size) + 1;
    QByteArray block;
    if (!ReserveSpace(length, block)) {
        // The change stands but cannot be taken back: say so, rather than
        // let a later U look as if it undid it.
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(QCoreApplication::translate(
                "CHmDatabase", "This change is too large for the undo memory: it cannot be undone."));
        return;
    }
    // The room of the block popped last, when it fits this one and is not
    // much larger, and nobody shares it any more.
    if (block.capacity() < qsizetype(length) && m_spare.isDetached() && m_spare.capacity() >= qsizetype(length)
        && qsizetype(length) >= m_spare.capacity() / 2) {
        block = std::move(m_spare);
        m_spare = QByteArray();
        block.resize(0);
    }
    odResizeLargeBuffer(block, qsizetype(length));
    OdFlatMemStreamPtr target = OdFlatMemStream::createNew(block.data(), length);
    target->putByte(flags);
    const OdUInt64 from = stream->tell();
    stream->copyDataTo(target.get(), from, from + size);
    m_blocks.push_back(std::move(block));
    m_used += length + kBlockOverhead;
}

bool CHmUndoControllerImpl::hasData() const
{
    return !m_blocks.empty();
}

OdUInt8 CHmUndoControllerImpl::popData(OdStreamBuf* stream)
{
    if (m_blocks.empty())
        throw OdError(eUnexpectedEndOfFile);
    QByteArray& block = m_blocks.back();
    const OdUInt8 flags = OdUInt8(block.at(0));
    auto* const taker = dynamic_cast<OdDbUndoBlockTaker*>(stream);
    if (taker) {
        // Shared, and kept here as room once the taker lets it go.
        taker->takeBlock(block, 1);
    } else if (block.size() > 1) {
        // In one piece, so that a growing stream takes the whole block at
        // once rather than growing by copy a piece at a time.
        stream->putBytes(block.constData() + 1, OdUInt32(block.size() - 1));
    }
    m_used -= OdUInt64(block.size()) + kBlockOverhead;
    m_spare = taker ? std::move(block) : QByteArray();
    m_blocks.pop_back();
    return flags;
}

OdRxIteratorPtr CHmUndoControllerImpl::newIterator()
{
    OdSmartPtr<CHmUndoControllerIterator> it = OdRxObjectImpl<CHmUndoControllerIterator>::createObject();
    it->init(this);
    return OdRxIteratorPtr(it.get());
}

void CHmUndoControllerImpl::clearData()
{
    m_blocks.clear();
    m_spare = QByteArray();
    m_used = kStoreOverhead;
}

bool CHmUndoControllerImpl::ReserveSpace(OdUInt64 length, QByteArray& reusable)
{
    const OdUInt64 cost = length + kBlockOverhead;
    // Decide before dropping anything: a block that cannot fit into an empty
    // store must not cost the user the history it would have replaced.
    if (kStoreOverhead + cost > m_limit)
        return false;
    while (m_used + cost > m_limit)
        TruncateOldest(reusable);
    return true;
}

void CHmUndoControllerImpl::TruncateOldest(QByteArray& reusable)
{
    QByteArray& oldest = m_blocks.front();
    m_used -= OdUInt64(oldest.size()) + kBlockOverhead;
    // The last dropped block's storage serves the new one.
    reusable = std::move(oldest);
    m_blocks.pop_front();
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(QCoreApplication::translate("CHmDatabase", "Undo truncated"));
}
