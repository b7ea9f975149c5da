// The list of documents, the current one, closing, and the reactors.

#include "document/CHmDocumentManagerImpl.h"

#include "document/CHmDocumentIteratorImpl.h"

#include "kernel/CHmFileData.h"

#include "drawing/OdEditor.h"
#include "drawing/OdError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

bool IsNewDrawing(const CHmFileData& facts)
{
    // True when the file type is unknown or there is no name; closing such a drawing releases no
    // file claim.
    return facts.GetFileType() == CHmFileData::kUnknown || facts.GetFileName().isEmpty();
}

// File systems here tell letter case apart: paths are compared as the files
// they name. The name of a drawing never saved is no path and compares
// without regard to case.
bool SameFileName(const QString& held, const QString& asked)
{
    // A bare name such as "Drawing1" has no folder, so it equals "drawing1" here; anything holding
    // a slash goes on to the path comparison.
    const QFileInfo heldInfo(held);
    if (heldInfo.isRelative() && !held.contains(QLatin1Char('/')))
        return held.compare(asked, Qt::CaseInsensitive) == 0;
    const auto key = [](const QFileInfo& info) {
        // The canonical path resolves links but is empty for a file that does not exist. The
        // cleaned absolute path then stands in, so "/a/b/../c.dwg" still equals "/a/c.dwg".
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return key(heldInfo) == key(QFileInfo(asked));
}

} // namespace

CHmDocumentManagerImpl::CHmDocumentManagerImpl(std::unique_ptr<CHmDocumentManagerImplSite> site)
    : m_site(std::move(site))
{
}

CHmDocumentManagerImpl::~CHmDocumentManagerImpl()
{
    // Reactors go before the documents, so a notification raised while the documents are released
    // finds nobody to call.
    m_resourceModules.clear();
    m_reactors.clear();
    m_current = nullptr;
    m_documents.clear();
}

CHmDocument* CHmDocumentManagerImpl::GetDocumentAt(uint16_t index)
{
    return index < m_documents.size() ? m_documents[index].get() : nullptr;
}

CHmDocument* CHmDocumentManagerImpl::FindDocumentByDatabase(const OdRxObject* database)
{
    // Without this test a null argument would match the first document that has no drawing
    // attached.
    if (!database)
        return nullptr;
    for (const CHmDocumentPtr& document : m_documents)
        if (document->GetHmDatabase() == database)
            return document.get();
    return nullptr;
}

CHmDocument* CHmDocumentManagerImpl::FindDocumentByNumber(int number)
{
    // Both sides are narrowed to 16 bits, so asking for -1 finds the document numbered 65535.
    for (const CHmDocumentPtr& document : m_documents)
        if (uint16_t(document->GetHmNumber()) == uint16_t(number))
            return document.get();
    return nullptr;
}

CHmDocument* CHmDocumentManagerImpl::FindDocumentByFileName(const CHmString& fileName)
{
    for (const CHmDocumentPtr& document : m_documents) {
        OdRxObject* database = document->GetHmDatabase();
        // Documents without a drawing or without file data are passed over; among several matches
        // the first in the list wins.
        const CHmFileData* facts = database ? m_site->GetFileData(database) : nullptr;
        if (facts && SameFileName(facts->GetFileName().qString(), fileName.qstring()))
            return document.get();
    }
    return nullptr;
}

bool CHmDocumentManagerImpl::IsOpen(const CHmDocument* document)
{
    // Compares addresses and does not touch the document itself, so callers can ask again about a
    // pointer after reactors have run.
    return document
        && std::any_of(m_documents.begin(), m_documents.end(),
                       [document](const CHmDocumentPtr& open) { return open.get() == document; });
}

// ---- reactors -------------------------------------------------------------------------------

void CHmDocumentManagerImpl::AddReactor(CHmDocumentManagerReactor* reactor)
{
    // A null or already registered reactor is ignored, so one registration never leads to double
    // calls.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CHmDocumentManagerImpl::RemoveReactor(CHmDocumentManagerReactor* reactor)
{
    if (!reactor)
        return;
    const auto found = std::find(m_reactors.begin(), m_reactors.end(), reactor);
    // The slot is emptied, not erased, so the other reactors keep their positions if one removes
    // itself during a notification. Adding it again later appends it at the end.
    if (found != m_reactors.end())
        *found = nullptr;
}

void CHmDocumentManagerImpl::FireDatabaseAttached(CHmDocument* document)
{
    FireReactors(&CHmDocumentManagerReactor::DatabaseAttached, document);
}

void CHmDocumentManagerImpl::FireDatabaseDetached(CHmDocument* document)
{
    FireReactors(&CHmDocumentManagerReactor::DatabaseDetached, document);
}

// ---- numbers and the current document ---------------------------------------------------------

uint16_t CHmDocumentManagerImpl::NextDocumentNumber() const
{
    std::set<uint16_t> taken;
    for (const CHmDocumentPtr& document : m_documents)
        taken.insert(uint16_t(document->GetHmNumber()));
    // Takes the lowest gap, so the number of a closed document is used again: with 0, 1 and 3 held
    // the answer is 2.
    uint16_t candidate = 0;
    while (taken.count(candidate))
        ++candidate;
    return candidate;
}

CHmDocument* CHmDocumentManagerImpl::SetCurrentDocument(CHmDocument* document)
{
    // Choosing the current document again fires no reactors.
    if (m_current && m_current == document)
        return m_current;
    // A null or unlisted document changes nothing, and the caller gets the document that stays
    // current.
    if (!IsOpen(document))
        return m_current;
    CHmDocument* before = m_current;
    MakeCurrent(document, false);
    return before;
}

CHmDocument* CHmDocumentManagerImpl::SetCurrentDocumentByWindow(QWidget* window)
{
    // A null window matches no document, even one for which the site has no window to give.
    if (m_current && window && m_site->GetDocumentWindow(*m_current) == window)
        return m_current;
    CHmDocument* found = nullptr;
    for (const CHmDocumentPtr& document : m_documents)
        if (window && m_site->GetDocumentWindow(*document) == window) {
            found = document.get();
            break;
        }
    if (!found)
        return m_current;
    CHmDocument* before = m_current;
    MakeCurrent(found, true);
    return before;
}

void CHmDocumentManagerImpl::MakeCurrent(CHmDocument* document, bool byWindow)
{
    // Held: a reactor may close the document while it is being activated.
    CHmDocumentPtr held(document);
    // Both "to be" notifications run while m_current still names the old document.
    if (m_current)
        FireReactors(&CHmDocumentManagerReactor::DocumentToBeDeactivated, m_current);
    FireReactors(&CHmDocumentManagerReactor::DocumentToBeActivated, document);
    // If a reactor closed the document, the switch ends here and m_current stays as that closing
    // left it.
    if (!IsOpen(document))
        return;
    m_current = document;
    FireReactors(&CHmDocumentManagerReactor::DocumentActivated, document);
    FireReactors(&CHmDocumentManagerReactor::DocumentBecameCurrent, document);
    // A switch that came from the window skips this call. The list is checked again because the
    // two notifications above may also have closed the document.
    if (!byWindow && IsOpen(document))
        m_site->FireBeginQuiescentState(*document);
}

// ---- closing --------------------------------------------------------------------------------

void CHmDocumentManagerImpl::CloseDocument(CHmDocument* document)
{
    if (!document)
        return;
    // Outlives the notifications and the removal from the list.
    CHmDocumentPtr held(document);
    // Noted before any reactor runs, since reactors may change m_current during the closing.
    const bool wasCurrent = document == m_current;
    if (wasCurrent)
        FireReactors(&CHmDocumentManagerReactor::DocumentToBeDeactivated, document);

    OdRxObject* database = document->GetHmDatabase();
    CHmFileData* facts = database ? m_site->GetFileData(database) : nullptr;
    // The write mark and the claim on the file name are given up before DocumentToBeDestroyed
    // fires. Drawings that are read-only or new skip this step.
    if (facts && !facts->IsReadOnly() && !IsNewDrawing(*facts)) {
        facts->SetOpenForWriting(false);
        m_claims.Release(facts->GetFileName().qString());
    }
    FireReactors(&CHmDocumentManagerReactor::DocumentToBeDestroyed, document);

    // Read again because the reactors just called may have changed or detached the drawing. The
    // name is copied now, as the drawing may be gone by the time DocumentDestroyed reports it.
    database = document->GetHmDatabase();
    facts = database ? m_site->GetFileData(database) : nullptr;
    const CHmString fileName = facts ? CHmString(facts->GetFileName().qString()) : CHmString();

    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                    [document](const CHmDocumentPtr& open) { return open.get() == document; });
    // A document not in the list, such as one whose creation was canceled early, skips the editor
    // and the site but still gets the notifications around this block.
    if (found != m_documents.end()) {
        if (OdRxEventPtr editor = odedEditor()) {
            OdEditorImplPtr impl = OdEditorImpl::cast(editor.get());
            if (impl.isNull())
                throw OdError(eNotThatKindOfClass);
            if (OdDbDatabase* db = OdDbDatabase::cast(database).get())
                impl->FireBeginClose(db);
        }
        // Runs while the document is still listed, so whatever the site's closing sets off can
        // find it through the manager.
        m_site->Close(*document);
        // The editor's reactors may have closed it meanwhile.
        m_documents.erase(std::remove_if(m_documents.begin(), m_documents.end(),
                                         [document](const CHmDocumentPtr& open) { return open.get() == document; }),
                          m_documents.end());
    }

    CHmDocument* chosen = nullptr;
    // The last document in the list takes over: with A, B, C open and B current, closing B makes C
    // current. Closing a document that is not current leaves chosen null and activates nothing.
    // The second condition covers a current document that reactors removed from the list
    // meanwhile.
    if (wasCurrent || (m_current && !IsOpen(m_current))) {
        m_current = nullptr;
        if (!m_documents.empty())
            chosen = m_current = m_documents.back().get();
    }
    // The document is already off the list here, but held keeps the pointer usable for the
    // reactors.
    FireReactors(&CHmDocumentManagerReactor::DocumentDestroyed, static_cast<const CHmDocument*>(document), fileName);
    // A reactor of DocumentDestroyed may have closed the chosen document or made another one
    // current; then no activation is announced for it.
    if (chosen && chosen == m_current) {
        CHmDocumentPtr keep(chosen);
        FireReactors(&CHmDocumentManagerReactor::DocumentToBeActivated, chosen);
        FireReactors(&CHmDocumentManagerReactor::DocumentActivated, chosen);
        FireReactors(&CHmDocumentManagerReactor::DocumentBecameCurrent, chosen);
    }
}

void CHmDocumentManagerImpl::CloseAllDocuments()
{
    // Each pass closes the documents open when it starts, last first, and
    // skips those a reactor closed meanwhile; documents that reactors open
    // meanwhile are closed by a later pass. The passes are bounded so that a
    // reactor that opens a document for every one closed cannot hold
    // shutdown forever.
    const int kMaxPasses = 8;
    for (int pass = 0; pass < kMaxPasses && !m_documents.empty(); ++pass) {
        // The copy holds references, so its entries stay valid while the list shrinks. With A, B,
        // C open and C current, closing C activates B, and closing B activates A.
        const std::vector<CHmDocumentPtr> snapshot = m_documents;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            if (IsOpen(it->get()))
                CloseDocument(it->get());
    }
}

void CHmDocumentManagerImpl::CancelDocumentCreation(CHmDocument* document)
{
    CHmDocumentPtr held(document);
    // Reactors hear of the cancellation first and then get the usual closing notifications,
    // whether or not the document reached the list.
    FireReactors(&CHmDocumentManagerReactor::DocumentCreateCanceled, document);
    CloseDocument(document);
}

void CHmDocumentManagerImpl::OnIdle()
{
    // Walks a copy because idle work may open or close documents; one opened meanwhile gets its
    // turn at the next call.
    const std::vector<CHmDocumentPtr> snapshot = m_documents;
    for (const CHmDocumentPtr& document : snapshot)
        if (IsOpen(document.get()))
            m_site->OnIdle(*document);
}

// ---- resource modules -----------------------------------------------------------------------

CHmDocumentIteratorPtr CHmDocumentManagerImpl::NewIterator()
{
    return CHmDocumentIteratorImpl::Create(*this);
}

void CHmDocumentManagerImpl::PushResourceModule(quintptr module)
{
    // The module is recorded even while no hand-over function is installed.
    m_resourceModules.push_back(module);
    if (m_resourceHandOver)
        m_resourceHandOver(module);
}

void CHmDocumentManagerImpl::PopResourceModule()
{
    if (m_resourceModules.empty())
        return;
    m_resourceModules.pop_back();
    // Hands the module below back: after pushing 1 and 2, a pop hands over 1 again. Popping the
    // last one hands over nothing.
    if (!m_resourceModules.empty() && m_resourceHandOver)
        m_resourceHandOver(m_resourceModules.back());
}

void CHmDocumentManagerImpl::SetResourceModuleHandOver(std::function<void(quintptr)> handOver)
{
    // Takes effect from the next push or pop; the module now on top is not handed over here. An
    // empty function turns the hand-over off.
    m_resourceHandOver = std::move(handOver);
}
