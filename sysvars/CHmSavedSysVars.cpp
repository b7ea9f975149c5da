/*
 * Moves variables between the "variables" group of a settings store and their live objects. Load
 * and Save walk the same table, and the save kind of each row picks the route: plain variables are
 * read and written directly in their objects, while registry variables are set through the owner,
 * which may refuse a value. On loading, an entry is looked up under several names, turned into
 * text, parsed by type and checked; one that fails gives way to the default and is returned as a
 * problem, which Describe can word for the user. Load also picks the default template when the
 * first-run mark is present.
 */
#include "sysvars/CHmSavedSysVars.h"

#include "sysvars/CHmAppSysVarsAccess.h"

#include "settings/CHmSettingsImpl.h"

#include "drawing/OdError.h"
#include "kernel/CHmResBufVariant.h"
#include "kernel/CHmUtils.h"

#include <QCoreApplication>

#include <limits>

const char* const CHmSavedSysVars::kGroup = "variables";
const char* const CHmSavedSysVars::kFirstRun = "firstrun";

namespace {

// Parses in 64 bits and then checks the range of T, so a number too large is refused rather than
// cut: "70000" for OdInt16 gives nothing, not 4464. Blanks around the number are allowed; empty
// text and "1.5" fail. The limits of T must themselves fit in qlonglong.
template <class T>
std::optional<CHmSysVarValue> ParseInteger(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < qlonglong(std::numeric_limits<T>::min())
        || number > qlonglong(std::numeric_limits<T>::max()))
        return std::nullopt;
    // Naming the alternative keeps the variant on the variable's own type, which the exact match
    // in HmStoreAppSysVar depends on.
    return CHmSysVarValue(std::in_place_type<T>, T(number));
}

// Enumerations are read as their number. The cast does not check that an enumerator has that
// number, so success here means only that the text is an integer within OdInt32.
template <class E>
std::optional<CHmSysVarValue> ParseEnumeration(const QString& text)
{
    const std::optional<CHmSysVarValue> number = ParseInteger<OdInt32>(text);
    if (!number)
        return std::nullopt;
    return CHmSysVarValue(std::in_place_type<E>, E(std::get<OdInt32>(*number)));
}

// Only these six words count, in any letter case: "on" gives true, while "2" or "yes" gives
// nothing. QVariant spells a stored bool "true" or "false", so such values match as well.
std::optional<CHmSysVarValue> ParseFlag(const QString& text)
{
    const QString word = text.trimmed();
    for (const char* yes : {"1", "ON", "TRUE"})
        if (word.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return CHmSysVarValue(std::in_place_type<bool>, true);
    for (const char* no : {"0", "OFF", "FALSE"})
        if (word.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return CHmSysVarValue(std::in_place_type<bool>, false);
    return std::nullopt;
}

// The text of a stored value; nothing when the store could not read it as
// the type its file names (it then holds a null value of that type).
std::optional<QString> StoredText(const QVariant& stored, HmSysVarType type)
{
    // Strings come before the null test, so a null value becomes the empty string instead of being
    // reported as malformed.
    if (type == HmSysVarType::String)
        return stored.toString();
    if (stored.isNull())
        return std::nullopt;
    return stored.toString();
}

// A folder that does not exist now may exist again later (a removed drive):
// the load keeps such a path rather than lose it at the next save.
bool AcceptsOnLoad(const CHmSysVarInfo& info, const CHmSysVarValue& value)
{
    if (info.rule.kind == HmSysVarRuleKind::ExistingFolder)
        return true;
    return HmSysVarAccepts(info, value);
}

CHmString Group()
{
    return CHmString(CHmSavedSysVars::kGroup);
}

// Variables whose names earlier releases wrote with a leading "A": a value
// saved under that name is read under the current one.
CHmString FormerName(const CHmString& name)
{
    // "CADVER" gives "ACADVER"; a name not listed gives the empty string, which tells Lookup that
    // there is no former name to try.
    for (const char* renamed : {"CADLSPASDOC", "CADPREFIX", "CADVER"})
        if (name.qstring().compare(QLatin1String(renamed), Qt::CaseInsensitive) == 0)
            return CHmString(QLatin1Char('A') + name.qstring());
    return CHmString();
}

} // namespace

// Checks only that the text fits the type. The variable's own rule is applied afterwards, by
// AcceptsOnLoad for plain variables and by the owner's setter for registry ones.
std::optional<CHmSysVarValue> HmParseSavedSysVar(HmSysVarType type, const QString& text)
{
    switch (type) {
    case HmSysVarType::Bool: return ParseFlag(text);
    case HmSysVarType::Int8: return ParseInteger<OdInt8>(text);
    case HmSysVarType::Int16: return ParseInteger<OdInt16>(text);
    case HmSysVarType::Int32: return ParseInteger<OdInt32>(text);
    case HmSysVarType::UInt32: return ParseInteger<OdUInt32>(text);
    case HmSysVarType::LineWeight: return ParseEnumeration<OdDb::LineWeight>(text);
    case HmSysVarType::ProxyImage: return ParseEnumeration<OdDb::ProxyImage>(text);
    case HmSysVarType::Double: {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return CHmSysVarValue(std::in_place_type<double>, number);
    }
    // The text is not trimmed, since blanks at its ends may belong to the value.
    case HmSysVarType::String: return CHmSysVarValue(std::in_place_type<OdString>, OdString(text));
    default: return std::nullopt;
    }
}

// Tries the mapped name, then the variable's own, then the former one. The first key that exists
// decides, even if its value then fails to parse; the later names are not a fallback for a bad
// value.
std::optional<QVariant> CHmSavedSysVars::Lookup(CHmSettingsImpl& settings,
                                                const CHmSysVarInfo& info) const
{
    const CHmString name(info.name);
    const CHmString mapped = m_owner.MapCommandVariableName(name);
    if (settings.Contains(Group(), mapped))
        return settings.GetVariant(Group(), mapped);
    if (settings.Contains(Group(), name))
        return settings.GetVariant(Group(), name);
    const CHmString former = FormerName(name);
    if (!former.IsEmpty() && settings.Contains(Group(), former))
        return settings.GetVariant(Group(), former);
    return std::nullopt;
}

// Variables mapped to "NoOp" keep their own name as key, as they would otherwise all write to one
// key and overwrite each other. Lookup reaches such a value through the second name it tries.
CHmString CHmSavedSysVars::SavingKey(const CHmSysVarInfo& info) const
{
    const CHmString name(info.name);
    const CHmString mapped = m_owner.MapCommandVariableName(name);
    if (mapped.qstring().compare(QLatin1String("NoOp"), Qt::CaseInsensitive) == 0)
        return name;
    return mapped;
}

std::vector<CHmSavedSysVarProblem> CHmSavedSysVars::Load(CHmSettingsImpl& settings)
{
    std::vector<CHmSavedSysVarProblem> problems;
    // The saved list puts the registry variables last, so their setters'
    // notifications see every plain variable loaded.
    for (const CHmSavedSysVar& entry : HmSavedSysVars()) {
        const CHmSysVarInfo& info = *entry.info;
        switch (info.save) {
        case HmSysVarSave::Saved:
        // LoadOnly differs from Saved only in Save, which passes it over: an entry in the profile
        // is read but not written back.
        case HmSysVarSave::LoadOnly:
            LoadPlain(settings, info, problems);
            break;
        case HmSysVarSave::Reset:
            // The profile is not consulted here, so an entry it holds for such a variable has no
            // effect.
            HmStoreAppSysVar(m_owner.GetAppSysVars(), info.id, info.Default());
            break;
        case HmSysVarSave::Registry:
            LoadRegistry(settings, info, problems);
            break;
        case HmSysVarSave::NotSaved:
            break;
        }
    }
    // Must follow the loop, which could otherwise put a stored or default ZMTEMPLATE over the one
    // chosen here.
    if (ReadFirstRunFlag(settings)) {
        const OdString chosen = ChooseDefaultTemplate(settings, QLocale::system().measurementSystem());
        m_owner.SetSysVar(HmSysVar_ZMTEMPLATE, CHmSysVarValue(std::in_place_type<OdString>, chosen));
    }
    return problems;
}

void CHmSavedSysVars::LoadPlain(CHmSettingsImpl& settings, const CHmSysVarInfo& info,
                                std::vector<CHmSavedSysVarProblem>& problems)
{
    // Starting from the default, not the current value, keeps a second profile from inheriting
    // what the first one set.
    CHmSysVarValue value = info.Default();
    if (const std::optional<QVariant> stored = Lookup(settings, info)) {
        const std::optional<QString> text = StoredText(*stored, info.type);
        const std::optional<CHmSysVarValue> parsed = text ? HmParseSavedSysVar(info.type, *text)
                                                          : std::nullopt;
        // Only this branch can meet a missing text, and the problem then carries an empty string.
        // A parsed value implies a text, so the next branch may dereference it.
        if (!parsed)
            problems.push_back({OdString(info.name), text.value_or(QString()), CHmSavedSysVarProblem::kMalformed});
        else if (!AcceptsOnLoad(info, *parsed))
            problems.push_back({OdString(info.name), *text, CHmSavedSysVarProblem::kRefused});
        else
            value = *parsed;
    }
    HmStoreAppSysVar(m_owner.GetAppSysVars(), info.id, value);
}

// Makes no rule check of its own: the owner's setter judges the value and refuses it by throwing
// OdError_InvalidSysvarValue. A missing, malformed or refused entry falls through to the default
// at the end.
void CHmSavedSysVars::LoadRegistry(CHmSettingsImpl& settings, const CHmSysVarInfo& info,
                                   std::vector<CHmSavedSysVarProblem>& problems)
{
    if (const std::optional<QVariant> stored = Lookup(settings, info)) {
        const std::optional<QString> text = StoredText(*stored, info.type);
        const std::optional<CHmSysVarValue> parsed = text ? HmParseSavedSysVar(info.type, *text)
                                                          : std::nullopt;
        if (!parsed) {
            problems.push_back({OdString(info.name), text.value_or(QString()), CHmSavedSysVarProblem::kMalformed});
        } else {
            try {
                m_owner.SetSysVar(info.id, *parsed);
                // Without this return the default below would replace the value just accepted.
                return;
            } catch (const OdError_InvalidSysvarValue&) {
                problems.push_back({OdString(info.name), *text, CHmSavedSysVarProblem::kRefused});
            }
        }
    }
    // The default passes every rule; a refusal here could only come from a
    // setter that no value satisfies, and must not stop the load either.
    try {
        m_owner.SetSysVar(info.id, info.Default());
    } catch (const OdError_InvalidSysvarValue&) {
        // A variable can be listed twice: once with its stored text and once, with an empty text,
        // for the default.
        problems.push_back({OdString(info.name), QString(), CHmSavedSysVarProblem::kRefused});
    }
}

void CHmSavedSysVars::Save(CHmSettingsImpl& settings)
{
    for (const CHmSavedSysVar& entry : HmSavedSysVars()) {
        const CHmSysVarInfo& info = *entry.info;
        if (info.save == HmSysVarSave::Registry) {
            SaveRegistry(settings, entry);
            continue;
        }
        if (info.save != HmSysVarSave::Saved)
            continue;
        CHmSysVarValue value;
        if (!HmReadAppSysVar(m_owner.GetAppSysVars(), info.id, value))
            continue;
        const CHmString key = SavingKey(info);
        // The form has to agree with the type held, because std::get throws on any other
        // alternative: Short needs an OdInt16, Long an OdInt32.
        switch (entry.form) {
        case HmSysVarSettingsForm::Short: settings.SetShortValue(Group(), key, std::get<OdInt16>(value)); break;
        case HmSysVarSettingsForm::Bool: settings.SetBoolValue(Group(), key, std::get<bool>(value)); break;
        case HmSysVarSettingsForm::Long: settings.SetLongValue(Group(), key, std::get<OdInt32>(value)); break;
        case HmSysVarSettingsForm::Double: settings.SetDoubleValue(Group(), key, std::get<double>(value)); break;
        case HmSysVarSettingsForm::String:
            settings.SetStringValueFromString(Group(), key, CHmString(std::get<OdString>(value)));
            break;
        default: break;
        }
    }
}

void CHmSavedSysVars::SaveRegistry(CHmSettingsImpl& settings, const CHmSavedSysVar& entry)
{
    const CHmString key = SavingKey(*entry.info);
    const CHmResBufVariant variant = std::visit(
        [](const auto& typed) { return CHmResBufVariant(typed); }, m_owner.GetSysVar(entry.info->id));
    // Integers and flags keep their type in the file; reals and texts are
    // written as text, which the load reads back to the same value.
    switch (variant.GetResType()) {
    case OdResBuf::kRtInt16:
    case OdResBuf::kRtInt32:
    case 280:
        switch (entry.form) {
        case HmSysVarSettingsForm::Bool: settings.SetBoolValue(Group(), key, variant.GetBool()); return;
        case HmSysVarSettingsForm::Short: settings.SetShortValue(Group(), key, variant.GetInt16()); return;
        case HmSysVarSettingsForm::ULong: settings.SetULongValue(Group(), key, variant.GetUInt32()); return;
        case HmSysVarSettingsForm::Long: settings.SetLongValue(Group(), key, variant.GetInt32()); return;
        case HmSysVarSettingsForm::Int: settings.SetIntValue(Group(), key, variant.GetInt32()); return;
        default: break;
        }
        break;
    default: break;
    }
    CHmString text;
    CHmUtils::ConvertToString(text, variant.GetResBuf().get());
    settings.SetStringValue(Group(), key, text.qstring());
}

// The presence of the key counts, not its value, and asking uses it up, so the caller must act on
// true at once: the next load no longer finds the mark.
bool CHmSavedSysVars::ReadFirstRunFlag(CHmSettingsImpl& settings)
{
    if (!settings.Contains(Group(), CHmString(kFirstRun)))
        return false;
    settings.RemoveKey(Group(), CHmString(kFirstRun));
    return true;
}

// Only ImperialUSSystem takes the imperial template; the UK system counts as metric here. Without
// preferences, a US locale gets "standard.dwt" and a British one "standardiso.dwt". A preference
// key that exists replaces the built-in name even when its text is empty.
OdString CHmSavedSysVars::ChooseDefaultTemplate(CHmSettingsImpl& settings,
                                                QLocale::MeasurementSystem measurement)
{
    const CHmString page("preferences_opensave");
    QString metric = QStringLiteral("standardiso.dwt");
    QString imperial = QStringLiteral("standard.dwt");
    if (settings.Contains(page, CHmString("metrictemplate")))
        metric = settings.GetStringValue(page, CHmString("metrictemplate"));
    if (settings.Contains(page, CHmString("imperialtemplate")))
        imperial = settings.GetStringValue(page, CHmString("imperialtemplate"));
    return OdString(measurement == QLocale::ImperialUSSystem ? imperial : metric);
}

// Both strings go into one arg call, which fills the placeholders in a single pass. With chained
// calls, a stored text containing "%2" would have the variable's name put into it.
QString CHmSavedSysVars::Describe(const CHmSavedSysVarProblem& problem)
{
    const QString name = problem.name.qString();
    if (problem.kind == CHmSavedSysVarProblem::kMalformed)
        return QCoreApplication::translate("CHmHostAppServices",
                   "The profile holds \"%1\" for %2, which is no value of its type; %2 takes its default.")
            .arg(problem.stored, name);
    return QCoreApplication::translate("CHmHostAppServices",
               "The profile holds \"%1\" for %2, which is not a valid value; %2 takes its default.")
        .arg(problem.stored, name);
}
