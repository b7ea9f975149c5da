#pragma once

// The recent-files list: at most ten existing drawings, newest first, kept in
// the group "Recent Files" as "File 1", "File 2", ... Only the profile shared
// by all user profiles loads, saves and fills its list.

#include "kernel/CHmRecentFiles.h"

#include <QString>
#include <QStringList>

class CHmSettingsImpl;

class CHmRecentFilesImpl final : public CHmRecentFiles
{
public:
    static constexpr int MaximumCount = 10;

    static QString GetGroupName();
    static QString GetFileKey(int position);

    void Clear() override;
    void Add(const CHmString& path) override;
    std::vector<CHmString> GetFiles() const override;

    // Replaces the list by the stored one, up to the first missing position.
    void Load(CHmSettingsImpl* settings);
    // Rewrites the group, so no key of an earlier, longer list is left behind.
    void Save(CHmSettingsImpl* settings) const;

private:
    QStringList m_files;
};
