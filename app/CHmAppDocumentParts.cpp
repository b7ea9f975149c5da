#include "app/CHmAppDocumentParts.h"

#include "app/CHmScriptEngineImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "render/CHmViewDisplayDevice.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>


// ---- document window ------------------------------------------------------------------------

CHmAppDocumentWindow::CHmAppDocumentWindow(CHmDocument& document) : m_document(document)
{
    m_window = new QWidget();
    m_window->setObjectName(QStringLiteral("DocumentWindow"));
    m_label = new QLabel(m_window);
    m_label->setObjectName(QStringLiteral("DrawingName"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

void CHmAppDocumentWindow::SetDrawingView(QWidget* view)
{
    if (!m_window)
        return;
    if (m_drawing && m_drawing != view)
        m_window->layout()->removeWidget(m_drawing);
    m_drawing = view;
    if (view) {
        view->setParent(m_window);
        m_window->layout()->addWidget(view);
        view->show();
    }
    if (m_label)
        m_label->setVisible(!view);
}

CHmAppDocumentWindow::~CHmAppDocumentWindow()
{
    // Deleted directly only when DeleteLater was not the way out.
    delete m_window.data();
}

QWidget* CHmAppDocumentWindow::GetDrawingWidget()
{
    if (m_drawing)
        return m_drawing.data();
    return m_label.data();
}

QSize CHmAppDocumentWindow::GetDrawingSize() const
{
    QWidget* drawing = m_drawing ? m_drawing.data() : static_cast<QWidget*>(m_label.data());
    if (drawing && drawing->isVisible())
        return drawing->size();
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
    if (m_label)
        m_label->setText(name);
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

std::unique_ptr<CHmDisplayDevice> CHmAppDocumentPartsFactory::CreateDisplayDevice(CHmDocument& document)
{
    OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document.GetHmDatabase());
    CHmDocumentImpl* impl = CHmDocumentImpl::From(&document);
    if (!db || !impl)
        return nullptr;
    // The window may go before the device: ask for it by the document each time.
    return std::make_unique<CHmViewDisplayDevice>(db, [impl](CHmViewWidget* view) {
        if (auto* window = dynamic_cast<CHmAppDocumentWindow*>(impl->GetHmDocumentWindow()))
            window->SetDrawingView(view);
    });
}
