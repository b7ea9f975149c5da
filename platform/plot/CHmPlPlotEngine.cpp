#include "plot/CHmPlPlotEngine.h"

#include "plot/CHmPlDevices.h"
#include "plot/CHmPlPostScriptProlog.h"
#include "plot/CHmPlPostScriptWriter.h"
#include "plot/CHmPlPreviewEngine.h"

#include "drawing/HmRegularFile.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "kernel/CHmSystemServices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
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

// Pixels of a page plotted as a picture per millimetre of paper (about 250
// dots to the inch).
constexpr double kPlotPixelsPerMillimetre = 10.0;

// The page with its texts written unseen over it so that the document can
// be searched. A PDF or a printer gets it drawn as paths at the device's
// resolution; the PostScript writer, which knows no transparency, one
// picture of it at a resolution paper shows sharply, with the texts inked
// under it, which covers them.
class PlottedPage
{
public:
    PlottedPage(const CHmPlPreviewEngine& page, int dotsPerInch, bool asPicture = false)
        : m_page(page), m_unitsPerMillimetre(dotsPerInch / 25.4), m_asPicture(asPicture)
    {
        if (!asPicture)
            return;
        m_pixelsPerMillimetre = page.PlotResolution(std::min(kPlotPixelsPerMillimetre, m_unitsPerMillimetre));
        m_image = page.RenderPage(m_pixelsPerMillimetre);
    }

    void Paint(QPainter& painter) const
    {
        painter.save();
        if (m_asPicture) {
            painter.scale(m_unitsPerMillimetre / m_pixelsPerMillimetre, m_unitsPerMillimetre / m_pixelsPerMillimetre);
            m_page.PaintTexts(painter, m_pixelsPerMillimetre, Qt::black);
            painter.drawImage(QPointF(0, 0), m_image);
        } else {
            m_page.PaintPage(painter, m_unitsPerMillimetre);
            m_page.PaintTexts(painter, m_unitsPerMillimetre);
        }
        painter.restore();
    }

private:
    const CHmPlPreviewEngine& m_page;
    double m_unitsPerMillimetre = 1.0;
    bool m_asPicture = false;
    double m_pixelsPerMillimetre = 1.0;
    QImage m_image;
};

// Where a print to a file goes unless the user says otherwise: beside the
// drawing, named after it and the layout.
QString DefaultPrintFile(const QString& documentName, const QString& layoutName)
{
    const QFileInfo drawing(documentName);
    const QString base = documentName.isEmpty() ? QStringLiteral("Drawing") : drawing.completeBaseName();
    QString layout = layoutName;
    layout.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QDir folder = documentName.isEmpty() ? QDir::home() : drawing.absoluteDir();
    return folder.filePath(base + QLatin1Char('-') + layout + QStringLiteral(".pdf"));
}

// A file named .ps is written as PostScript, any other as PDF.
bool IsPostScriptName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("ps"), Qt::CaseInsensitive) == 0;
}

// Why a plot may not be written to the file; empty when it may. As a drawing
// is saved: only where a regular file is (a link to one) or nothing is, so
// a named pipe is never waited on and a device never written to, in a
// folder that can be written.
QString FileRefusal(const QString& fileName)
{
    const QString unusable = fileName.isEmpty() ? QString() : HmRegularFile::Refusal(fileName);
    if (!unusable.isEmpty())
        return QStringLiteral("The plot was not written: %1").arg(unusable);
    const QFileInfo target(fileName);
    if (fileName.isEmpty() || !QFileInfo(target.absolutePath()).isDir()
        || !QFileInfo(target.absolutePath()).isWritable() || (target.exists() && !target.isWritable()))
        return QStringLiteral("The file %1 cannot be written.").arg(fileName);
    return QString();
}

// The prolog section PSPROLOG names goes into a PostScript file; a missing
// file or section is said on the command line, and the file is written
// with the writer's own prolog alone.
void TakeUserProlog(CHmPlPostScriptWriter& writer)
{
    QString name;
    QString warning;
    const QByteArray code = HmPlPostScriptProlog::ProfileSection(name, warning);
    if (!warning.isEmpty())
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(CHmString(warning));
    writer.SetUserProlog(name, code);
}

// One page to a PostScript file, whole or not at all.
bool PrintPostScript(const CHmPlPreviewEngine& page, const QString& fileName, const QString& title)
{
    CHmPlPostScriptWriter writer(fileName);
    writer.SetTitle(title);
    TakeUserProlog(writer);
    writer.SetResolution(kPdfResolution);
    writer.SetPageSize(page.GetPageSize());
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    PlottedPage(page, writer.Resolution(), true).Paint(painter);
    return painter.end() && writer.Finish();
}

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

// The system's print dialog opens the file it is to print to when Print is
// pressed, before it accepts (a named pipe there held it for good): a file
// name that is no regular file is refused first, as the dialog refuses a
// folder, and the dialog stays for another name.
class PrintDialog : public QPrintDialog
{
public:
    PrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent)
    {
        // The dialog's own look at the file runs from its buttons' accepted
        // signal: the name is looked at here first, then the dialog's.
        if (metaObject()->indexOfMethod("_q_checkFields()") < 0)
            return;
        for (QDialogButtonBox* buttons : findChildren<QDialogButtonBox*>())
            if (disconnect(buttons, SIGNAL(accepted()), this, nullptr))
                connect(buttons, &QDialogButtonBox::accepted, this, [this] {
                    if (Admits())
                        QMetaObject::invokeMethod(this, "_q_checkFields");
                });
    }

private:
    bool Admits()
    {
        const auto* field = findChild<QLineEdit*>(QStringLiteral("filename"));
        const QString file = field && field->isEnabled() ? field->text() : QString();
        const QString refusal = file.isEmpty() ? QString() : HmRegularFile::Refusal(file);
        if (refusal.isEmpty())
            return true;
        QMessageBox::warning(this, windowTitle(), refusal);
        return false;
    }
};

} // namespace

int CHmPlPlotEngine::PrintWithDialog(const CHmPlPlotInfo& info, const QString& documentName, QString& error)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        error = QStringLiteral("Printing is not available.");
        return kNoDevice;
    }
    OdDbLayoutPtr layout = OdDbLayout::cast(info.layoutId.openObject());
    if (!info.database || layout.isNull()) {
        error = QStringLiteral("Nothing to plot.");
        return kNoLayout;
    }
    const QString layoutName = layout->getLayoutName().qString();
    layout.release();
    // One job at a time, the dialog's too.
    std::unique_ptr<CHmPlPlotEngine> claim;
    if (CreatePublishEngine(claim) != kOk) {
        error = QStringLiteral("Another plot is in progress.");
        return kBusy;
    }
    CHmPlPreviewEngine page(info.database, info.layoutId);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName.isEmpty() ? layoutName : QFileInfo(documentName).fileName());
    printer.setCreator(QStringLiteral("Orlix"));
    printer.setPageSize(QPageSize(page.GetPageSize(), QPageSize::Millimeter));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(DefaultPrintFile(documentName, layoutName));
    }
    PrintDialog dialog(&printer, DialogParent());
    dialog.setWindowTitle(QCoreApplication::translate("CHmPlPlotEngine", "Print"));
    if (dialog.exec() != QDialog::Accepted)
        return kOk;
    // The page keeps the layout's paper, whatever the dialog offered.
    printer.setPageSize(QPageSize(page.GetPageSize(), QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString fileName = printer.outputFileName();
        const QString refusal = FileRefusal(fileName);
        if (!refusal.isEmpty()) {
            error = refusal;
            return kCannotWrite;
        }
        if (IsPostScriptName(fileName)) {
            if (!PrintPostScript(page, fileName, printer.docName())) {
                error = QStringLiteral("The file %1 cannot be written.").arg(fileName);
                return kCannotWrite;
            }
            return kOk;
        }
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("The page cannot be printed.");
        return kCannotWrite;
    }
    PlottedPage(page, printer.resolution()).Paint(painter);
    if (!painter.end()) {
        error = QStringLiteral("The page cannot be printed.");
        return kCannotWrite;
    }
    return kOk;
}

bool CHmPlPlotEngine::PageSetupWithDialog(const CHmPlPlotInfo& info)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !info.database)
        return false;
    OdDbLayoutPtr layout = OdDbLayout::cast(info.layoutId.openObject());
    if (layout.isNull())
        return false;
    // The layout's page as the sheet lays it out.
    const HmSheetPaper paper = HmSheetPaperOf(*layout);
    double width = paper.width;
    double height = paper.height;
    const double left = paper.left, bottom = paper.bottom, right = paper.right, top = paper.top;
    layout.release();
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        width = 297.0;
        height = 210.0;
    }
    const QSizeF page(width, height);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(std::min(page.width(), page.height()), std::max(page.width(), page.height())),
                  QPageSize::Millimeter),
        page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(std::max(0.0, left), std::max(0.0, top), std::max(0.0, right), std::max(0.0, bottom)),
        QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, DialogParent());
    dialog.setWindowTitle(QCoreApplication::translate("CHmPlPlotEngine", "Page Layout"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout chosen = printer.pageLayout();
    const QSizeF size = chosen.pageSize().size(QPageSize::Millimeter);
    const bool landscape = chosen.orientation() == QPageLayout::Landscape;
    const double across = landscape ? std::max(size.width(), size.height()) : std::min(size.width(), size.height());
    const double down = landscape ? std::min(size.width(), size.height()) : std::max(size.width(), size.height());
    const QMarginsF margins = chosen.margins(QPageLayout::Millimeter);
    if (!(across > 0.0) || !(down > 0.0))
        return false;
    OdDbLayoutPtr written = OdDbLayout::cast(info.layoutId.openObject(OdDb::kForWrite));
    if (written.isNull())
        return false;
    // Kept as the sheet lays the paper out; how the device turns it stays,
    // but for a quarter turn of paper now upright, which would lay it out
    // across again.
    written->setPlotPaperSize(across, down);
    const int rotation = int(written->plotRotation());
    if (across < down && (rotation == 1 || rotation == 3))
        written->setPlotRotation(OdDbPlotSettings::PlotRotation(rotation - 1));
    written->setPlotPaperMargins(margins.left(), margins.bottom(), margins.right(), margins.top());
    written->setPlotPaperUnits(OdDbPlotSettings::kMillimeters);
    written->setCanonicalMediaName(OdString(chosen.pageSize().key()));
    return true;
}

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
    const QString refusal = FileRefusal(fileName);
    if (!refusal.isEmpty()) {
        m_error = refusal;
        return kCannotWrite;
    }
    m_copies = std::max(1, copies);
    m_firstPage = true;
    m_resolution = kPdfResolution;
    if (IsPostScriptName(fileName)) {
        auto writer = std::make_unique<CHmPlPostScriptWriter>(fileName);
        writer->SetTitle(documentName);
        writer->SetResolution(kPdfResolution);
        TakeUserProlog(*writer);
        m_postScript = std::move(writer);
        return kOk;
    }
    // Opened here, without waiting: a pipe put in the file's place since the
    // look above is refused, not waited on.
    auto file = std::make_unique<QFile>();
    QString why;
    if (!HmRegularFile::Open(*file, fileName, QIODevice::WriteOnly | QIODevice::Truncate, &why)) {
        m_error = QStringLiteral("The plot was not written: %1").arg(why);
        return kCannotWrite;
    }
    auto writer = std::make_unique<QPdfWriter>(file.get());
    m_file = std::move(file);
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
    const QSizeF paper = m_page->GetPageSize();
    if (m_postScript) {
        m_postScript->SetPageSize(paper);
        return kOk;
    }
    m_writer->setPageSize(QPageSize(paper, QPageSize::Millimeter));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return kOk;
}

int CHmPlPlotEngine::BeginGenerateGraphics()
{
    if (!Next(kGraphicsBegun))
        return kOutOfOrder;
    QPaintDevice* device = m_postScript ? static_cast<QPaintDevice*>(m_postScript.get()) : m_writer.get();
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(device)) {
            m_error = QStringLiteral("The file cannot be written.");
            return kCannotWrite;
        }
    }
    const PlottedPage page(*m_page, m_resolution, m_postScript != nullptr);
    for (int copy = 0; copy < m_copies; ++copy) {
        if (!m_firstPage) {
            if (m_postScript)
                m_postScript->NewPage();
            else
                m_writer->newPage();
        }
        m_firstPage = false;
        page.Paint(*m_painter);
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
    if (m_file) {
        const bool written = m_file->flush() && m_file->error() == QFileDevice::NoError;
        m_file.reset();
        if (!written) {
            m_error = QStringLiteral("The file cannot be written.");
            return kCannotWrite;
        }
    }
    if (m_postScript && !m_postScript->Finish()) {
        m_error = m_postScript->Error();
        m_postScript.reset();
        return kCannotWrite;
    }
    m_postScript.reset();
    return kOk;
}

int CHmPlPlotEngine::EndPlot()
{
    return Next(kPlotEnded) ? kOk : kOutOfOrder;
}
