#pragma once

// The profile manager: owns the user profiles and the fixed profile that all
// of them share, knows which one is current, and tells its reactors when a
// profile is saved, loaded, reset, left or made current.
//
// Operations by name look the profile up without regard to case. They answer
// with the drawing library's result codes: eOk, or eNotApplicable,
// eInvalidInput, eCantOpenFile, eNoFilename, eNoSuchProfile,
// eProfileIsActive and eProfileNotRemoved for their failures.

#include "drawing/OdResult.h"
#include "kernel/CHmString.h"

#include <vector>

class CHmProfile;
class CHmSettings;

// Notifications of the profile manager. "Current" ones concern the current
// profile, the others any other profile. The name is the profile's display
// name at the time of the call, the settings the profile's store. Every
// notification does nothing unless overridden.
class CHmProfileManagerReactor
{
public:
    virtual ~CHmProfileManagerReactor() = default;

    // The current profile is about to stop being current; its saves came first.
    virtual void ProfileDeactivating(const CHmString& /*name*/) {}
    // A profile has become current; its loads came first.
    virtual void ProfileBecameCurrent(const CHmString& /*name*/) {}
    virtual void CurrentProfilePreReset(const CHmString& /*name*/) {}
    virtual void CurrentProfileReset(const CHmString& /*name*/) {}
    // The current profile and the application variables were saved / loaded.
    virtual void CurrentProfileSaved(const CHmString& /*name*/, CHmSettings* /*settings*/) {}
    virtual void CurrentProfileLoaded(const CHmString& /*name*/, CHmSettings* /*settings*/) {}
    // Every reactor has heard the Saved / Loaded notification before these.
    virtual void CurrentProfileSaveEnded(const CHmString& /*name*/) {}
    virtual void CurrentProfileLoadEnded(const CHmString& /*name*/) {}
    virtual void ProfilePreReset(const CHmString& /*name*/) {}
    virtual void ProfileReset(const CHmString& /*name*/) {}
    virtual void ProfileSaved(const CHmString& /*name*/, CHmSettings* /*settings*/) {}
    virtual void ProfileLoaded(const CHmString& /*name*/, CHmSettings* /*settings*/) {}
    virtual void ProfileSaveEnded(const CHmString& /*name*/) {}
    virtual void ProfileLoadEnded(const CHmString& /*name*/) {}
};

class CHmProfileManager
{
public:
    virtual ~CHmProfileManager() = default;

    // Replaces names by the display names of the profiles, in list order;
    // returns their number.
    virtual int GetAllProfileNames(std::vector<CHmString>& names) = 0;
    // Saves the profile, then copies its file to the target.
    virtual OdResult ExportProfile(const CHmString& name, const CHmString& targetFile) = 0;
    // Makes the profile of that name (new or existing, never the current one)
    // from a file that ExportProfile wrote. Without path information the
    // file's support paths and current workspace are left out.
    virtual OdResult ImportProfile(const CHmString& name, const CHmString& sourceFile,
                                   const CHmString& description, bool includePathInfo) = 0;
    // Removes a profile that is not current, with its files.
    virtual OdResult DeleteProfile(const CHmString& name) = 0;
    // Takes the profile back to its reference copy.
    virtual OdResult ResetProfile(const CHmString& name) = 0;
    virtual OdResult SetActiveProfile(const CHmString& name) = 0;
    // Borrowed; null before Initialize and after Uninitialize.
    virtual CHmProfile* GetActiveProfile() = 0;
    virtual CHmProfile* GetFixedProfile() = 0;
    // Null when no profile has that name.
    virtual CHmProfile* FindProfile(const CHmString& name) = 0;
    // Makes the profile newName (new or existing) a copy of sourceName.
    virtual OdResult CopyProfile(const CHmString& newName, const CHmString& sourceName,
                                 const CHmString& description) = 0;
    virtual OdResult RenameProfile(const CHmString& newName, const CHmString& oldName,
                                   const CHmString& description) = 0;
    virtual OdResult SaveProfile(const CHmString& name) = 0;
    // Reactors are not owned and are told in the order they were added. One
    // may remove itself, or another, while it is being told.
    virtual void AddReactor(CHmProfileManagerReactor* reactor) = 0;
    virtual void RemoveReactor(CHmProfileManagerReactor* reactor) = 0;
    // Saves the current profile and makes this one (a listed profile, or
    // null for none) current, loading it.
    virtual OdResult ActivateProfile(CHmProfile* profile) = 0;
    // Finds, seeds or upgrades the profiles of the per-user data, loads them
    // and makes one current. Once, at start-up.
    virtual void Initialize() = 0;
    // Saves every profile and releases them. Once, at shutdown.
    virtual void Uninitialize() = 0;
};
