#pragma once

// The audit report of a recovered drawing. While the drawing library recovers
// a damaged drawing, what it finds and fixes goes line by line to a report
// file beside the drawing ("plan.rev2.dwg" -> "plan.rev2.adt") and nowhere
// else: not to the command line, not to the audit info's own message list.
//
// Use on a recovering read:
//
//     CHmAuditInfoOnlyToFile info;
//     CHmAuditReportFile report(fileName, host->getAUDITCTL(), onReportFailure);
//     info.setDevice(report.device());
//     ... the library's recovering read with &info ...
//     report.commit();
//
// The audit info never owns its device; the report file does.

#include "drawing/OdDbAuditInfo.h"
#include "kernel/CHmString.h"

#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

class CHmAuditInfoOnlyToFile : public OdDbAuditInfo
{
public:
    CHmAuditInfoOnlyToFile() = default;
    ~CHmAuditInfoOnlyToFile() override = default;

    // Null (the start) means the report is not wanted: lines are dropped.
    void setDevice(QIODevice* device) { m_pDevice = device; }
    QIODevice* device() const { return m_pDevice; }

    void printError(const OdString& name, const OdString& value, const OdString& validation,
                    const OdString& defaultValue) override;
    void printInfo(const OdString& info) override;

    // Appends the line and one end of line to the device, as UTF-8. A line
    // feed inside the line is written as it is.
    virtual void WriteAuditLine(const CHmString& line);

private:
    QIODevice* m_pDevice = nullptr;
};

// The ".adt" file that receives one recovery's report. It is written to a
// temporary file and replaces an earlier report only on commit, so a report
// is never left half-written. A report that cannot be written is told to the
// failure callback once, with the report's name and why.
class CHmAuditReportFile
{
public:
    using FailureReporter = std::function<void(const QString& reportFile, const QString& reason)>;

    // The report's name for a drawing: its absolute folder, its name without
    // the last suffix, ".adt".
    static QString ReportFileName(const QString& drawingFileName);

    // Opens the report when auditCtl is not zero; with 0 nothing is made.
    CHmAuditReportFile(const QString& drawingFileName, int auditCtl, FailureReporter onFailure);
    // Commits a report not yet committed.
    ~CHmAuditReportFile();
    CHmAuditReportFile(const CHmAuditReportFile&) = delete;
    CHmAuditReportFile& operator=(const CHmAuditReportFile&) = delete;

    // Where the audit info writes; null when no report is wanted or it could
    // not be opened.
    QIODevice* device() const;
    const QString& fileName() const { return m_fileName; }

    // Puts the report in place. False when there is no report or writing it
    // failed (which was reported). Later calls do nothing.
    bool commit();

private:
    void fail(const QString& reason);

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_pFile;
    FailureReporter m_onFailure;
    bool m_failureReported = false;
};
