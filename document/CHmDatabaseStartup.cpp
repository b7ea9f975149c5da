#include "document/CHmDatabaseStartup.h"

#include "document/CHmDatabaseImpl.h"
#include "document/CHmDatabaseSysVarRegistration.h"

void HmInitializeDatabaseClass()
{
    CHmDatabaseImpl::rxInit();
    HmRegisterDatabaseSysVars();
}

void HmUninitializeDatabaseClass()
{
    HmUnregisterDatabaseSysVars();
    CHmDatabaseImpl::rxUninit();
}
