/*
 * Answers automation calls about one open drawing by asking the program's document, its database
 * and its window at the moment of the call. SetDocument must bind the object first; until then,
 * and after unbinding, the properties and methods fail through Guard. Members that concern the
 * window go through WithWindow, which adds a window check on top of Guard. Opening and creating
 * drawings are passed on to the owning collection, while the connection point comes from the
 * drawing helper, which is bound and unbound together with this object.
 */
#include "automation/CHmCadDocument.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadDocumentDrawing.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/CHmCadDocuments.h"
#include "commands/HmSaveQuestion.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmSystemServices.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// Null when the system services or their document manager are absent, so callers test the result.
CHmDocumentManager* DocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

} // namespace

// Both helpers receive a reference to an object still being built. m_document is declared before
// them, so it is already null when they are constructed.
CHmCadDocument::CHmCadDocument(CHmCadDocuments* owner)
    : m_owner(owner), m_drawing(std::make_unique<CHmCadDocumentDrawing>(*this)),
      m_tools(std::make_unique<CHmCadDocumentTools>(*this))
{
}

// Defined here because the header only forward declares the two helper classes, and unique_ptr
// needs their complete types to delete them.
CHmCadDocument::~CHmCadDocument() = default;

HRESULT CHmCadDocument::Create(CHmCadDocuments* owner, CHmRefPtr<CHmCadDocument>* out)
{
    *out = CHmRefPtr<CHmCadDocument>(new CHmCadDocument(owner));
    return S_OK;
}

// Not run through Guard, so it is answered by the helper even while no document is bound.
CHmConnectionPoint* CHmCadDocument::ConnectionPoint()
{
    return m_drawing->ConnectionPoint();
}

// Unbinding also drops the collection, and binding again does not bring it back: m_owner is set
// only in the constructor.
void CHmCadDocument::SetDocument(CHmDocument* document)
{
    m_drawing->Bind(document);
    m_tools->Bind(document);
    m_document = document;
    if (!document)
        m_owner = nullptr;
}

CHmCadDocuments* CHmCadDocument::Documents() const
{
    return m_owner;
}

HRESULT CHmCadDocument::Guard(const std::function<HRESULT()>& body) const
{
    if (!m_document)
        return E_FAIL;
    // Only OdError is turned into E_FAIL; an exception of another type passes through to the
    // caller.
    try {
        return body();
    } catch (const OdError&) {
        return E_FAIL;
    }
}

HRESULT CHmCadDocument::WithWindow(const std::function<HRESULT(QWidget&)>& body) const
{
    return Guard([&] {
        QWidget* window = m_document->GetDocumentWindowWidget();
        return window ? body(*window) : E_FAIL;
    });
}

// Uses m_document without a test, so call it only from inside Guard. The document's own name
// stands in when there are no file facts or their name is empty.
QString CHmCadDocument::FileName() const
{
    const CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase());
    const CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
    QString name = facts ? facts->GetFileName().qString() : QString();
    if (name.isEmpty())
        name = m_document->GetFileName().qstring();
    return name;
}

HRESULT CHmCadDocument::get_Application(CHmDispatchPtr* application)
{
    return Guard([&] { return HmApplicationProperty(m_owner ? m_owner->Owner() : nullptr, application); });
}

HRESULT CHmCadDocument::get_Active(VARIANT_BOOL* active)
{
    return Guard([&] {
        // Without a manager the answer is false with S_OK, whereas Activate fails in the same
        // case.
        CHmDocumentManager* manager = DocumentManager();
        *active = manager && manager->GetCurrentDocument() == m_document ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadDocument::Activate()
{
    return Guard([&] {
        CHmDocumentManager* manager = DocumentManager();
        if (!manager)
            return E_FAIL;
        manager->ActivateDocument(m_document);
        return S_OK;
    });
}

HRESULT CHmCadDocument::Open(QString fullName, CHmDispVariant password, CHmDispatchPtr* document)
{
    return Guard([&] {
        CHmCadDocuments* documents = Documents();
        return documents ? documents->Open(fullName, CHmDispVariant::Bool(false), password, document) : E_FAIL;
    });
}

HRESULT CHmCadDocument::New(QString templateFileName, CHmDispatchPtr* document)
{
    return Guard([&] {
        CHmCadDocuments* documents = Documents();
        return documents ? documents->Add(CHmDispVariant::String(templateFileName), document) : E_FAIL;
    });
}

HRESULT CHmCadDocument::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    return Guard([&] {
        const CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase());
        // A missing database or missing file facts counts as not read-only and still succeeds.
        const CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
        *readOnly = facts && facts->IsReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_Saved(VARIANT_BOOL* saved)
{
    return Guard([&] {
        const CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase());
        // DBMOD is a bit mask of unsaved changes, so only 0 means saved; 5, for example, answers
        // false. Without a database there is nothing to read, and the call fails.
        if (!database)
            return E_FAIL;
        *saved = database->getDBMOD() == 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_FullName(QString* name)
{
    return Guard([&] {
        *name = FileName();
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_Name(QString* name)
{
    return Guard([&] {
        // "C:/work/plan.dwg" gives "plan.dwg"; an empty name falls back to the name the program
        // shows for the drawing.
        const QString fileName = FileName();
        *name = fileName.isEmpty() ? HmShownDrawingName(m_document) : QFileInfo(fileName).fileName();
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_Path(QString* path)
{
    return Guard([&] {
        // A drawing never saved has a name but no place: made absolute, its
        // name would point into whatever folder the program runs in.
        const CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase());
        const CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
        const QString fileName = FileName();
        *path = fileName.isEmpty() || (facts && facts->IsNewDrawing()) ? QString()
                                                                       : QFileInfo(fileName).absoluteFilePath();
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_HWND(int32_t* handle)
{
    return WithWindow([&](QWidget& window) {
        // The view's handle is preferred, and the document window's is used when there is no view.
        // Qt's winId creates a native window if the widget has none yet.
        QWidget* view = m_document->GetWidget();
        *handle = int32_t((view ? view : &window)->winId());
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_WindowTitle(QString* title)
{
    return WithWindow([&](QWidget& window) {
        *title = window.windowTitle().left(1023);
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_WindowState(int32_t* state)
{
    return WithWindow([&](QWidget& window) {
        *state = HmWindowStateOf(window);
        return S_OK;
    });
}

HRESULT CHmCadDocument::put_WindowState(int32_t state)
{
    return WithWindow([&](QWidget& window) { return HmShowWindowState(window, state); });
}

HRESULT CHmCadDocument::get_Width(int32_t* width)
{
    return WithWindow([&](QWidget& window) {
        *width = window.frameGeometry().width();
        return S_OK;
    });
}

HRESULT CHmCadDocument::put_Width(int32_t width)
{
    return WithWindow([&](QWidget& window) {
        if (width <= 0)
            return E_INVALIDARG;
        // Clients give the width with the frame, but resize takes it without. With a frame of 816
        // around 800, the borders take 16, so a request for 1000 resizes to 984 and get_Width's
        // measure matches.
        window.resize(width - (window.frameGeometry().width() - window.width()), window.height());
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_Height(int32_t* height)
{
    return WithWindow([&](QWidget& window) {
        *height = window.frameGeometry().height();
        return S_OK;
    });
}

HRESULT CHmCadDocument::put_Height(int32_t height)
{
    return WithWindow([&](QWidget& window) {
        if (height <= 0)
            return E_INVALIDARG;
        // Same conversion for the height, title bar included: 630 outside and 600 inside turn a
        // request for 500 into 470. The width is passed back unchanged.
        window.resize(window.width(), height - (window.frameGeometry().height() - window.height()));
        return S_OK;
    });
}

HRESULT CHmCadDocument::get_Database(CHmDispatchPtr* database)
{
    // The document object itself serves as the database here; GetDatabaseObject hands out the
    // separate database object.
    return Guard([&] {
        *database = CHmDispatchPtr(this);
        return S_OK;
    });
}

HRESULT CHmCadDocument::GetDatabaseObject(CHmDispatchPtr* database)
{
    // The raw pointer is wrapped in the same expression that obtains it, before the temporary
    // returned by Of is destroyed. Splitting the line could leave the pointer without an owner in
    // between.
    return Guard([&] {
        *database = CHmDispatchPtr(CHmCadDatabase::Of(HmDatabaseOf(m_document->GetHmDatabase())).get());
        return *database ? S_OK : E_FAIL;
    });
}
