// The per-document start-up loading: what runs once a document is ready for
// its applications, and the ".mnl" companions of the customization files.

#include "app/CHmApplicationRegistry.h"

#include "app/CHmApplicationRegistryHost.h"

#include <QDir>
#include <QFileInfo>

CHmString CHmApplicationsImpl::MakeLispLoadExpression(const CHmString& file)
{
    // The name comes from a drawing: escaped, it can only ever be a string
    // literal, never close the literal and add code of its own.
    QString literal;
    literal.reserve(file.getLength() + 8);
    for (const QChar ch : file.qstring()) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('"'))
            literal += QLatin1Char('\\');
        literal += ch;
    }
    return QStringLiteral("(load \"%1\")").arg(literal);
}

void CHmApplicationsImpl::LoadDocumentLispApplications(CHmDocument* document)
{
    OdRxObject* database = document ? m_host->GetDatabase(document) : nullptr;
    if (!database)
        return;
    m_host->BeginLispDocumentLoading(document);
    LoadApplicationsByReason(document, CHmAppInfo::kTypeLisp, CHmAppInfo::kReasonStartup);
    LoadStartupRxListFile(database);
    LoadApplicationsByReason(document, CHmAppInfo::kTypeTx, CHmAppInfo::kReasonLoad);

    const CHmString autoload = m_host->GetLspaload(document);
    if (!autoload.isEmpty())
        m_host->EvalLisp(document, MakeLispLoadExpression(autoload));

    // Taking the script clears it, so only the first document runs it.
    const CHmString script = m_host->TakeStartupScript();
    if (!script.isEmpty())
        m_host->ExecuteString(document, QStringLiteral("_LOADSCRIPT ") + script.qstring() + QLatin1Char('\n'));

    LoadMenuGroupLispFiles(document);
}

void CHmApplicationsImpl::LoadMenuGroupLispFiles(CHmDocument* document)
{
    for (const CHmString& groupFile : m_host->GetMenuGroupFiles()) {
        QString path = groupFile.qstring();
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(path);
        const QString companion = QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/')
                                                           + info.completeBaseName() + QStringLiteral(".mnl"));
        if (QFileInfo::exists(companion) && m_host->AddOnInterfaceHasDatabase(document))
            m_host->LoadLisp(document, companion);
    }
}
