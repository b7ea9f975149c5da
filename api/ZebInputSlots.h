/*
 * Declares the free functions through which modules ask for input, write text, and convert units
 * and numbers. They share one shape: the ZebApi handle comes first, then what the caller supplies,
 * then pointers to the caller's own storage for results. Names ending in A take char text and
 * those ending in W take zeb_wchar text, with otherwise matching parameters, so a change to one
 * signature has to be made in its twin too. Slot_TrackInputA and Slot_TrackInputW differ in that
 * they return a list.
 */
#pragma once

// The slots of the operations that ask the user and write to the command
// window (ZebUserInput.cpp, ZebPrompts.cpp), and convert units and format
// numbers (ZebUnitSlots.cpp). The table (ZebTable.cpp) takes
// them by name.

#include "api/include/orlix_addon.h"

#include <QString>

// A forward declaration is enough, since PreparePrompt takes the class only by reference.
class CHmUserIOImpl;

namespace ZebInput {
// The module's text as a request shows it: escaped, its last line set up as
// the prompt.
QString PreparePrompt(const CHmUserIOImpl& io, const QString& given);
} // namespace ZebInput

int Slot_InitGetA(ZebApi api, int flags, const char* keywords);
int Slot_InitGetW(ZebApi api, int flags, const zeb_wchar* keywords);
// As a parameter, base[3] is a plain pointer: the compiler does not check the length, so the
// caller has to supply three doubles. The same goes for the point[3] results, which need room for
// three.
int Slot_GetAngleA(ZebApi api, const double base[3], const char* prompt, double* angle);
int Slot_GetAngleW(ZebApi api, const double base[3], const zeb_wchar* prompt, double* angle);
int Slot_GetCornerA(ZebApi api, const double base[3], const char* prompt, double point[3]);
int Slot_GetCornerW(ZebApi api, const double base[3], const zeb_wchar* prompt, double point[3]);
int Slot_GetDistA(ZebApi api, const double base[3], const char* prompt, double* distance);
int Slot_GetDistW(ZebApi api, const double base[3], const zeb_wchar* prompt, double* distance);
int Slot_GetOrientA(ZebApi api, const double base[3], const char* prompt, double* angle);
int Slot_GetOrientW(ZebApi api, const double base[3], const zeb_wchar* prompt, double* angle);
int Slot_GetPointA(ZebApi api, const double base[3], const char* prompt, double point[3]);
int Slot_GetPointW(ZebApi api, const double base[3], const zeb_wchar* prompt, double point[3]);
int Slot_GetIntA(ZebApi api, const char* prompt, int* value);
int Slot_GetIntW(ZebApi api, const zeb_wchar* prompt, int* value);
// The buffer arrives as a bare pointer, so size is all that tells the function where it ends.
int Slot_GetKwordA(ZebApi api, const char* prompt, char* buffer, int size);
int Slot_GetKwordW(ZebApi api, const zeb_wchar* prompt, zeb_wchar* buffer, int size);
int Slot_GetRealA(ZebApi api, const char* prompt, double* value);
int Slot_GetRealW(ZebApi api, const zeb_wchar* prompt, double* value);
int Slot_GetInputA(ZebApi api, char* buffer, int size);
int Slot_GetInputW(ZebApi api, zeb_wchar* buffer, int size);
int Slot_GetStringA(ZebApi api, int blanks, const char* prompt, char* buffer, int size);
int Slot_GetStringW(ZebApi api, int blanks, const zeb_wchar* prompt, zeb_wchar* buffer, int size);
int Slot_UsrBrk(ZebApi api);

int Slot_PromptA(ZebApi api, const char* text);
int Slot_PromptW(ZebApi api, const zeb_wchar* text);
// The caller starts the va_list and ends it; after the call its value may no longer be read on.
int Slot_PrintfVA(ZebApi api, const char* format, va_list args);
// Arguments after the format are not checked against it by their types, and they arrive promoted:
// a float as double, a short as int.
int Slot_PrintfA(ZebApi api, const char* format, ...);
int Slot_PrintfVW(ZebApi api, const zeb_wchar* format, va_list args);
int Slot_PrintfW(ZebApi api, const zeb_wchar* format, ...);
int Slot_AlertA(ZebApi api, const char* text);
int Slot_AlertW(ZebApi api, const zeb_wchar* text);
void Slot_FailA(ZebApi api, const char* text);
void Slot_FailW(ZebApi api, const zeb_wchar* text);
int Slot_WcMatchA(ZebApi api, const char* text, const char* pattern);
int Slot_WcMatchW(ZebApi api, const zeb_wchar* text, const zeb_wchar* pattern);
int Slot_GetCurrentPoint(ZebApi api, double point[3]);
struct zeb_resbufA* Slot_TrackInputA(ZebApi api, const char* prompt, int value);
struct zeb_resbufW* Slot_TrackInputW(ZebApi api, const zeb_wchar* prompt, int value);
// The kind is a fixed 32-bit integer, so its width does not depend on the compiler a module was
// built with.
int Slot_GrReadA(ZebApi api, int flags, int32_t* kind, struct zeb_resbufA* result, int reserved);
int Slot_GrReadW(ZebApi api, int flags, int32_t* kind, struct zeb_resbufW* result, int reserved);

int Slot_CvUnitA(ZebApi api, double value, const char* from, const char* to, double* result);
int Slot_CvUnitW(ZebApi api, double value, const zeb_wchar* from, const zeb_wchar* to, double* result);
int Slot_AngToSA(ZebApi api, double angle, int unit, int precision, char* buffer, int size);
int Slot_AngToSW(ZebApi api, double angle, int unit, int precision, zeb_wchar* buffer, int size);
int Slot_RToSA(ZebApi api, double value, int unit, int precision, char* buffer, int size);
int Slot_RToSW(ZebApi api, double value, int unit, int precision, zeb_wchar* buffer, int size);
// These go from text to number. The number has its own pointer, which keeps the returned int free
// for the outcome, so 0.0 can be a valid value.
int Slot_AngToFA(ZebApi api, const char* text, int unit, double* angle);
int Slot_AngToFW(ZebApi api, const zeb_wchar* text, int unit, double* angle);
int Slot_DistOfA(ZebApi api, const char* text, int mode, double* value);
int Slot_DistOfW(ZebApi api, const zeb_wchar* text, int mode, double* value);
int Slot_ReadDoubleA(ZebApi api, const char* text, double* value);
int Slot_ReadDoubleW(ZebApi api, const zeb_wchar* text, double* value);
