/*
 * Ties a document to a LISP engine that lives in a separately loaded module. The module class
 * loads that library through the dynamic linker and finds the functions that make and destroy an
 * engine by name; the kernel class asks it for an engine, attaches itself to it and passes
 * expressions on. In return the kernel serves the engine: it defines and removes commands, loads
 * modules and keeps the error number. A command defined this way goes into the document's LISP
 * group and, when run, sends a call of its own function through a command parser. The module must
 * be loaded before CreateEngine, and stay loaded until BeforeDocumentDestroyed has given the
 * engine back.
 */
#include "command/CVaVUVOKernelImpl.h"

#include "command/CHmCommandParser.h"
#include "command/CHmExecutionContextImpl.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmIO.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Not owned. Kernels constructed without a module of their own fall back on it.
CVaVUVOModule* g_module = nullptr;

// Gives command names one form for storing and lookup: " foo " becomes "FOO". A null name gives an
// empty string, which the callers treat as a failure.
QString Upper(const OdChar* name)
{
    return name ? QString::fromUtf16(name).trimmed().toUpper() : QString();
}

} // namespace

// ---- module -----------------------------------------------------------------------------------

CVaVUVOModule::~CVaVUVOModule()
{
    // Only the registered instance clears the pointer, so destroying another module object leaves
    // it in place.
    if (g_module == this)
        g_module = nullptr;
}

bool CVaVUVOModule::Load()
{
    if (IsLoaded())
        return true;
    // An unregistered module is an ordinary false, without asking the linker to load it.
    if (!odrxIsModuleRegistered(OdString(ModuleName())))
        return false;
    try {
        m_module = odrxDynamicLinker()->loadModule(OdString(ModuleName()), true);
    } catch (const OdError&) {
        m_module = nullptr;
    }
    return IsLoaded();
}

// Engines must be deleted first: DeleteLISP finds its function through m_module and does nothing
// once that is null.
void CVaVUVOModule::Unload()
{
    if (!IsLoaded())
        return;
    // Our own reference is dropped before the linker is asked to unload the module.
    m_module = nullptr;
    odrxDynamicLinker()->unloadModule(OdString(ModuleName()));
}

// Returns null when the module is not loaded, does not offer the entry point interface or lacks
// the function; the cast of a null module simply gives null.
CHmLispEngine* CVaVUVOModule::CreateLISP()
{
    auto* module = dynamic_cast<CHmLispEntryPoints*>(m_module.get());
    auto create = module ? reinterpret_cast<CHmCreateLispEngineFn>(module->FindEntryPoint("CreateVaVUVO")) : nullptr;
    return create ? create() : nullptr;
}

// The engine goes back to the module that made it instead of being deleted here. A null engine is
// ignored.
void CVaVUVOModule::DeleteLISP(CHmLispEngine* engine)
{
    auto* module = dynamic_cast<CHmLispEntryPoints*>(m_module.get());
    auto destroy = module ? reinterpret_cast<CHmDeleteLispEngineFn>(module->FindEntryPoint("DeleteVaVUVO")) : nullptr;
    if (destroy && engine)
        destroy(engine);
}

CVaVUVOModule* CVaVUVOModule::GetInstance()
{
    return g_module;
}

void CVaVUVOModule::SetInstance(CVaVUVOModule* module)
{
    g_module = module;
}

// ---- command ----------------------------------------------------------------------------------

OdSmartPtr<CVaVUVOCommand> CVaVUVOCommand::createObject(const CHmString& name, int id, CVaVUVOKernelImpl* kernel)
{
    return OdRxObjectImpl<CVaVUVOCommand>::createObject(name, id, kernel);
}

CVaVUVOCommand::CVaVUVOCommand(const CHmString& name, int id, CVaVUVOKernelImpl* kernel)
    : m_name(name), m_id(id), m_kernel(kernel)
{
    SetFlags(kFlags);
}

OdString CVaVUVOCommand::groupName() const
{
    return CHmCommand::GetLISPGroupName(m_kernel->GetHmDocument()).toOdString();
}

// Evaluates the command's function and turns the outcome into a status: the result type for an
// error or a cancel, otherwise 5100.
int CVaVUVOCommand::Run(OdEdCommandContext*)
{
    CHmDocument* document = m_kernel->GetHmDocument();
    // For the command FOO this is "(C:FOO) ".
    const OdString expression(QStringLiteral("(C:%1) ").arg(m_name.qstring()));
    auto* context = dynamic_cast<CHmExecutionContextImpl*>(CHmExecutionContext::GetActiveHmExecutionContext());
    CHmExpressionParser* current = context ? context->GetCurrentParser() : nullptr;
    CHmCommandParser own(document, nullptr);
    // The parser already running is used when it belongs to this document; with none, or one of
    // another document, a temporary parser takes over in the same execution context.
    CHmExpressionParser* parser = current && current->GetHmDocument() == document ? current : &own;
    if (parser == &own)
        own.SetExecutionContext(context);
    // The parser may be one that is in the middle of other work, so its flag is saved here and put
    // back on both the normal and the exception path.
    const bool wanted = parser->IsLispResultWanted();
    parser->SetLispResultWanted(false);
    // Starts as kRtNone, so an evaluation that leaves it alone counts as success.
    OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
    try {
        parser->ProcessToken(OdResBuf::newRb(OdResBuf::kRtString, expression).get(), result);
    } catch (...) {
        parser->SetLispResultWanted(wanted);
        throw;
    }
    parser->SetLispResultWanted(wanted);
    if (result && (result->restype() == OdResBuf::kRtError || result->restype() == OdResBuf::kRtCancel))
        return result->restype();
    return 5100;
}

void CVaVUVOCommand::Help()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (!frame || !frame->GetWidget() || m_helpFile.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(m_helpFile.qstring());
    // The topic becomes the fragment of the address: the file a.html with the topic "use" opens
    // a.html#use.
    if (!m_helpTopic.isEmpty())
        url.setFragment(m_helpTopic.qstring());
    QDesktopServices::openUrl(url);
}

// ---- bridge -----------------------------------------------------------------------------------

CVaVUVOKernelImpl::CVaVUVOKernelImpl(CHmDocument& document, CVaVUVOModule* module)
    : m_document(document), m_module(module)
{
}

CVaVUVOKernelImpl::~CVaVUVOKernelImpl()
{
    BeforeDocumentDestroyed();
}

// Looked up anew at each call, so the shared instance must not be exchanged between creating an
// engine and deleting it.
CVaVUVOModule* CVaVUVOKernelImpl::Module() const
{
    return m_module ? m_module : CVaVUVOModule::GetInstance();
}

CHmString CVaVUVOKernelImpl::GetLispGroupName() const
{
    return CHmCommand::GetLISPGroupName(&m_document);
}

// Searches only the document's LISP group, so a command of the same name in another group is not
// found.
OdEdCommandPtr CVaVUVOKernelImpl::FindOwnCommand(const CHmString& name) const
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull() || name.isEmpty())
        return OdEdCommandPtr();
    return stack->lookupCmd(name.toOdString(), OdEdCommandStack::kGlobalName, GetLispGroupName().toOdString());
}

// Unlike the other command methods this looks the name up without a group. Mode 0 undefines, mode
// 1 restores, and other modes change nothing. The return value 0 means that the command was found,
// not that its state changed.
int CVaVUVOKernelImpl::UndefineCommand(const OdChar* name, int mode)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    const QString upper = Upper(name);
    if (upper.isEmpty() || stack.isNull())
        return -1;
    OdEdCommandPtr command = stack->lookupCmd(OdString(upper));
    if (command.isNull())
        return -1;
    if (auto* own = dynamic_cast<CHmCommand*>(command.get())) {
        if (mode == 0)
            own->undefine(true);
        else if (mode == 1)
            own->undefine(false);
    }
    return 0;
}

int CVaVUVOKernelImpl::DefineCommand(const OdChar* name, int id)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    const QString upper = Upper(name);
    if (upper.isEmpty() || stack.isNull())
        return -1;
    const OdString group = GetLispGroupName().toOdString();
    // Removing the earlier definition first lets a program define the same name again.
    stack->removeCmd(group, OdString(upper));
    try {
        // The command keeps a bare pointer to this kernel, so it must leave the stack before the
        // kernel goes.
        stack->addCommand(CVaVUVOCommand::createObject(CHmString(upper), id, this).get());
    } catch (const OdError&) {
        return -1;
    }
    return 0;
}

int CVaVUVOKernelImpl::RemoveCommand(const OdChar* name)
{
    const QString upper = Upper(name);
    if (FindOwnCommand(CHmString(upper)).isNull())
        return -1;
    // The stack needs no null check here, because FindOwnCommand finds nothing without one.
    odedRegCmds()->removeCmd(GetLispGroupName().toOdString(), OdString(upper));
    return 0;
}

// Works only on commands made by DefineCommand. A null file or topic clears the stored one, and
// without a file Help does nothing.
int CVaVUVOKernelImpl::SetCommandHelp(const OdChar* name, const OdChar* helpFile, const OdChar* helpTopic)
{
    OdEdCommandPtr command = FindOwnCommand(CHmString(Upper(name)));
    auto* own = dynamic_cast<CVaVUVOCommand*>(command.get());
    if (!own)
        return -1;
    own->SetHelp(helpFile ? CHmString(QString::fromUtf16(helpFile)) : CHmString(),
                 helpTopic ? CHmString(QString::fromUtf16(helpTopic)) : CHmString());
    return 0;
}

// Returns an empty string for a refused file. Any folder in the request is dropped:
// "../other/x.dll" is looked for as x.dll in the program's folder.
QString CVaVUVOKernelImpl::ProgramModulePath(const OdChar* file)
{
    if (!file)
        return QString();
    // Only a module of the program's own folder, by its absolute path: a
    // program cannot make us load a library from anywhere else.
    const QString name = QFileInfo(QString::fromUtf16(file)).fileName();
    if (name.isEmpty())
        return QString();
    const QDir folder(QCoreApplication::applicationDirPath());
    const QFileInfo module(folder.absoluteFilePath(name));
    // Comparing canonical paths resolves links, so a link in the program's folder that points to a
    // file elsewhere is refused.
    if (!module.exists() || QFileInfo(module.canonicalFilePath()).dir().canonicalPath() != folder.canonicalPath())
        return QString();
    return module.canonicalFilePath();
}

void* CVaVUVOKernelImpl::LoadModule(const OdChar* file)
{
    // An add-on that loads modules itself takes precedence and gets the name as it was passed,
    // without ProgramModulePath.
    if (m_addOn && m_addOn->LoadsAddOnModules())
        return file ? m_addOn->LoadAddOnModule(CHmString(QString::fromUtf16(file))) : nullptr;
    const QString path = ProgramModulePath(file);
    if (path.isEmpty())
        return nullptr;
    try {
        OdRxModulePtr loaded = odrxDynamicLinker()->loadModule(OdString(path), true);
        return loaded.get();
    } catch (const OdError&) {
        return nullptr;
    }
}

// A null name, a refused path, a linker error and a module that was not loaded all end as false
// and set the error number.
bool CVaVUVOKernelImpl::UnloadModule(const OdChar* file)
{
    bool unloaded = false;
    if (m_addOn && m_addOn->LoadsAddOnModules()) {
        unloaded = file && m_addOn->UnloadAddOnModule(CHmString(QString::fromUtf16(file)));
    } else {
        const QString path = ProgramModulePath(file);
        try {
            unloaded = !path.isEmpty() && odrxDynamicLinker()->unloadModule(OdString(path));
        } catch (const OdError&) {
            unloaded = false;
        }
    }
    // The add-on interface's number for a module that was not loaded.
    if (!unloaded)
        SetERRNO(kErrnoModuleNotLoaded);
    return unloaded;
}

// Without an add-on the answer is -1 and the result stays untouched.
int CVaVUVOKernelImpl::CallExternalFunction(const OdString& name, int code, const OdResBuf* args,
                                             OdResBufPtr& result)
{
    return m_addOn ? m_addOn->CallExternalFunction(name, code, args, result) : -1;
}

CHmLispDrawing* CVaVUVOKernelImpl::GetLispDrawing()
{
    return m_addOn ? m_addOn->GetLispDrawing() : nullptr;
}

// Without a database the answer is 74, whatever was set before, as SetERRNO then drops its value.
int CVaVUVOKernelImpl::GetERRNO()
{
    CHmDatabase* database = HmDatabaseOf(m_document.GetHmDatabase());
    return database ? database->getERRNO() : 74;
}

void CVaVUVOKernelImpl::SetERRNO(int value)
{
    if (CHmDatabase* database = HmDatabaseOf(m_document.GetHmDatabase()))
        database->setERRNO(OdInt16(value));
}

void CVaVUVOKernelImpl::CreateEngine(CHmAddOnWrapper* addOn)
{
    // Set before the early return, so a later call can exchange the add-on while the engine stays.
    m_addOn = addOn;
    if (m_engine)
        return;
    CVaVUVOModule* module = Module();
    m_engine = module ? module->CreateLISP() : nullptr;
    m_notifiedDestroyed = false;
    if (m_engine)
        m_engine->Attach(this);
}

// Without an engine this does nothing, and the caller's result keeps what it held.
void CVaVUVOKernelImpl::Evaluate(const CHmString& expression, OdResBufPtr& result, bool resultWanted)
{
    if (m_engine)
        m_engine->Evaluate(expression.toOdString(), result, resultWanted);
}

void CVaVUVOKernelImpl::BeforeStartupLoad()
{
    if (m_engine)
        m_engine->BeforeStartupLoad();
}

// May be called more than once: the destructor calls it too, and returns at once when the engine
// is already gone.
void CVaVUVOKernelImpl::BeforeDocumentDestroyed()
{
    if (!m_engine)
        return;
    // The engine is told while it still exists, and once only; CreateEngine resets the flag for a
    // new one.
    if (!m_notifiedDestroyed) {
        m_notifiedDestroyed = true;
        m_engine->BeforeDocumentDestroyed();
    }
    if (CVaVUVOModule* module = Module())
        module->DeleteLISP(m_engine);
    m_engine = nullptr;
    // The document's LISP commands go with its engine.
    if (OdEdCommandStackPtr stack = odedRegCmds())
        stack->removeGroup(GetLispGroupName().toOdString());
}
