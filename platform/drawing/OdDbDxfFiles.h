#pragma once

// What reading and writing a DXF file tell callers beyond the database.

#include "drawing/OdDbDatabase.h"

#include <QStringList>

#include <initializer_list>
#include <vector>

// The version as users know it ("R12", "2000", "2013"), for messages.
OdString oddbVersionUserName(OdDb::DwgVersion version);

// What a DXF file of the version (kDHL_Unknown: the drawing's own) has no
// place for and so leaves out of the drawing, one entry each ("2 HATCH",
// "1 PDFUNDERLAY", the sheets beyond the current one); empty when the
// file holds all of it.
QStringList oddbDxfLeftOut(const OdDbDatabase* db, OdDb::DwgVersion version);

// What reading the drawing's file repaired (values out of range, handles,
// owners, missing records), one line each naming the file's line, and a note
// when the version came from the content; empty when the file needed
// nothing. A read given audit information also reports each repair there.
const QStringList& oddbReadRepairs(const OdDbDatabase* db);

// The texts, attribute definitions and references with attributes that the
// last DXF read made, in the file's order, for work after the read that
// concerns only them. They are handed over once: false when the database was
// not read from DXF since, or they were taken already.
bool oddbTakeTextsRead(OdDbDatabase* db, std::vector<OdDbObjectId>& ids);
// The same list as the database holds it, handed over without a copy: on a
// large drawing a copy is megabytes of fresh pages on the thread that opens.
bool oddbTakeTextsRead(OdDbDatabase* db, std::vector<OdDbStub*>& stubs);
// Whether a record as it was read, its object not made since, holds none of
// these group codes ahead of its extended data: told from its packed groups
// without decoding them, for as many records side by side as there are
// threads. False, telling nothing, for a record whose object was made or
// that has no packed groups.
bool oddbReadWithoutCodes(const OdDbStub* stub, std::initializer_list<int> codes);
