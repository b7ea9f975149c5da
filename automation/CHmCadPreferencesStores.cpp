/*
 * Makes the rows of the preference tables: each maker adds a member whose getter and putter
 * capture only an identifier, a bit or a member pointer, and find the store when they are called.
 * Variable rows go through the host services that own the application variables, and file rows
 * through the current profile's CHmSystemFiles. A put converts the client's value first and
 * touches the store only if that worked. Access to the store runs inside Guarded, which turns a
 * thrown OdError into a failure with words, so helpers such as WriteNumber may let SetSysVar
 * throw.
 */
#include "automation/CHmCadPreferencesStores.h"

#include "automation/CHmCadApplication.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdError.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmVariableRefusal.h"
#include "sysvars/CHmSavedSysVars.h"

#include <QDir>

#include <limits>

namespace HmPreferencesStores {

void AddApplication(CHmMemberTable& table, int32_t dispid, const char* name)
{
    table.Add(QString::fromLatin1(name), dispid).get = [](CHmDispatch&, CHmDispVariant& result) {
        CHmDispatchPtr application;
        const HRESULT hr = HmApplicationProperty(nullptr, &application);
        // The result is set only on success; on failure it stays as the caller left it and the
        // code of HmApplicationProperty is passed on.
        if (HmSucceeded(hr))
            result = CHmDispVariant::Object(application.get());
        return hr;
    };
}

// Creates an object on first use and hands out the same one afterwards. If creation fails, out is
// not touched and the failure is returned, so a later call can try again.
HRESULT KeptObject(CHmDispatchPtr& kept, HRESULT (*create)(CHmDispatchPtr*), CHmDispatchPtr* out)
{
    if (!out)
        return E_INVALIDARG;
    if (!kept) {
        const HRESULT hr = create(&kept);
        if (HmFailed(hr))
            return hr;
    }
    *out = kept;
    return S_OK;
}

// Null when the services, the manager or a current profile is missing. Callers ask again on each
// call and must not keep the pointer, since another profile may become current in between.
CHmProfile* ActiveProfile()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmProfileManager* manager = services ? services->GetProfileManager() : nullptr;
    return manager ? manager->GetActiveProfile() : nullptr;
}

HRESULT NoProfile()
{
    HmSetErrorText(QStringLiteral("No profile is current."));
    return E_FAIL;
}

// Runs the body and stops OdError exceptions at the automation boundary, where the client expects
// an HRESULT. Exceptions of other types pass through.
HRESULT Guarded(const std::function<HRESULT()>& body)
{
    try {
        return body();
    } catch (const OdError_InvalidSysvarValue& error) {
        // The refused variable has a clause of its own, placed before the one for its base class
        // OdError, which would otherwise take it. The message names the variable in capitals, as
        // in "CURSORSIZE does not take that value."
        HmSetErrorText(QStringLiteral("%1 does not take that value.").arg(error.name().qString().toUpper()));
        return E_FAIL;
    } catch (const OdError& error) {
        HmSetErrorText(error.description().qString());
        return E_FAIL;
    }
}

// The overloads choose the automation type from the C++ type, so a row maker can convert any of
// these three without knowing which it has.
CHmDispVariant ToVariant(bool value) { return CHmDispVariant::Bool(value); }
CHmDispVariant ToVariant(int32_t value) { return CHmDispVariant::I4(value); }
CHmDispVariant ToVariant(const CHmString& value) { return CHmDispVariant::String(value.qstring()); }

// VARIANT_BOOL is a 16-bit number with -1 for true, so it is compared with VARIANT_FALSE. The
// output is written even when the conversion fails; callers must look at the result first.
HRESULT FromVariant(const CHmDispVariant& value, bool& out)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    const HRESULT hr = HmFromVariant(value, flag);
    out = flag != VARIANT_FALSE;
    return hr;
}

HRESULT FromVariant(const CHmDispVariant& value, int32_t& out) { return HmFromVariant(value, out); }

HRESULT FromVariant(const CHmDispVariant& value, CHmString& out)
{
    QString text;
    const HRESULT hr = HmFromVariant(value, text);
    out = CHmString(text);
    return hr;
}

namespace {

// The cast yields null when the host services are not there or do not own variables. Both cases
// end in NoVariables().
CHmSavedSysVarsOwner* Variables()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? dynamic_cast<CHmSavedSysVarsOwner*>(services->GetHostAppServices()) : nullptr;
}

HRESULT NoVariables()
{
    HmSetErrorText(QStringLiteral("The application variables are not there."));
    return E_FAIL;
}

// A variable's value as a number; false for a text or another kind.
bool AsNumber(const CHmSysVarValue& value, int64_t& number)
{
    // The number is 64 bits wide so that each kind fits, including an OdUInt32 above 2147483647.
    // When no kind matches, the output is left unchanged.
    if (const bool* flag = std::get_if<bool>(&value))
        number = *flag ? 1 : 0;
    else if (const OdInt8* small = std::get_if<OdInt8>(&value))
        number = *small;
    else if (const OdInt16* shortValue = std::get_if<OdInt16>(&value))
        number = *shortValue;
    else if (const OdInt32* longValue = std::get_if<OdInt32>(&value))
        number = *longValue;
    else if (const OdUInt32* unsignedValue = std::get_if<OdUInt32>(&value))
        number = *unsignedValue;
    else
        return false;
    return true;
}

// Writes a number to a variable in the variable's own type. A number the
// type cannot hold is refused before the variable sees it, never cut to fit.
HRESULT WriteNumber(CHmSavedSysVarsOwner& variables, HmSysVarId id, int64_t number)
{
    // The current value is read only to learn which type the variable holds, because the new value
    // must be stored in the same alternative.
    const CHmSysVarValue current = variables.GetSysVar(id);
    CHmSysVarValue next;
    if (std::holds_alternative<bool>(current)) {
        next = number != 0;
    } else if (std::holds_alternative<OdInt16>(current)) {
        // For a 16-bit variable 32767 is stored and 32768 is refused with "32768 is out of
        // range."; a plain cast would have turned it into -32768.
        if (number < std::numeric_limits<OdInt16>::min() || number > std::numeric_limits<OdInt16>::max()) {
            HmSetErrorText(QStringLiteral("%1 is out of range.").arg(number));
            return E_INVALIDARG;
        }
        next = OdInt16(number);
    } else if (std::holds_alternative<OdInt32>(current)) {
        next = OdInt32(number);
    } else {
        return E_FAIL;
    }
    variables.SetSysVar(id, next);
    return S_OK;
}

// Reads a variable's number, hands it to change and writes the result back.
HRESULT ChangeNumber(HmSysVarId id, const std::function<int64_t(int64_t)>& change)
{
    // Reading, changing and writing happen in one guarded body. A variable that holds text fails
    // at AsNumber, before change is called, and nothing is written.
    return Guarded([&] {
        CHmSavedSysVarsOwner* variables = Variables();
        int64_t number = 0;
        if (!variables)
            return NoVariables();
        if (!AsNumber(variables->GetSysVar(id), number))
            return E_FAIL;
        return WriteNumber(*variables, id, change(number));
    });
}

HRESULT ReadNumber(HmSysVarId id, int64_t& number)
{
    return Guarded([&] {
        CHmSavedSysVarsOwner* variables = Variables();
        if (!variables)
            return NoVariables();
        return AsNumber(variables->GetSysVar(id), number) ? S_OK : E_FAIL;
    });
}

} // namespace

void Variable(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, VariableKind kind)
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [id, kind](CHmDispatch&, CHmDispVariant& result) {
        return Guarded([&] {
            CHmSavedSysVarsOwner* variables = Variables();
            if (!variables)
                return NoVariables();
            const CHmSysVarValue value = variables->GetSysVar(id);
            int64_t number = 0;
            // The type the variable holds decides first: text is returned as text whatever the
            // row's kind is. The kind matters only for numbers, where it chooses between a Boolean
            // and an integer.
            if (const OdString* text = std::get_if<OdString>(&value))
                result = CHmDispVariant::String(text->qString());
            else if (!AsNumber(value, number))
                return E_FAIL;
            else if (kind == kFlag)
                result = CHmDispVariant::Bool(number != 0);
            else
                result = CHmDispVariant::I4(int32_t(number));
            return S_OK;
        });
    };
    member.put = [id, kind](CHmDispatch&, const CHmDispVariant& value) {
        // Text takes its own path because ChangeNumber works on numbers only. It is written
        // straight to the variable, and a refusal thrown by SetSysVar is caught by Guarded.
        if (kind == kText) {
            QString text;
            const HRESULT hr = HmFromVariant(value, text);
            if (HmFailed(hr))
                return hr;
            return Guarded([&] {
                CHmSavedSysVarsOwner* variables = Variables();
                if (!variables)
                    return NoVariables();
                variables->SetSysVar(id, OdString(text));
                return S_OK;
            });
        }
        int32_t number = 0;
        HRESULT hr = S_OK;
        if (kind == kFlag) {
            bool flag = false;
            hr = FromVariant(value, flag);
            number = flag ? 1 : 0;
        } else {
            hr = HmFromVariant(value, number);
        }
        if (HmFailed(hr))
            return hr;
        // The old number is ignored, yet the put still goes through ChangeNumber, so the
        // variable's own type and the range check in WriteNumber apply.
        return ChangeNumber(id, [number](int64_t) { return number; });
    };
}

namespace {

// One bit of a variable: read as a Boolean, or as a mode number 1 or 0; a
// put sets it for true (for a mode, an odd number) and clears it otherwise.
void BitMember(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int bit, bool mode)
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [id, bit, mode](CHmDispatch&, CHmDispVariant& result) {
        int64_t number = 0;
        const HRESULT hr = ReadNumber(id, number);
        if (HmSucceeded(hr))
            result = mode ? CHmDispVariant::I4((number & bit) ? 1 : 0) : CHmDispVariant::Bool((number & bit) != 0);
        return hr;
    };
    member.put = [id, bit, mode](CHmDispatch&, const CHmDispVariant& value) {
        bool on = false;
        int32_t given = 0;
        const HRESULT hr = mode ? HmFromVariant(value, given) : FromVariant(value, on);
        if (HmFailed(hr))
            return hr;
        // Only the lowest bit of the given number counts, so 1, 3 and -1 switch the mode on, and 0
        // and 2 switch it off.
        if (mode)
            on = (given & 1) != 0;
        // The bit is widened before it is inverted, so the mask covers all 64 bits of the number.
        // With 35 stored, setting bit 4 gives 39 and clearing bit 32 gives 3.
        return ChangeNumber(id, [on, bit](int64_t number) { return on ? (number | bit) : (number & ~int64_t(bit)); });
    };
}

} // namespace

void VariableBit(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int bit)
{
    BitMember(table, name, dispid, id, bit, false);
}

void VariableModeBit(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int bit)
{
    BitMember(table, name, dispid, id, bit, true);
}

// Treats the variable as one switch: any non-zero number reads as True, and a put overwrites the
// whole number. Where single bits must survive, VariableBit is the maker to use.
void VariableWhole(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int onValue)
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [id](CHmDispatch&, CHmDispVariant& result) {
        int64_t number = 0;
        const HRESULT hr = ReadNumber(id, number);
        if (HmSucceeded(hr))
            result = CHmDispVariant::Bool(number != 0);
        return hr;
    };
    member.put = [id, onValue](CHmDispatch&, const CHmDispVariant& value) {
        bool on = false;
        const HRESULT hr = FromVariant(value, on);
        if (HmFailed(hr))
            return hr;
        // With onValue 11 and 27 stored, putting True leaves 11 and putting False leaves 0; the
        // old number plays no part.
        return ChangeNumber(id, [on, onValue](int64_t) { return on ? onValue : 0; });
    };
}

CHmString CleanFolder(const CHmString& value)
{
    QString path = value.qstring();
    // An empty folder stays empty. Without this return the slash added below would turn it into
    // "/", the root.
    if (path.isEmpty())
        return value;
    // Backslashes are replaced first because cleanPath takes them for separators only on Windows.
    // cleanPath also drops a trailing slash, which is why one is added afterwards:
    // "C:\Work\..\Templates\" becomes "C:/Templates/". A bare root keeps its slash and does not
    // get a second.
    path = QDir::cleanPath(path.replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return CHmString(path);
}

namespace {

// Runs body on the current profile's files; E_FAIL with words without one.
HRESULT WithFiles(const std::function<HRESULT(CHmSystemFiles&)>& body)
{
    // Reaches the files anew on each call. A profile without a files object is answered like a
    // missing profile, so the body can rely on its reference.
    return Guarded([&] {
        CHmProfile* profile = ActiveProfile();
        CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        return files ? body(*files) : NoProfile();
    });
}

} // namespace

void FileText(CHmMemberTable& table, const char* name, int32_t dispid, FileGetter getter, FileSetter setter,
              CHmString (*clean)(const CHmString&))
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [getter](CHmDispatch&, CHmDispVariant& result) {
        return WithFiles([&](CHmSystemFiles& files) {
            result = CHmDispVariant::String((files.*getter)().qstring());
            return S_OK;
        });
    };
    // A null setter ends the row here with a getter only, so the put below never calls through a
    // null member pointer.
    if (!setter)
        return;
    // The text is converted before the profile is looked up, and the cleaning function, if there
    // is one, is applied only on the way in.
    member.put = [setter, clean](CHmDispatch&, const CHmDispVariant& value) {
        CHmString text;
        const HRESULT hr = FromVariant(value, text);
        if (HmFailed(hr))
            return hr;
        return WithFiles([&](CHmSystemFiles& files) {
            (files.*setter)(clean ? clean(text) : text);
            return S_OK;
        });
    };
}

void FileList(CHmMemberTable& table, const char* name, int32_t dispid, ListGetter getter, ListSetter setter)
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [getter](CHmDispatch&, CHmDispVariant& result) {
        return WithFiles([&](CHmSystemFiles& files) {
            // The folders are joined in their stored order with semicolons and no spaces, so two
            // entries read as "C:/A;C:/B" and an empty list as an empty text.
            QStringList folders;
            for (const CHmString& folder : (files.*getter)())
                folders << folder.qstring();
            result = CHmDispVariant::String(folders.join(QLatin1Char(';')));
            return S_OK;
        });
    };
    member.put = [setter](CHmDispatch&, const CHmDispVariant& value) {
        QString text;
        const HRESULT hr = HmFromVariant(value, text);
        if (HmFailed(hr))
            return hr;
        // Each folder between the separators is one entry; empty ones are
        // no folder.
        std::vector<CHmString> folders;
        // Skipping empty parts removes "", and the trimmed test removes parts made only of spaces:
        // " C:/A ;; ;C:/B" gives the two entries "C:/A" and "C:/B". An empty text gives no
        // entries, and the setter is still called, with an empty list.
        for (const QString& folder : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!folder.trimmed().isEmpty())
                folders.push_back(CHmString(folder.trimmed()));
        return WithFiles([&](CHmSystemFiles& files) {
            (files.*setter)(folders);
            return S_OK;
        });
    };
}

} // namespace HmPreferencesStores
