#pragma once

// One add-on application known to the program: a LISP file, an add-on DLL of
// the add-on programming interface or a module of the drawing library. The
// registry (CHmApplications.h) owns every record; reference counting does
// nothing on them.

#include "drawing/OdRxObject.h"
#include "kernel/CHmString.h"

#include <vector>

class CHmDocument;
class CHmSettings;

class CHmAppInfo : public OdRxObject
{
public:
    enum Type
    {
        kTypeNone = 0,
        kTypeListed = 1, // made only by callers that set the type; never loaded
        kTypeLisp = 2,
        kTypeDll = 4,
        kTypeTx = 8
    };
    // Bits of the reasons an application is loaded for.
    enum Reason
    {
        kReasonProxy = 1,
        kReasonStartup = 2,
        kReasonCommand = 4,
        kReasonLoad = 8,
        kReasonDisable = 16,
        kReasonTransparent = 32
    };
    enum LoadState
    {
        kNotLoaded = 1,
        kLoaded = 2,
        kLoadFailed = 4
    };

    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    virtual int GetReasons() const = 0;
    virtual void SetReasons(int reasons) = 0;
    virtual CHmString GetFileName() const = 0;
    virtual void SetFileName(const CHmString& fileName) = 0;
    virtual CHmString GetName() const = 0;
    virtual void SetName(const CHmString& name) = 0;
    virtual CHmString GetDescription() const = 0;
    virtual void SetDescription(const CHmString& description) = 0;
    // Kept for callers; the registry does not use it.
    virtual void SetFlag(bool flag) = 0;
    virtual bool GetFlag() const = 0;
    // Reads and writes the record below an item group of a settings store.
    virtual void LoadFromSettings(CHmSettings* settings, const CHmString& itemGroup) = 0;
    virtual void SaveToSettings(CHmSettings* settings, const CHmString& itemGroup) = 0;
    // Three lists kept whole for callers; the registry neither fills nor saves them.
    virtual void SetListB(const std::vector<CHmString>& list) = 0;
    virtual void GetListB(std::vector<CHmString>& list) const = 0;
    virtual void SetListC(const std::vector<CHmString>& list) = 0;
    virtual void GetListC(std::vector<CHmString>& list) const = 0;
    virtual void SetListA(const std::vector<CHmString>& list) = 0;
    virtual void GetListA(std::vector<CHmString>& list) const = 0;
    // One of LoadState.
    virtual int GetLoadState() const = 0;
    virtual void SetLoadState(int state) = 0;
    // Loads into / unloads from the document (null: the process); false on failure.
    virtual bool Load(CHmDocument* document) = 0;
    virtual bool Unload(CHmDocument* document) = 0;
};
