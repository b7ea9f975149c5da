/*
 * Reads, stores, hands out and writes the support folders and files of a profile, driven by one
 * table that gives each key its settings name and its kind. The kind decides whether a value lives
 * in m_lists or in m_values, in what form a caller gets it and whether a language default may
 * stand in for it. Load fills both arrays from the settings store, and Save writes them back.
 * ResolveInstalledFiles builds on what LoadDefaults left and so has to run after it.
 */
#include "settings/CHmSystemFilesImpl.h"

#include "kernel/CHmUtils.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmUserFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

enum class Kind
{
    List,     // folders, one trailing separator each
    Folder,   // one folder, one trailing separator
    Language, // a folder or file with language defaults
    Text      // as stored
};

struct KeyInfo
{
    const char* name;
    Kind kind;
    // The setter stores the cleaned folder with "/" appended.
    bool cleanOnSet;
};

// Indexed by Key, so the rows must stand in the order of the enumeration: a row left out would
// give the keys after it another key's name and kind. The last column is true for the language
// keys that are folders; menu_file and help_file name files, which an added "/" would spoil.
const KeyInfo kKeys[CHmSystemFilesImpl::kKeyCount] = {
    {"support_paths", Kind::List, false},
    {"workspace_path", Kind::List, false},
    {"drivers_path", Kind::List, false},
    {"drawings_paths", Kind::List, false},
    {"wblock_path", Kind::Folder, false},
    {"menus_paths", Kind::List, false},
    {"menu_file", Kind::Language, false},
    {"enterprise_menu_file", Kind::Text, false},
    {"custom_icon_path", Kind::Folder, false},
    {"help_file", Kind::Language, false},
    {"default_internet_url", Kind::Text, false},
    {"config_file", Kind::Text, false},
    {"text_editor", Kind::Text, false},
    {"main_dictionary", Kind::Text, false},
    {"custom_dictionary", Kind::Text, false},
    {"alt_font_file", Kind::Text, false},
    {"font_file_map", Kind::Text, false},
    {"plot_file", Kind::Text, false},
    {"print_spool_executable", Kind::Text, false},
    {"post_script_prolog_file", Kind::Text, false},
    {"print_spooler_path", Kind::Folder, false},
    {"printer_config_path", Kind::List, false},
    {"printer_desc_path", Kind::List, false},
    {"plot_style_tables_path", Kind::Language, true},
    {"color_book_path", Kind::List, false},
    {"template_dwg_path", Kind::Language, true},
    {"vsta_templates", Kind::Text, false},
    {"smartnew_template_file", Kind::Text, false},
    {"page_setup_overrides_template_path", Kind::Text, false},
    {"tool_palette_path", Kind::List, false},
    {"log_file_path", Kind::Folder, false},
    {"plot_log_file_path", Kind::Folder, false},
    {"temp_path", Kind::Folder, false},
    {"texture_map_path", Kind::List, false},
    {"fonts_paths", Kind::List, false},
    {"multiline_style_path", Kind::Language, true},
    {"linetypes_path", Kind::Language, true},
    {"alias_path", Kind::Language, true},
    {"vsta_hostid", Kind::Text, false},
    {"print_file", Kind::Text, false},
    {"printer_style_sheet_path", Kind::List, false},
    {"alt_tablet_menu_file", Kind::Text, false},
    {"xref_path", Kind::Folder, false},
    {"print_settings_path", Kind::Folder, false},
    {"last_template_file", Kind::Text, false},
};

const QString kFilesGroup = QStringLiteral("files");

// The print-settings folder exists only where plot configurations are kept
// as print settings.
bool IsUsed(CHmSystemFilesImpl::Key key)
{
    // Where this is false, Load leaves the value as it was and Save does not touch what the store
    // holds under the name.
    return key != CHmSystemFilesImpl::kPrintSettingsPath
           || GetSettingsHost().GetDefaultPlotSettingsStorageType() == 4;
}

} // namespace

const char* CHmSystemFilesImpl::KeyName(Key key)
{
    // A number outside the table, kKeyCount included, gives an empty name. IsList, Get and Set
    // index the table without a check and need a real key.
    return key >= 0 && key < kKeyCount ? kKeys[key].name : "";
}

bool CHmSystemFilesImpl::IsList(Key key)
{
    return kKeys[key].kind == Kind::List;
}

CHmString CHmSystemFilesImpl::Get(Key key) const
{
    const QString& stored = m_values[key];
    switch (kKeys[key].kind) {
    case Kind::Folder: return WithOneSeparator(stored);
    case Kind::Language: {
        if (!stored.isEmpty())
            return stored;
        const std::map<int, QString>& defaults = m_languageDefaults[key];
        // A language without an entry takes entry 0, and without that the result is empty. With
        // the defaults 0: A and 3: B, language 3 gets B and language 7 gets A.
        auto found = defaults.find(GetSettingsHost().GetLanguage());
        if (found == defaults.end())
            found = defaults.find(0);
        return found == defaults.end() ? QString() : found->second;
    }
    default: return stored;
    }
}

void CHmSystemFilesImpl::Set(Key key, const CHmString& value)
{
    QString text = value.qstring();
    // An empty folder clears the value, so the language default shows again.
    if (kKeys[key].cleanOnSet && !text.isEmpty()) {
        text = QDir::cleanPath(text.replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
    }
    m_values[key] = text;
}

std::vector<CHmString> CHmSystemFilesImpl::GetList(Key key) const
{
    std::vector<CHmString> result;
    for (const QString& entry : m_lists[key])
        result.emplace_back(WithOneSeparator(entry));
    return result;
}

// Stores the paths as given; repeated folders are dropped in Load but not here.
void CHmSystemFilesImpl::SetList(Key key, const std::vector<CHmString>& paths)
{
    QStringList list;
    for (const CHmString& path : paths)
        list.append(path.qstring());
    m_lists[key] = list;
}

void CHmSystemFilesImpl::Load(CHmSettingsImpl& settings)
{
    const bool hasGroup = settings.GroupExists(kFilesGroup);
    for (int i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        if (!IsUsed(key))
            continue;
        const QString text =
            hasGroup ? settings.GetStringValue(kFilesGroup, kKeys[key].name) : QString();
        if (kKeys[key].kind != Kind::List) {
            m_values[key] = text;
            continue;
        }
        // The same folder written twice (other separators, a trailing
        // separator, a link) is kept once, in its first place.
        QStringList list;
        // Empty parts are skipped as well: "A/;;B;A" gives two folders, A and B.
        for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            AppendUniquePath(list, part);
        m_lists[key] = list;
    }
}

void CHmSystemFilesImpl::Save(CHmSettingsImpl& settings)
{
    for (int i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        if (!IsUsed(key))
            continue;
        QString text;
        if (kKeys[key].kind == Kind::List) {
            QStringList native;
            for (const QString& entry : m_lists[key])
                native.append(QDir::toNativeSeparators(entry));
            // The joined text has to have ";" between the entries, since Load splits at it.
            text = CHmUtils::ConvertFromArray(native).qstring();
        } else {
            // Taken from m_values and not from Get, so an empty language value stays empty in the
            // file and a later load can follow the language then in use.
            text = QDir::toNativeSeparators(m_values[key]);
        }
        settings.SetStringValue(kFilesGroup, kKeys[key].name, text);
    }
}

void CHmSystemFilesImpl::ResolveInstalledFiles()
{
    if (m_values[kSmartnewTemplateFile].isEmpty()) {
        // Get lets the language default of the template folder count when no folder is stored.
        const QString file = Get(kTemplateDwgPath).qstring()
                             + GetSettingsHost().GetNewDrawingTemplate().qstring();
        if (QFileInfo(file).isFile())
            m_values[kSmartnewTemplateFile] = QDir::toNativeSeparators(file);
    }
    // Only the bare name that LoadDefaults leaves when its search finds nothing is replaced; a
    // value with a folder in it stays.
    if (m_values[kFontFileMap] == QLatin1String("fonts.fmp")) {
        const QString file =
            GetShippedFolder("../Fonts/").qstring() + QDir::separator() + QStringLiteral("fonts.fmp");
        if (QFileInfo(file).isFile())
            m_values[kFontFileMap] = QDir::toNativeSeparators(file);
    }
}

CHmString CHmSystemFilesImpl::GetAutoSavePath()
{
    return WithOneSeparator(GetSettingsHost().GetAutoSavePath().qstring());
}

void CHmSystemFilesImpl::SetAutoSavePath(const CHmString& value)
{
    GetSettingsHost().SetAutoSavePath(value);
}

CHmString CHmSystemFilesImpl::GetReservedPath()
{
    return CHmString();
}

void CHmSystemFilesImpl::SetReservedPath(const CHmString&) {}

CHmString CHmSystemFilesImpl::GetXLoadPath()
{
    return WithOneSeparator(GetSettingsHost().GetXLoadPath().qstring());
}

void CHmSystemFilesImpl::SetXLoadPath(const CHmString& value)
{
    GetSettingsHost().SetXLoadPath(value);
}

CHmString CHmSystemFilesImpl::GetApplicationFilePath()
{
    return CHmUtils::applicationFilePath();
}

CHmString CHmSystemFilesImpl::GetUserDataFolder()
{
    // The leading "::" is needed: inside the class the plain name means this method, which takes
    // no arguments, and hides the free function.
    return ::GetUserDataFolder(true, false, false);
}
