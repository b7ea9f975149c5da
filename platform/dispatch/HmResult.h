#pragma once

// Result codes of the automation objects. The names and values are the ones
// automation clients know, so a failure travels as the same number (and, on
// the bus, as an error named after it) whatever side reads it.

#include <QString>

#include <cstdint>

typedef int32_t HRESULT;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_ABORT = HRESULT(0x80004004u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000Fu);
constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = HRESULT(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202u);
constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3u);
constexpr HRESULT MK_E_UNAVAILABLE = HRESULT(0x800401E3u);

inline bool HmSucceeded(HRESULT result) { return result >= 0; }
inline bool HmFailed(HRESULT result) { return result < 0; }

// The code's name ("E_FAIL"), or "HRESULT_0x..." for one without a name here.
QString HmResultName(HRESULT result);
// The code named so; false when the name is unknown.
bool HmResultFromName(const QString& name, HRESULT& result);

// A text that goes with the failure a member is about to answer (which
// drawing stopped a close, for instance). The server hands it to the client
// with the code and clears it; members that fail without a word leave it
// empty.
void HmSetErrorText(const QString& text);
QString HmTakeErrorText();
