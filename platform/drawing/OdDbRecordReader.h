#pragma once

// Reads the object of a record, open for read, for as long as the reader
// lives, without making an object that is not made yet (see
// OdDbStub::object()): such a record is read through a stand-in, an object of
// its class that this thread keeps and lends to one record at a time. So the
// fill of a view, a save or a scan after a read go over a large drawing's
// entities without making each one's object.
//
// What is read may be kept only while the reader lives: the stand-in's
// address is another record's next. Nothing is changed through a reader.
// The object is null for a record with none and for an erased one.

#include "drawing/OdDbObject.h"

struct OdDbStub;

class OdDbRecordReader
{
public:
    explicit OdDbRecordReader(OdDbStub* stub);
    ~OdDbRecordReader();
    OdDbRecordReader(const OdDbRecordReader&) = delete;
    OdDbRecordReader& operator=(const OdDbRecordReader&) = delete;

    const OdDbObject* object() const { return m_object; }
    // Whether the object is a stand-in.
    bool standsIn() const { return m_standIn != nullptr; }

private:
    OdDbObjectPtr m_opened;
    OdDbObject* m_standIn = nullptr;
    const OdDbObject* m_object = nullptr;
};
