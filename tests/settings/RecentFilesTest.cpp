/*
 * Exercises the recent files list on real files: what Add accepts, how entries are ordered and
 * limited, and how Save and Load carry the list through a settings store. Fixture tests create
 * files with Drawing, build paths with Missing and compare the list by file name through Names.
 * The two plain tests at the end cover the key names and which profile sections hand out a list.
 */
#include "PreferencesTestSupport.h"

#include "settings/CHmPreferencesProfileSections.h"
#include "settings/CHmRecentFilesImpl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

using PreferencesTest::StoreFile;

namespace {

class RecentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = OrlixTest::MakeFolder(QStringLiteral("recent"));
    }

    // The path of a drawing that exists.
    QString Drawing(const QString& name) const
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        QFile file(path);
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
        // Opening for writing creates an empty file, which is enough for Add.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }
    // Builds the path without touching the disk, so tests also use it to name a file that Drawing
    // made earlier.
    QString Missing(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    const QString& Folder() const { return m_folder; }

    // The list as the names of its files, newest first.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Cuts off the folder and its slash: with a folder of 9 characters the name starts at
        // index 10. Entries must therefore lie under m_folder.
        for (const CHmString& path : recent.GetFiles())
            names.push_back(path.qstring().mid(m_folder.size() + 1).toStdString());
        return names;
    }

    CHmRecentFilesImpl recent;

private:
    QString m_folder;
};

using NameList = std::vector<std::string>;

} // namespace

TEST_F(RecentFiles, OnlyExistingFilesAreRecorded)
{
    // Three refusals: a path with no file, a folder, and an empty path.
    recent.Add(CHmString(Missing(QStringLiteral("gone.dxf"))));
    recent.Add(CHmString(Folder()));
    recent.Add(CHmString());
    EXPECT_TRUE(recent.GetFiles().empty());

    const QString drawing = Drawing(QStringLiteral("a.dxf"));
    recent.Add(CHmString(drawing));
    QFile::remove(drawing);
    EXPECT_EQ(Names(), NameList({"a.dxf"})) << "an entry whose file went away stays";
}

TEST_F(RecentFiles, TheSameFileByAnyPathIsOneEntryMovedToTheFront)
{
    const QString a = Drawing(QStringLiteral("a.dxf"));
    // Needs a file system that tells letter case apart; elsewhere this would be a.dxf again and
    // the three entries below could not arise.
    Drawing(QStringLiteral("A.dxf"));
    const QString b = Drawing(QStringLiteral("b.dxf"));
    ASSERT_TRUE(QFile::link(b, Missing(QStringLiteral("link.dxf"))));
    // The folder must exist for "sub/../a.dxf" to resolve on disk.
    QDir(Folder()).mkdir(QStringLiteral("sub"));

    recent.Add(CHmString(a));
    recent.Add(CHmString(b));
    recent.Add(CHmString(Missing(QStringLiteral("A.dxf"))));
    EXPECT_EQ(Names(), NameList({"A.dxf", "b.dxf", "a.dxf"})) << "letter case makes another file";

    // Expecting plain "a.dxf" also shows that the entry does not keep the "sub/.." detour.
    recent.Add(CHmString(Folder() + QStringLiteral("/sub/../a.dxf")));
    EXPECT_EQ(Names(), NameList({"a.dxf", "A.dxf", "b.dxf"}));

    // The b.dxf entry goes, but the new one carries the link's name, not its target's.
    recent.Add(CHmString(Missing(QStringLiteral("link.dxf"))));
    EXPECT_EQ(Names(), NameList({"link.dxf", "a.dxf", "A.dxf"})) << "a link to b.dxf replaces it";
}

TEST_F(RecentFiles, TheListKeepsTheTenNewest)
{
    // Eleven additions to a list of ten push out the oldest, 1.dxf.
    for (int i = 1; i <= 11; ++i)
        recent.Add(CHmString(Drawing(QStringLiteral("%1.dxf").arg(i))));
    EXPECT_EQ(Names(), NameList({"11.dxf", "10.dxf", "9.dxf", "8.dxf", "7.dxf", "6.dxf", "5.dxf", "4.dxf", "3.dxf",
                              "2.dxf"}));

    // 5.dxf is already listed, so it only moves: the count stays at ten and 2.dxf is not pushed
    // out.
    recent.Add(CHmString(Missing(QStringLiteral("5.dxf"))));
    EXPECT_EQ(Names(), NameList({"5.dxf", "11.dxf", "10.dxf", "9.dxf", "8.dxf", "7.dxf", "6.dxf", "4.dxf", "3.dxf",
                              "2.dxf"}));

    recent.Clear();
    EXPECT_TRUE(recent.GetFiles().empty());
}

TEST_F(RecentFiles, SaveAndLoadKeepTheOrder)
{
    StoreFile file(QStringLiteral("recent-store"));
    recent.Add(CHmString(Drawing(QStringLiteral("old.dxf"))));
    recent.Add(CHmString(Drawing(QStringLiteral("new.dxf"))));
    recent.Save(&file.Store());

    CHmSettingsImpl& store = file.Reopen();
    EXPECT_EQ(store.GetStringValue(QStringLiteral("Recent Files"), QStringLiteral("File 1")).toStdString(),
              Missing(QStringLiteral("new.dxf")).toStdString());
    const NameList saved = Names();
    // Loads onto a list that is still filled: the result must be two entries, not four. Adding the
    // stored files one by one to the front would also reverse them.
    recent.Load(&store);
    EXPECT_EQ(Names(), saved);
    EXPECT_EQ(Names(), NameList({"new.dxf", "old.dxf"}));
}

TEST_F(RecentFiles, LoadingStopsAtTheFirstGapAndAtTen)
{
    StoreFile file(QStringLiteral("recent-gap"));
    CHmSettingsImpl& store = file.Store();
    const QString group = CHmRecentFilesImpl::GetGroupName();
    // Position 3 is left out, so 4 must not be picked up. No files are created for these paths, so
    // loading must accept entries whose files do not exist.
    for (int position : {1, 2, 4})
        store.SetStringValue(group, CHmRecentFilesImpl::GetFileKey(position), Missing(QString::number(position)));
    recent.Load(&store);
    EXPECT_EQ(Names(), NameList({"1", "2"}));

    // Fills the gap in the same store and goes two past the limit; 11 and 12 must be ignored.
    for (int position = 1; position <= 12; ++position)
        store.SetStringValue(group, CHmRecentFilesImpl::GetFileKey(position), Missing(QString::number(position)));
    recent.Load(&store);
    EXPECT_EQ(Names(), NameList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(RecentFiles, SavingLeavesNoKeyOfAnEarlierLongerList)
{
    StoreFile file(QStringLiteral("recent-stale"));
    const QString group = QStringLiteral("Recent Files");
    for (int i = 1; i <= 5; ++i)
        recent.Add(CHmString(Drawing(QStringLiteral("%1.dxf").arg(i))));
    recent.Save(&file.Store());

    recent.Clear();
    // Add needs an existing file, and the loop above created this one.
    recent.Add(CHmString(Missing(QStringLiteral("2.dxf"))));
    recent.Save(&file.Store());
    CHmSettingsImpl& store = file.Reopen();
    EXPECT_EQ(store.GetStringValue(group, QStringLiteral("File 1")).toStdString(),
              Missing(QStringLiteral("2.dxf")).toStdString());
    // The first save filled File 1 to File 5; the second has one entry, so the other four keys
    // must be gone.
    for (int position = 2; position <= 5; ++position)
        EXPECT_FALSE(store.Contains(group, QStringLiteral("File %1").arg(position))) << position;

    recent.Clear();
    // Saving an empty list must remove the group itself, not just its keys.
    recent.Save(&store);
    CHmSettingsImpl& emptied = file.Reopen();
    EXPECT_FALSE(emptied.GroupExists(group));
}

TEST(RecentFilesKeys, PositionsCountFromOne)
{
    // Spelled out as literals because saved lists are found by these names: changing them would
    // leave earlier lists unread.
    EXPECT_EQ(CHmRecentFilesImpl::GetGroupName().toStdString(), "Recent Files");
    EXPECT_EQ(CHmRecentFilesImpl::GetFileKey(1).toStdString(), "File 1");
    EXPECT_EQ(CHmRecentFilesImpl::GetFileKey(10).toStdString(), "File 10");
}

// The program keeps one list: user profiles hand out none.
TEST(RecentFilesOfProfiles, OnlyTheFixedProfileHandsOutItsList)
{
    CHmPreferencesProfileSections fixed(true);
    CHmPreferencesProfileSections user(false);
    EXPECT_NE(fixed.GetRecentFiles(), nullptr);
    EXPECT_EQ(user.GetRecentFiles(), nullptr);
    // Shows that the null above concerns the recent files alone, not the sections as a whole.
    EXPECT_NE(user.GetPreferences(), nullptr);
}
