/*
 * Loads a UCS record's frame into the header variables of the active space, once the record is
 * known to belong to the given drawing.
 */
#include "drawing/OdDbCurrentUcs.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"

void odDbSetCurrentUCS(OdDbDatabase* db, const OdDbObjectId& ucsId)
{
    OdDbUCSTableRecordPtr ucs = OdDbUCSTableRecord::cast(ucsId.openObject());
    if (!db || ucs.isNull() || ucsId.database() != db)
        throw OdError(eWrongObjectType);
    const OdGePoint3d origin = ucs->origin();
    const OdGeVector3d xAxis = ucs->xAxis();
    const OdGeVector3d yAxis = ucs->yAxis();
    // The frame was copied out above because ucs is null from here on; the header setters run
    // without the record being held open.
    ucs.release();
    if (db->getTILEMODE()) {
        db->setUCSNAME(ucsId);
        odDbSetUCSORG(db, origin);
        odDbSetUCSXDIR(db, xAxis);
        odDbSetUCSYDIR(db, yAxis);
    } else {
        db->setPUCSNAME(ucsId);
        odDbSetPUCSORG(db, origin);
        odDbSetPUCSXDIR(db, xAxis);
        odDbSetPUCSYDIR(db, yAxis);
    }
}
