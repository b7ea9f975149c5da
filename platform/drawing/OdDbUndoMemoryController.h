#pragma once

// The undo store a database uses when the host services give it none:
// blocks kept in memory, newest last, without a limit.

#include "drawing/OdDbUndoController.h"

#include <QByteArray>

#include <vector>

class OdDbUndoMemoryController : public OdDbUndoController
{
public:
    static OdDbUndoControllerPtr createObject();

    void pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags) override;
    bool hasData() const override;
    OdUInt8 popData(OdStreamBuf* stream) override;
    OdRxIteratorPtr newIterator() override;
    void clearData() override;

private:
    struct Block
    {
        OdUInt8 flags = 0;
        QByteArray data;
    };
    std::vector<Block> m_blocks; // oldest first
};
