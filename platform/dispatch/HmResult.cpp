/*
 * Translates result codes to names and back through one table, and holds one pending error text. A
 * failing member stores the text with HmSetErrorText, and a later HmTakeErrorText returns and
 * empties it; a second set before the take replaces the first.
 */
#include "dispatch/HmResult.h"

namespace {

struct NamedResult
{
    HRESULT code;
    const char* name;
};

const NamedResult kNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {CONNECT_E_NOCONNECTION, "CONNECT_E_NOCONNECTION"},
    {CONNECT_E_ADVISELIMIT, "CONNECT_E_ADVISELIMIT"},
    {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {MK_E_UNAVAILABLE, "MK_E_UNAVAILABLE"},
    {HRESULT(0x80020004u), "DISP_E_PARAMNOTFOUND"},
};

// Members run on the GUI thread only, one at a time.
QString& ErrorText()
{
    static QString text;
    return text;
}

} // namespace

QString HmResultName(HRESULT result)
{
    for (const NamedResult& named : kNames)
        if (named.code == result)
            return QString::fromLatin1(named.name);
    // The cast to unsigned shows a negative code as its eight hex digits. toUpper also raises the
    // x of the prefix, hence the replace: 0x8000ffff becomes HRESULT_0X8000FFFF, then
    // HRESULT_0x8000FFFF.
    return QStringLiteral("HRESULT_0x%1").arg(uint32_t(result), 8, 16, QLatin1Char('0')).toUpper().replace(
        QStringLiteral("HRESULT_0X"), QStringLiteral("HRESULT_0x"));
}

bool HmResultFromName(const QString& name, HRESULT& result)
{
    // Exact, case-sensitive match; the HRESULT_0x form that HmResultName makes for unnamed codes
    // is not read back, and result stays as it was.
    for (const NamedResult& named : kNames)
        if (name == QLatin1String(named.name)) {
            result = named.code;
            return true;
        }
    return false;
}

void HmSetErrorText(const QString& text)
{
    ErrorText() = text;
}

QString HmTakeErrorText()
{
    QString text;
    text.swap(ErrorText());
    return text;
}
