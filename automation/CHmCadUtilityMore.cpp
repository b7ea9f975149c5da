// The Utility's typed arrays and entity picks.

#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadUtility.h"
#include "automation/HmUserRequest.h"
#include "dispatch/HmPointConversion.h"
#include "drawing/OdDbDatabase.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"

#include <QCoreApplication>

namespace {

// Looks the text up under the context CHmCadUtility, so translations of these messages have to be
// filed under that name. A text without a translation comes back as it stands here.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCadUtility", text);
}

// The two PickEntity codes that GetEntity tells apart. Any other code, such as the -5001 that
// HmRunUserRequest returns when the request did not run, ends as E_FAIL.
constexpr int kPicked = 5100;
constexpr int kCancelled = -5002;

// PICKAUTO is 0 while the pick waits: a click beside every entity misses
// instead of starting a window. Its value comes back on every way out.
struct NoAutoWindow
{
    // Member initialisers run before the constructor body, so the old value is read before the 0
    // is written over it.
    int saved = HmInputAppInt(u"PICKAUTO", 1);
    NoAutoWindow() { HmInputSetAppInt(u"PICKAUTO", 0); }
    ~NoAutoWindow() { HmInputSetAppInt(u"PICKAUTO", saved); }
};

// Packs values of different kinds into one VT_VARIANT array filled from index 0, so that an object
// and a point array can travel side by side.
CHmDispVariant Variants(const std::vector<CHmDispVariant>& values)
{
    auto array = CHmSafeArray::Vector(VT_VARIANT, uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->PutElement(int32_t(i), values[i]);
    return CHmDispVariant::Array(array);
}

} // namespace

// ---- typed arrays -------------------------------------------------------------------------

HRESULT CHmCadUtility::CreateTypedArray(int32_t type, const CHmDispArgs& values, CHmDispVariant* array)
{
    // The drawing is not used, but Bound still gives an unbound Utility the same E_FAIL here as in
    // the other members.
    return Bound([&](OdDbDatabase&) {
        if (!array || values.empty())
            return HmCadRefuse(E_INVALIDARG, Tr("CreateTypedArray needs the values of the array."));
        if (type != VT_I2 && type != VT_BOOL && type != VT_I4 && type != VT_R4 && type != VT_R8)
            return HmCadRefuse(E_INVALIDARG,
                               Tr("%1 is no array type (2 short, 3 long, 4 single, 5 double, 11 Boolean).").arg(type));
        // One array given stands for its elements.
        std::vector<CHmDispVariant> elements = values;
        // The array is tested as well as the type bit; without one, the value stays the single
        // element and PutElement decides about it. The new array counts from 0 whatever the bounds
        // of the given one.
        if (values.size() == 1 && (values[0].Type() & VT_ARRAY) && values[0].ArrayValue())
            elements = values[0].ArrayValue()->Elements();
        auto typed = CHmSafeArray::Vector(uint16_t(type), uint32_t(elements.size()));
        for (size_t i = 0; i < elements.size(); ++i) {
            // The array is handed out only after the loop, so a value that does not fit leaves the
            // caller's result unchanged. The message counts from 0: a bad third value is reported
            // as value 2.
            const HRESULT hr = typed->PutElement(int32_t(i), elements[i]);
            if (HmFailed(hr))
                return HmCadRefuse(hr, Tr("Value %1 of the array does not fit its type %2.").arg(i).arg(type));
        }
        *array = CHmDispVariant::Array(typed);
        return S_OK;
    });
}

// ---- picks --------------------------------------------------------------------------------

HRESULT CHmCadUtility::GetEntity(const CHmDispVariant& prompt, CHmDispVariant* picked)
{
    return Bound([&](OdDbDatabase& database) {
        // An absent prompt gets the default text below; any other value that is no text is refused
        // before the user is asked.
        if (!prompt.IsAbsent() && prompt.Type() != VT_BSTR)
            return E_INVALIDARG;
        CHmUserIO* input = m_document->GetHmUserIO();
        if (!input)
            return E_FAIL;
        const QString text = prompt.Type() == VT_BSTR ? prompt.Text() : Tr("Select object: ");
        CHmUserIO::PickedEntity entity;
        // The pick fills entity through the captured reference. NoAutoWindow lives inside the
        // request, so PICKAUTO has its old value again before the result is looked at.
        const int code = HmRunUserRequest(m_document, [&] {
            NoAutoWindow noWindow;
            return input->PickEntity(CHmString(text), false, entity);
        });
        // Cancelling is tested first; otherwise it would fall under the general E_FAIL of the next
        // test.
        if (code == kCancelled)
            return HmCadRefuse(E_ABORT, Tr("The input was cancelled."));
        if (code != kPicked || entity.id.isNull())
            return HmCadRefuse(E_FAIL, Tr("No object was picked."));
        CHmDispVariant point;
        Point3dToVariant(point, entity.point);
        const std::vector<CHmDispVariant> answer{CHmDispVariant::Object(CHmCadDatabase::Of(&database)->ObjectFor(entity.id).get()),
                                           point};
        *picked = Variants(answer);
        return S_OK;
    });
}

// ---- the members --------------------------------------------------------------------------

void CHmCadUtility::AddMoreMembers(CHmMemberTable& members)
{
    typedef CHmCadUtility U;
    // The values of CreateTypedArray come one argument each; a client's
    // call holds at most this many.
    constexpr int kMostValues = 1024;
    CHmMemberTableBuilder<U> b(members);
    // At least two arguments, the type and one value; at most 1025, the type and kMostValues
    // values.
    b.Method("CreateTypedArray", 19, 2, 1 + kMostValues, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        int32_t type = 0;
        const HRESULT hr = HmFromVariant(args[0], type);
        if (HmFailed(hr))
            return hr;
        // The arguments left out are padded in as missing ones.
        size_t given = args.size();
        // With the type and two values given, the padding is cut until given is 3 and the two
        // values are passed on. The type itself is never cut, so the range below cannot run
        // backwards. Only trailing missing arguments go; one between two values stays and is left
        // to PutElement.
        while (given > 1 && args[given - 1].Type() == VT_ERROR)
            --given;
        return self.CreateTypedArray(type, CHmDispArgs(args.begin() + 1, args.begin() + long(given)), &result);
    });
    // args[0] can be read although the prompt is optional: a prompt left out is padded in as a
    // missing argument, which GetEntity takes as absent.
    b.Method("GetEntity", 20, 0, 1, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        return self.GetEntity(args[0], &result);
    });
    // Declared by the interface, not offered by this program.
    for (const auto& unbuilt : {std::make_pair("GetSubEntity", 22), std::make_pair("IsURL", 23),
                                std::make_pair("GetRemoteFile", 24), std::make_pair("PutRemoteFile", 25),
                                std::make_pair("IsRemoteFile", 26), std::make_pair("LaunchBrowserDialog", 27)})
        b.NotImplemented(unbuilt.first, unbuilt.second, kHmInvokeMethod, 8);
}
