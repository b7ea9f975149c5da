#pragma once

// Which objects of a drawing the last erasing command erased. While one of the
// erasing commands runs, the drawing's erased objects are gathered; a
// successful end makes them the recently erased set, a cancel or failure
// discards them. The end of a restoring command forgets the set.
//
// One per drawing; it listens to the drawing and to the editor from Attach
// until it is destroyed.

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmRecentlyErased.h"

class OdDbDatabase;

class CHmRecentlyErasedImpl : public CHmRecentlyErased
{
public:
    CHmRecentlyErasedImpl();
    ~CHmRecentlyErasedImpl() override;
    CHmRecentlyErasedImpl(const CHmRecentlyErasedImpl&) = delete;
    CHmRecentlyErasedImpl& operator=(const CHmRecentlyErasedImpl&) = delete;

    // Binds to the drawing and registers with it and with the editor.
    void Attach(OdDbDatabase* database);

    const OdDbObjectIdArray& GetErasedObjects() const override { return m_erased; }
    void SetCollecting(bool collecting) override { m_collecting = collecting; }
    bool IsCollecting() const { return m_collecting; }

    void OnCommandEvent(const OdEdCommand* command, bool starting, bool succeeded);
    void OnObjectErased(const OdDbDatabase* database, const OdDbObject* object, bool erased);

private:
    class EditorListener : public CHmEditorReactor, public OdEdCommandStackReactor
    {
    public:
        CHmRecentlyErasedImpl* owner = nullptr;
        OdRxClass* isA() const override { return CHmEditorReactor::desc(); }
        void commandWillStart(OdEdCommand* command, OdEdCommandContext*) override;
        void commandEnded(OdEdCommand* command, OdEdCommandContext*) override;
        void commandCancelled(OdEdCommand* command, OdEdCommandContext*) override;
        void commandFailed(OdEdCommand* command, OdEdCommandContext*) override;
    };
    class DatabaseListener : public OdDbDatabaseReactor
    {
    public:
        CHmRecentlyErasedImpl* owner = nullptr;
        void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;
    };

    void Detach();

    OdDbObjectIdArray m_erased;
    OdDbObjectIdArray m_collected;
    bool m_collecting = false;
    OdDbDatabase* m_database = nullptr;
    OdStaticRxObject<EditorListener> m_editorListener;
    OdStaticRxObject<DatabaseListener> m_databaseListener;
    bool m_inEditor = false;
};
