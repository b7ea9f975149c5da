/*
 * Gives the database's file reading and writing calls bodies that throw eNotImplementedYet
 * whatever the arguments, while the audit calls return silently and leave the audit info
 * untouched.
 */
#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
void OdDbDatabase::readFile(const OdString&, bool, OdDbAuditInfo*) { throw OdError(eNotImplementedYet); }
void OdDbDatabase::readFile(OdStreamBuf*, bool, OdDbAuditInfo*) { throw OdError(eNotImplementedYet); }
// OdDbDxfWriter.cpp defines both writeFile overloads with these same signatures, so a program can
// link only one of the two files.
void OdDbDatabase::writeFile(OdStreamBuf*, OdDb::SaveType, OdDb::DwgVersion, bool, int) { throw OdError(eNotImplementedYet); }
void OdDbDatabase::writeFile(const OdString&, OdDb::SaveType, OdDb::DwgVersion, int) { throw OdError(eNotImplementedYet); }
void OdDbDatabase::auditDatabase(OdDbAuditInfo*) {}
void OdDbAuditInfo::printError(const OdString&, const OdString&, const OdString&, const OdString&) {}
void OdDbAuditInfo::printInfo(const OdString&) {}
