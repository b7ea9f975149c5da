/*
 * Holds one add-on application's record, converts it to and from the texts of a settings group,
 * and loads or unloads the application. The record's type picks the route: LISP files and DLLs go
 * through the host for a given document, modules through the drawing library's dynamic linker.
 * Load writes the load state and Unload relies on it, so a record that is not marked loaded has
 * nothing to unload. Type and name are first derived from the file path, and the type can later be
 * replaced by what the settings hold.
 */
#include "app/CHmApplicationRegistryRecord.h"

#include "app/CHmApplicationRegistryHost.h"

#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxDynamicLinker.h"
#include "kernel/CHmSettings.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

struct ReasonWord
{
    int bit;
    const char* word;
};

// Both conversions read this table, so a new reason needs just one row here. The row order fixes
// the word order in the text, and a bit without a row is dropped when reasons are written.
const ReasonWord kReasonWords[] = {
    {CHmAppInfo::kReasonProxy, "PROXY"},       {CHmAppInfo::kReasonStartup, "STARTUP"},
    {CHmAppInfo::kReasonCommand, "COMMAND"},   {CHmAppInfo::kReasonLoad, "LOAD"},
    {CHmAppInfo::kReasonDisable, "DISABLE"},   {CHmAppInfo::kReasonTransparent, "TRANSPARENT"},
};

const QChar kReasonSeparator = QLatin1Char('|');

// An absent key and a null value both give an empty string, so callers cannot tell them from a
// stored empty text.
QString ReadString(CHmSettings& settings, const CHmString& group, const char* key)
{
    if (!settings.Contains(group, CHmString(key)))
        return QString();
    OdResBufPtr value = settings.GetValue(group, CHmString(key), CHmSettings::kString);
    return value.isNull() ? QString() : value->getString().qString();
}

void WriteString(CHmSettings& settings, const CHmString& group, const char* key, const CHmString& text)
{
    settings.SetValue(group, CHmString(key), OdResBuf::newRb(OdResBuf::kRtString, text.toOdString()));
}

} // namespace

// Every derived member is computed from the parameter, not from another member, so the order of
// declaration does not matter. A later SetFileName leaves type and name as they are.
CHmAppInfoImpl::CHmAppInfoImpl(CHmApplicationRegistryHost& host, const CHmString& fileName)
    : m_host(host), m_type(TypeFromPath(fileName)), m_name(NameFromPath(fileName)), m_fileName(fileName)
{
}

// An unlisted type gives the empty text, which TextToType reads back as kTypeNone.
CHmString CHmAppInfoImpl::TypeToText(int type)
{
    switch (type) {
    case kTypeLisp: return CHmString("LISP");
    case kTypeDll: return CHmString("DLL");
    case kTypeTx: return CHmString("TX");
    default: return CHmString();
    }
}

// The match is exact and case-sensitive: "lisp" gives kTypeNone.
int CHmAppInfoImpl::TextToType(const CHmString& text)
{
    if (text.qstring() == QLatin1String("LISP"))
        return kTypeLisp;
    if (text.qstring() == QLatin1String("DLL"))
        return kTypeDll;
    if (text.qstring() == QLatin1String("TX"))
        return kTypeTx;
    return kTypeNone;
}

// Several bits are written as several words, so an application loaded both at
// start-up and by command keeps both reasons across a save and a load.
CHmString CHmAppInfoImpl::ReasonsToText(int reasons)
{
    QStringList words;
    for (const ReasonWord& entry : kReasonWords)
        if (reasons & entry.bit)
            words << QLatin1String(entry.word);
    return words.join(kReasonSeparator);
}

int CHmAppInfoImpl::TextToReasons(const CHmString& text)
{
    // Splitting an empty text yields one empty word, not an empty list. That word matches no row,
    // which is how an empty or missing entry ends up as kReasonDisable.
    const QStringList words = text.qstring().split(kReasonSeparator);
    int reasons = 0;
    for (const QString& word : words) {
        const auto known = std::find_if(std::begin(kReasonWords), std::end(kReasonWords),
                                        [&](const ReasonWord& entry) { return word == QLatin1String(entry.word); });
        // One unknown word discards the bits gathered so far: "STARTUP|OTHER" gives kReasonDisable
        // alone, not start-up with something ignored.
        if (known == std::end(kReasonWords))
            return kReasonDisable;
        reasons |= known->bit;
    }
    return reasons;
}

int CHmAppInfoImpl::TypeFromPath(const CHmString& path)
{
    // NameFromPath has upper-cased the name, so the suffix arrives as "LSP" or "DLL" and the
    // comparisons below must ignore case.
    const QString suffix = QFileInfo(NameFromPath(path).qstring()).suffix();
    if (suffix.compare(QLatin1String("lsp"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("mnl"), Qt::CaseInsensitive) == 0)
        return kTypeLisp;
    if (suffix.compare(QLatin1String("dll"), Qt::CaseInsensitive) == 0)
        return kTypeDll;
    if (suffix.compare(QLatin1String("tx"), Qt::CaseInsensitive) == 0)
        return kTypeTx;
    return kTypeNone;
}

CHmString CHmAppInfoImpl::NameFromPath(const CHmString& path)
{
    // Start-up lists and profiles may hold Windows paths.
    QString normalised = path.qstring();
    // Outside Windows, QFileInfo does not take a backslash as a separator and would return the
    // whole path as the name.
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(normalised);
    // The base name runs to the last dot and the suffix follows it: "Draw.beta.lsp" splits into
    // "Draw.beta" and "lsp". With an empty suffix no dot is added, so "draw." becomes "DRAW".
    QString name = info.completeBaseName();
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return name.toUpper();
}

void CHmAppInfoImpl::LoadFromSettings(CHmSettings* settings, const CHmString& itemGroup)
{
    if (!settings)
        return;
    // Missing keys overwrite the members too: an empty group leaves the record with kTypeNone,
    // kReasonDisable and no file. The load state and the lists are not touched.
    m_type = TextToType(ReadString(*settings, itemGroup, "Type"));
    m_reasons = TextToReasons(ReadString(*settings, itemGroup, "Reasons"));
    m_fileName = ReadString(*settings, itemGroup, "File");
    m_description = ReadString(*settings, itemGroup, "Description");
}

void CHmAppInfoImpl::SaveToSettings(CHmSettings* settings, const CHmString& itemGroup)
{
    if (!settings)
        return;
    WriteString(*settings, itemGroup, "Name", m_fileName);
    WriteString(*settings, itemGroup, "Type", TypeToText(m_type));
    WriteString(*settings, itemGroup, "Reasons", ReasonsToText(m_reasons));
    WriteString(*settings, itemGroup, "File", m_fileName);
    if (!m_description.isEmpty())
        WriteString(*settings, itemGroup, "Description", m_description);
}

bool CHmAppInfoImpl::Load(CHmDocument* document)
{
    // False for a null document as well, so the host calls below are made only with a real one.
    const bool withInterface = document && m_host.HasAddOnInterface(document);
    bool loaded = false;
    switch (m_type) {
    case kTypeLisp:
        // Without a document there is no LISP engine to load into: nothing to do.
        loaded = !withInterface
                 || m_host.LoadLisp(document, m_fileName) == CHmApplicationRegistryHost::kAddOnOk;
        break;
    case kTypeDll:
        loaded = withInterface
                 && m_host.LoadAddOn(document, m_fileName) == CHmApplicationRegistryHost::kAddOnOk;
        break;
    case kTypeTx:
        // A module is loaded once for the whole process, so a second document needs no work. LISP
        // files and DLLs have no such shortcut, because they are loaded into each document anew.
        if (m_loadState == kLoaded)
            return true;
        loaded = LoadModule();
        break;
    default:
        break;
    }
    // A record of kTypeNone reaches this with loaded still false and is marked as failed.
    m_loadState = loaded ? kLoaded : kLoadFailed;
    return loaded;
}

bool CHmAppInfoImpl::LoadModule()
{
    OdRxModulePtr module;
    try {
        // Failure can show as an exception or as a null module; both become false, and no event is
        // fired for either.
        module = odrxDynamicLinker()->loadModule(m_fileName.toOdString(), true);
    } catch (const OdError&) {
        return false;
    }
    if (module.isNull())
        return false;
    m_host.FireModuleEvent(CHmApplicationRegistryHost::kModuleLoaded, module.get());
    m_host.FireModuleEvent(CHmApplicationRegistryHost::kModuleInitialised, module.get());
    return true;
}

bool CHmAppInfoImpl::Unload(CHmDocument* document)
{
    // Nothing to undo counts as success, also for a record whose last load failed.
    if (m_loadState != kLoaded)
        return true;
    bool unloaded = false;
    switch (m_type) {
    case kTypeLisp:
        // No host call is made for LISP; only the load state changes.
        unloaded = true;
        break;
    case kTypeDll: {
        // Starts as success, so that a missing document or add-on interface counts as unloaded.
        int code = CHmApplicationRegistryHost::kAddOnOk;
        if (document && m_host.HasAddOnInterface(document))
            code = m_host.UnloadAddOn(document, m_fileName);
        // A DLL that was not loaded into this document is not a failure; the
        // error number is the one of the document the unload was asked for.
        unloaded = code == CHmApplicationRegistryHost::kAddOnOk
                   || (code == CHmApplicationRegistryHost::kAddOnError && document
                       && m_host.GetDatabase(document)
                       && m_host.GetErrno(document) == CHmApplicationRegistryHost::kErrnoNotLoaded);
        break;
    }
    case kTypeTx:
        unloaded = UnloadModule();
        break;
    default:
        return false;
    }
    // After a failure the state stays kLoaded, so a later call tries again instead of returning
    // early.
    if (unloaded)
        m_loadState = kNotLoaded;
    return unloaded;
}

bool CHmAppInfoImpl::UnloadModule()
{
    OdRxModulePtr module = odrxDynamicLinker()->getModule(m_fileName.toOdString());
    // Fired before the unload, so that listeners are told while the module can still be used.
    m_host.FireModuleEvent(CHmApplicationRegistryHost::kModuleUnloading, module.get());
    try {
        return odrxDynamicLinker()->unloadModule(m_fileName.toOdString());
    } catch (const OdError&) {
        return false;
    }
}
