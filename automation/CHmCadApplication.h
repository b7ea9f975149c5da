#pragma once

// The root of the automation object model: drives the main window, owns a
// Documents collection, and raises the application events of commands,
// opens, saves and LISP evaluations to its advised sinks. Every Application
// object (the process's own and each one a client creates) drives the same
// program.

#include "automation/CHmCadInterfaces.h"

#include <memory>

class CHmCadApplicationReactor;
class QWidget;
class CHmCadDocuments;

class CHmCadApplication : public ICadApplication
{
public:
    // A new Application with its collection and its reactors registered.
    static HRESULT Create(CHmRefPtr<CHmCadApplication>* out);

    CHmConnectionPoint* ConnectionPoint() override { return &m_events; }
    CHmCadDocuments* GetDocumentsCollection() const { return m_documents.get(); }
    // Raises an event of _DCadApplicationEvents to the advised sinks.
    void Fire(int32_t dispid, const CHmDispArgs& args);

    HRESULT get_Visible(VARIANT_BOOL* visible) override;
    HRESULT put_Visible(VARIANT_BOOL visible) override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_Caption(QString* caption) override;
    HRESULT get_Application(CHmDispatchPtr* application) override;
    HRESULT get_ActiveDocument(CHmDispatchPtr* document) override;
    HRESULT put_ActiveDocument(CHmDispatchPtr document) override;
    HRESULT get_FullName(QString* name) override;
    HRESULT get_Height(int32_t* height) override;
    HRESULT put_Height(int32_t height) override;
    HRESULT get_WindowLeft(int32_t* left) override;
    HRESULT put_WindowLeft(int32_t left) override;
    HRESULT get_Path(QString* path) override;
    HRESULT get_WindowTop(int32_t* top) override;
    HRESULT put_WindowTop(int32_t top) override;
    HRESULT get_Version(QString* version) override;
    HRESULT get_Width(int32_t* width) override;
    HRESULT put_Width(int32_t width) override;
    HRESULT ListArx(CHmDispVariant* names) override;
    HRESULT LoadArx(QString name) override;
    HRESULT GetInterfaceObject(QString progId, CHmDispatchPtr* object) override;
    HRESULT UnloadArx(QString name) override;
    HRESULT Update() override;
    HRESULT Quit() override;
    HRESULT get_Documents(CHmDispatchPtr* documents) override;
    HRESULT get_WindowState(int32_t* state) override;
    HRESULT put_WindowState(int32_t state) override;
    HRESULT get_HWND(int32_t* handle) override;
    // Made on first request and kept while the Application lives.
    HRESULT get_Preferences(CHmDispatchPtr* preferences) override;
    HRESULT get_MenuGroups(CHmDispatchPtr* groups) override;
    HRESULT get_MenuBar(CHmDispatchPtr* bar) override;

private:
    CHmCadApplication();
    ~CHmCadApplication() override;

    // A text member of the active document (Name, FullName, Path).
    HRESULT ActiveDocumentText(HRESULT (ICadDocument::*member)(QString*), QString* text);
    // Moves and sizes the main window; unset values keep their place.
    HRESULT SetGeometry(int left, int top, int width, int height);

    CHmRefPtr<CHmCadDocuments> m_documents;
    CHmConnectionPoint m_events;
    CHmDispatchPtr m_preferences;
    CHmDispatchPtr m_menuGroups;
    CHmDispatchPtr m_menuBar;
    std::unique_ptr<CHmCadApplicationReactor> m_reactor;
};

// The Application property of every object: the process's own Application,
// or, where the program runs without one (started as automation server or
// hidden), the Application that owns the asking object; E_FAIL when that
// is gone too.
HRESULT HmApplicationProperty(CHmCadApplication* owner, CHmDispatchPtr* application);

// The window state of a window (acMin, acMax or acNorm), and showing it in
// one; E_INVALIDARG for a value that is no window state.
int32_t HmWindowStateOf(const QWidget& window);
HRESULT HmShowWindowState(QWidget& window, int32_t state);
