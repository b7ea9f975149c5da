#pragma once

#include <QString>
#include <QStringList>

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

// Runs the program (executable) with a script on a drawing ("-b script
// drawing") on the offscreen platform; its output, or "did not finish".
QString RunScript(const QString& executable, const QString& script, const QString& drawing);

// Runs Python code with the arguments; its output, or a text beginning
// "failed" when it did not finish or ended with an error.
QString RunPython(const QString& python, const char* code, const QStringList& arguments);

} // namespace OrlixTest
