#pragma once

// A named pipe for tests that show a program refusing one instead of waiting
// on it. Bounded runs a step with a time bound: when the step is still waiting
// after the bound, the pipe is opened from the other end, which lets the step
// go on, and the step counts as having blocked.

#include "TestEnvironment.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrlixTest {

// Makes a named pipe of that name in a new folder below the test's home.
inline QString MakeNamedPipe(const QString& folderName, const QString& name)
{
    const QString path = MakeFolder(folderName) + QLatin1Char('/') + name;
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return QString();
    return path;
}

// Runs the step; false when it was still waiting on the pipe after the bound.
inline bool Bounded(const QString& pipe, const std::function<void()>& step,
                    std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    std::future<void> done = std::async(std::launch::async, step);
    if (done.wait_for(bound) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Partners for either end release a step waiting in open(2).
    const QByteArray native = QFile::encodeName(pipe);
    const int reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    done.wait();
    if (reader >= 0)
        ::close(reader);
    return false;
}

} // namespace OrlixTest
