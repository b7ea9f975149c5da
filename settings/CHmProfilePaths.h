#pragma once

// Where profiles live: a folder per profile below the per-user "Profiles"
// folder, each holding "profile.xml" and its reference copy
// "profile_copy.xml"; the fixed profile's "profile_fixed.xml" and
// "profile_fixed_copy.xml" lie in the Profiles folder itself.

#include "kernel/CHmString.h"

// Kinds of settings stores, by where their files live.
enum CHmSettingsLocation
{
    kProfilesLocation = 0, // the Profiles folder
    kUserDataLocation = 1  // the per-user data folder itself (version.xml, ...)
};

// The Profiles folder (kind 0) or the per-user data folder (kind 1), in
// native separators; empty when it does not exist and may not, or cannot, be
// created.
CHmString GetProfilesFolder(int locationKind, bool create);

// The folder name of a profile: its display name with \ / : * ? " < > |
// replaced by "_", and leading dots too, so that no name reaches outside the
// Profiles folder or hides its folder.
CHmString MakeProfileFolderName(const CHmString& displayName);

// The profile file of a folder name (the fixed profile's for an empty one),
// or its reference copy. The folders are created; the file is not. Empty when
// a folder cannot be had.
CHmString GetProfileFilePath(int locationKind, const CHmString& folderName, bool copy);
