#include "plot/CHmPlPlotEngine.h"

#include "plot/CHmPlDevices.h"
#include "plot/CHmPlPreviewEngine.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

bool& Busy()
{
    static bool busy = false;
    return busy;
}

// The steps in their order.
enum Step
{
    kNone,
    kPlotBegun,
    kDocumentBegun,
    kPageBegun,
    kGraphicsBegun,
    kGraphicsEnded,
    kPageEnded,
    kDocumentEnded,
    kPlotEnded
};

constexpr int kPdfResolution = 600;

} // namespace

int CHmPlPlotEngine::CreatePublishEngine(std::unique_ptr<CHmPlPlotEngine>& engine)
{
    engine.reset();
    if (Busy())
        return kBusy;
    Busy() = true;
    engine.reset(new CHmPlPlotEngine());
    return kOk;
}

bool CHmPlPlotEngine::IsBusy()
{
    return Busy();
}

CHmPlPlotEngine::~CHmPlPlotEngine()
{
    // A job left part-way writes nothing further.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    Busy() = false;
}

bool CHmPlPlotEngine::Next(int step)
{
    // A page may follow an ended page within one document.
    const bool follows = m_step == step - 1 || (step == kPageBegun && m_step == kPageEnded);
    if (!follows) {
        m_error = QStringLiteral("A plot step came out of order.");
        return false;
    }
    m_step = step;
    return true;
}

int CHmPlPlotEngine::BeginPlot()
{
    return Next(kPlotBegun) ? kOk : kOutOfOrder;
}

int CHmPlPlotEngine::BeginDocument(const CHmPlPlotInfo& info, const QString& documentName, int copies,
                                   bool toFile, const QString& fileName)
{
    if (!Next(kDocumentBegun))
        return kOutOfOrder;
    if (!info.database || info.layoutId.isNull()) {
        m_error = QStringLiteral("Nothing to plot.");
        return kNoLayout;
    }
    if (!toFile)
        return BeginPrinter(info, documentName, copies);
    // The file is written whole or not at all: a folder that is missing or
    // not writable refuses the job before a page is made.
    const QFileInfo target(fileName);
    if (fileName.isEmpty() || !QFileInfo(target.absolutePath()).isDir() || !QFileInfo(target.absolutePath()).isWritable()
        || (target.exists() && !target.isWritable())) {
        m_error = QStringLiteral("The file %1 cannot be written.").arg(fileName);
        return kCannotWrite;
    }
    m_copies = std::max(1, copies);
    auto writer = std::make_unique<QPdfWriter>(fileName);
    writer->setTitle(documentName);
    writer->setCreator(QStringLiteral("Orlix"));
    writer->setResolution(kPdfResolution);
    m_resolution = kPdfResolution;
    m_writer = std::move(writer);
    m_firstPage = true;
    return kOk;
}

int CHmPlPlotEngine::BeginPrinter(const CHmPlPlotInfo& info, const QString& documentName, int copies)
{
    // The device is the layout's: a printer Qt lists, or none to print on.
    OdDbLayoutPtr layout = OdDbLayout::cast(info.layoutId.openObject());
    const QString device = layout.isNull() ? QString() : layout->getPlotCfgName().qString();
    if (!HmPlotDevices::IsPrinter(device)) {
        m_error = QStringLiteral("No plotter is connected.");
        return kNoDevice;
    }
    auto printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(device), QPrinter::HighResolution);
    if (!printer->isValid()) {
        m_error = QStringLiteral("The printer \"%1\" cannot be reached.").arg(device);
        return kNoDevice;
    }
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setDocName(documentName);
    m_copies = std::max(1, copies);
    m_resolution = printer->resolution();
    m_writer = std::move(printer);
    m_firstPage = true;
    return kOk;
}

int CHmPlPlotEngine::BeginPage(const CHmPlPlotInfo& info, bool)
{
    if (!Next(kPageBegun))
        return kOutOfOrder;
    OdDbLayoutPtr layout = OdDbLayout::cast(info.layoutId.openObject());
    if (layout.isNull()) {
        m_error = QStringLiteral("The layout is gone.");
        return kNoLayout;
    }
    m_page = std::make_unique<CHmPlPreviewEngine>(info.database, info.layoutId);
    const QSizeF paper = m_page->GetPaperSize();
    m_writer->setPageSize(QPageSize(paper, QPageSize::Millimeter));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return kOk;
}

int CHmPlPlotEngine::BeginGenerateGraphics()
{
    if (!Next(kGraphicsBegun))
        return kOutOfOrder;
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            m_error = QStringLiteral("The file cannot be written.");
            return kCannotWrite;
        }
    }
    for (int copy = 0; copy < m_copies; ++copy) {
        if (!m_firstPage)
            m_writer->newPage();
        m_firstPage = false;
        // The recorded page is in preview pixels; the writer's in dots. A
        // picture played on a device scales itself by the ratio of their
        // resolutions, which is taken back here.
        m_painter->save();
        const QPicture& picture = m_page->GetPagePicture();
        const double dotsPerPixel = m_resolution / 25.4 / m_page->GetPixelsPerMillimetre();
        m_painter->scale(dotsPerPixel * picture.logicalDpiX() / m_writer->logicalDpiX(),
                         dotsPerPixel * picture.logicalDpiY() / m_writer->logicalDpiY());
        m_painter->drawPicture(QPointF(0, 0), picture);
        m_painter->restore();
    }
    return kOk;
}

int CHmPlPlotEngine::EndGenerateGraphics()
{
    return Next(kGraphicsEnded) ? kOk : kOutOfOrder;
}

int CHmPlPlotEngine::EndPage()
{
    if (!Next(kPageEnded))
        return kOutOfOrder;
    m_page.reset();
    return kOk;
}

int CHmPlPlotEngine::EndDocument()
{
    if (!Next(kDocumentEnded))
        return kOutOfOrder;
    if (m_painter && m_painter->isActive() && !m_painter->end()) {
        m_error = QStringLiteral("The file cannot be written.");
        return kCannotWrite;
    }
    m_painter.reset();
    m_writer.reset();
    return kOk;
}

int CHmPlPlotEngine::EndPlot()
{
    return Next(kPlotEnded) ? kOk : kOutOfOrder;
}
