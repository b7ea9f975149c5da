#include "app/CHmScriptEngineImpl.h"

#include "app/CHmBatchRun.h"
#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <langinfo.h>

namespace {

// The longest line a script may hold. A longer one is refused whole: taken
// in pieces, its tail would run as commands of their own.
constexpr qint64 kLineBytes = 8191;

// The text of a line's bytes: UTF-8 when they are valid UTF-8, else the
// locale's 8-bit encoding. Where the locale is UTF-8 (or plain ASCII) such
// a line keeps each byte that is not UTF-8 as itself (HmFileName): a file
// name in it reaches its file, and any other answer reads those bytes as
// 8-bit letters (Latin-1).
QString DecodedLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString probe = utf8.decode(bytes);
    if (!utf8.hasError())
        return probe;
    const char* codeset = ::nl_langinfo(CODESET);
    const QByteArray name = codeset ? QByteArray(codeset) : QByteArray();
    if (!name.isEmpty() && name.compare("UTF-8", Qt::CaseInsensitive) != 0
        && name.compare("utf8", Qt::CaseInsensitive) != 0) {
        QStringDecoder local(name.constData());
        // The C locale's codeset is plain ASCII, which cannot hold the bytes either.
        if (local.isValid() && name.compare("ANSI_X3.4-1968", Qt::CaseInsensitive) != 0)
            return local.decode(bytes);
    }
    return HmFileName::Decode(bytes);
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmScriptEngineImpl", text);
}

bool IsTrailing(char byte)
{
    return byte == '\r' || byte == '\n' || byte == ' ';
}

// After a CR, a LF that follows belongs to the same line end.
void SkipLineFeedAfterReturn(QFile& file)
{
    char next = 0;
    if (file.getChar(&next) && next != '\n')
        file.ungetChar(next);
}

// Reads on to the end of the line; true when it held nothing but blanks.
// Stops at the first other byte.
bool OnlyTrailingUpToLineEnd(QFile& file)
{
    char byte = 0;
    while (file.getChar(&byte)) {
        if (byte == '\n')
            return true;
        if (byte == '\r') {
            SkipLineFeedAfterReturn(file);
            return true;
        }
        if (!IsTrailing(byte))
            return false;
    }
    return true;
}

enum class LineRead
{
    kEnd,  // nothing was left
    kLine, // a whole line
    kCut,  // the line is longer than kLineBytes: the rest stays unread
    kError
};

// One line of the file without its end. CR, LF and CR LF end a line alike,
// whatever system wrote the file.
LineRead ReadLine(QFile& file, QByteArray& line)
{
    line.clear();
    char byte = 0;
    bool any = false;
    while (file.getChar(&byte)) {
        any = true;
        if (byte == '\n')
            return LineRead::kLine;
        if (byte == '\r') {
            SkipLineFeedAfterReturn(file);
            return LineRead::kLine;
        }
        if (line.size() >= kLineBytes) {
            file.ungetChar(byte);
            return LineRead::kCut;
        }
        line.append(byte);
    }
    if (file.error() != QFileDevice::NoError)
        return LineRead::kError;
    return any ? LineRead::kLine : LineRead::kEnd;
}

} // namespace

bool ReadScriptFile(const CHmString& fileName, OdResBufPtr& chain, QString* why, std::vector<int>* lines)
{
    chain = OdResBufPtr();
    if (lines)
        lines->clear();
    std::vector<int> itemLines;
    QFile file;
    if (!HmRegularFile::Open(file, fileName, QIODevice::ReadOnly, why))
        return false;

    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    const auto append = [&](OdResBufPtr item, int line) {
        itemLines.push_back(line);
        if (tail)
            tail = tail->setNext(item.get());
        else {
            head = item;
            tail = head.get();
        }
    };
    QByteArray line;
    // The file's line that the next read belongs to.
    int fileLine = 1;
    for (;;) {
        const LineRead read = ReadLine(file, line);
        if (read == LineRead::kEnd)
            break;
        if (read == LineRead::kError) {
            if (why)
                *why = file.errorString();
            return false;
        }
        const int thisLine = fileLine++;
        if (line.startsWith(';')) {
            // The rest of a long comment is skipped.
            if (read == LineRead::kCut)
                while (ReadLine(file, line) == LineRead::kCut) {
                }
            continue;
        }
        // Only blanks past the bound are dropped as usual.
        const bool cut = read == LineRead::kCut && !OnlyTrailingUpToLineEnd(file);
        if (cut) {
            append(OdResBuf::newRb(kHmScriptRefusedLine,
                                   OdString(Tr("The line is longer than %1 bytes; none of it was run").arg(kLineBytes))),
                   thisLine);
            break;
        }
        while (!line.isEmpty() && IsTrailing(line.back()))
            line.chop(1);
        const QString text = line.isEmpty() ? QString() : DecodedLine(line);
        append(OdResBuf::newRb(OdResBuf::kRtText, OdString(text + QLatin1Char('\n'))), thisLine);
    }
    if (tail)
        tail->setNext(OdResBuf::newRb(OdResBuf::kRtNone).get());
    chain = head;
    if (lines)
        *lines = std::move(itemLines);
    return true;
}

CHmScriptEngineImpl::CHmScriptEngineImpl(CHmDocument& document) : m_document(document) {}

CHmScriptEngineImpl::~CHmScriptEngineImpl()
{
    while (m_running > 0)
        SetRunning(false);
}

bool CHmScriptEngineImpl::RunScript(const CHmString& fileName)
{
    m_scriptFile = fileName;
    CHmBatchRun* batch = CHmBatchRun::Current();
    OdResBufPtr chain;
    auto source = std::make_shared<CHmScriptSource>();
    // A script that loads itself, directly or through others, ends at the
    // nesting limit.
    QString why;
    if (!CHmScriptNesting::MayNest() || !ReadScriptFile(fileName, chain, &why, &source->lines)) {
        if (batch)
            batch->ScriptHandedOver(false, why.isEmpty() ? QDir::toNativeSeparators(fileName.qstring()) : why);
        return false;
    }
    source->file = fileName;
    m_source = chain.isNull() ? nullptr : std::move(source);
    if (CHmCommandContext* context = m_document.GetHmCommandContext())
        context->SetArbitraryObject(chain.get());
    if (batch)
        batch->ScriptHandedOver(true);
    return true;
}

void CHmScriptEngineImpl::SetRunning(bool running)
{
    CHmBatchRun* batch = CHmBatchRun::Current();
    if (running) {
        ++m_running;
        CHmScriptNesting::Enter();
        if (batch)
            batch->ScriptStarted();
    } else if (m_running > 0) {
        --m_running;
        CHmScriptNesting::Leave();
        if (batch)
            batch->ScriptEnded();
    }
}

void CHmScriptEngineImpl::ScriptStopped(const CHmScriptSource& source, int line, const CHmString& reason)
{
    const QString file = QDir::toNativeSeparators(source.file.qstring());
    const QString where = line > 0 ? Tr("%1, line %2").arg(file).arg(line) : file;
    const QString message = Tr("%1: %2. The script stopped.").arg(where, reason.qstring());
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(message), &m_document);
    if (CHmBatchRun* batch = CHmBatchRun::Current())
        batch->ScriptStopped(message);
}

bool CHmScriptEngineImpl::RerunScript()
{
    if (m_scriptFile.isEmpty())
        return true;
    return RunScript(m_scriptFile);
}
