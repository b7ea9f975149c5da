#pragma once

// The document manager: the list of open documents in the order they were
// made, the current one, their numbers, new and opened drawings in two
// phases (CHmDocumentOpen.cpp), closing, and the fan-out to its reactors.
//
// The fan-out calls the reactors in registration order over the entries
// present when a notification starts. Removing a reactor blanks its entry;
// blank entries are dropped when the next outermost notification starts, so
// the list never shrinks under a running notification and a reactor may add,
// remove, open, activate or close from inside one.
//
// The manager drives its documents and reads its drawings' file facts
// through a site (CHmDocumentManagerImplSite.h), which the application
// supplies with the document and database classes.

#include "document/CHmDocumentManagerImplSite.h"
#include "document/CHmDocumentOpenClaim.h"

#include "drawing/OdResBuf.h"
#include "kernel/CHmDocumentIterator.h"
#include "kernel/CHmDocumentManager.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CHmFileData;
class OdDbHostAppServices;

class CHmDocumentManagerImpl : public CHmDocumentManager
{
public:
    explicit CHmDocumentManagerImpl(std::unique_ptr<CHmDocumentManagerImplSite> site);
    // Releases the resource-module stack, the reactors (untold) and the
    // documents still listed, in this order.
    ~CHmDocumentManagerImpl() override;

    CHmDocumentManagerImpl(const CHmDocumentManagerImpl&) = delete;
    CHmDocumentManagerImpl& operator=(const CHmDocumentManagerImpl&) = delete;

    CHmDocumentManagerImplSite& GetSite() { return *m_site; }

    // CHmDocumentManager: the documents.
    CHmDocument* GetCurrentDocument() override { return m_current; }
    uint16_t GetDocumentCount() override { return uint16_t(m_documents.size()); }
    CHmDocument* GetDocumentAt(uint16_t index) override;
    CHmDocument* FindDocumentByDatabase(const OdRxObject* database) override;
    // Compared as 16-bit numbers.
    CHmDocument* FindDocumentByNumber(int number) override;
    // The file names compared without regard to case; documents without a
    // drawing are skipped.
    CHmDocument* FindDocumentByFileName(const CHmString& fileName) override;
    bool IsOpen(const CHmDocument* document) override;
    void ActivateDocument(CHmDocument* document) override { SetCurrentDocument(document); }
    CHmDocument* SetCurrentDocument(CHmDocument* document) override;
    CHmDocument* SetCurrentDocumentByWindow(QWidget* window) override;
    CHmDocument* ActivateDocumentByWindow(QWidget* window) { return SetCurrentDocumentByWindow(window); }

    // Opening and creating (CHmDocumentOpen.cpp).
    CHmDocument* OpenDocumentFile(const CHmString& fileName, const OdCodePageId* codePage, int32_t code,
                                  const OdString& password) override;
    CHmDocument* OpenDocumentFile(const CHmString& fileName, const OdCodePageId* codePage,
                                  const CHmOpenDocumentOptions& options, const OdString& password) override;
    CHmDocument* CreateNewDocument(const CHmString& templateName, int32_t code, const OdString& password,
                                   const CHmString& drawingName) override;
    CHmDocument* CreateNewDocument(const CHmString& templateName, const CHmNewDocumentOptions& options,
                                   const OdString& password, const CHmString& drawingName) override;
    // The older entries: opening with the options, a new drawing with the
    // units flag; error holds what was told to the user, fileName the new
    // drawing's name.
    CHmDocument* OpenDocumentFile(const CHmString& fileName, const CHmString& password,
                                  const CHmOpenDocumentOptions& options, CHmString& error) override;
    CHmDocument* CreateNewDocument(const CHmString& templateName, int flags, CHmString& fileName,
                                   CHmString& error) override;

    void CloseDocument(CHmDocument* document) override;
    // Closes every open document, last first, including those that reactors
    // open meanwhile; documents that reactors close meanwhile are skipped.
    void CloseAllDocuments() override;
    void OnIdle() override;

    void AddReactor(CHmDocumentManagerReactor* reactor) override;
    void RemoveReactor(CHmDocumentManagerReactor* reactor) override;

    // The resource modules of the optional user-interface module: the top of
    // the stack is handed over at every change.
    void PushResourceModule(quintptr module);
    // Pushes the program's own resources (kHmProgramResourceModule).
    void PushDefaultResourceModule() { PushResourceModule(kHmProgramResourceModule); }
    void PopResourceModule();
    static constexpr quintptr kHmProgramResourceModule = 1;
    // A new walk over the open documents, at the first one.
    CHmDocumentIteratorPtr NewIterator() override;
    void SetResourceModuleHandOver(std::function<void(quintptr)> handOver);

    // For the document, around binding and letting go of its drawing.
    void FireDatabaseAttached(CHmDocument* document);
    void FireDatabaseDetached(CHmDocument* document);
    // Tells the reactors that a creation was cancelled, then closes the
    // half-made document.
    void CancelDocumentCreation(CHmDocument* document);
    // Drops the named plot styles of a drawing: every layout's plot-style
    // table and every entity's plot style, then PSTYLEMODE 1.
    static void ConvertToColorDependentPlotStyles(OdDbDatabase& database, OdDbHostAppServices* host);
    // The smallest number no open document carries.
    uint16_t NextDocumentNumber() const;

    // The drawing type a file's first bytes show: "dwg", "dxf", "dwf" or
    // "qdx" in type; false (and type empty) when they show none. A DWG shows
    // its version string ("AC" and four digits) at the start; a DXF is
    // recognised by its structure, ASCII or binary, not by a letter pair
    // somewhere in it.
    static bool DetectDrawingFileType(const QString& path, QString& type);

    // This program instance's claims on the files of its drawings.
    CHmFileInUseClaims& GetFileClaims() { return m_claims; }

private:
    template <class Method, class... Args>
    void FireReactors(Method method, Args&&... args);
    void MakeCurrent(CHmDocument* document, bool byWindow);

    // Phase one: the empty document and "._DOCINIT" with the request that
    // buildRequest makes from the previous document's number.
    CHmDocument* RunPhaseOne(bool opening, const CHmString& fileName,
                             const std::function<OdResBufPtr(int32_t)>& buildRequest);
    // Phase two.
    CHmDocument* ReadIntoDocument(const CHmString& fileName, const OdCodePageId* codePage, int32_t flags,
                                  CHmDocument* document, const OdString& password);
    CHmDocument* MakeNewInDocument(const CHmString& templateName, int32_t units, CHmDocument* document,
                                   const CHmString& drawingName);
    OdDbDatabasePtr RecoverByType(const CHmString& fileName, int32_t flags, CHmDocument* document,
                                  const OdString& password, CHmFileData& facts);
    // False when another running instance holds the file (the user is
    // told); claimed tells whether this instance holds it now.
    bool ClaimForEditing(const QString& fileName, bool& claimed);
    void FinishNewDrawing(CHmDocument& document, const OdDbDatabasePtr& database, const CHmString& drawingName);
    void Announce(CHmDocument& document, int appMessage, const CHmString& fileName);
    void Report(const QString& text, const QString& caption, int type);

    std::unique_ptr<CHmDocumentManagerImplSite> m_site;
    std::vector<CHmDocumentPtr> m_documents;
    std::vector<CHmDocumentManagerReactor*> m_reactors;
    int32_t m_firingDepth = 0;
    CHmDocument* m_current = nullptr;
    std::deque<quintptr> m_resourceModules;
    std::function<void(quintptr)> m_resourceHandOver;
    CHmFileInUseClaims m_claims;
    // What the last failed open or creation told the user, for the older
    // entries.
    QString m_lastMessage;
};

template <class Method, class... Args>
inline void CHmDocumentManagerImpl::FireReactors(Method method, Args&&... args)
{
    if (m_firingDepth == 0)
        m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), nullptr), m_reactors.end());
    ++m_firingDepth;
    // Entries are read afresh by index: a reactor added meanwhile may have
    // moved the list, and lies beyond the count taken here.
    const size_t count = m_reactors.size();
    try {
        for (size_t i = 0; i < count; ++i)
            if (CHmDocumentManagerReactor* reactor = m_reactors[i])
                (reactor->*method)(args...);
    } catch (...) {
        --m_firingDepth;
        throw;
    }
    --m_firingDepth;
}
