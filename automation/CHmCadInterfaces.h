/*
 * Declares the calls that automation clients can make on the program, its collection of drawings
 * and a single drawing, plus the numbers of the application's events. A call reports success or
 * failure as an HRESULT and hands its answer back through a trailing pointer, with objects
 * travelling as CHmDispatchPtr. The interfaces hold no state; an implementing class derives from
 * one and fills in the pure virtual functions. CHmCadApplication's get_MenuGroups and get_MenuBar
 * are two such bodies.
 */
#pragma once

// The automation interfaces of the Application, its Documents collection and
// each Document, as C++ classes over the dispatch object model. Each
// interface's member table maps its members' names and dispatch identifiers
// to these functions; the classes in this folder implement them.

#include "dispatch/CHmDispatch.h"

class ICadApplication : public CHmDispatch
{
public:
    // Not pure, unlike the functions below: the member table belongs to the interface, and an
    // implementing class inherits it.
    const CHmMemberTable& Members() const override;

    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    // VARIANT_BOOL is a 16-bit value whose true is -1 (VARIANT_TRUE), not 1, so test it against
    // VARIANT_FALSE rather than comparing it with C++ true.
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT get_Caption(QString* caption) = 0;
    virtual HRESULT get_Application(CHmDispatchPtr* application) = 0;
    virtual HRESULT get_ActiveDocument(CHmDispatchPtr* document) = 0;
    virtual HRESULT put_ActiveDocument(CHmDispatchPtr document) = 0;
    virtual HRESULT get_FullName(QString* name) = 0;
    virtual HRESULT get_Height(int32_t* height) = 0;
    virtual HRESULT put_Height(int32_t height) = 0;
    virtual HRESULT get_WindowLeft(int32_t* left) = 0;
    virtual HRESULT put_WindowLeft(int32_t left) = 0;
    virtual HRESULT get_Path(QString* path) = 0;
    virtual HRESULT get_WindowTop(int32_t* top) = 0;
    virtual HRESULT put_WindowTop(int32_t top) = 0;
    virtual HRESULT get_Version(QString* version) = 0;
    virtual HRESULT get_Width(int32_t* width) = 0;
    virtual HRESULT put_Width(int32_t width) = 0;
    virtual HRESULT ListArx(CHmDispVariant* names) = 0;
    virtual HRESULT LoadArx(QString name) = 0;
    virtual HRESULT GetInterfaceObject(QString progId, CHmDispatchPtr* object) = 0;
    virtual HRESULT UnloadArx(QString name) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT Quit() = 0;
    virtual HRESULT get_Documents(CHmDispatchPtr* documents) = 0;
    virtual HRESULT get_WindowState(int32_t* state) = 0;
    virtual HRESULT put_WindowState(int32_t state) = 0;
    // A window handle is pointer-sized but leaves here as 32 bits. Windows keeps only 32
    // significant bits in a handle, so the narrowing loses nothing on a 64-bit build.
    virtual HRESULT get_HWND(int32_t* handle) = 0;
    virtual HRESULT get_Preferences(CHmDispatchPtr* preferences) = 0;
    virtual HRESULT get_MenuGroups(CHmDispatchPtr* groups) = 0;
    virtual HRESULT get_MenuBar(CHmDispatchPtr* bar) = 0;
};

// The window states of the window members.
enum AcWindowState : int32_t
{
    // The states cross the interface as plain int32_t, so the type stops no value outside 1 to 3,
    // and a zeroed variable is none of these states.
    acNorm = 1,
    acMin = 2,
    acMax = 3
};

// The events of _DCadApplicationEvents, by dispatch identifier.
enum CHmCadApplicationEvent : int32_t
{
    // These numbers are dispatch identifiers, so they are part of the contract with event sinks
    // and must not be renumbered. They skip 23: left to count on from 22, kEventLispCancelled
    // would become 23 instead of 24.
    kEventBeginLisp = 15,
    kEventEndLisp = 16,
    kEventBeginCommand = 17,
    kEventEndCommand = 18,
    kEventBeginSave = 19,
    kEventEndSave = 20,
    kEventBeginOpen = 21,
    kEventEndOpen = 22,
    kEventLispCancelled = 24
};
// The event interface's members (every event it declares, raised or not).
const CHmMemberTable& HmCadApplicationEvents();

class ICadDocuments : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override;

    virtual HRESULT Item(CHmDispVariant index, CHmDispatchPtr* document) = 0;
    // The double underscore is the get_ prefix followed by the member name _NewEnum, which COM
    // clients ask for when they run a For Each loop.
    virtual HRESULT get__NewEnum(CHmDispatchPtr* enumerator) = 0;
    virtual HRESULT get_Count(int32_t* count) = 0;
    virtual HRESULT get_Application(CHmDispatchPtr* application) = 0;
    virtual HRESULT Add(CHmDispVariant templateName, CHmDispatchPtr* document) = 0;
    virtual HRESULT Open(QString name, CHmDispVariant readOnly, CHmDispVariant password,
                         CHmDispatchPtr* document) = 0;
    virtual HRESULT Close() = 0;
};

class ICadDocument : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override;

    virtual HRESULT get_Application(CHmDispatchPtr* application) = 0;
    virtual HRESULT get_Active(VARIANT_BOOL* active) = 0;
    virtual HRESULT Activate() = 0;
    virtual HRESULT Open(QString fullName, CHmDispVariant password, CHmDispatchPtr* document) = 0;
    virtual HRESULT New(QString templateFileName, CHmDispatchPtr* document) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
    virtual HRESULT get_Saved(VARIANT_BOOL* saved) = 0;
    virtual HRESULT get_FullName(QString* name) = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT get_Path(QString* path) = 0;
    virtual HRESULT get_HWND(int32_t* handle) = 0;
    virtual HRESULT get_WindowTitle(QString* title) = 0;
    virtual HRESULT get_WindowState(int32_t* state) = 0;
    virtual HRESULT put_WindowState(int32_t state) = 0;
    virtual HRESULT get_Width(int32_t* width) = 0;
    virtual HRESULT put_Width(int32_t width) = 0;
    virtual HRESULT get_Height(int32_t* height) = 0;
    virtual HRESULT put_Height(int32_t height) = 0;
    virtual HRESULT get_Database(CHmDispatchPtr* database) = 0;
    // The drawing's database object, to which the database members are
    // handed on.
    virtual HRESULT GetDatabaseObject(CHmDispatchPtr* database) = 0;
};
