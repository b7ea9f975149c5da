// The Profiles page: lists, activates, copies, renames, deletes, resets,
// imports and exports the user profiles through the profile manager, and
// passes on what the manager refused instead of answering success.

#include "automation/CHmCadPreferencesStores.h"

#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemServices.h"

using namespace HmPreferencesStores;

namespace {

// Looked up on each call and null when the system services are not there; callers turn that into
// NoManager().
CHmProfileManager* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetProfileManager() : nullptr;
}

// The manager's answer for the profile name as the client sees it: a name no
// profile has is a bad argument, every other refusal a failure; each with
// words.
HRESULT Answer(OdResult result, const QString& name, const QString& file = QString())
{
    // Translates the result and leaves the words for the client. The file argument matters only to
    // the two file cases, so only import and export pass it.
    switch (result) {
    case eOk: return S_OK;
    // All three codes are reported as a wrong name, so the client gets E_INVALIDARG and can tell a
    // bad argument from a change that failed.
    case eNoSuchProfile:
    case eNotApplicable:
    case eInvalidInput:
        HmSetErrorText(QStringLiteral("No profile is named \"%1\".").arg(name));
        return E_INVALIDARG;
    case eProfileIsActive:
        HmSetErrorText(QStringLiteral("The profile \"%1\" is current and cannot be changed that way.").arg(name));
        return E_FAIL;
    case eProfileNotRemoved:
        HmSetErrorText(QStringLiteral("The files of the profile \"%1\" could not be removed.").arg(name));
        return E_FAIL;
    case eNoFilename:
        HmSetErrorText(QStringLiteral("No file was named."));
        return E_INVALIDARG;
    case eCantOpenFile:
        HmSetErrorText(QStringLiteral("The file \"%1\" could not be read or written.").arg(file));
        return E_FAIL;
    // A file that holds no profile.
    case eNotThatKindOfClass:
        HmSetErrorText(QStringLiteral("The file \"%1\" holds no profile; nothing was imported.").arg(file));
        return E_FAIL;
    // Catches results without a case of their own, so a new code from the manager becomes a
    // failure and never passes for success.
    default:
        HmSetErrorText(QStringLiteral("The profile \"%1\" could not be changed.").arg(name));
        return E_FAIL;
    }
}

HRESULT NoManager()
{
    HmSetErrorText(QStringLiteral("The profiles are not there."));
    return E_FAIL;
}

// A method whose arguments are texts (and, for the flags, Booleans), given
// to body in order.
void ProfileMethod(CHmMemberTable& table, const char* name, int32_t dispid, int args,
                   std::function<HRESULT(CHmProfileManager&, const std::vector<CHmDispVariant>&)> body)
{
    // The reference is used up before the function returns, so it does not matter whether a later
    // Add moves the table's members.
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    // Both limits are the same, which asks for exactly this many arguments. The loop in the call
    // relies on it, since it reads given[0] to given[args - 1] without a check of its own.
    member.requiredArgs = args;
    member.maxArgs = args;
    member.call = [body, args](CHmDispatch&, const CHmDispArgs& given, CHmDispVariant&) {
        std::vector<CHmDispVariant> values;
        for (int i = 0; i < args; ++i)
            values.push_back(given[size_t(i)]);
        // The manager is looked up inside Guarded and at the time of the call, so an OdError
        // thrown by the lookup or by the body reaches the client as a failure with words.
        return Guarded([&] {
            CHmProfileManager* manager = Manager();
            return manager ? body(*manager, values) : NoManager();
        });
    };
}

// Appends the texts in argument order and stops at the first value that is not convertible. The
// list may then be partly filled, so callers must test the result before they index into it.
HRESULT Texts(const std::vector<CHmDispVariant>& values, std::vector<QString>& texts)
{
    for (const CHmDispVariant& value : values) {
        QString text;
        const HRESULT hr = HmFromVariant(value, text);
        if (HmFailed(hr))
            return hr;
        texts.push_back(text);
    }
    return S_OK;
}

} // namespace

CHmMemberTable HmProfilesTable()
{
    CHmMemberTable t(QStringLiteral("ICadPreferencesProfiles"));
    AddApplication(t);
    CHmMember& active = t.Add(QStringLiteral("ActiveProfile"), 0x60020001);
    active.get = [](CHmDispatch&, CHmDispVariant& result) {
        return Guarded([&] {
            CHmProfile* profile = ActiveProfile();
            if (!profile)
                return NoProfile();
            CHmString name;
            profile->GetName(name);
            result = CHmDispVariant::String(name.qstring());
            return S_OK;
        });
    };
    // The value is converted before the manager is asked, so a value of the wrong kind leaves the
    // current profile alone. A name the manager does not know comes back through Answer as
    // E_INVALIDARG.
    active.put = [](CHmDispatch&, const CHmDispVariant& value) {
        QString name;
        const HRESULT hr = HmFromVariant(value, name);
        if (HmFailed(hr))
            return hr;
        return Guarded([&] {
            CHmProfileManager* manager = Manager();
            return manager ? Answer(manager->SetActiveProfile(CHmString(name)), name) : NoManager();
        });
    };
    ProfileMethod(t, "ImportProfile", 0x60020003, 3, [](CHmProfileManager& manager, const auto& values) {
        std::vector<QString> texts;
        // Only the first two arguments, the profile name and the file, are texts. The third is a
        // Boolean and is converted separately, and only if the texts were good.
        HRESULT hr = Texts({values[0], values[1]}, texts);
        VARIANT_BOOL withPaths = VARIANT_FALSE;
        if (HmSucceeded(hr))
            hr = HmFromVariant(values[2], withPaths);
        if (HmFailed(hr))
            return hr;
        // The flag is compared with VARIANT_FALSE because an automation True is -1, not 1; a test
        // against 1 would miss it.
        return Answer(manager.ImportProfile(CHmString(texts[0]), CHmString(texts[1]), CHmString(),
                                            withPaths != VARIANT_FALSE),
                      texts[0], texts[1]);
    });
    // The profile name comes first and the file second. Both go on to Answer, so a file that
    // cannot be written is named in the error text.
    ProfileMethod(t, "ExportProfile", 0x60020004, 2, [](CHmProfileManager& manager, const auto& values) {
        std::vector<QString> texts;
        const HRESULT hr = Texts(values, texts);
        return HmFailed(hr) ? hr
                            : Answer(manager.ExportProfile(CHmString(texts[0]), CHmString(texts[1])), texts[0],
                                     texts[1]);
    });
    ProfileMethod(t, "DeleteProfile", 0x60020005, 1, [](CHmProfileManager& manager, const auto& values) {
        std::vector<QString> texts;
        const HRESULT hr = Texts(values, texts);
        return HmFailed(hr) ? hr : Answer(manager.DeleteProfile(CHmString(texts[0])), texts[0]);
    });
    ProfileMethod(t, "ResetProfile", 0x60020006, 1, [](CHmProfileManager& manager, const auto& values) {
        std::vector<QString> texts;
        const HRESULT hr = Texts(values, texts);
        return HmFailed(hr) ? hr : Answer(manager.ResetProfile(CHmString(texts[0])), texts[0]);
    });
    // The manager takes the target first, the automation members the source.
    ProfileMethod(t, "RenameProfile", 0x60020007, 2, [](CHmProfileManager& manager, const auto& values) {
        // For RenameProfile("A", "B") texts[0] is "A" and texts[1] is "B", so the manager gets "B"
        // first and "A" second. Answer is given "A", because the name to report is the profile the
        // client asked to change.
        std::vector<QString> texts;
        const HRESULT hr = Texts(values, texts);
        return HmFailed(hr) ? hr
                            : Answer(manager.RenameProfile(CHmString(texts[1]), CHmString(texts[0]), CHmString()),
                                     texts[0]);
    });
    // Swaps the two names in the same way as RenameProfile. Passing them straight through would
    // make the source the target.
    ProfileMethod(t, "CopyProfile", 0x60020008, 2, [](CHmProfileManager& manager, const auto& values) {
        std::vector<QString> texts;
        const HRESULT hr = Texts(values, texts);
        return HmFailed(hr) ? hr
                            : Answer(manager.CopyProfile(CHmString(texts[1]), CHmString(texts[0]), CHmString()),
                                     texts[0]);
    });
    // A method, not a property: the names are returned as an array of strings. With no names the
    // array is empty and the call still succeeds.
    CHmMember& names = t.Add(QStringLiteral("GetAllProfileNames"), 0x60020009);
    names.call = [](CHmDispatch&, const CHmDispArgs&, CHmDispVariant& result) {
        return Guarded([&] {
            CHmProfileManager* manager = Manager();
            if (!manager)
                return NoManager();
            std::vector<CHmString> all;
            manager->GetAllProfileNames(all);
            std::vector<QString> texts;
            for (const CHmString& name : all)
                texts.push_back(name.qstring());
            result = CHmDispVariant::Strings(texts);
            return S_OK;
        });
    };
    return t;
}
