#pragma once

// The automation object of one open drawing. Bound to its document while
// the document is open; once the document is closed every member answers
// E_FAIL, though clients may still hold the object.

#include "automation/CHmCadInterfaces.h"

#include <functional>
#include <memory>

class CHmCadDocumentDrawing;
class CHmCadDocumentTools;
class CHmCadDocuments;
class CHmDocument;
class QWidget;

class CHmCadDocument : public ICadDocument
{
public:
    static HRESULT Create(CHmCadDocuments* owner, CHmRefPtr<CHmCadDocument>* out);

    // Binds to the document, or unbinds with null.
    void SetDocument(CHmDocument* document);
    CHmDocument* GetDocument() const { return m_document; }
    // Variables, saving, settings, commands and events of the drawing.
    CHmCadDocumentDrawing& Drawing() { return *m_drawing; }
    // Its selection sets, Utility and Plot.
    CHmCadDocumentTools& Tools() { return *m_tools; }
    CHmConnectionPoint* ConnectionPoint() override;

    HRESULT get_Application(CHmDispatchPtr* application) override;
    HRESULT get_Active(VARIANT_BOOL* active) override;
    HRESULT Activate() override;
    HRESULT Open(QString fullName, CHmDispVariant password, CHmDispatchPtr* document) override;
    HRESULT New(QString templateFileName, CHmDispatchPtr* document) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override;
    HRESULT get_Saved(VARIANT_BOOL* saved) override;
    HRESULT get_FullName(QString* name) override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_Path(QString* path) override;
    HRESULT get_HWND(int32_t* handle) override;
    HRESULT get_WindowTitle(QString* title) override;
    HRESULT get_WindowState(int32_t* state) override;
    HRESULT put_WindowState(int32_t state) override;
    HRESULT get_Width(int32_t* width) override;
    HRESULT put_Width(int32_t width) override;
    HRESULT get_Height(int32_t* height) override;
    HRESULT put_Height(int32_t height) override;
    HRESULT get_Database(CHmDispatchPtr* database) override;
    HRESULT GetDatabaseObject(CHmDispatchPtr* database) override;

private:
    explicit CHmCadDocument(CHmCadDocuments* owner);
    ~CHmCadDocument() override;

    // The frame of every member: E_FAIL when unbound or when the drawing
    // library raises an error, else the body's answer.
    HRESULT Guard(const std::function<HRESULT()>& body) const;
    // The same for members about the document's window; E_FAIL without one.
    HRESULT WithWindow(const std::function<HRESULT(QWidget&)>& body) const;
    // The drawing's file name as its file facts keep it.
    QString FileName() const;
    CHmCadDocuments* Documents() const;

    // The collection that keeps this object; it unbinds the object before
    // it goes, so the pointer is never left dangling.
    CHmCadDocuments* m_owner;
    CHmDocument* m_document = nullptr;
    std::unique_ptr<CHmCadDocumentDrawing> m_drawing;
    std::unique_ptr<CHmCadDocumentTools> m_tools;
};
