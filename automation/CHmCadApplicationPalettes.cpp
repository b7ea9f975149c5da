// The Application's palette members: AddPalette(name, title, area, text)
// adds a palette to the main window showing the text (area 0 floats; 1, 2,
// 4 and 8 dock left, right, top and bottom) or gives a palette the clients
// added a new title and text; RemovePalette(name) takes one of them out. The
// clients' palettes go when the automation server goes.

#include "automation/CHmCadApplicationView.h"

#include "dispatch/CHmDispatch.h"
#include "dispatch/HmResult.h"
#include "ui/CHmAddedPalettes.h"

#include <functional>

namespace {

enum : int32_t
{
    kAddPalette = 1101,
    kRemovePalette = 1102,
};

// The adder every automation client's palette is filed under.
const char kClients = 0;

HRESULT AddPalette(const CHmDispArgs& args)
{
    QString name;
    QString title;
    QString text;
    int32_t area = -1;
    HRESULT hr = HmFromVariant(args[0], name);
    if (HmSucceeded(hr))
        hr = HmFromVariant(args[1], title);
    if (HmSucceeded(hr))
        hr = HmFromVariant(args[2], area);
    if (HmSucceeded(hr))
        hr = HmFromVariant(args[3], text);
    if (HmFailed(hr))
        return hr;
    if (name.trimmed().isEmpty() || !HmAddedPalettes::IsArea(area))
        return E_INVALIDARG;
    return HmAddedPalettes::Add(&kClients, name, title, area, text) ? S_OK : E_FAIL;
}

HRESULT RemovePalette(const CHmDispArgs& args)
{
    QString name;
    const HRESULT hr = HmFromVariant(args[0], name);
    if (HmFailed(hr))
        return hr;
    return HmAddedPalettes::Remove(&kClients, name) ? S_OK : E_INVALIDARG;
}

} // namespace

void HmAddApplicationPaletteMembers(CHmMemberTable& members)
{
    const auto method = [&members](const char* name, int32_t dispid, int required,
                                   std::function<HRESULT(const CHmDispArgs&)> body) {
        CHmMember& member = members.Add(QString::fromLatin1(name), dispid);
        member.requiredArgs = required;
        member.maxArgs = required;
        member.call = [body](CHmDispatch&, const CHmDispArgs& args, CHmDispVariant&) { return body(args); };
    };
    method("AddPalette", kAddPalette, 4, &AddPalette);
    method("RemovePalette", kRemovePalette, 1, &RemovePalette);
}

void HmRemoveClientPalettes()
{
    HmAddedPalettes::RemoveAll(&kClients);
}
