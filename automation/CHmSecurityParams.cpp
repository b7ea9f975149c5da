/*
 * Gives automation clients a record of protection settings and a layer state object whose members
 * are declared but not built. Each property of the record is a getter and a setter bound to one
 * field, so what a client sets goes straight into the object's own record. A save then takes a
 * copy of that record through TakeRecord, which also empties the password in the object.
 * HmRegisterDocumentClasses enters both classes in the class table, and it has to run before a
 * client can create them by name.
 */
#include "automation/CHmSecurityParams.h"

#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadDocumentDrawing.h"

namespace {

// The RC4 provider of the crypt service with the longest key it offers.
constexpr OdUInt32 kProviderTypeRsaFull = 1;
constexpr const char16_t* kStrongestProvider = u"Microsoft Enhanced Cryptographic Provider v1.0";
constexpr OdUInt32 kStrongestKeyLength = 128;

// One property of the record: a 32-bit number or a text.
template <class Field>
void AddProperty(CHmMemberTable& table, const char* name, int32_t dispid, Field OdSecurityParams::*field)
{
    // The pointer to member is captured by value, so both accessors stay usable after this
    // function returns. The field's type chooses between text and number at compile time.
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [field](CHmDispatch& object, CHmDispVariant& result) {
        // The cast is unchecked. It holds because this table is handed out by
        // CHmSecurityParams::Members, so the object behind it is of that class.
        const Field& value = static_cast<CHmSecurityParams&>(object).Record().*field;
        if constexpr (std::is_same<Field, OdString>::value)
            result = CHmDispVariant::String(value.qString());
        else
            result = CHmDispVariant::I4(int32_t(value));
        return S_OK;
    };
    member.put = [field](CHmDispatch& object, const CHmDispVariant& value) {
        Field& stored = static_cast<CHmSecurityParams&>(object).Record().*field;
        if constexpr (std::is_same<Field, OdString>::value) {
            // Converted into a local first: a value that does not convert returns its failure and
            // leaves the stored field as it was. The number branch below does the same.
            QString text;
            const HRESULT hr = HmFromVariant(value, text);
            if (HmSucceeded(hr))
                stored = OdString(text);
            return hr;
        } else {
            int32_t number = 0;
            const HRESULT hr = HmFromVariant(value, number);
            if (HmSucceeded(hr))
                stored = Field(number);
            return hr;
        }
    };
}

// The factory the class table calls for a class T. Without a place for the result it returns
// E_POINTER and creates nothing.
template <class T>
HRESULT Create(CHmDispatchPtr* out)
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr(new T);
    return S_OK;
}

} // namespace

// Only the provider, the algorithm and the key length are set here. The flags, password and
// signature fields start as the record's own type leaves them, until the client sets them.
CHmSecurityParams::CHmSecurityParams()
{
    m_record.providerType = kProviderTypeRsaFull;
    m_record.providerName = OdString(kStrongestProvider);
    m_record.algorithmId = OdSecurityParams::kAlgorithmRc4;
    m_record.keyLength = kStrongestKeyLength;
}

CHmSecurityParams::~CHmSecurityParams()
{
    m_record.password = OdString();
}

// The copy has to be made before the password is emptied, or the save would get none. The other
// settings stay, so a second call returns the same record with an empty password, and the client
// must set Password again before another protected save.
OdSecurityParams CHmSecurityParams::TakeRecord()
{
    OdSecurityParams record = m_record;
    m_record.password = OdString();
    return record;
}

// The table is built at the first call and shared by all objects of the class, which is why the
// accessors receive the object as an argument and keep no state of their own. The dispids 1 to 11
// are what clients call by, so a new property needs a new number.
const CHmMemberTable& CHmSecurityParams::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadSecurityParams"));
        AddProperty(members, "Action", 1, &OdSecurityParams::flags);
        AddProperty(members, "Password", 2, &OdSecurityParams::password);
        AddProperty(members, "ProviderType", 3, &OdSecurityParams::providerType);
        AddProperty(members, "ProviderName", 4, &OdSecurityParams::providerName);
        AddProperty(members, "Algorithm", 5, &OdSecurityParams::algorithmId);
        AddProperty(members, "KeyLength", 6, &OdSecurityParams::keyLength);
        AddProperty(members, "Subject", 7, &OdSecurityParams::certSubject);
        AddProperty(members, "Issuer", 8, &OdSecurityParams::certIssuer);
        AddProperty(members, "SerialNumber", 9, &OdSecurityParams::certSerialNumber);
        AddProperty(members, "Comment", 10, &OdSecurityParams::comment);
        AddProperty(members, "TimeServer", 11, &OdSecurityParams::timeServer);
        return members;
    }();
    return table;
}

// The members are entered although none is built, so a client that looks one up by name finds it
// and gets E_NOTIMPL from the call, not an unknown name.
const CHmMemberTable& CHmLayerStateManager::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadLayerStateManager"));
        CHmMemberTableBuilder<CHmLayerStateManager> b(members);
        b.NotImplemented("SetDatabase", 1610743808, kHmInvokeMethod, 1)
            .NotImplemented("Mask", 1610743809, kHmInvokeGet | kHmInvokePut | kHmInvokeMethod, 2)
            .NotImplemented("Save", 1610743811, kHmInvokeMethod, 2)
            .NotImplemented("Restore", 1610743812, kHmInvokeMethod, 1)
            .NotImplemented("Delete", 1610743813, kHmInvokeMethod, 1)
            .NotImplemented("Rename", 1610743814, kHmInvokeMethod, 2)
            .NotImplemented("Import", 1610743815, kHmInvokeMethod, 1)
            .NotImplemented("Export", 1610743816, kHmInvokeMethod, 2);
        return members;
    }();
    return table;
}

// With the one prefix this enters four names: each class once plainly and once with the suffix
// .3.8. Both names of a class lead to the same factory, so a client gets the same kind of object
// from either.
void HmRegisterDocumentClasses()
{
    CHmClassTable& classes = CHmClassTable::Instance();
    for (const char* prefix : {kHmOwnProgIdPrefix}) {
        const QString security = QStringLiteral("%1.CadSecurityParams").arg(QLatin1String(prefix));
        const QString layers = QStringLiteral("%1.CadLayerStateManager").arg(QLatin1String(prefix));
        for (const QString& suffix : {QString(), QStringLiteral(".3.8")}) {
            classes.Register(security + suffix, &Create<CHmSecurityParams>);
            classes.Register(layers + suffix, &Create<CHmLayerStateManager>);
        }
    }
}
