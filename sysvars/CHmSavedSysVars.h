#pragma once

// The application variables kept per profile, in the group "variables" of the
// profile's settings store: loading them when a profile becomes current and
// saving them back.
//
// Loading walks the saved list of the table (HmSavedSysVars): plain
// variables are written straight into their objects (no notification, no
// undo record), reset ones get their default whatever the store holds, and
// the library's registry variables go through their typed setters, after all
// the others. A stored value that is no value of the variable's type, or that
// the variable's rule refuses, does not stop the load: that one variable takes
// its default and the load reports it; the rest load as stored.
//
// Saving writes every saved plain variable from its object and every
// registry variable through its typed getter; reset and load-only variables
// are not written, and keys the table does not know stay as they are.

#include "sysvars/CHmSysVarHolders.h"
#include "sysvars/HmSysVarTable.h"

#include "kernel/CHmString.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

class CHmSettingsImpl;

// What loading and saving need of the variables' owner (the host services).
class CHmSavedSysVarsOwner
{
public:
    virtual ~CHmSavedSysVarsOwner() = default;

    // The objects plain variables are loaded into and saved from.
    virtual CHmAppSysVars& GetAppSysVars() = 0;
    // The variable's typed setter: judges the value, takes the set path and
    // raises OdError_InvalidSysvarValue when it refuses.
    virtual void SetSysVar(HmSysVarId id, const CHmSysVarValue& value) = 0;
    // The variable's typed getter.
    virtual CHmSysVarValue GetSysVar(HmSysVarId id) const = 0;
    // The settings key of a variable name.
    virtual CHmString MapCommandVariableName(const CHmString& name) const = 0;
};

// One stored value that the load did not take.
struct CHmSavedSysVarProblem
{
    enum Kind
    {
        kMalformed, // no value of the variable's type
        kRefused    // a value of the type that the variable's rule refuses
    };

    OdString name;
    QString stored;
    Kind kind;
};

class CHmSavedSysVars
{
public:
    static const char* const kGroup;     // "variables"
    static const char* const kFirstRun;  // "firstrun"

    explicit CHmSavedSysVars(CHmSavedSysVarsOwner& owner) : m_owner(owner) {}

    // Gives every application variable its value from the store (see above),
    // then, when the store is marked as run for the first time, sets
    // ZMTEMPLATE through its setter to the template of the system locale's
    // measurement system. Returns what it could not take, in load order.
    std::vector<CHmSavedSysVarProblem> Load(CHmSettingsImpl& settings);
    // Writes every saved variable into the store.
    void Save(CHmSettingsImpl& settings);

    // True when the group holds the key "firstrun", which it then removes.
    static bool ReadFirstRunFlag(CHmSettingsImpl& settings);
    // The new-drawing template for a measurement system: the Open/Save page's
    // imperial template ("standard.dwt" when it has none) for the US
    // imperial system, its metric template ("standardiso.dwt") otherwise.
    static OdString ChooseDefaultTemplate(CHmSettingsImpl& settings,
                                          QLocale::MeasurementSystem measurement);

    // The warning for a problem, translated.
    static QString Describe(const CHmSavedSysVarProblem& problem);

private:
    // The stored value under the variable's key, mapped first and then plain;
    // nothing when neither is there.
    std::optional<QVariant> Lookup(CHmSettingsImpl& settings, const CHmSysVarInfo& info) const;
    CHmString SavingKey(const CHmSysVarInfo& info) const;
    void LoadPlain(CHmSettingsImpl& settings, const CHmSysVarInfo& info,
                   std::vector<CHmSavedSysVarProblem>& problems);
    void LoadRegistry(CHmSettingsImpl& settings, const CHmSysVarInfo& info,
                      std::vector<CHmSavedSysVarProblem>& problems);
    void SaveRegistry(CHmSettingsImpl& settings, const CHmSavedSysVar& entry);

    CHmSavedSysVarsOwner& m_owner;
};

// The value of the type that a stored text spells, or nothing. Numbers are
// decimal (blanks around them allowed) and must fit the type; flags are "1",
// "ON" or "TRUE" and "0", "OFF" or "FALSE" in any case; text is any text.
// Points have no saved form.
std::optional<CHmSysVarValue> HmParseSavedSysVar(HmSysVarType type, const QString& text);
