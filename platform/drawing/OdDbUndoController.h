#pragma once

// Where a database's undo data is kept: the library hands each finished block
// of undo data to the controller with a flag byte and takes the blocks back,
// newest first, when it undoes. The host services make one controller per
// database (OdDbHostAppServices::newUndoController); the host decides how
// blocks are stored and how many are kept.
//
// Operations, in this order after those of OdRxObject: pushData, hasData,
// popData, newIterator, clearData.

#include "drawing/OdRxDictionary.h"
#include "drawing/OdStreamBuf.h"

#include <QByteArray>

// A stream popData writes into may take the newest block as the store holds
// it instead: a store that keeps its blocks as byte arrays hands the block
// over, shared, when the stream is one of these, and the block of a step on
// a million objects (tens of megabytes) is not copied into fresh memory to
// be read once. A store that does not know this writes the bytes as before.
class OdDbUndoBlockTaker
{
public:
    // The block's bytes are block's from begin on; the stream takes them as
    // written. block is never changed through this share.
    virtual void takeBlock(const QByteArray& block, qsizetype begin) = 0;

protected:
    ~OdDbUndoBlockTaker() = default;
};

// What an iterator of a controller yields for one held block.
class OdDbUndoControllerRecord : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbUndoControllerRecord);

public:
    // The flag byte the block was pushed with, zero-extended.
    virtual OdUInt32 flags() const = 0;
};
typedef OdSmartPtr<OdDbUndoControllerRecord> OdDbUndoControllerRecordPtr;

class OdDbUndoController : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbUndoController);

public:
    // Stores a new newest block: the flag and the size bytes that follow the
    // stream's current position. A controller may drop older blocks to make
    // room, or refuse a block that can never fit.
    virtual void pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags) = 0;
    virtual bool hasData() const = 0;
    // Writes the newest block's bytes at the stream's position (or hands
    // them to a stream that is an OdDbUndoBlockTaker), removes the block and
    // returns its flag; eUnexpectedEndOfFile when none is held.
    virtual OdUInt8 popData(OdStreamBuf* stream) = 0;
    // Walks the held blocks from the newest to the oldest, yielding an
    // OdDbUndoControllerRecord for each.
    virtual OdRxIteratorPtr newIterator() = 0;
    virtual void clearData() = 0;
};
typedef OdSmartPtr<OdDbUndoController> OdDbUndoControllerPtr;
