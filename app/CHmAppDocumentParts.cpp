#include "app/CHmAppDocumentParts.h"

#include "app/CHmScriptEngineImpl.h"
#include "kernel/CHmDocument.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>


// ---- document window ------------------------------------------------------------------------

CHmAppDocumentWindow::CHmAppDocumentWindow(CHmDocument& document) : m_document(document)
{
    m_window = new QWidget();
    m_window->setObjectName(QStringLiteral("DocumentWindow"));
    m_view = new QLabel(m_window);
    m_view->setObjectName(QStringLiteral("DrawingView"));
    m_view->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

CHmAppDocumentWindow::~CHmAppDocumentWindow()
{
    // Deleted directly only when DeleteLater was not the way out.
    delete m_window.data();
}

QWidget* CHmAppDocumentWindow::GetDrawingWidget()
{
    return m_view.data();
}

QSize CHmAppDocumentWindow::GetDrawingSize() const
{
    if (m_view && m_view->isVisible())
        return m_view->size();
    return m_window ? m_window->size() : QSize();
}

QString CHmAppDocumentWindow::GetDisplayName() const
{
    const QString fileName = m_document.GetFileName().qstring();
    if (!fileName.isEmpty())
        return QFileInfo(fileName).fileName();
    return QStringLiteral("Drawing%1").arg(m_document.GetHmNumber());
}

void CHmAppDocumentWindow::UpdateTitle()
{
    const QString name = GetDisplayName();
    if (m_window)
        m_window->setWindowTitle(name);
    if (m_view)
        m_view->setText(name);
}

void CHmAppDocumentWindow::DeleteLater()
{
    // The widget may still be painted or hold an event being delivered: Qt
    // deletes it once control is back in the event loop.
    if (m_window)
        m_window->deleteLater();
    m_window = nullptr;
    delete this;
}

// ---- factory --------------------------------------------------------------------------------

std::unique_ptr<CHmScriptEngine> CHmAppDocumentPartsFactory::CreateScriptEngine(CHmDocument& document)
{
    return std::make_unique<CHmScriptEngineImpl>(document);
}

CHmDocumentWindowPtr CHmAppDocumentPartsFactory::CreateDocumentWindow(CHmDocument& document)
{
    return CHmDocumentWindowPtr(new CHmAppDocumentWindow(document));
}
