#include "sysvars/CHmSysVarHolders.h"

// The holders make and destroy their hundreds of variable objects here, once:
// a unit that keeps a holder (the host services, a drawing's database, the
// tests) calls these instead of generating every object's code again.
CHmAppSysVars::CHmAppSysVars() = default;
CHmAppSysVars::~CHmAppSysVars() = default;

CHmDbSysVars::CHmDbSysVars() = default;
CHmDbSysVars::~CHmDbSysVars() = default;
