/*
 * Plots the layouts of one document's drawing, or previews its current layout, for automation
 * clients that call in through the member table at the end. PlotToFile and PlotToDevice both lead
 * to PlotLayouts, which settles the list of layouts inside Bound and hands them one by one to
 * PlotLayout, where a print engine is taken through its steps. State set earlier on the same
 * object steers a later plot: the layout list, the quiet flag and the number of copies. A list
 * must therefore be set before the plot call it is meant for, and a plot that succeeds uses it up.
 */
#include "automation/CHmCadPlot.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadDocumentTools.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "plot/CHmPlPlotEngine.h"
#include "plot/CHmPlPreviewEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Free functions have no tr() of their own, so the translation context is named here. Texts passed
// in must be found under "CHmCadPlot".
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCadPlot", text);
}

// Null when the system services are not there, so each caller tests the result before using it.
CHmDocumentManager* DocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

} // namespace

// Ties a body to the drawing of m_document. The plot and preview calls go through here, so their
// bodies work on a database reference and never look the drawing up themselves.
HRESULT CHmCadPlot::Bound(const std::function<HRESULT(OdDbDatabase&)>& body) const
{
    return HmWithDocumentDrawing(m_document, body);
}

// Puts the layout's name between the base name and the last suffix: "out/plan.v2.pdf" with layout
// "A/B" gives "out/plan.v2-A_B.pdf". A file without a suffix gets no dot, so "plan" becomes
// "plan-A_B".
QString CHmCadPlot::FileForLayout(const QString& file, const QString& layout)
{
    const QFileInfo info(file);
    QString name = layout;
    // A slash left in the layout's name would be read as a folder in the path built below.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-") + name + suffix);
}

// Runs one whole engine job for one layout. Each step starts only when the one before returned
// kOk, so the first failure skips the rest and its error text becomes the automation error.
HRESULT CHmCadPlot::PlotLayout(OdDbDatabase& database, const OdDbObjectId& layout, bool toFile, const QString& file,
                               int copies)
{
    std::unique_ptr<CHmPlPlotEngine> engine;
    // An engine that cannot be had is reported as a plot already in progress. The message box
    // shows only with quiet mode off, while the caller gets E_FAIL in both cases.
    if (CHmPlPlotEngine::CreatePublishEngine(engine) != CHmPlPlotEngine::kOk) {
        if (!m_quiet)
            if (CHmSystemServices* services = GetHmSystemServices())
                services->MessageBox(
                    CHmString(QCoreApplication::translate("QCoreApplication",
                                                          "Print engine is busy. Only one print can be processed at time.")),
                    CHmString(QCoreApplication::translate("QCoreApplication", "Job Already In Progress")), 0x40);
        return HmCadRefuse(E_FAIL, Tr("Another plot is in progress."));
    }
    // The engine goes when this returns, whichever step failed: the next
    // plot never finds it busy.
    CHmPlPlotInfo info;
    info.database = &database;
    info.layoutId = layout;
    // The document's name only labels the job. Without an implementation object it stays empty and
    // the plot goes on.
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    const QString documentName = own ? own->GetFileName().qstring() : QString();
    int result = engine->BeginPlot();
    if (result == CHmPlPlotEngine::kOk)
        result = engine->BeginDocument(info, documentName, copies, toFile, file);
    if (result == CHmPlPlotEngine::kOk)
        result = engine->BeginPage(info, true);
    if (result == CHmPlPlotEngine::kOk)
        result = engine->BeginGenerateGraphics();
    if (result == CHmPlPlotEngine::kOk)
        result = engine->EndGenerateGraphics();
    if (result == CHmPlPlotEngine::kOk)
        result = engine->EndPage();
    if (result == CHmPlPlotEngine::kOk)
        result = engine->EndDocument();
    if (result == CHmPlPlotEngine::kOk)
        result = engine->EndPlot();
    // The engine's error text has to be read here, while the engine still exists.
    if (result != CHmPlPlotEngine::kOk)
        return HmCadRefuse(E_FAIL, engine->Error());
    return S_OK;
}

// Settles which layouts to plot, then plots them in list order. A list from SetLayoutsToPlot wins,
// and config is looked at only when that list is empty.
HRESULT CHmCadPlot::PlotLayouts(bool toFile, const QString& file, const CHmDispVariant& config,
                                VARIANT_BOOL* success)
{
    // Set to false before anything can fail, so each early return leaves a definite answer. The
    // pointer may be null when the caller does not want one.
    if (success)
        *success = VARIANT_FALSE;
    return Bound([&](OdDbDatabase& database) -> HRESULT {
        CHmDocumentManager* manager = DocumentManager();
        // A document that is not the current one is refused here and not activated, unlike in
        // DisplayPlotPreview.
        if (!manager || manager->GetCurrentDocument() != m_document)
            return HmCadRefuse(E_FAIL, Tr("Only the current drawing plots."));
        if (m_layouts.isEmpty()) {
            // An empty config means the current layout and a string names one layout. Any other
            // type is refused before an engine is asked for.
            if (config.Type() == VT_EMPTY) {
                OdDbLayoutPtr current = OdDbLayout::cast(database.currentLayoutId().openObject());
                if (current.isNull())
                    return E_FAIL;
                m_layouts << current->getLayoutName().qString();
            } else if (config.Type() == VT_BSTR) {
                m_layouts << config.Text();
            } else {
                return E_INVALIDARG;
            }
        }
        const bool several = m_layouts.size() > 1;
        // Names are looked up as the loop reaches them. With three names of which the last is
        // unknown, the first two are already plotted when the call fails.
        for (const QString& name : m_layouts) {
            const OdDbObjectId layout = database.findLayoutNamed(OdString(name));
            if (layout.isNull())
                return HmCadRefuse(E_FAIL, Tr("The drawing has no layout named %1.").arg(name));
            // Layouts never go one over the other into one file.
            const HRESULT hr = PlotLayout(database, layout, toFile, several ? FileForLayout(file, name) : file,
                                          toFile ? m_copies : 1);
            if (HmFailed(hr))
                return hr;
        }
        // The list serves one successful run, so the next plot chooses by its config again unless
        // a new list is set.
        m_layouts.clear();
        if (success)
            *success = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT CHmCadPlot::PlotToFile(const QString& file, const CHmDispVariant& config, VARIANT_BOOL* success)
{
    return PlotLayouts(true, file, config, success);
}

HRESULT CHmCadPlot::PlotToDevice(const CHmDispVariant& config, VARIANT_BOOL* success)
{
    return PlotLayouts(false, QString(), config, success);
}

// Shows the current layout of the drawing in the preview dialog. It is refused while the batch
// progress flag is set.
HRESULT CHmCadPlot::DisplayPlotPreview(int32_t)
{
    return Bound([&](OdDbDatabase& database) -> HRESULT {
        if (m_batchProgress)
            return E_FAIL;
        // The document is activated before the preview opens. Without a manager this step is
        // skipped and the preview is still tried.
        if (CHmDocumentManager* manager = DocumentManager())
            manager->ActivateDocument(m_document);
        CHmPreviewDialog* dialog = CHmPlPreviewEngine::GetPreviewDialog();
        if (!dialog)
            return HmCadRefuse(E_FAIL, Tr("No preview can be shown."));
        // The engine lives on the stack, so the dialog may use the pointer only until ShowPreview
        // returns.
        CHmPlPreviewEngine engine(&database, database.currentLayoutId());
        dialog->ShowPreview(&engine);
        return S_OK;
    });
}

// Takes only a one-dimensional array of strings. The old list goes first, so a refused call leaves
// no list behind, and an empty array is accepted and has the same effect: the next plot goes by
// its config.
HRESULT CHmCadPlot::SetLayoutsToPlot(const CHmDispVariant& layouts)
{
    m_layouts.clear();
    const auto& array = layouts.ArrayValue();
    if (layouts.Type() != (VT_ARRAY | VT_BSTR) || !array || array->Dimensions() != 1)
        return E_INVALIDARG;
    for (const CHmDispVariant& name : array->Elements())
        m_layouts << name.Text();
    return S_OK;
}

HRESULT CHmCadPlot::StartBatchMode(int32_t)
{
    return S_OK;
}

// The source given through SetApplicationSource answers when there is one; otherwise the general
// application property does.
HRESULT CHmCadPlot::get_Application(CHmDispatchPtr* application)
{
    return m_application ? m_application(application) : HmApplicationProperty(nullptr, application);
}

HRESULT CHmCadPlot::get_QuietErrorMode(VARIANT_BOOL* quiet)
{
    *quiet = m_quiet ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CHmCadPlot::put_QuietErrorMode(VARIANT_BOOL quiet)
{
    m_quiet = quiet == VARIANT_TRUE;
    return S_OK;
}

HRESULT CHmCadPlot::get_NumberOfCopies(int32_t* copies)
{
    *copies = m_copies;
    return S_OK;
}

// Zero and negative counts are refused, and the earlier count then stays in force.
HRESULT CHmCadPlot::put_NumberOfCopies(int32_t copies)
{
    if (copies <= 0)
        return E_INVALIDARG;
    m_copies = copies;
    return S_OK;
}

HRESULT CHmCadPlot::get_BatchPlotProgress(VARIANT_BOOL* progress)
{
    *progress = m_batchProgress ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CHmCadPlot::put_BatchPlotProgress(VARIANT_BOOL progress)
{
    m_batchProgress = progress == VARIANT_TRUE;
    return S_OK;
}

// Built once, on the first call, and shared by all plot objects. The handlers must therefore reach
// the object through self and capture nothing. A property's getter and setter carry the same id.
const CHmMemberTable& CHmCadPlot::Members() const
{
    static const CHmMemberTable table = [] {
        typedef CHmCadPlot P;
        CHmMemberTable members(QStringLiteral("ICadPlot"));
        CHmMemberTableBuilder<P>(members)
            .Get("Application", 1610743808, &P::get_Application)
            .Get("QuietErrorMode", 1610743809, &P::get_QuietErrorMode)
            .Put("QuietErrorMode", 1610743809, &P::put_QuietErrorMode)
            .Get("NumberOfCopies", 1610743811, &P::get_NumberOfCopies)
            .Put("NumberOfCopies", 1610743811, &P::put_NumberOfCopies)
            .Get("BatchPlotProgress", 1610743813, &P::get_BatchPlotProgress)
            .Put("BatchPlotProgress", 1610743813, &P::put_BatchPlotProgress)
            .Method("DisplayPlotPreview", 1610743815, 1, 1,
                    [](P& self, const CHmDispArgs& args, CHmDispVariant&) {
                        int32_t mode = 0;
                        const HRESULT hr = HmFromVariant(args[0], mode);
                        return HmFailed(hr) ? hr : self.DisplayPlotPreview(mode);
                    })
            .Method("PlotToFile", 1610743816, 1, 2,
                    [](P& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        QString file;
                        HRESULT hr = HmFromVariant(args[0], file);
                        if (HmFailed(hr))
                            return hr;
                        VARIANT_BOOL success = VARIANT_FALSE;
                        hr = self.PlotToFile(file, args[1], &success);
                        // The result is filled in on failure too, so it reads false beside the
                        // failing HRESULT.
                        result = HmToVariant(success);
                        return hr;
                    })
            .Method("PlotToDevice", 1610743817, 0, 1,
                    [](P& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        VARIANT_BOOL success = VARIANT_FALSE;
                        const HRESULT hr = self.PlotToDevice(args[0], &success);
                        result = HmToVariant(success);
                        return hr;
                    })
            .Method("SetLayoutsToPlot", 1610743818, 1, 1,
                    [](P& self, const CHmDispArgs& args, CHmDispVariant&) { return self.SetLayoutsToPlot(args[0]); })
            .Method("StartBatchMode", 1610743819, 1, 1, [](P& self, const CHmDispArgs& args, CHmDispVariant&) {
                int32_t entries = 0;
                const HRESULT hr = HmFromVariant(args[0], entries);
                return HmFailed(hr) ? hr : self.StartBatchMode(entries);
            });
        return members;
    }();
    return table;
}
