#include "ui/CHmMainWindow.h"

#include <QCoreApplication>
#include <QMdiArea>

CHmMainWindow::CHmMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabsClosable(true);
    setCentralWidget(m_mdiArea);
    resize(1024, 768);
}

CHmMainWindow::~CHmMainWindow() = default;
