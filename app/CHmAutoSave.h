#pragma once

// Automatic save: SAVETIME minutes after the first change since the drawing
// was last saved (by the user or by this), each changed drawing is written as
// DXF into the automatic-save folder (SAVEFILEPATH), under a name of its own
// that holds the process id: "<drawing's name>_<pid>_<document number>.dxf".
// The user's file is never written. The next automatic save of the drawing
// replaces its copy; a drawing without changes since then is not written
// again. A drawing is saved only while no command runs in it. A copy that
// cannot be written is reported once, until a later one succeeds.

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdRxObjectImpl.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>

class CHmDocument;
class CHmSystemServices;

class CHmAutoSave : public QObject
{
public:
    explicit CHmAutoSave(CHmSystemServices& services);
    ~CHmAutoSave() override;

    // Looks at every drawing once: what the timer does every few seconds.
    void Tick();

    // The file the automatic save of a document goes to, in the folder.
    static QString AutoSaveFileName(const QString& folder, const QString& drawingFile, int documentNumber);

private:
    struct Watch
    {
        qint64 firstChange = 0; // ms since the epoch; 0: no change since the last save
        bool reported = false;  // a failure told the user already
    };
    class Listener : public OdDbDatabaseReactor
    {
    public:
        explicit Listener(CHmAutoSave& owner) : m_owner(owner) {}
        void objectAppended(const OdDbDatabase* db, const OdDbObject*) override { m_owner.Changed(db); }
        void objectModified(const OdDbDatabase* db, const OdDbObject*) override { m_owner.Changed(db); }
        void objectErased(const OdDbDatabase* db, const OdDbObject*, bool) override { m_owner.Changed(db); }
        void headerSysVarChanged(const OdDbDatabase* db, const OdString&) override { m_owner.Changed(db); }
        void goodbye(const OdDbDatabase* db) override { m_owner.m_watched.erase(db); }

    private:
        CHmAutoSave& m_owner;
    };

    void Changed(const OdDbDatabase* database);
    void Save(CHmDocument& document, OdDbDatabase& database, Watch& watch);
    void DetachAll();

    CHmSystemServices& m_services;
    OdStaticRxObject<Listener> m_listener;
    std::map<const OdDbDatabase*, Watch> m_watched;
    QTimer m_timer;
    bool m_saving = false;
};
