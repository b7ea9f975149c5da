/*
 * Makes the LISP engine available through the drawing library's module registry. The registry
 * receives a factory, the module it builds hands out two functions by name, and those create and
 * delete the engine.
 */
#include "lisp/HmLispModule.h"

#include "lisp/CHmLispEngineImpl.h"

#include "drawing/OdRxObjectImpl.h"

#include <cstring>

extern "C" {

CHmLispEngine* CreateVaVUVO()
{
    return new CHmLispEngineImpl();
}

// Takes back an engine from CreateVaVUVO, which allocates it with new.
void DeleteVaVUVO(CHmLispEngine* engine)
{
    delete engine;
}

} // extern "C"

namespace {

class CHmLispModule : public CHmLispEntryPoints
{
public:
    void initApp() override {}
    void uninitApp() override {}
    // Names match exactly, case included; a null or unknown one gives null.
    Any FindEntryPoint(const char* name) const override
    {
        if (!name)
            return nullptr;
        if (std::strcmp(name, "CreateVaVUVO") == 0)
            return reinterpret_cast<Any>(&CreateVaVUVO);
        if (std::strcmp(name, "DeleteVaVUVO") == 0)
            return reinterpret_cast<Any>(&DeleteVaVUVO);
        return nullptr;
    }
};

OdRxModulePtr MakeLispModule()
{
    return OdRxModulePtr(OdRxObjectImpl<CHmLispModule>::createObject());
}

} // namespace

void RegisterHmLispModule()
{
    odrxRegisterModule(OdString(HM_LISP_MODULE_NAME), &MakeLispModule);
}
