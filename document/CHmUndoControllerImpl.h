#pragma once

// The application's store of a drawing's undo data: the library's blocks are
// kept in memory, newest last, under a byte budget (a share of the machine's
// memory, at least 96 MiB). When a new block does not
// fit, blocks go from the oldest end only, one "Undo truncated" line each; a
// block that could not fit even into an empty store is refused before anything
// is dropped. One controller per database; the host services make them.
//
// A block popped into a stream that takes blocks whole (OdDbUndoBlockTaker)
// is handed over shared, not copied, and its room is kept once the taker
// lets it go: the next block it fits is written into it (U and REDO of a
// step on everything, and U after it, move a block of tens of megabytes
// out and back in, which would otherwise land in fresh memory each time,
// every page of it cleared by the system first). The room is kept until a
// block is written into it (one that fills at least half of it), the next
// pop or clearData: at most one block's room, not counted in the budget.

#include "drawing/OdDbUndoBudget.h"
#include "drawing/OdDbUndoController.h"

#include <QByteArray>

#include <deque>

class CHmUndoControllerImpl : public OdDbUndoController
{
    ODRX_DECLARE_MEMBERS(CHmUndoControllerImpl);

public:
    // The budget: a share of the machine's memory (see OdDbUndoBudget.h).
    static constexpr OdUInt32 kDefaultByteLimit = kOdDbUndoLeastBudget;
    static constexpr OdUInt64 kMemoryShare = kOdDbUndoMemoryShare;
    static constexpr OdUInt32 kLargestByteLimit = kOdDbUndoLargestBudget;
    // What the store counts for itself and for each block besides its bytes.
    static constexpr OdUInt32 kStoreOverhead = 132;
    static constexpr OdUInt32 kBlockOverhead = 28;

    CHmUndoControllerImpl() : m_limit(MachineByteLimit()) {}
    // A smaller budget, for callers that must keep memory tight.
    explicit CHmUndoControllerImpl(OdUInt32 byteLimit) : m_limit(byteLimit) {}

    static OdRxObjectPtr pseudoConstructor();

    // The budget of a controller on a machine with that much memory (0 when
    // not known), and on this machine.
    static OdUInt32 ByteLimitFor(OdUInt64 physicalBytes);
    static OdUInt32 MachineByteLimit();

    void pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags) override;
    bool hasData() const override;
    OdUInt8 popData(OdStreamBuf* stream) override;
    OdRxIteratorPtr newIterator() override;
    void clearData() override;

    // The accounted size: the store's own overhead plus every block's length
    // (its flag byte included) and overhead.
    OdUInt64 GetUsedBytes() const { return m_used; }
    OdUInt32 GetByteLimit() const { return m_limit; }
    size_t GetBlockCount() const { return m_blocks.size(); }
    // The bytes of room kept from the last block popped (see above).
    qsizetype GetSpareBytes() const { return m_spare.capacity(); }

private:
    friend class CHmUndoControllerIterator;

    // Drops oldest blocks until a block of the given length fits; false, with
    // the store untouched, when it could never fit.
    bool ReserveSpace(OdUInt64 length, QByteArray& reusable);
    void TruncateOldest(QByteArray& reusable);

    std::deque<QByteArray> m_blocks; // byte 0 the flag, then the data; oldest first
    QByteArray m_spare;              // the room of the last block popped
    OdUInt64 m_used = kStoreOverhead;
    OdUInt32 m_limit;
};
typedef OdSmartPtr<CHmUndoControllerImpl> CHmUndoControllerImplPtr;
