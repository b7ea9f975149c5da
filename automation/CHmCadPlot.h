#pragma once

// The Plot object of a Document: plots layouts of the Document's drawing to
// PDF files or the device, one engine job per layout from its start to its
// end. A job that fails ends and lets its engine go like one that
// succeeds, so a failed plot never leaves the next one "busy". With more
// than one layout to plot to a file, each layout goes to a file of its own,
// named after the given one with the layout's name added.

#include "dispatch/CHmDispatch.h"
#include "drawing/OdDbObjectId.h"

#include <QStringList>

class CHmDocument;
class OdDbDatabase;

class CHmCadPlot : public CHmDispatch
{
public:
    CHmCadPlot() = default;
    const CHmMemberTable& Members() const override;

    void SetDocument(CHmDocument* document) { m_document = document; }
    void SetApplicationSource(std::function<HRESULT(CHmDispatchPtr*)> source) { m_application = std::move(source); }

    HRESULT get_Application(CHmDispatchPtr* application);
    HRESULT get_QuietErrorMode(VARIANT_BOOL* quiet);
    HRESULT put_QuietErrorMode(VARIANT_BOOL quiet);
    HRESULT get_NumberOfCopies(int32_t* copies);
    HRESULT put_NumberOfCopies(int32_t copies);
    HRESULT get_BatchPlotProgress(VARIANT_BOOL* progress);
    HRESULT put_BatchPlotProgress(VARIANT_BOOL progress);
    HRESULT DisplayPlotPreview(int32_t preview);
    HRESULT PlotToFile(const QString& file, const CHmDispVariant& config, VARIANT_BOOL* success);
    HRESULT PlotToDevice(const CHmDispVariant& config, VARIANT_BOOL* success);
    HRESULT SetLayoutsToPlot(const CHmDispVariant& layouts);
    HRESULT StartBatchMode(int32_t entries);

    // The file a layout plots to when several go to files named after file.
    static QString FileForLayout(const QString& file, const QString& layout);

private:
    ~CHmCadPlot() override = default;

    HRESULT Bound(const std::function<HRESULT(OdDbDatabase&)>& body) const;
    // The layouts to plot, each its own job.
    HRESULT PlotLayouts(bool toFile, const QString& file, const CHmDispVariant& config, VARIANT_BOOL* success);
    HRESULT PlotLayout(OdDbDatabase& database, const OdDbObjectId& layout, bool toFile, const QString& file,
                       int copies);

    CHmDocument* m_document = nullptr;
    std::function<HRESULT(CHmDispatchPtr*)> m_application;
    bool m_quiet = true;
    int32_t m_copies = 1;
    bool m_batchProgress = false;
    QStringList m_layouts;
};
