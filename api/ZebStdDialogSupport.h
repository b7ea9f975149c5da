#pragma once

// Shared by the standard dialogs of the add-on interface.

class CZEBWrapper;
class QWidget;

namespace ZebStdDialog {

// The program's main window, the parent of every standard dialog; null in
// tools and tests.
QWidget* MainWindow();

// Whether someone can answer a dialog now. A dialog nobody can answer (no
// screen, the main window not shown) would wait for ever: this says on the
// command line that it ends as cancelled and answers false. Without a main
// window (tools, tests) the dialog is shown all the same.
bool CanAsk(CZEBWrapper& wrapper);

} // namespace ZebStdDialog
