#pragma once

// What reading and writing a DXF file tell callers beyond the database.

#include "drawing/OdDbDatabase.h"

#include <QStringList>

// The version as users know it ("R12", "2000", "2013"), for messages.
OdString oddbVersionUserName(OdDb::DwgVersion version);

// What reading the drawing's file repaired (values out of range, handles,
// owners, missing records), one line each naming the file's line, and a note
// when the version came from the content; empty when the file needed
// nothing. A read given audit information also reports each repair there.
const QStringList& oddbReadRepairs(const OdDbDatabase* db);
