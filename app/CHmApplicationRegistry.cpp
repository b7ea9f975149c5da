/*
 * Keeps add-on application records and carries out their loading, unloading, storage and lookup.
 * Two lists carry the state: m_apps owns the records in registration order, and m_loads pairs a
 * document, or null for the process, with a raw pointer into m_apps. Loading and unloading act
 * through the record and then adjust the pairs, so a record must lose its pairs before it is
 * deleted. Profile notifications unload, replace and reload the list, while document notifications
 * message the add-ons and drop the pairs of a closing document. The locator at the end lets code
 * without access to the registry object reach it.
 */
#include "app/CHmApplicationRegistry.h"

#include "drawing/HmRegularFile.h"

#include "kernel/HmCommandExecution.h"

#include "app/CHmApplicationRegistryHost.h"

#include "kernel/CHmSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

// Type bits are tested with AND, so this mask matches a record that has at least one of the four.
const int kAllTypes = CHmAppInfo::kTypeListed | CHmAppInfo::kTypeLisp | CHmAppInfo::kTypeDll
                      | CHmAppInfo::kTypeTx;
// 63 sets the six lowest bits; a record with none of them set is passed over by every step that
// filters by reason.
const int kAllReasons = 63;
// Every reason but COMMAND: what a profile's list replaces when it is read.
const int kProfileReasons = kAllReasons & ~CHmAppInfo::kReasonCommand;

// Saving and loading of the profile share this group name, so a list that was written is found
// again.
const char kApplicationsGroup[] = "/Applications";

// The support-file search downloads names that are URLs; the registry never
// lets a start-up list make it fetch code. A scheme has at least two letters,
// so drive letters pass.
bool IsUrl(const QString& name)
{
    // Digits, plus, dot and hyphen count as scheme characters after the first letter. The
    // expression is static, so it is built once and not for each line of a list.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(name).hasMatch();
}

// The item number of a child group "Item<n>", or -1.
long ItemNumber(const CHmString& child)
{
    // "Item12" gives 12 in any letter case. "Item" alone and "Itemx" fail the conversion and give
    // -1, as does any other name.
    const QString name = child.qstring();
    if (!name.startsWith(QLatin1String("Item"), Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const long number = name.mid(4).toLong(&ok);
    return ok ? number : -1;
}

// A static inside the function is built on first use, so the locator can be set or asked during
// static initialisation of other sources. The reference lets the setter assign to it.
std::function<CHmApplicationsImpl*()>& RegistryLocator()
{
    static std::function<CHmApplicationsImpl*()> locator;
    return locator;
}

} // namespace

// A given host must outlive the registry. Without one the registry owns a default host, declared
// before m_apps and therefore destroyed after the records that were built with it.
CHmApplicationsImpl::CHmApplicationsImpl(CHmApplicationRegistryHost* host)
{
    if (!host) {
        m_defaultHost = std::make_unique<CHmApplicationRegistryHost>();
        host = m_defaultHost.get();
    }
    m_host = host;
}

// Defined here because the header only forward-declares the host class, and the owning pointer
// needs the complete type to delete it.
CHmApplicationsImpl::~CHmApplicationsImpl() = default;

// ---- CHmApplications ----------------------------------------------------------

void CHmApplicationsImpl::ListApplicationsByReason(std::vector<CHmAppInfo*>& apps)
{
    apps.clear();
    for (const auto& app : m_apps)
        if (app->GetReasons() & CHmAppInfo::kReasonStartup)
            apps.push_back(app.get());
}

// Answers from the recorded pairs, not from the records themselves. A null document lists what was
// loaded for the process.
void CHmApplicationsImpl::ListDocumentApplications(CHmDocument* document, std::vector<CHmAppInfo*>& apps)
{
    apps.clear();
    for (const Load& load : m_loads)
        if (load.first == document)
            apps.push_back(load.second);
}

void CHmApplicationsImpl::ListApplicationsByType(std::vector<CHmAppInfo*>& apps)
{
    apps.clear();
    for (const auto& app : m_apps)
        if (app->GetType() == CHmAppInfo::kTypeListed)
            apps.push_back(app.get());
}

// An application already in the list keeps its reasons. A new one is registered first and ends
// with COMMAND alone, which keeps it out of the saved profile and lets it survive the reading of
// another one.
CHmAppInfo* CHmApplicationsImpl::LoadApplication(CHmDocument* document, const CHmString& fileName)
{
    if (auto* found = static_cast<CHmAppInfoImpl*>(FindApplication(fileName))) {
        found->Load(document);
        AddLoad(document, found);
        return found;
    }
    CHmAppInfoImpl* app = RegisterApplication(fileName);
    app->Load(document);
    AddLoad(document, app);
    app->SetReasons(CHmAppInfo::kReasonCommand);
    return app;
}

// The record stays in the list and only its pair with this document goes, so a later load finds it
// again. An unknown name gives false.
bool CHmApplicationsImpl::UnloadApplication(CHmDocument* document, const CHmString& fileName)
{
    auto* app = static_cast<CHmAppInfoImpl*>(FindApplication(fileName));
    if (!app)
        return false;
    const bool unloaded = app->Unload(document);
    RemoveLoad(document, app);
    return unloaded;
}

// The full file name is tried against the whole list before short names are, so an exact path wins
// over an earlier record with a matching name. Short names count for TX modules only: "abc" finds
// one named "abc.tx", since the comparison ignores case.
CHmAppInfo* CHmApplicationsImpl::FindApplication(const CHmString& fileName)
{
    for (const auto& app : m_apps)
        if (app->GetFileName().equalNoCase(fileName))
            return app.get();
    const CHmString withSuffix = fileName.qstring() + QLatin1String(".TX");
    for (const auto& app : m_apps)
        if (app->GetType() == CHmAppInfo::kTypeTx
            && (app->GetName().equalNoCase(fileName) || app->GetName().equalNoCase(withSuffix)))
            return app.get();
    return nullptr;
}

// An index outside the list gives null. The record still belongs to the registry.
CHmAppInfo* CHmApplicationsImpl::GetAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_apps[size_t(index)].get();
}

CHmString CHmApplicationsImpl::GetFileDialogFilter()
{
    QString filter;
    // Each entry is a description and its patterns, both closed by "&", as in "Lisp Files (*.lsp
    // *.mnl)&*.lsp;*.mnl&". The extra "&" added on return makes the whole text end in two.
    const auto add = [&](const QString& description, const char* patterns) {
        filter += description + QLatin1Char('&') + QLatin1String(patterns) + QLatin1Char('&');
    };
    add(tr("All supported Formats (*.lsp;*.mnl;*.dll;*.tx)"), "*.lsp;*.mnl;*.dll;*.tx");
    add(tr("Lisp Files (*.lsp *.mnl)"), "*.lsp;*.mnl");
    add(tr("ZEB Dll Files (*.dll)"), "*.dll");
    add(tr("%1 TX Files (*.tx)").arg(m_host->GetProgramName().qstring()), "*.tx");
    return filter + QLatin1Char('&');
}

CHmString CHmApplicationsImpl::GetFileTypeDescription(const CHmString& fileName)
{
    QString path = fileName.qstring();
    // Outside Windows QFileInfo takes a backslash as an ordinary character. Without the
    // replacement "C:\v1.2\readme" would have the suffix "2\readme" instead of none.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString suffix = QFileInfo(path).suffix();
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("lsp") || lower == QLatin1String("mnl") || lower == QLatin1String("vlx")
        || lower == QLatin1String("fas"))
        return tr("Lisp file");
    if (lower == QLatin1String("dll"))
        return tr("ZEB Dll library");
    if (lower == QLatin1String("tx"))
        return tr("TX file");
    // An unknown suffix comes back in its own letter case, and a name without one gives empty
    // text.
    return suffix;
}

// ---- start and end --------------------------------------------------------------

void CHmApplicationsImpl::LoadRegisteredApplications()
{
    // Must be set before the call below, which returns at once while the flag is false. The null
    // document makes this a load for the process.
    m_started = true;
    LoadApplicationsByReason(nullptr, CHmAppInfo::kTypeListed | CHmAppInfo::kTypeTx,
                             CHmAppInfo::kReasonStartup);
}

void CHmApplicationsImpl::UnloadAllApplications()
{
    // The flag is cleared only afterwards, because unloading by reason does nothing once it is
    // false.
    UnloadApplicationsByReason(m_host->GetActiveDocument(), kAllTypes, kAllReasons);
    m_started = false;
}

bool CHmApplicationsImpl::Matches(const CHmAppInfo& app, int typeMask, int reasonsMask)
{
    // One common bit in each mask is enough; a record without any reason never matches.
    return (app.GetType() & typeMask) && (app.GetReasons() & reasonsMask);
}

void CHmApplicationsImpl::LoadApplicationsByReason(CHmDocument* document, int typeMask, int reasonsMask)
{
    if (!m_started)
        return;
    // By index: a load may register further applications.
    for (size_t i = 0; i < m_apps.size(); ++i) {
        // The pointer stays good when a load makes m_apps grow, since only the owning pointers
        // move. The size is read again each round, so a record added meanwhile is examined too.
        CHmAppInfoImpl* app = m_apps[i].get();
        if (!Matches(*app, typeMask, reasonsMask))
            continue;
        app->Load(document);
        AddLoad(document, app);
    }
}

void CHmApplicationsImpl::UnloadApplicationsByReason(CHmDocument* document, int typeMask, int reasonsMask)
{
    if (!m_started)
        return;
    // The test lowers the index before the body uses it: three records are visited as 2, 1, 0, and
    // an empty list is skipped without the unsigned index wrapping.
    for (size_t i = m_apps.size(); i-- > 0;) {
        CHmAppInfoImpl* app = m_apps[i].get();
        if (!Matches(*app, typeMask, reasonsMask))
            continue;
        app->Unload(document);
        RemoveLoad(document, app);
    }
}

// ---- the list -------------------------------------------------------------------

CHmAppInfoImpl* CHmApplicationsImpl::RegisterApplication(const CHmString& fileName)
{
    // Does not look for duplicates; a caller that wants one record per file calls FindApplication
    // first. The returned pointer holds until RemoveApplicationsByReason deletes the record.
    m_apps.push_back(std::make_unique<CHmAppInfoImpl>(*m_host, fileName));
    return m_apps.back().get();
}

// One shared bit is enough for removal: under kProfileReasons a record with COMMAND and STARTUP
// goes, while one with COMMAND alone stays.
void CHmApplicationsImpl::RemoveApplicationsByReason(int reasonsMask)
{
    for (auto it = m_apps.begin(); it != m_apps.end();) {
        if (!((*it)->GetReasons() & reasonsMask)) {
            ++it;
            continue;
        }
        const CHmAppInfoImpl* app = it->get();
        // The pairs hold raw pointers, so they have to go before the record does, or later
        // searches would hand out a deleted application.
        m_loads.erase(std::remove_if(m_loads.begin(), m_loads.end(),
                                     [app](const Load& load) { return load.second == app; }),
                      m_loads.end());
        it = m_apps.erase(it);
    }
}

void CHmApplicationsImpl::SaveApplicationList(CHmSettings* settings, const CHmString& group)
{
    if (!settings)
        return;
    settings->RemoveKey(group, CHmString());
    int item = 1;
    for (const auto& app : m_apps) {
        // Compared for equality, not by bit: a record that has COMMAND and another reason is still
        // written. The number rises only for written records, so skipping the second of three
        // leaves Item1 and Item2.
        if (app->GetReasons() == CHmAppInfo::kReasonCommand)
            continue;
        app->SaveToSettings(settings, group.qstring() + QStringLiteral("/Item") + QString::number(item));
        ++item;
    }
}

void CHmApplicationsImpl::LoadApplicationList(CHmSettings* settings, const CHmString& group)
{
    // Happens even when settings is null, so the old profile's records never mix with the new
    // ones; "startup.rx" is then read in either case.
    RemoveApplicationsByReason(kProfileReasons);
    if (settings) {
        // Items in the order they were written: Item10 after Item9.
        std::vector<CHmString> children = settings->GetChildGroups(group);
        // This order becomes the registration order and so the loading order. Groups without a
        // number count as -1 and come first, and the stable sort keeps equals as they were
        // returned.
        std::stable_sort(children.begin(), children.end(), [](const CHmString& a, const CHmString& b) {
            return ItemNumber(a) < ItemNumber(b);
        });
        for (const CHmString& child : children) {
            const CHmString item = group.qstring() + QLatin1Char('/') + child.qstring();
            QString path;
            if (settings->Contains(item, CHmString("Name"))) {
                OdResBufPtr name = settings->GetValue(item, CHmString("Name"), CHmSettings::kString);
                if (!name.isNull())
                    path = name->getString().qString();
            }
            // An item without a "Name" value is registered too, with an empty path, before the
            // record reads the rest of its settings.
            CHmAppInfoImpl* app = RegisterApplication(path);
            app->LoadFromSettings(settings, item);
            AddLoad(m_host->GetActiveDocument(), app);
        }
    }
    LoadStartupRxListFile(nullptr);
}

void CHmApplicationsImpl::LoadStartupRxListFile(OdRxObject* database)
{
    const QString listPath = m_host->FindFile(CHmString("startup.rx"), database).qstring();
    if (listPath.isEmpty())
        return;
    QFile file;
    if (!HmRegularFile::Open(file, listPath, QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        QString line = stream.readLine().trimmed();
        if (line.isEmpty() || IsUrl(line))
            continue;
        // Only a "tx" suffix in any letter case counts: "tools" becomes "tools.tx" and "tools.v2"
        // becomes "tools.v2.tx".
        if (QFileInfo(CHmAppInfoImpl::NameFromPath(line).qstring()).suffix().compare(QLatin1String("tx"), Qt::CaseInsensitive) != 0)
            line += QLatin1String(".tx");
        QString name = line;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = QFileInfo(name).fileName();
        // The search gets the line with its folders, while the list is checked for the bare file
        // name. A module that is not found, or is already listed, is skipped.
        const CHmString found = m_host->FindFile(line, database);
        if (found.isEmpty() || FindApplication(name))
            continue;
        CHmAppInfoImpl* app = RegisterApplication(name);
        app->SetType(CHmAppInfo::kTypeTx);
        app->SetReasons(CHmAppInfo::kReasonLoad);
        // Replaces the bare name given at registration by the full path that the search returned.
        app->SetFileName(found);
    }
}

// ---- documents ------------------------------------------------------------------

void CHmApplicationsImpl::DocumentToBeDestroyed(CHmDocument* document)
{
    // The message goes out before the unloading below, while the add-ons are still there to
    // receive it.
    if (document && m_host->GetDatabase(document) && m_host->HasAddOnInterface(document))
        m_host->NotifyApps(document, CHmApplicationRegistryHost::kMessageDocumentToBeDestroyed,
                           m_host->GetDrawingFileName(document));
    UnloadApplicationsByReason(document, CHmAppInfo::kTypeLisp | CHmAppInfo::kTypeDll, kAllReasons);
}

void CHmApplicationsImpl::DocumentDestroyed(const CHmDocument* document, const CHmString& fileName)
{
    // The pointer is only compared, never followed, because the document no longer exists. A pair
    // left behind could be taken for a load of a later document at the same address.
    m_loads.erase(std::remove_if(m_loads.begin(), m_loads.end(),
                                 [document](const Load& load) { return load.first == document; }),
                  m_loads.end());
    // The document is gone: the message goes out without one.
    m_host->NotifyApps(nullptr, CHmApplicationRegistryHost::kMessageDocumentDestroyed, fileName);
}

void CHmApplicationsImpl::AddLoad(const CHmDocument* document, CHmAppInfoImpl* app)
{
    // Each pair is kept once however often the load is repeated, which is why RemoveLoad can stop
    // at the first match.
    if (std::find(m_loads.begin(), m_loads.end(), Load(document, app)) == m_loads.end())
        m_loads.emplace_back(document, app);
}

void CHmApplicationsImpl::RemoveLoad(const CHmDocument* document, CHmAppInfoImpl* app)
{
    const auto found = std::find(m_loads.begin(), m_loads.end(), Load(document, app));
    if (found != m_loads.end())
        m_loads.erase(found);
}

// ---- profile changes --------------------------------------------------------------

void CHmApplicationsImpl::ForEachOpenDocument(void (CHmApplicationsImpl::*step)(CHmDocument*, int, int),
                                              int typeMask, int reasonsMask)
{
    // The host returns the documents as a vector of its own, so one opened during a step is not
    // visited. Without open documents nothing happens.
    for (CHmDocument* document : m_host->GetOpenDocuments())
        (this->*step)(document, typeMask, reasonsMask);
}

void CHmApplicationsImpl::ProfileDeactivating(const CHmString&)
{
    // Has to run before CurrentProfileLoaded, which deletes the old profile's records without
    // unloading them.
    ForEachOpenDocument(&CHmApplicationsImpl::UnloadApplicationsByReason, kAllTypes, CHmAppInfo::kReasonStartup);
}

void CHmApplicationsImpl::ProfileBecameCurrent(const CHmString&)
{
    // Works on the list as it stands, so the new profile's records must already have been read.
    ForEachOpenDocument(&CHmApplicationsImpl::LoadApplicationsByReason, kAllTypes, CHmAppInfo::kReasonStartup);
}

void CHmApplicationsImpl::CurrentProfilePreReset(const CHmString& name)
{
    ProfileDeactivating(name);
}

void CHmApplicationsImpl::CurrentProfileReset(const CHmString& name)
{
    ProfileBecameCurrent(name);
}

void CHmApplicationsImpl::CurrentProfileSaved(const CHmString&, CHmSettings* settings)
{
    SaveApplicationList(settings, CHmString(kApplicationsGroup));
}

void CHmApplicationsImpl::CurrentProfileLoaded(const CHmString&, CHmSettings* settings)
{
    LoadApplicationList(settings, CHmString(kApplicationsGroup));
}

// ---- the locator ----------------------------------------------------------------

void SetApplicationRegistryLocator(std::function<CHmApplicationsImpl*()> locator)
{
    RegistryLocator() = std::move(locator);
    // Commands that reload the start-up LISP applications reach the registry this way.
    SetHmLispApplicationsLoader(RegistryLocator() ? &LoadDocumentLispApplications
                                                  : std::function<void(CHmDocument*)>());
}

void LoadDocumentLispApplications(CHmDocument* document)
{
    // The locator is asked on each call and its answer is not kept, so a registry that is replaced
    // or gone is noticed at the next call.
    const auto& locator = RegistryLocator();
    if (CHmApplicationsImpl* registry = locator ? locator() : nullptr)
        registry->LoadDocumentLispApplications(document);
}
