/*
 * Passes editor and Lisp events on to reactors, and sets up and takes down the editor object that
 * does so. Each Fire method hands fanOut a small function that calls the matching reactor method.
 * The free functions for system variables find the editor through the system registry, where
 * odedInitialize puts it together with the command stack. Initialization is counted under a mutex:
 * the first call registers the classes and creates the objects, and the call that brings the count
 * back to zero removes them again.
 */
#include "drawing/OdEditor.h"

#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxDictionary.h"

#include <QMutex>

ODRX_DEFINE_ABSTRACT_MEMBERS(OdEditorReactor, OdRxEventReactor)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdLispEngineReactor, OdRxObject)
ODRX_DEFINE_MEMBERS(OdEditorImpl, OdRxEventImpl)

void OdEditorReactor::sysVarWillChange(OdDbDatabase*, const OdString&) {}
// The notifications have empty bodies so that a reactor class overrides just the events it cares
// about.
void OdEditorReactor::sysVarChanged(OdDbDatabase*, const OdString&) {}
void OdEditorReactor::modelessOperationWillStart(const OdString&) {}
void OdEditorReactor::modelessOperationEnded(const OdString&) {}
void OdEditorReactor::beginQuit() {}
void OdEditorReactor::quitAborted() {}
void OdEditorReactor::quitWillStart() {}
void OdEditorReactor::mainFrameMovedOrResized(bool) {}

void OdEdLispEngineReactor::lispWillStart(OdEdCommandContext*, const OdString&) {}
void OdEdLispEngineReactor::lispEnded(OdEdCommandContext*) {}
void OdEdLispEngineReactor::lispCancelled(OdEdCommandContext*) {}

// The type given to fanOut must be the class that declares the method called. The lambda captures
// its arguments by reference, so it must not be kept and run after this method has returned.
void OdEditorImpl::FireSysVarWillChange(OdDbDatabase* database, const OdString& name)
{
    fanOut<OdEditorReactor>([&](OdEditorReactor* r) { r->sysVarWillChange(database, name); });
}

void OdEditorImpl::FireSysVarChanged(OdDbDatabase* database, const OdString& name)
{
    fanOut<OdEditorReactor>([&](OdEditorReactor* r) { r->sysVarChanged(database, name); });
}

void OdEditorImpl::FireModelessOperationWillStart(const OdString& operation)
{
    fanOut<OdEditorReactor>([&](OdEditorReactor* r) { r->modelessOperationWillStart(operation); });
}

void OdEditorImpl::FireModelessOperationEnded(const OdString& operation)
{
    fanOut<OdEditorReactor>([&](OdEditorReactor* r) { r->modelessOperationEnded(operation); });
}

void OdEditorImpl::FireBeginQuit()
{
    fanOut<OdEditorReactor>([](OdEditorReactor* r) { r->beginQuit(); });
}

void OdEditorImpl::FireQuitAborted()
{
    fanOut<OdEditorReactor>([](OdEditorReactor* r) { r->quitAborted(); });
}

void OdEditorImpl::FireQuitWillStart()
{
    fanOut<OdEditorReactor>([](OdEditorReactor* r) { r->quitWillStart(); });
}

void OdEditorImpl::FireMainFrameMovedOrResized(bool moved)
{
    fanOut<OdEditorReactor>([&](OdEditorReactor* r) { r->mainFrameMovedOrResized(moved); });
}

// Lisp events address a separate reactor class, which derives from OdRxObject and not from
// OdEditorReactor; being an editor reactor is not enough to be called here.
void OdEditorImpl::FireLispWillStart(OdEdCommandContext* context, const OdString& firstLine)
{
    fanOut<OdEdLispEngineReactor>([&](OdEdLispEngineReactor* r) { r->lispWillStart(context, firstLine); });
}

void OdEditorImpl::FireLispEnded(OdEdCommandContext* context)
{
    fanOut<OdEdLispEngineReactor>([&](OdEdLispEngineReactor* r) { r->lispEnded(context); });
}

void OdEditorImpl::FireLispCancelled(OdEdCommandContext* context)
{
    fanOut<OdEdLispEngineReactor>([&](OdEdLispEngineReactor* r) { r->lispCancelled(context); });
}

OdRxEventPtr odedEditor()
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    if (registry.isNull())
        return OdRxEventPtr();
    // This literal must stay equal to kEditorKey, under which odedInitialize stores the object.
    // With another key the events below would find no editor.
    return OdRxEventPtr(registry->getAt(u"OdEditor"));
}

void odedFireSysVarWillChange(OdDbDatabase* database, const OdString& name)
{
    // The Fire methods belong to OdEditorImpl, hence the cast from the general event type. When it
    // yields null, the event is dropped silently.
    if (OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get()); !editor.isNull())
        editor->FireSysVarWillChange(database, name);
}

void odedFireSysVarChanged(OdDbDatabase* database, const OdString& name)
{
    if (OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get()); !editor.isNull())
        editor->FireSysVarChanged(database, name);
}

// Defined with the command stack.
OdEdCommandStackPtr odedCreateCommandStack();
void odedInitCommandStackClasses();
void odedUninitCommandStackClasses();

namespace {

// Guards the count and the whole set-up and take-down. A QMutex is not recursive, so code that
// runs inside either function must not call odedInitialize or odedUninitialize on the same thread.
QMutex g_initMutex;
// The odedInitialize calls not yet matched by odedUninitialize; it does not go below zero.
int g_initCount = 0;

const char16_t* const kEditorKey = u"OdEditor";
// A second name for the same editor object, not for another one.
const char16_t* const kEventKey = u"OdRxEvent";
const char16_t* const kCommandStackKey = u"OdEdCommandStack";

// Parents before children; removed in reverse.
void initClasses()
{
    OdRxEventReactor::rxInit();
    OdEditorReactor::rxInit();
    OdEdLispEngineReactor::rxInit();
    OdRxEvent::rxInit();
    OdRxEventImpl::rxInit();
    OdEditorImpl::rxInit();
    odedInitCommandStackClasses();
    OdEdInputTracker::rxInit();
    OdEdPointTracker::rxInit();
    OdEdUserIO::rxInit();
    OdDbUserIO::rxInit();
    OdDbSelectionMethod::rxInit();
    OdSelectionSetIterator::rxInit();
    OdSelectionSet::rxInit();
    OdDbSelectionSet::rxInit();
}

// Mirrors initClasses line by line. A class added there needs its rxUninit at the mirrored place
// here, or a parent could go while its child is still registered.
void uninitClasses()
{
    OdDbSelectionSet::rxUninit();
    OdSelectionSet::rxUninit();
    OdSelectionSetIterator::rxUninit();
    OdDbSelectionMethod::rxUninit();
    OdDbUserIO::rxUninit();
    OdEdUserIO::rxUninit();
    OdEdPointTracker::rxUninit();
    OdEdInputTracker::rxUninit();
    odedUninitCommandStackClasses();
    OdEditorImpl::rxUninit();
    OdRxEventImpl::rxUninit();
    OdRxEvent::rxUninit();
    OdEdLispEngineReactor::rxUninit();
    OdEditorReactor::rxUninit();
    OdRxEventReactor::rxUninit();
}

} // namespace

void odedInitialize()
{
    // Held to the end, so a second thread waits until the classes and registry entries are
    // complete instead of returning halfway through.
    QMutexLocker lock(&g_initMutex);
    // The old count is compared: the first caller sees 0 and goes on, a second sees 1 and returns,
    // leaving the count at 2.
    if (g_initCount++ > 0)
        return;
    // Classes come first, since the objects created below are instances of them.
    initClasses();
    OdRxDictionaryPtr registry = odrxSysRegistry();
    OdEditorImplPtr editor = OdEditorImpl::createObject();
    registry->putAt(kEditorKey, editor);
    registry->putAt(kEventKey, editor);
    registry->putAt(kCommandStackKey, odedCreateCommandStack());
}

void odedUninitialize()
{
    QMutexLocker lock(&g_initMutex);
    // After two initializations the first call here lowers the count to 1 and returns, and the
    // second reaches 0 and takes everything down. The test for 0 comes first, so a surplus call
    // leaves the count alone.
    if (g_initCount == 0 || --g_initCount > 0)
        return;
    OdRxDictionaryPtr registry = odrxSysRegistry();
    // The registry's references go first, so that the objects die while their
    // classes are still registered.
    registry->remove(kCommandStackKey);
    // Both entries refer to the one editor, so it is released by the registry only when both are
    // gone. A pointer kept from odedEditor would hold it beyond uninitClasses and should be let go
    // before.
    registry->remove(kEventKey);
    registry->remove(kEditorKey);
    uninitClasses();
}
