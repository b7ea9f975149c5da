#pragma once

// The LISP engine and its document's bridge, as each sees the other.
//
// The engine lives in a module loaded by name ("VAVUVO.DLL", registered in
// process by platform/lisp) and is made and destroyed through the module's two
// entry points "CreateVaVUVO" and "DeleteVaVUVO" (CHmLispEntryPoints below).
// Each document owns one bridge (command/CVaVUVOKernelImpl); the bridge makes
// the document's engine when the document attaches its database and attaches
// itself to it. The engine calls back into the bridge for what belongs to the
// application: defining commands, loading modules, ERRNO, and the document it
// evaluates in (its database answers getvar/setvar; commands go through the
// kernel's ExecuteResBufList, printing through the system services).

#include "drawing/OdResBuf.h"
#include "drawing/OdRxModule.h"
#include "kernel/CHmString.h"

class CHmDocument;
class CHmLispDrawing;
class CHmLispEngine;

// What the engine may ask of the application. Results 0 (done) or -1 (refused).
class CVaVUVOKernel
{
public:
    virtual ~CVaVUVOKernel() = default;
    // mode 0 hides the command of that name, mode 1 shows it again.
    virtual int UndefineCommand(const OdChar* name, int mode) = 0;
    // Defines (or replaces) the command NAME in the document's LISP group; the
    // engine runs "(C:NAME)" when the command is issued. `id` is the engine's.
    virtual int DefineCommand(const OdChar* name, int id) = 0;
    virtual int RemoveCommand(const OdChar* name) = 0;
    virtual int SetCommandHelp(const OdChar* name, const OdChar* helpFile, const OdChar* helpTopic) = 0;
    // Loads a native module a LISP program names; only from the program's
    // module folder. The module handle, or null.
    virtual void* LoadModule(const OdChar* file) = 0;
    // Gives the module up; false when it was not loaded.
    virtual bool UnloadModule(const OdChar* /*file*/) { return false; }
    virtual int GetERRNO() = 0;
    virtual void SetERRNO(int value) = 0;
    virtual CHmLispEngine* GetEngine() = 0;
    // The document's add-on interface object; null until that interface exists.
    virtual void* GetHmAPI() = 0;
    // The document the engine evaluates in (never null for an attached engine).
    virtual CHmDocument* GetHmDocument() = 0;
    // Runs the add-on function an engine defined with DefineExternalFunction:
    // args holds the call's arguments (null for none); 0 with result set (null
    // is nil), -1 when the function failed or belongs to nobody any more.
    virtual int CallExternalFunction(const OdString& /*name*/, int /*code*/, const OdResBuf* /*args*/,
                                     OdResBufPtr& /*result*/)
    {
        return -1;
    }
    // The document's drawing for the entity, selection, table and
    // environment functions; null when nothing answers them.
    virtual CHmLispDrawing* GetLispDrawing() { return nullptr; }
};

// What the application asks of an engine.
class CHmLispEngine
{
public:
    virtual ~CHmLispEngine() = default;
    // Called once, right after the engine is made, with the document's bridge.
    virtual void Attach(CVaVUVOKernel* kernel) = 0;
    // Evaluates every expression of the text in turn. `result` receives the
    // value of the last one as a request item when `resultWanted` is true
    // (a string 5005, an integer 5010 or 5003, a real 5001, a point 5009, an
    // entity name 5006, nil 5019, T 5021, a list as 5016 ... 5017), and is
    // left as it is otherwise. An error prints the engine's message and sets
    // the result to -5001; a cancelled evaluation sets -5002.
    virtual void Evaluate(const OdString& expression, OdResBufPtr& result, bool resultWanted) = 0;
    virtual void BeforeStartupLoad() = 0;
    virtual void BeforeDocumentDestroyed() = 0;
    // Makes NAME a function whose calls go to the bridge's
    // CallExternalFunction with the code; a "C:" name is also a command. 0, or
    // -1 when the engine keeps no such functions.
    virtual int DefineExternalFunction(const OdString& /*name*/, int /*code*/) { return -1; }
    // Removes the function of that name (and its command); 0, or -1 when it
    // was no function.
    virtual int UndefineFunction(const OdString& /*name*/) { return -1; }
    // The value of the symbol as a request item chain (nil is 5019); 0, or
    // -1 for a name that is no symbol name.
    virtual int GetSymbol(const OdString& /*name*/, OdResBufPtr& /*value*/) { return -1; }
    // Sets the symbol to the value of the chain's first item (a list between
    // 5016 and 5017 as one value); 0, or -1 for a name that is no symbol name.
    virtual int PutSymbol(const OdString& /*name*/, const OdResBuf* /*value*/) { return -1; }
    // Calls the function the chain's first item names (a string or symbol
    // name) with the values of the items after it; 0 with result set, -1
    // when it names no function or the call fails (the engine's message is
    // printed).
    virtual int Invoke(const OdResBuf* /*call*/, OdResBufPtr& /*result*/) { return -1; }
};

// The engine module's entry points, looked up by these names in the module
// registered as "VAVUVO.DLL".
extern "C" {
typedef CHmLispEngine* (*CHmCreateLispEngineFn)();
typedef void (*CHmDeleteLispEngineFn)(CHmLispEngine* engine);
}

// The module object of "VAVUVO.DLL" answers its entry points by name, the way
// a symbol is looked up in a shared library: load the module through the
// dynamic linker, cast it to CHmLispEntryPoints (dynamic_cast) and convert
// what FindEntryPoint returns to CHmCreateLispEngineFn or
// CHmDeleteLispEngineFn.
class CHmLispEntryPoints : public OdRxModule
{
public:
    typedef void (*Any)();
    // The entry point of that name (case matters), or null.
    virtual Any FindEntryPoint(const char* name) const = 0;
};
