#pragma once

// Puts the command window (a bottom dock "CommandWindow"), the command-options
// tool bar and the status bar into a main window, with F2 showing and hiding
// the text window and Ctrl+9 the command window; and finds them again.

class CHmCommandWindowImpl;
class CHmStatusBarImpl;
class QMainWindow;

void InstallCommandWindowAndStatusBar(QMainWindow* window);
// Null until installed.
CHmCommandWindowImpl* HmFindCommandWindow(const QMainWindow* window);
CHmStatusBarImpl* HmFindStatusBar(const QMainWindow* window);
