#pragma once

// Whether the user pressed Escape while a long operation keeps the event
// loop from running. A scan delivers what is waiting in the thread's event
// queue; on the way, keyboard and mouse input is held back from its targets
// (a click must not start another command inside the one that is running)
// and an Escape key press is noted. Between scans at least a short interval
// passes, so that an operation that polls in a tight loop stays as fast as
// without the scan.

#include <QElapsedTimer>
#include <QObject>

class CHmUserBreakScan : public QObject
{
public:
    // The shortest time between two scans.
    static constexpr qint64 kIntervalMs = 20;

    CHmUserBreakScan() = default;

    // True when an Escape key press was waiting. Only the thread of the
    // application object scans; any other, and a scan from inside a scan,
    // answers false.
    bool Scan();
    // The next Scan looks at the queue whatever the time since the last one.
    void Restart() { m_sinceLast.invalidate(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_sinceLast;
    bool m_scanning = false;
    bool m_escape = false;
};
