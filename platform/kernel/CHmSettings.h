#pragma once

// A settings store: a tree of groups and keys kept in one file. Groups and
// keys are "/" paths (empty segments are skipped) and are compared without
// regard to case, so "Files/Temp_Path" and "files/temp_path" name the same
// key; the spelling first stored is the one kept.
//
// The typed operations (strings, integers, reals, bytes, ...) are offered by
// the implementation (settings/CHmSettingsImpl.h); this interface holds what
// modules built against the kernel may call.

#include "drawing/OdResBuf.h"
#include "kernel/CHmString.h"

#include <vector>

class CHmSettings
{
public:
    // Kinds of stored values, as GetValueType answers and GetValue expects.
    enum ValueKind
    {
        kNone = 0, // absent, or a type not listed here (bool, lists, ...)
        kInt32 = 1,
        kInt64 = 2,
        kReal = 3,
        kString = 4,
        kBytes = 5
    };

    virtual ~CHmSettings() = default;

    // True when the group exists. A path without "/" names a top-level group;
    // otherwise the last segment is looked up below the rest.
    virtual bool GroupExists(const CHmString& path) = 0;
    // True when the group holds a value under the key.
    virtual bool Contains(const CHmString& group, const CHmString& key) = 0;
    // Names of the group's sub-groups and of its keys.
    virtual std::vector<CHmString> GetChildGroups(const CHmString& group) = 0;
    virtual std::vector<CHmString> GetChildKeys(const CHmString& group) = 0;
    // One of ValueKind.
    virtual int GetValueType(const CHmString& group, const CHmString& key) = 0;
    // The value in a result buffer: 5010 (32-bit integer), 160 (64-bit
    // integer), 5001 (real), 5005 (string) or 310 (bytes). Any other stored
    // type, or none, gives the zero value of the expected kind (a ValueKind),
    // or a 5000 buffer for kNone.
    virtual OdResBufPtr GetValue(const CHmString& group, const CHmString& key, int expectedKind) = 0;
    // Stores the buffer's value by the kind of its type code: text as a
    // string; bool, 8-, 16- and 32-bit integers as an integer; reals and
    // angles as a real; bytes; 64-bit integers. Other kinds (points, names,
    // handles, ids) and a null buffer store nothing.
    virtual void SetValue(const CHmString& group, const CHmString& key, OdResBufPtr value) = 0;
    // Removes group + "/" + key and everything below it. An empty key removes
    // the whole group; an empty group removes a top-level key.
    virtual void RemoveKey(const CHmString& group, const CHmString& key) = 0;
    // Removes every key of the group.
    virtual void RemoveGroup(const CHmString& group) = 0;
    // True when the file holds no key at all.
    virtual bool IsEmpty() = 0;
    // True when the group has a sub-group of that name.
    virtual bool HasChildGroup(const CHmString& group, const CHmString& name) = 0;
};
