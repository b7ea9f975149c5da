/*
 * Turns the arguments of a file-name request into a dialog request, tests whether a dialog may
 * stand in for typed input, and runs it through the system services. The functions keep no state
 * between calls: each test looks up the services or the document afresh, and the caller combines
 * the answers. A request goes through HmFileDialogRequestOf, which uses HmQtFileFilter, and then
 * into HmAskFileName.
 */
#include "command/HmFileNameRequest.h"

#include "command/CHmExecutionContextImpl.h"
#include "drawing/HmFileName.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmScriptEngine.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmFileNameRequest", text);
}

} // namespace

QString HmQtFileFilter(const QString& pairs)
{
    // Empty parts are kept here so that descriptions and patterns stay paired: "|*.dwg" gives
    // "*.dwg (*.dwg)". A last part without a partner is dropped by the loop's bound.
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        const QString shown = patterns.join(QLatin1Char(' '));
        // A trailing "||" yields such an empty pair; it must not become a blank filter entry.
        if (description.isEmpty() && shown.isEmpty())
            continue;
        // Qt reads the patterns from the last brackets of an entry.
        static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
        // "Drawing|*.dwg;*.dxf" becomes "Drawing (*.dwg *.dxf)". A description already ending in
        // brackets goes in alone, and its pattern part is ignored.
        if (bracketed.match(description).hasMatch())
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description.isEmpty() ? shown : description, shown);
    }
    return filters.join(QStringLiteral(";;"));
}

CHmFileDialogRequest HmFileDialogRequestOf(int options, const QString& caption, const QString& defaultExtension,
                                           const QString& fileName, const QString& filter)
{
    CHmFileDialogRequest request;
    request.save = (options & OdEd::kFilePathForSave) != 0;
    // Saving wins over the other options; among those the first match in this order decides, and
    // opening is the fallback.
    if (request.save)
        request.folderKind = CHmSystemServices::kDialogSave;
    else if (options & OdEd::kFilePathInsert)
        request.folderKind = CHmSystemServices::kDialogInsert;
    else if (options & OdEd::kFilePathScript)
        request.folderKind = CHmSystemServices::kDialogScript;
    else if (options & OdEd::kFilePathLisp)
        request.folderKind = CHmSystemServices::kDialogLisp;
    else
        request.folderKind = CHmSystemServices::kDialogOpen;
    request.title = CHmString(caption.isEmpty() ? (request.save ? Tr("Save File") : Tr("Select File")) : caption);
    // Only one leading dot goes: ".dwg" and "dwg" both give "dwg".
    QString suffix = defaultExtension.trimmed();
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    request.defaultSuffix = CHmString(suffix);
    request.fileName = CHmString(fileName.trimmed());
    QString shown = HmQtFileFilter(filter);
    // Without a usable filter the suffix makes one: "dwg" shows as "DWG files (*.dwg)".
    if (shown.isEmpty() && !suffix.isEmpty())
        shown = Tr("%1 files (*.%2)").arg(suffix.toUpper(), suffix);
    request.filter = CHmString(shown);
    return request;
}

bool HmFileDialogPreferred()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    // The dialog is the default: missing variables, or a FILEDIA that cannot be read, count as
    // switched on.
    try {
        return !variables || variables->GetInt(OdString(u"FILEDIA")) != 0;
    } catch (const OdError&) {
        return true;
    }
}

bool HmHasQueuedInput(CHmDocument* document)
{
    return !CHmExecutionContextImpl::QueuedParsers(document).empty();
}

bool HmFileDialogPossible(CHmDocument* document)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    if (!window || !window->isVisible())
        return false;
    // Without a document there is no script or LISP to ask about, so the visible window alone
    // decides.
    if (!document)
        return true;
    CHmScriptEngine* engine = document->GetHmScriptEngine();
    CHmCommandContext* commands = document->GetHmCommandContext();
    return !(engine && engine->IsRunning()) && !(commands && commands->IsLISPActive());
}

bool HmAsksForFileDialog(const QString& text)
{
    // The whole answer must be the tilde, blanks aside; "~/plan" remains a file name.
    return text.trimmed() == QLatin1String("~");
}

int HmAskFileName(CHmFileDialogRequest& request, QString& name)
{
    // Cleared first, so the caller's old name does not survive a cancelled or failed dialog.
    name.clear();
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return -5001;
    CHmString chosen;
    const int code = services->GetFileName(&chosen, request);
    if (code == 5100)
        name = chosen.qstring();
    return code;
}

void HmAnswerWithLetters(OdResBuf* answer, const CHmExpressionParser* source)
{
    // Only text answers from a parser with a script source are touched; every other answer keeps
    // its type and value.
    if (!answer || !source || !source->GetScriptSource()
        || (answer->restype() != OdResBuf::kRtString && answer->restype() != OdResBuf::kRtText))
        return;
    const QString text = answer->getString().qString();
    if (HmFileName::HasUndecodedBytes(text))
        answer->setString(OdString(HmFileName::EightBitLetters(text)));
}
