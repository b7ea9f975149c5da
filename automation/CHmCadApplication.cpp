/*
 * Carries out what automation clients ask of the program and tells them what happens in it. Calls
 * look up the main window, the document manager or the add-on registry afresh through the system
 * services, and mostly answer E_FAIL when it is missing. In the other direction a reactor
 * registered with the editor turns notifications into events, which go through Fire to the advised
 * sinks. Create joins the Application, its Documents collection and the reactor; the destructor
 * takes the reactor out and detaches the collection. Since window and drawings belong to the
 * program, all Applications see the same state.
 */
#include "automation/CHmCadApplication.h"

#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocuments.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmAppInfo.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmApplications.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QMetaObject>
#include <QWidget>

#include <climits>
#include <functional>
#include <memory>

// Turns the editor's, the command stack's and the LISP engine's
// notifications into the Application's events.
class CHmCadApplicationReactor : public CHmEditorReactor,
                                 public OdEdCommandStackReactor,
                                 public OdEdLispEngineReactor
{
public:
    explicit CHmCadApplicationReactor(CHmCadApplication& owner) : m_owner(owner) {}
    // Answers with the base's class, so the reactor needs no runtime class of its own.
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }

    void beginSave(OdDbDatabase*, const OdString& intendedName) override
    {
        m_owner.Fire(kEventBeginSave, {CHmDispVariant::String(intendedName.qString())});
    }
    void saveComplete(OdDbDatabase*, const OdString& actualName) override
    {
        m_owner.Fire(kEventEndSave, {CHmDispVariant::String(actualName.qString())});
    }
    void beginDwgOpen(const OdString& fileName) override
    {
        // By reference: a sink may change the name, which changes nothing
        // of what is opened.
        auto name = std::make_shared<CHmDispVariant>(CHmDispVariant::String(fileName.qString()));
        m_owner.Fire(kEventBeginOpen, {CHmDispVariant::Ref(name)});
    }
    void endDwgOpen(const OdString& fileName, OdDbDatabase*) override
    {
        m_owner.Fire(kEventEndOpen, {CHmDispVariant::String(fileName.qString())});
    }
    void commandWillStart(OdEdCommand* command, OdEdCommandContext*) override
    {
        // A missing command still raises the event, with an empty name, as in commandEnded.
        m_owner.Fire(kEventBeginCommand, {CHmDispVariant::String(command ? command->localName().qString() : QString())});
    }
    void commandEnded(OdEdCommand* command, OdEdCommandContext*) override
    {
        m_owner.Fire(kEventEndCommand, {CHmDispVariant::String(command ? command->localName().qString() : QString())});
    }
    // Offers no command in place of an unknown one and raises no event.
    OdEdCommandPtr unknownCommand(const OdString&, OdEdCommandContext*) override { return OdEdCommandPtr(); }
    void lispWillStart(OdEdCommandContext*, const OdString& firstLine) override
    {
        m_owner.Fire(kEventBeginLisp, {CHmDispVariant::String(firstLine.qString())});
    }
    void lispEnded(OdEdCommandContext*) override { m_owner.Fire(kEventEndLisp, {}); }
    void lispCancelled(OdEdCommandContext*) override { m_owner.Fire(kEventLispCancelled, {}); }

private:
    // A plain reference, not a counted one: the owner holds this reactor, so a counted pointer
    // back would keep both alive for good. The owner's destructor unregisters the reactor before
    // the reference goes stale.
    CHmCadApplication& m_owner;
};

namespace {

QWidget* MainWindow()
{
    // The services, the frame and its widget may each be missing, and any gap gives null. Nothing
    // is stored between calls, so no pointer to a closed window is kept here.
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetWidget() : nullptr;
}

// Runs body on the main window; E_FAIL while there is none.
HRESULT WithMainWindow(const std::function<HRESULT(QWidget&)>& body)
{
    QWidget* window = MainWindow();
    return window ? body(*window) : E_FAIL;
}

// One value of the main window's outer rectangle.
HRESULT FrameValue(int (QRect::*part)() const, int32_t* value)
{
    // The part is one of QRect's getters: for a frame 820 wide, &QRect::width writes 820. Without
    // a window the caller's value is not written.
    return WithMainWindow([&](QWidget& window) {
        *value = (window.frameGeometry().*part)();
        return S_OK;
    });
}

CHmDocumentManager* DocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

CHmApplications* AddOnRegistry()
{
    // The function is tested before it is called, because calling an empty std::function throws.
    // The registry it returns may itself be null, which callers must check.
    return HmAutomationHost().applications ? HmAutomationHost().applications() : nullptr;
}

} // namespace

// The order of the tests matters: a maximised window that is hidden reads acMin, not acMax. So
// after put_Visible with VARIANT_FALSE, get_WindowState answers acMin.
int32_t HmWindowStateOf(const QWidget& window)
{
    // A hidden window counts as minimised, as the show state reads.
    if (window.isMinimized() || !window.isVisible())
        return acMin;
    return window.isMaximized() ? acMax : acNorm;
}

HRESULT HmShowWindowState(QWidget& window, int32_t state)
{
    // Each of these Qt calls also makes a hidden window visible, so setting a state undoes an
    // earlier put_Visible with VARIANT_FALSE.
    switch (state) {
    case acNorm: window.showNormal(); return S_OK;
    case acMin: window.showMinimized(); return S_OK;
    case acMax: window.showMaximized(); return S_OK;
    default: return E_INVALIDARG;
    }
}

HRESULT HmApplicationProperty(CHmCadApplication* owner, CHmDispatchPtr* application)
{
    if (!application)
        return E_INVALIDARG;
    if (CHmCadApplication* processWide = HmGetApplicationObject())
        *application = CHmDispatchPtr(processWide);
    else
        *application = CHmDispatchPtr(owner);
    return *application ? S_OK : E_FAIL;
}

// Leaves m_documents and m_reactor empty. Create fills them, since making the collection can fail
// and a constructor has no HRESULT to return.
CHmCadApplication::CHmCadApplication() : m_events(HmCadApplicationEvents()) {}

CHmCadApplication::~CHmCadApplication()
{
    // The reactor is taken out here, before the members are destroyed, or the editor would go on
    // calling a deleted object. It is null when Create found no editor or failed early, and the
    // editor itself may be gone by now.
    if (m_reactor) {
        OdRxEventPtr editor = odedEditor();
        if (!editor.isNull())
            editor->removeReactor(static_cast<CHmEditorReactor*>(m_reactor.get()));
    }
    // Clients may still hold the collection that get_Documents gave them, so it can outlive this
    // object and must forget its owner.
    if (m_documents)
        m_documents->DetachOwner();
}

HRESULT CHmCadApplication::Create(CHmRefPtr<CHmCadApplication>* out)
{
    if (!out)
        return E_POINTER;
    CHmRefPtr<CHmCadApplication> application(new CHmCadApplication);
    // The collection comes before the reactor: if it fails, nothing has been registered with the
    // editor yet, and *out is left as it was.
    const HRESULT hr = CHmCadDocuments::Create(application.get(), &application->m_documents);
    if (HmFailed(hr))
        return hr;
    OdRxEventPtr editor = odedEditor();
    // Without services or an editor the Application is still made and Create succeeds; it then has
    // no reactor to feed its events.
    if (GetHmSystemServices() && !editor.isNull()) {
        application->m_reactor = std::make_unique<OdStaticRxObject<CHmCadApplicationReactor>>(*application);
        // The reactor has several bases, so the cast picks the CHmEditorReactor part. The
        // destructor must remove it by the same cast.
        editor->addReactor(static_cast<CHmEditorReactor*>(application->m_reactor.get()));
    }
    *out = application;
    return S_OK;
}

void CHmCadApplication::Fire(int32_t dispid, const CHmDispArgs& args)
{
    // Sinks may release this object while they are called.
    CHmRefPtr<CHmCadApplication> keep(this);
    m_events.Fire(dispid, args);
}

HRESULT CHmCadApplication::get_Visible(VARIANT_BOOL* visible)
{
    return WithMainWindow([&](QWidget& window) {
        *visible = window.isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadApplication::put_Visible(VARIANT_BOOL visible)
{
    return WithMainWindow([&](QWidget& window) {
        // Any non-zero value shows the window, as a Boolean reads.
        window.setVisible(visible != VARIANT_FALSE);
        return S_OK;
    });
}

// Reads one text through a pointer to the ICadDocument member, so that Name, FullName and Path
// share the same handling of a missing drawing.
HRESULT CHmCadApplication::ActiveDocumentText(HRESULT (ICadDocument::*member)(QString*), QString* text)
{
    CHmDispatchPtr active;
    HRESULT hr = get_ActiveDocument(&active);
    if (HmFailed(hr))
        return hr;
    // With no drawing open there is no name to give: a failure, not a
    // success that leaves the caller's value unset.
    if (!active) {
        HmSetErrorText(QStringLiteral("No drawing is open."));
        return E_FAIL;
    }
    // The cast is unchecked. It relies on get_ActiveDocument handing out nothing but wrappers made
    // by m_documents.
    return (static_cast<ICadDocument&>(*active).*member)(text);
}

// Name, FullName and Path are those of the active drawing, not of the program, and change when
// another drawing becomes current.
HRESULT CHmCadApplication::get_Name(QString* name)
{
    return ActiveDocumentText(&ICadDocument::get_Name, name);
}

HRESULT CHmCadApplication::get_FullName(QString* name)
{
    return ActiveDocumentText(&ICadDocument::get_FullName, name);
}

HRESULT CHmCadApplication::get_Path(QString* path)
{
    return ActiveDocumentText(&ICadDocument::get_Path, path);
}

HRESULT CHmCadApplication::get_Caption(QString* caption)
{
    // A title longer than 1023 characters is cut: one of 1100 gives its first 1023.
    return WithMainWindow([&](QWidget& window) {
        *caption = window.windowTitle().left(1023);
        return S_OK;
    });
}

// Need not answer with this object: on an Application a client created, it gives the process's own
// one where that exists.
HRESULT CHmCadApplication::get_Application(CHmDispatchPtr* application)
{
    return HmApplicationProperty(this, application);
}

HRESULT CHmCadApplication::get_ActiveDocument(CHmDispatchPtr* document)
{
    *document = CHmDispatchPtr();
    if (!m_documents)
        return E_FAIL;
    CHmDocumentManager* manager = DocumentManager();
    CHmDocument* current = manager ? manager->GetCurrentDocument() : nullptr;
    if (current)
        *document = CHmDispatchPtr(m_documents->Wrapper(current));
    // With no current drawing this is a success with a null object. Callers must test the object
    // as well as the result, as ActiveDocumentText does.
    return S_OK;
}

HRESULT CHmCadApplication::put_ActiveDocument(CHmDispatchPtr document)
{
    if (!document)
        return E_INVALIDARG;
    if (!m_documents)
        return E_FAIL;
    // The dispatch object is turned back into the program's document through this Application's
    // collection; when that yields none, the current drawing stays.
    CHmDocument* target = m_documents->DocumentOf(document.get());
    CHmDocumentManager* manager = DocumentManager();
    if (!target || !manager)
        return E_FAIL;
    // Exceptions of the drawing library end here, as the caller is given results, not exceptions.
    try {
        manager->ActivateDocument(target);
    } catch (const OdError&) {
        return E_FAIL;
    }
    return S_OK;
}

// INT_MIN marks a value as unset, because 0 and negative numbers are valid positions on a desktop
// with several screens. A client that passes INT_MIN itself therefore changes nothing.
HRESULT CHmCadApplication::SetGeometry(int left, int top, int width, int height)
{
    return WithMainWindow([&](QWidget& window) {
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        // The frame's extra size stays as it is; the members speak of the
        // outer rectangle.
        const int extraWidth = frame.width() - inner.width();
        const int extraHeight = frame.height() - inner.height();
        // QWidget::move places the corner of the frame, while resize sets the size without the
        // frame, so only the size needs the extra taken off. With a frame of 820 by 640 around 800
        // by 600, the extras are 20 and 40; asking for width 1000 alone resizes to 980 by 600.
        window.move(left == INT_MIN ? frame.left() : left, top == INT_MIN ? frame.top() : top);
        window.resize((width == INT_MIN ? frame.width() : width) - extraWidth,
                      (height == INT_MIN ? frame.height() : height) - extraHeight);
        return S_OK;
    });
}

// Reads the same outer rectangle that SetGeometry works in, so writing back a value just read asks
// for the size the window already has.
HRESULT CHmCadApplication::get_Height(int32_t* height)
{
    return FrameValue(&QRect::height, height);
}

HRESULT CHmCadApplication::put_Height(int32_t height)
{
    return SetGeometry(INT_MIN, INT_MIN, INT_MIN, height);
}

HRESULT CHmCadApplication::get_WindowLeft(int32_t* left)
{
    return FrameValue(&QRect::left, left);
}

HRESULT CHmCadApplication::put_WindowLeft(int32_t left)
{
    return SetGeometry(left, INT_MIN, INT_MIN, INT_MIN);
}

HRESULT CHmCadApplication::get_WindowTop(int32_t* top)
{
    return FrameValue(&QRect::top, top);
}

HRESULT CHmCadApplication::put_WindowTop(int32_t top)
{
    return SetGeometry(INT_MIN, top, INT_MIN, INT_MIN);
}

HRESULT CHmCadApplication::get_Width(int32_t* width)
{
    return FrameValue(&QRect::width, width);
}

HRESULT CHmCadApplication::put_Width(int32_t width)
{
    return SetGeometry(INT_MIN, INT_MIN, width, INT_MIN);
}

HRESULT CHmCadApplication::get_Version(QString* version)
{
    // Fails when the services or the variables are missing, and also when reading the variable
    // throws.
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    if (!variables)
        return E_FAIL;
    try {
        *version = variables->GetString(OdString("CADVER")).qstring();
    } catch (const OdError&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CHmCadApplication::ListArx(CHmDispVariant* names)
{
    std::vector<QString> files;
    // Without a registry the answer is an empty list and a success, not a failure.
    if (CHmApplications* registry = AddOnRegistry()) {
        std::vector<CHmAppInfo*> listed;
        registry->ListApplicationsByType(listed);
        // Each entry keeps its place in the list: one that is null or not of kTypeListed gives an
        // empty string instead of being left out.
        for (CHmAppInfo* info : listed)
            files.push_back(info && info->GetType() == CHmAppInfo::kTypeListed ? info->GetFileName().qstring()
                                                                              : QString());
    }
    *names = CHmDispVariant::Strings(files);
    return S_OK;
}

HRESULT CHmCadApplication::LoadArx(QString name)
{
    CHmApplications* registry = AddOnRegistry();
    CHmDocumentManager* manager = DocumentManager();
    if (!registry)
        return E_FAIL;
    // The answer says whether the add-on is loaded, not only that it was
    // asked for.
    CHmAppInfo* info = registry->LoadApplication(manager ? manager->GetCurrentDocument() : nullptr, CHmString(name));
    if (!info || info->GetLoadState() != CHmAppInfo::kLoaded) {
        HmSetErrorText(QStringLiteral("%1 was not loaded.").arg(name));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CHmCadApplication::UnloadArx(QString name)
{
    CHmApplications* registry = AddOnRegistry();
    CHmDocumentManager* manager = DocumentManager();
    if (!registry)
        return E_FAIL;
    // Unloading is judged by the registry's own answer, where LoadArx looks at the load state
    // afterwards.
    if (!registry->UnloadApplication(manager ? manager->GetCurrentDocument() : nullptr, CHmString(name))) {
        HmSetErrorText(QStringLiteral("%1 was not unloaded.").arg(name));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CHmCadApplication::GetInterfaceObject(QString progId, CHmDispatchPtr* object)
{
    if (!object)
        return E_POINTER;
    *object = CHmDispatchPtr();
    // The split gives at least one part, even for an empty text, so front() is valid. Without a
    // dot the second part reads as empty.
    const QStringList parts = progId.split(QLatin1Char('.'));
    const QString prefix = parts.front();
    CHmClassTable& classes = CHmClassTable::Instance();
    if (prefix == QLatin1String(kHmOwnProgIdPrefix) || prefix == QLatin1String(kHmDatabaseProgIdPrefix)) {
        // Own identifiers are looked up in this version, and under the other
        // own prefix when the first is unknown.
        const QString versioned = QStringLiteral("%1.%2.3.8").arg(prefix, parts.value(1));
        const QString swapped = QStringLiteral("%1.%2.3.8").arg(
            prefix == QLatin1String(kHmDatabaseProgIdPrefix) ? QLatin1String(kHmOwnProgIdPrefix)
                                                              : QLatin1String(kHmDatabaseProgIdPrefix),
            parts.value(1));
        const HRESULT hr = classes.Create(versioned, object);
        // Only an unknown class leads to the second try. Any other failure is returned, so that a
        // class which exists but cannot be made is not hidden by the other prefix.
        return hr == CO_E_CLASSSTRING ? classes.Create(swapped, object) : hr;
    }
    // Identifiers with a foreign prefix are looked up exactly as written, version included.
    return classes.Create(progId, object);
}

HRESULT CHmCadApplication::Update()
{
    // QWidget::update only schedules a repaint, so the drawing may still look old when the call
    // returns. A missing window or document is passed over and the answer stays S_OK.
    QWidget* window = MainWindow();
    if (window)
        window->update();
    if (CHmDocumentManager* manager = DocumentManager())
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
            if (CHmDocument* document = manager->GetDocumentAt(i))
                if (QWidget* widget = document->GetWidget())
                    widget->update();
    return S_OK;
}

HRESULT CHmCadApplication::Quit()
{
    // Quitting would ask about unsaved changes on screen, where no client
    // can answer: the client hears of them and nothing is asked or lost.
    const QStringList modified = HmModifiedDrawingNames();
    if (!modified.isEmpty()) {
        HmSetErrorText(QStringLiteral("Not quit: %1 has unsaved changes. Save or discard them first.")
                           .arg(modified.join(QStringLiteral(", "))));
        return E_FAIL;
    }
    // S_OK means that the close is queued, not that it has happened. The window is the receiver of
    // the queued call, so Qt drops the call if the window is destroyed first.
    return WithMainWindow([&](QWidget& window) {
        // Closed from the event loop, so the caller hears its answer before
        // the program goes.
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        return S_OK;
    });
}

HRESULT CHmCadApplication::get_Documents(CHmDispatchPtr* documents)
{
    if (!m_documents)
        return E_FAIL;
    *documents = CHmDispatchPtr(m_documents.get());
    return S_OK;
}

HRESULT CHmCadApplication::get_WindowState(int32_t* state)
{
    return WithMainWindow([&](QWidget& window) {
        *state = HmWindowStateOf(window);
        return S_OK;
    });
}

HRESULT CHmCadApplication::put_WindowState(int32_t state)
{
    // The window is looked up before the state is checked, so without one even an invalid state
    // answers E_FAIL, not E_INVALIDARG.
    return WithMainWindow([&](QWidget& window) { return HmShowWindowState(window, state); });
}

HRESULT CHmCadApplication::get_HWND(int32_t* handle)
{
    // MainWindow would give only the widget, while the handle comes from the frame. The handle is
    // asked for only once the frame has a widget.
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (!frame || !frame->GetWidget())
        return E_FAIL;
    *handle = int32_t(frame->GetWindowHandle());
    return S_OK;
}
