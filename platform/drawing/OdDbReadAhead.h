#pragma once

// A drawing's file read into a database on a thread of its own, begun before
// anyone asks for the drawing: the program reads the drawing it was started
// with while it makes its windows. The database is made by the caller, on
// the caller's thread; the read touches only that database and the file.
// Whoever then reads the same file takes the database instead (take), with
// the progress meter and the failure a read of its own would have given.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdString.h"

#include <QDateTime>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

class OdDbHostAppServices;

class OdDbReadAhead
{
public:
    // Starts reading fileName into db, which nobody else touches until take.
    OdDbReadAhead(const OdDbDatabasePtr& db, const OdString& fileName);
    // Waits for the read: a database nobody took goes with it.
    ~OdDbReadAhead();
    OdDbReadAhead(const OdDbReadAhead&) = delete;
    OdDbReadAhead& operator=(const OdDbReadAhead&) = delete;

    // True when this is a read of fileName (the same name), the file is
    // still the one it began on (size and time of change), no class was
    // registered since it began (the read would have made its objects) and
    // it has not been taken.
    bool isOf(const OdString& fileName) const;
    const OdString& fileName() const { return m_fileName; }

    // Waits for the read's end without taking it: before code that may
    // register classes runs, the read no longer looks them up.
    void finish();

    // Waits for the read's end, moving services' progress meter (when it
    // gives one) as far as the read got. The database read, or false when
    // the file could not even be opened here (the caller reads it itself);
    // a read that failed throws what it threw.
    bool take(OdDbHostAppServices* services, OdDbDatabasePtr& db);

private:
    void run();

    OdDbDatabasePtr m_db;
    const OdString m_fileName;
    qint64 m_size = -1;
    qint64 m_changed = -1; // nanoseconds since 1970
    OdUInt32 m_classes = 0;
    // Hundredths of the file read so far.
    std::atomic<unsigned> m_reached{0};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_opened = false;
    bool m_taken = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
