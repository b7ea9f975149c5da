#pragma once

#include <QString>

// Every test process runs with HOME, the XDG folders and the temporary folder
// pointed at a fresh folder of its own, removed when the process ends, so no
// test reads or writes a real profile.
namespace OrlixTest {

// The fresh folder that stands in for the user's home.
QString HomeFolder();

// A new, empty folder below the test's home.
QString MakeFolder(const QString& name);

// Test fixtures shipped with the sources (tests/data).
QString DataPath(const QString& relative);

// The Python interpreter with ezdxf, or an empty string when there is none.
QString PythonWithEzdxf();

} // namespace OrlixTest
