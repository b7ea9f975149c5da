#pragma once

// The row makers of the Preferences pages: each adds one property to a page's
// member table, reaching its store anew on every call.

#include "dispatch/CHmDispatch.h"
#include "dispatch/HmResult.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmRecentFiles.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/HmSysVarId.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace HmPreferencesStores {

// The Application property every page and collection has (and the Parent
// of a collection the Application hands out).
void AddApplication(CHmMemberTable& table, int32_t dispid = 0x60020000, const char* name = "Application");
// An object its owner makes on first request and keeps.
HRESULT KeptObject(CHmDispatchPtr& kept, HRESULT (*create)(CHmDispatchPtr*), CHmDispatchPtr* out);
// The element a collection's Item picks: the one at a position from 0, or,
// for an index that is no number, the first whose name equals it exactly;
// E_INVALIDARG with words when there is none.
template <class T, class NameOf>
HRESULT PickItem(const CHmDispVariant& index, const std::vector<T>& items, NameOf nameOf, T& found)
{
    CHmDispVariant position;
    if (HmSucceeded(index.ChangeType(position, VT_I4))) {
        if (position.Integer() >= 0 && position.Integer() < int64_t(items.size()))
            found = items[size_t(position.Integer())];
    } else {
        QString name;
        const HRESULT hr = HmFromVariant(index, name);
        if (HmFailed(hr))
            return hr;
        for (const T& item : items)
            if (!found && nameOf(*item) == name)
                found = item;
    }
    if (found)
        return S_OK;
    HmSetErrorText(QStringLiteral("Nothing is there at that position or under that name."));
    return E_INVALIDARG;
}

// The current profile; null while the program has none.
CHmProfile* ActiveProfile();
// E_FAIL with words for a call made while no profile is current.
HRESULT NoProfile();
// Runs a member's body; a drawing-library error becomes E_FAIL with its
// description.
HRESULT Guarded(const std::function<HRESULT()>& body);

// The preference page of the current profile that a page getter names.
template <class Page>
Page* CurrentPage();

template <> inline CHmPreferencesDisplay* CurrentPage() { return ActiveProfile()->GetPreferences()->GetDisplay(); }
template <> inline CHmPreferencesDrafting* CurrentPage() { return ActiveProfile()->GetPreferences()->GetDrafting(); }
template <> inline CHmPreferencesOpenSave* CurrentPage() { return ActiveProfile()->GetPreferences()->GetOpenSave(); }
template <> inline CHmPreferencesOutput* CurrentPage() { return ActiveProfile()->GetPreferences()->GetOutput(); }
template <> inline CHmPreferencesSelection* CurrentPage() { return ActiveProfile()->GetPreferences()->GetSelection(); }
template <> inline CHmPreferencesSystem* CurrentPage() { return ActiveProfile()->GetPreferences()->GetSystem(); }
template <> inline CHmPreferencesUser* CurrentPage() { return ActiveProfile()->GetPreferences()->GetUser(); }

// A page value to and from the variant: flags as Booleans (any non-zero
// value is true), numbers as 32-bit integers, texts as strings.
CHmDispVariant ToVariant(bool value);
CHmDispVariant ToVariant(int32_t value);
CHmDispVariant ToVariant(const CHmString& value);
HRESULT FromVariant(const CHmDispVariant& value, bool& out);
HRESULT FromVariant(const CHmDispVariant& value, int32_t& out);
HRESULT FromVariant(const CHmDispVariant& value, CHmString& out);

// A value of a preference page, through its accessor pair.
template <class Page, class V>
void PageValue(CHmMemberTable& table, const char* name, int32_t dispid, V (Page::*getter)() const,
               void (Page::*setter)(const V&))
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [getter](CHmDispatch&, CHmDispVariant& result) {
        return Guarded([&] {
            if (!ActiveProfile() || !ActiveProfile()->GetPreferences())
                return NoProfile();
            result = ToVariant((CurrentPage<Page>()->*getter)());
            return S_OK;
        });
    };
    member.put = [setter](CHmDispatch&, const CHmDispVariant& value) {
        typename std::decay<V>::type converted{};
        const HRESULT hr = FromVariant(value, converted);
        if (HmFailed(hr))
            return hr;
        return Guarded([&] {
            if (!ActiveProfile() || !ActiveProfile()->GetPreferences())
                return NoProfile();
            (CurrentPage<Page>()->*setter)(converted);
            return S_OK;
        });
    };
}

// How an application variable is shown.
enum VariableKind
{
    kFlag,   // a Boolean: written as 1 or 0, read as true for any non-zero value
    kNumber, // a number; one that does not fit a 16-bit variable is refused
    kText
};

void Variable(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, VariableKind kind);
// One bit of a variable, as a Boolean; a put changes that bit only.
void VariableBit(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int bit);
// One bit of a variable as a mode number: an odd number sets it, an even
// one clears it; read as 1 or 0.
void VariableModeBit(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int bit);
// A whole variable as a Boolean: true writes onValue, false 0.
void VariableWhole(CHmMemberTable& table, const char* name, int32_t dispid, HmSysVarId id, int onValue);

// A file or folder of the current profile. A put may clean the value first.
using FileGetter = CHmString (CHmSystemFiles::*)();
using FileSetter = void (CHmSystemFiles::*)(const CHmString&);
CHmString CleanFolder(const CHmString& value);
void FileText(CHmMemberTable& table, const char* name, int32_t dispid, FileGetter getter, FileSetter setter,
              CHmString (*clean)(const CHmString&) = nullptr);
// A list of folders of the current profile, given and taken as one text
// with ";" between the folders.
using ListGetter = std::vector<CHmString> (CHmSystemFiles::*)();
using ListSetter = void (CHmSystemFiles::*)(const std::vector<CHmString>&);
void FileList(CHmMemberTable& table, const char* name, int32_t dispid, ListGetter getter, ListSetter setter);

} // namespace HmPreferencesStores

// The Profiles page's members.
CHmMemberTable HmProfilesTable();
