#pragma once

// The recent-files list: at most ten existing drawings, newest first, kept in
// the group "Recent Files" as "File 1", "File 2", ... Only the profile shared
// by all user profiles loads, saves and fills its list: the program registers
// its two listeners with the document manager and the editor, so a drawing
// opened, or saved under a name, moves to the front.

#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmRecentFiles.h"

#include <QString>
#include <QStringList>

class CHmSettingsImpl;

class CHmRecentFilesImpl final : public CHmRecentFiles
{
public:
    static constexpr int MaximumCount = 10;

    CHmRecentFilesImpl();
    CHmRecentFilesImpl(const CHmRecentFilesImpl&) = delete;
    CHmRecentFilesImpl& operator=(const CHmRecentFilesImpl&) = delete;

    static QString GetGroupName();
    static QString GetFileKey(int position);

    void Clear() override;
    void Add(const CHmString& path) override;
    std::vector<CHmString> GetFiles() const override;

    // Replaces the list by the stored one, up to the first missing position.
    void Load(CHmSettingsImpl* settings);
    // Rewrites the group, so no key of an earlier, longer list is left behind.
    void Save(CHmSettingsImpl* settings) const;

    // A document that has its drawing: a drawing read from a file is recorded.
    void DocumentCreated(CHmDocument* document);
    // A drawing saved under a name; one that belongs to no open document
    // (a copy written by a command) is not recorded.
    void saveComplete(OdDbDatabase* database, const OdString& fileName);

    CHmDocumentManagerReactor* GetDocumentManagerReactor() { return &m_documentListener; }
    CHmEditorReactor* GetEditorReactor() { return &m_editorListener; }

private:
    class DocumentListener final : public CHmDocumentManagerReactor
    {
    public:
        CHmRecentFilesImpl* owner = nullptr;
        void DocumentCreated(CHmDocument* document) override { owner->DocumentCreated(document); }
    };
    class EditorListener : public CHmEditorReactor
    {
    public:
        CHmRecentFilesImpl* owner = nullptr;
        OdRxClass* isA() const override { return CHmEditorReactor::desc(); }
        void saveComplete(OdDbDatabase* database, const OdString& fileName) override
        {
            owner->saveComplete(database, fileName);
        }
    };

    QStringList m_files;
    DocumentListener m_documentListener;
    OdStaticRxObject<EditorListener> m_editorListener;
};
