/*
 * Checks which message folder a language number leads to, which modules count as loaded and what
 * happens to the default locale. The fixture puts its own installer in place of the program's, so
 * the lists that HmLoadTranslators hands over are recorded in one shared record instead of taking
 * effect. Each test builds the folders it needs under a program folder before it loads a language.
 */
#include "ui/CHmTranslators.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A translation file with no messages: the format's magic number alone.
void WriteEmptyCatalogue(const QString& path)
{
    static const unsigned char magic[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                          0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(magic), sizeof(magic));
}

// What the installer was given: lists counts the calls over the whole test, while loaded describes
// the latest list alone, one entry per translator in list order.
struct Installed
{
    int lists = 0;
    std::vector<bool> loaded;
};

class Translators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = OrlixTest::MakeFolder(QStringLiteral("program"));
        // A catalogue without messages leaves its translator empty even after a good load, so the
        // file path serves as the second sign that a file was read.
        SetHmTranslatorInstaller([this](CHmTranslatorList list) {
            ++installed.lists;
            installed.loaded.clear();
            for (const auto& translator : list)
                installed.loaded.push_back(!translator->isEmpty() || !translator->filePath().isEmpty());
        });
        before = QLocale();
    }
    void TearDown() override
    {
        // The installer captures this fixture, so it has to go before the fixture does.
        SetHmTranslatorInstaller(nullptr);
        QLocale::setDefault(before);
    }
    // An empty language gives the message folder itself, which the fallback test uses.
    QString Folder(const QString& language)
    {
        const QString folder = program + QStringLiteral("/messages/") + language;
        QDir().mkpath(folder);
        return folder;
    }

    QString program;
    Installed installed;
    QLocale before;
};

} // namespace

TEST_F(Translators, SimplifiedChineseIsReadFromItsTwoLevelFolder)
{
    const QString folder = Folder(QStringLiteral("chinese/simplified"));
    for (const char* module : {"kernel", "commands", "gui", "properties", "qt", "extcommands"})
        WriteEmptyCatalogue(folder + QLatin1Char('/') + QLatin1String(module) + QStringLiteral(".qm"));
    ASSERT_TRUE(HmLoadTranslators(9, program));
    EXPECT_EQ(installed.lists, 1);
    EXPECT_EQ(installed.loaded, std::vector<bool>(6, true));
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
}

TEST_F(Translators, WithoutTheKernelModuleNothingLoadsButAllSixAreInstalled)
{
    const QString folder = Folder(QStringLiteral("german"));
    WriteEmptyCatalogue(folder + QStringLiteral("/gui.qm"));
    ASSERT_TRUE(HmLoadTranslators(1, program));
    // The gui file is there, yet its entry is false as well: the kernel file decides for the whole
    // set.
    EXPECT_EQ(installed.loaded, std::vector<bool>(6, false));
    EXPECT_EQ(QLocale().language(), QLocale::German);
}

TEST_F(Translators, AMissingLanguageFallsBackToTheMessageFolderAndNoFolderChangesNothing)
{
    // Order matters here: this call must come before Folder creates the message folder, since the
    // same number 7 succeeds afterwards.
    EXPECT_FALSE(HmLoadTranslators(7, program)) << "no message folder";
    EXPECT_EQ(installed.lists, 0);
    EXPECT_FALSE(HmLoadTranslators(21, program)) << "no such language";
    EXPECT_FALSE(HmLoadTranslators(-1, program));
    EXPECT_EQ(QLocale().language(), before.language());
    Folder(QString());
    EXPECT_TRUE(HmLoadTranslators(7, program));
    EXPECT_EQ(installed.lists, 1);
}

TEST_F(Translators, LanguageZeroIsTheSystemsOrEnglish)
{
    const int language = HmEffectiveLanguage(0);
    EXPECT_GE(language, 1);
    EXPECT_LE(language, 20);
    if (QLocale::system().language() == QLocale::English || QLocale::system().language() == QLocale::C) {
        EXPECT_EQ(language, 2);
    }
    // A number other than zero is passed through unchanged.
    EXPECT_EQ(HmEffectiveLanguage(5), 5);
}
