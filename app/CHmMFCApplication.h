#pragma once

// The application base directly above the toolkit's application class: the
// single-instance application and the application object derive from it.

#include <QApplication>

class CHmMFCApplication : public QApplication
{
public:
    CHmMFCApplication(int& argc, char** argv, int flags = ApplicationFlags) : QApplication(argc, argv, flags) {}
    ~CHmMFCApplication() override = default;
};
