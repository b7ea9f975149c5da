#include "app/CHmScriptEngineImpl.h"

#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"

#include <QFile>
#include <QStringDecoder>

#include <langinfo.h>

namespace {

// The decoder for a script's bytes: UTF-8 when they are valid UTF-8, else
// the locale's 8-bit encoding, which is Latin-1 where the locale is UTF-8.
QStringDecoder DecoderFor(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString probe = utf8.decode(bytes);
    if (!utf8.hasError())
        return QStringDecoder(QStringConverter::Utf8);
    const char* codeset = ::nl_langinfo(CODESET);
    const QByteArray name = codeset ? QByteArray(codeset) : QByteArray();
    if (!name.isEmpty() && name.compare("UTF-8", Qt::CaseInsensitive) != 0
        && name.compare("utf8", Qt::CaseInsensitive) != 0) {
        QStringDecoder local(name.constData());
        // The C locale's codeset is plain ASCII, which cannot hold the bytes either.
        if (local.isValid() && name.compare("ANSI_X3.4-1968", Qt::CaseInsensitive) != 0)
            return local;
    }
    return QStringDecoder(QStringConverter::Latin1);
}

bool IsTrailing(char byte)
{
    return byte == '\r' || byte == '\n' || byte == ' ';
}

} // namespace

bool ReadScriptFile(const CHmString& fileName, OdResBufPtr& chain)
{
    chain = OdResBufPtr();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    QStringDecoder decoder = DecoderFor(bytes);
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(start, end - start);
        start = end;
        if (line.startsWith(';'))
            continue;
        while (!line.isEmpty() && IsTrailing(line.back()))
            line.chop(1);
        const QString text = line.isEmpty() ? QString() : QString(decoder.decode(line));
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtText, OdString(text + QLatin1Char('\n')));
        if (tail)
            tail = tail->setNext(item.get());
        else {
            head = item;
            tail = head.get();
        }
    }
    if (tail)
        tail->setNext(OdResBuf::newRb(OdResBuf::kRtNone).get());
    chain = head;
    return true;
}

CHmScriptEngineImpl::CHmScriptEngineImpl(CHmDocument& document) : m_document(document) {}

CHmScriptEngineImpl::~CHmScriptEngineImpl() = default;

bool CHmScriptEngineImpl::RunScript(const CHmString& fileName)
{
    m_scriptFile = fileName;
    OdResBufPtr chain;
    if (!ReadScriptFile(fileName, chain))
        return false;
    if (CHmCommandContext* context = m_document.GetHmCommandContext())
        context->SetArbitraryObject(chain.get());
    return true;
}

bool CHmScriptEngineImpl::RerunScript()
{
    if (m_scriptFile.isEmpty())
        return true;
    return RunScript(m_scriptFile);
}
