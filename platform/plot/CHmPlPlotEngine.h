#pragma once

// The plot side of the export library: an engine that plots one job in a
// fixed sequence of steps (begin plot, begin document, begin page, begin
// and end the graphics, end page, end document, end plot) and is destroyed
// after it. Each step answers 0 on success. A job to a file writes a PDF
// file (PostScript for a name ending .ps), one page per layout, with the layout's objects on its paper; a job
// to the device prints the same pages on the printer the layout names (one
// Qt's print support lists), and is refused at its document for any other. One engine exists at a time: while one lives, making another
// answers "busy".

#include "drawing/OdDbObjectId.h"

#include <QString>

#include <memory>

class CHmPlPostScriptWriter;
class CHmPlPreviewEngine;
class OdDbDatabase;
class QFile;
class QPainter;
class QPagedPaintDevice;

// What to plot: a layout of a drawing.
struct CHmPlPlotInfo
{
    OdDbDatabase* database = nullptr;
    OdDbObjectId layoutId;
};

class CHmPlPlotEngine
{
public:
    enum Result
    {
        kOk = 0,
        kBusy = 1,
        kOutOfOrder = 2,
        kNoLayout = 3,
        kCannotWrite = 4,
        kNoDevice = 5
    };

    // A new engine, kBusy (and none) while another lives.
    static int CreatePublishEngine(std::unique_ptr<CHmPlPlotEngine>& engine);
    static bool IsBusy();
    ~CHmPlPlotEngine();
    CHmPlPlotEngine(const CHmPlPlotEngine&) = delete;
    CHmPlPlotEngine& operator=(const CHmPlPlotEngine&) = delete;

    int BeginPlot();
    int BeginDocument(const CHmPlPlotInfo& info, const QString& documentName, int copies, bool toFile,
                      const QString& fileName);
    int BeginPage(const CHmPlPlotInfo& info, bool lastPage);
    int BeginGenerateGraphics();
    int EndGenerateGraphics();
    int EndPage();
    int EndDocument();
    int EndPlot();

    // Shows the system's print dialog for the layout's page and prints the
    // page where the user chose: a printer Qt lists, or a file (offered
    // beside the drawing when no printer is listed), PDF or, for a name
    // ending .ps, PostScript. kOk also when the user cancels; error says
    // why a print failed.
    static int PrintWithDialog(const CHmPlPlotInfo& info, const QString& documentName, QString& error);
    // Shows the system's page set-up dialog for the layout's paper, and
    // keeps the paper, its orientation and its margins in the layout when
    // the user accepts; false when the user cancels or the layout cannot
    // be changed.
    static bool PageSetupWithDialog(const CHmPlPlotInfo& info);

    // The steps taken so far, for the log of a failed plot.
    int StepsTaken() const { return m_step; }
    QString Error() const { return m_error; }

private:
    CHmPlPlotEngine() = default;
    // The step may follow the last one taken.
    bool Next(int step);
    // BeginDocument of a job to the layout's printer.
    int BeginPrinter(const CHmPlPlotInfo& info, const QString& documentName, int copies);

    int m_step = 0;
    int m_copies = 1;
    QString m_error;
    // The file a PDF goes to, opened without waiting; it outlives the writer.
    std::unique_ptr<QFile> m_file;
    // The PDF writer or the printer the pages go to, and its dots per inch.
    std::unique_ptr<QPagedPaintDevice> m_writer;
    // Or the PostScript writer, for a file named .ps.
    std::unique_ptr<CHmPlPostScriptWriter> m_postScript;
    int m_resolution = 0;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<CHmPlPreviewEngine> m_page;
    bool m_firstPage = true;
};
