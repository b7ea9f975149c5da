#pragma once

// The LISP engine module: registered in process with the drawing library's
// module registry as "VAVUVO.DLL"; its module object answers the entry points
// "CreateVaVUVO" and "DeleteVaVUVO" (CHmLispEntryPoints, CVaVUVOKernel.h).

#include "kernel/CVaVUVOKernel.h"

#define HM_LISP_MODULE_NAME u"VAVUVO.DLL"

// Registers the module; calling it again changes nothing.
void RegisterHmLispModule();

extern "C" {
CHmLispEngine* CreateVaVUVO();
void DeleteVaVUVO(CHmLispEngine* engine);
}
