/*
 * Keeps the open drawings as reference-counted documents in one list and ties each to a sub-window
 * when the main window has a workspace. Opening and creating first get a drawing and then go
 * through Add, which lists the document, makes its window, tells the reactors and activates it.
 * Closing by code and closing by the user both end in Remove, which undoes those steps. The
 * current document is a plain pointer to a listed one, so Remove moves it on before the document
 * is released. Pointers from callers are checked with IsOpen before they are followed.
 */
#include "app/CHmBasicDocuments.h"

#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDrawingIO.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <utility>

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmBasicDocument, CHmDocument)

namespace {

// Looks texts up under the manager's class name, so translations have to be filed under that
// context.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmBasicDocumentManager", text);
}

} // namespace

// ---- command context ----------------------------------------------------------------------

CHmString CHmBasicCommandContext::GetCurrentCommandName() const
{
    // Commands nest and the innermost one is named: with LINE begun inside SCRIPT this gives LINE
    // until EndCommand, then SCRIPT. With none running the name is empty.
    return m_commands.empty() ? CHmString() : m_commands.back();
}

OdRxObjectPtr CHmBasicCommandContext::TakeArbitraryObject()
{
    OdRxObjectPtr object = m_object;
    // Emptied before the caller can use the object, so work started from it can leave a new object
    // without having it wiped afterwards.
    m_object = OdRxObjectPtr();
    return object;
}

void CHmBasicCommandContext::EndCommand()
{
    // An end without a begin is passed over; pop_back on an empty vector would be undefined.
    if (!m_commands.empty())
        m_commands.pop_back();
}

bool CHmBasicCommandContext::SetCommandOutputSuppressed(bool suppressed)
{
    // The old value goes back to the caller, who can restore it after a nested change.
    return std::exchange(m_suppressCommandOutput, suppressed);
}

// ---- document -------------------------------------------------------------------------------

CHmBasicDocument::CHmBasicDocument(int number, const CHmString& fileName, OdRxObjectPtr drawing)
    : m_number(number), m_fileName(fileName), m_drawing(std::move(drawing)),
      m_scriptEngine(std::make_unique<CHmScriptEngineImpl>(*this))
{
}

CHmBasicDocument::~CHmBasicDocument()
{
    // The guarded pointer is null once Qt has destroyed the window or Remove has detached it, and
    // deleting null does nothing.
    delete m_window.data();
}

QWidget* CHmBasicDocument::GetWidget()
{
    return m_window ? m_window->widget() : nullptr;
}

QWidget* CHmBasicDocument::GetDocumentWindowWidget()
{
    return m_window.data();
}

QString CHmBasicDocument::GetDisplayName() const
{
    // /plans/house.dwg shows as house.dwg; a drawing with no file name and number 3 shows as
    // Drawing3.
    if (!m_fileName.isEmpty())
        return QFileInfo(m_fileName).fileName();
    return QStringLiteral("Drawing%1").arg(m_number);
}

void CHmBasicDocument::SetWindow(QMdiSubWindow* window)
{
    m_window = window;
}

// ---- manager --------------------------------------------------------------------------------

CHmBasicDocumentManager::CHmBasicDocumentManager(CHmSystemServices& services) : m_services(services) {}

CHmBasicDocumentManager::~CHmBasicDocumentManager()
{
    // Documents still open at the end die without notifications: their
    // listeners are gone by now.
    m_reactors.clear();
    CloseAllDocuments();
}

CHmDocument* CHmBasicDocumentManager::GetDocumentAt(uint16_t index)
{
    return index < m_documents.size() ? m_documents[index].get() : nullptr;
}

CHmDocument* CHmBasicDocumentManager::FindDocumentByDatabase(const OdRxObject* database)
{
    // Null matches nothing, not even a document whose drawing is null.
    if (!database)
        return nullptr;
    for (const CHmBasicDocumentPtr& document : m_documents)
        if (document->GetHmDatabase() == database)
            return document.get();
    return nullptr;
}

CHmDocument* CHmBasicDocumentManager::FindDocumentByNumber(int number)
{
    for (const CHmBasicDocumentPtr& document : m_documents)
        if (document->GetHmNumber() == number)
            return document.get();
    return nullptr;
}

bool CHmBasicDocumentManager::IsOpen(const CHmDocument* document)
{
    // Compares addresses only, so it may be asked about a pointer whose document is already gone.
    return document
        && std::any_of(m_documents.begin(), m_documents.end(),
                       [document](const CHmBasicDocumentPtr& open) { return open.get() == document; });
}

void CHmBasicDocumentManager::ActivateDocument(CHmDocument* document)
{
    if (!IsOpen(document))
        return;
    auto* basic = static_cast<CHmBasicDocument*>(document);
    // Set before the window is activated, because that activation comes back through
    // OnWindowActivated. For a document without a window this is the whole of the activation.
    m_current = basic;
    if (QMdiSubWindow* window = basic->GetWindow())
        if (QMdiArea* area = window->mdiArea(); area && area->activeSubWindow() != window)
            area->setActiveSubWindow(window);
}

CHmDocument* CHmBasicDocumentManager::OpenDocumentFile(const CHmString& fileName, const CHmString& password,
                                                        const CHmOpenDocumentOptions&, CHmString& error)
{
    // Cleared so that a text found after the read belongs to this read.
    error.Empty();
    const CHmString path = QFileInfo(fileName).absoluteFilePath();
    OdRxObjectPtr drawing = GetHmDrawingIO().readDrawing(path, password, error);
    if (drawing.isNull()) {
        // Without a text from the reader no box is shown, but the caller still gets a general
        // message in error. A text from the reader is shown here and also returned.
        const bool reported = error.isEmpty();
        if (reported)
            error = Tr("Cannot open %1.").arg(path.qstring());
        else
            m_services.MessageBox(error, QCoreApplication::applicationName(),
                                  CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
        return nullptr;
    }
    CHmBasicDocument* document = Add(path, drawing);
    std::fprintf(stderr, "Orlix: opened %s\n", path.toUtf8().constData());
    return document;
}

CHmDocument* CHmBasicDocumentManager::CreateNewDocument(const CHmString& templateName, int,
                                                         CHmString& fileName, CHmString& error)
{
    error.Empty();
    OdRxObjectPtr drawing = GetHmDrawingIO().createDrawing(templateName, error);
    if (drawing.isNull()) {
        if (error.isEmpty())
            error = Tr("Cannot create a new drawing.");
        m_services.MessageBox(error, QCoreApplication::applicationName(),
                              CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
        return nullptr;
    }
    CHmBasicDocument* document = Add(CHmString(), drawing);
    // The document's own file name stays empty; the caller gets the display name. Opened and new
    // drawings share one numbering, so after one opened file the first new drawing is Drawing2.
    fileName = document->GetDisplayName();
    std::fprintf(stderr, "Orlix: new drawing %s\n", fileName.toUtf8().constData());
    return document;
}

CHmBasicDocument* CHmBasicDocumentManager::Add(const CHmString& fileName, OdRxObjectPtr drawing)
{
    CHmBasicDocumentPtr document =
        OdRxObjectImpl<CHmBasicDocument>::createObject(m_nextNumber++, fileName, std::move(drawing));
    // Listed before anyone is told: ActivateDocument refuses a document that IsOpen does not find.
    // The list also holds the reference that keeps the returned plain pointer valid.
    m_documents.push_back(document);
    CreateWindow(*document);
    Notify([&](CHmDocumentManagerReactor* reactor) { reactor->DocumentCreated(document.get()); });
    ActivateDocument(document.get());
    return document.get();
}

void CHmBasicDocumentManager::CreateWindow(CHmBasicDocument& document)
{
    CHmMainFrame* frame = m_services.GetMainFrame();
    QMdiArea* area = frame ? frame->GetWorkspace() : nullptr;
    if (!area)
        return;
    // Connected once per workspace, or each new document would add another call of
    // OnWindowActivated. The guarded pointer turns null when the area is destroyed, so a later
    // area is connected afresh.
    if (m_watchedWorkspace != area) {
        m_watchedWorkspace = area;
        connect(area, &QMdiArea::subWindowActivated, this, &CHmBasicDocumentManager::OnWindowActivated);
    }
    auto* view = new QLabel(document.GetDisplayName());
    view->setObjectName(QStringLiteral("DrawingView"));
    view->setAlignment(Qt::AlignCenter);
    QMdiSubWindow* window = area->addSubWindow(view);
    window->setObjectName(QStringLiteral("DocumentWindow"));
    window->setWindowTitle(document.GetDisplayName());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Recorded before the window is shown, since showing it can raise subWindowActivated and
    // OnWindowActivated finds the document by its window.
    document.SetWindow(window);
    CHmBasicDocument* closed = &document;
    // A close by the user destroys the window, and this signal then takes the document out of the
    // list.
    connect(window, &QObject::destroyed, this, [this, closed] { OnWindowClosed(closed); });
    window->showMaximized();
}

void CHmBasicDocumentManager::OnWindowActivated(QMdiSubWindow* window)
{
    // Qt sends null when the last active sub-window is deactivated; the current document stays as
    // it is.
    if (!window)
        return;
    for (const CHmBasicDocumentPtr& document : m_documents)
        if (document->GetWindow() == window) {
            m_current = document.get();
            return;
        }
}

void CHmBasicDocumentManager::OnWindowClosed(CHmBasicDocument* document)
{
    // Compared, never followed: the document may be gone already.
    if (IsOpen(document))
        Remove(document, false);
}

void CHmBasicDocumentManager::CloseDocument(CHmDocument* document)
{
    if (IsOpen(document))
        Remove(static_cast<CHmBasicDocument*>(document), true);
}

void CHmBasicDocumentManager::CloseAllDocuments()
{
    // Remove shortens the list each time, so the loop ends; the document opened last goes first.
    while (!m_documents.empty())
        Remove(m_documents.back().get(), true);
}

void CHmBasicDocumentManager::Remove(CHmBasicDocument* document, bool closeWindow)
{
    // Holds a reference past the erase: the list may own the last one, and the window and file
    // name are still read below.
    CHmBasicDocumentPtr held(document);
    Notify([&](CHmDocumentManagerReactor* reactor) { reactor->DocumentToBeDestroyed(document); });
    m_documents.erase(std::remove_if(m_documents.begin(), m_documents.end(),
                                     [document](const CHmBasicDocumentPtr& open) { return open.get() == document; }),
                      m_documents.end());
    // The newest of the remaining documents takes over. This comes before the release, so
    // m_current does not point at a dead document.
    if (m_current == document)
        m_current = m_documents.empty() ? nullptr : m_documents.back().get();
    // After a close by the user the guarded pointer is already null, because Qt clears it before
    // sending destroyed, so the window is not deleted twice.
    if (QMdiSubWindow* window = document->GetWindow()) {
        disconnect(window, nullptr, this, nullptr);
        document->SetWindow(nullptr);
        if (closeWindow)
            delete window;
    }
    const CHmString fileName = document->GetFileName();
    // Lets go of the document before DocumentDestroyed is sent. The reactors then get its address
    // as an identity, with the file name copied above.
    held = CHmBasicDocumentPtr();
    Notify([&](CHmDocumentManagerReactor* reactor) { reactor->DocumentDestroyed(document, fileName); });
    if (m_current)
        ActivateDocument(m_current);
}

void CHmBasicDocumentManager::AddReactor(CHmDocumentManagerReactor* reactor)
{
    // Null and repeated entries are refused, so a reactor hears each notice once.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CHmBasicDocumentManager::RemoveReactor(CHmDocumentManagerReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

template <class Call>
void CHmBasicDocumentManager::Notify(Call call)
{
    // Walks a copy because a reactor may add or remove reactors while it is told. With A and B
    // listed, B is skipped if A removes it; one added meanwhile waits for the next notice.
    const std::vector<CHmDocumentManagerReactor*> snapshot = m_reactors;
    for (CHmDocumentManagerReactor* reactor : snapshot)
        if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end())
            call(reactor);
}
