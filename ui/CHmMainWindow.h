#pragma once

#include <QMainWindow>

class QMdiArea;

// The application's main window: one document window per open drawing in a
// multiple-document area. Menus, tool bars, palettes and the command line are
// added as their subsystems arrive.
class CHmMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit CHmMainWindow(QWidget* parent = nullptr);
    ~CHmMainWindow() override;

    QMdiArea* GetMdiArea() const { return m_mdiArea; }

private:
    QMdiArea* m_mdiArea = nullptr;
};
