/*
 * Turns audit messages into lines of text and keeps the file they go to. Both print methods end in
 * WriteAuditLine, which writes to the device set beforehand. That device belongs to the report
 * file and lives from a successful opening until commit, while the audit info holds a bare pointer
 * to it. So the recovering read has to be over before commit is called.
 */
#include "host/CHmAuditInfoOnlyToFile.h"
#include "drawing/HmUserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

void CHmAuditInfoOnlyToFile::printError(const OdString& name, const OdString& value, const OdString& validation,
                                        const OdString& defaultValue)
{
    QStringList parts;
    // Empty parts are left out, so no separator is doubled: "Layer", "", "Invalid", "0" gives
    // "Layer, Invalid, 0".
    for (const OdString& part : {name, value, validation, defaultValue})
        if (!part.isEmpty())
            parts << part.qString();
    WriteAuditLine(CHmString(parts.join(QStringLiteral(", "))));
}

void CHmAuditInfoOnlyToFile::printInfo(const OdString& info)
{
    WriteAuditLine(CHmString(info.qString()));
}

void CHmAuditInfoOnlyToFile::WriteAuditLine(const CHmString& line)
{
    if (!m_pDevice)
        return;
    QTextStream stream(m_pDevice);
    stream.setEncoding(QStringConverter::Utf8);
    stream << QString(line) << Qt::endl;
}

QString CHmAuditReportFile::ReportFileName(const QString& drawingFileName)
{
    const QFileInfo drawing(drawingFileName);
    return drawing.absolutePath() + QDir::separator() + drawing.completeBaseName() + QStringLiteral(".adt");
}

CHmAuditReportFile::CHmAuditReportFile(const QString& drawingFileName, int auditCtl, FailureReporter onFailure)
    : m_fileName(ReportFileName(drawingFileName)), m_onFailure(std::move(onFailure))
{
    if (auditCtl == 0)
        return;
    m_pFile = std::make_unique<QSaveFile>();
    QString why;
    if (!HmUserFile::OpenForSave(*m_pFile, m_fileName, &why)) {
        fail(why);
        // With no file left, device() is null and commit returns false without a second report.
        m_pFile.reset();
    }
}

CHmAuditReportFile::~CHmAuditReportFile()
{
    commit();
}

QIODevice* CHmAuditReportFile::device() const
{
    return m_pFile.get();
}

bool CHmAuditReportFile::commit()
{
    if (!m_pFile)
        return false;
    // Taking the file out first makes a later call, the destructor's included, find nothing to
    // commit.
    std::unique_ptr<QSaveFile> file = std::move(m_pFile);
    if (file->commit())
        return true;
    fail(file->errorString());
    return false;
}

void CHmAuditReportFile::fail(const QString& reason)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    if (m_onFailure)
        m_onFailure(m_fileName, reason);
}
