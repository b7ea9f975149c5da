// Icons of command definitions: where they are looked for, what a name found
// in a profile folder becomes, the stand-in for a missing one; and the shipped
// customization, whose every reference and icon must resolve.

#include "CustomizationTestSupport.h"

#include "ui/customization/CHmUIImpl.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CustomizationTest;

namespace {

const QString kShipped = QStringLiteral(ORLIX_SHIPPED_DEFAULTS);

QByteArray Svg()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" "
           "height=\"16\" fill=\"red\"/></svg>\n";
}

class IconTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root = OrlixTest::MakeFolder(QStringLiteral("icons"));
        for (const char* folder : {"custom", "support", "partial", "shipped"})
            QDir(root).mkpath(QLatin1String(folder));
        WriteFile(root + QStringLiteral("/custom"), QStringLiteral("custom.svg"), Svg());
        WriteFile(root + QStringLiteral("/support"), QStringLiteral("support.svg"), Svg());
        WriteFile(root + QStringLiteral("/support"), QStringLiteral("custom.svg"), Svg());
        WriteFile(root + QStringLiteral("/partial"), QStringLiteral("beside.svg"), Svg());
        WriteFile(root + QStringLiteral("/shipped"), QStringLiteral("shipped.svg"), Svg());
        WriteFile(root + QStringLiteral("/shipped"), QStringLiteral("missing.svg"), Svg());
        WriteFile(root + QStringLiteral("/partial"), QStringLiteral("not-an-image.svg"), "plain text");

        CHmUIStartupFiles files;
        files.shippedIconFolder = root + QStringLiteral("/shipped");
        CHmUIHost host;
        host.customIconFolder = [this] { return root + QStringLiteral("/custom/"); };
        host.supportFolders = [this] { return QStringList {root + QStringLiteral("/nowhere/"), root + QStringLiteral("/support/")}; };
        ui.SetHost(host);
        ui.Initialize(files);
        group = ui.NewGroup(QStringLiteral("Partial"), root + QStringLiteral("/partial/part.xml"));
    }

    CHmUIDefinitionPtr Definition(const QString& small, const QString& large = QString())
    {
        CHmUIDefinitionPtr definition = ui.NewDefinition(QStringLiteral("ID_%1").arg(++count));
        definition->SetSmallIcon(small, QString());
        definition->SetIcon(large, QString());
        group->GetDefinitions().Add(definition);
        return definition;
    }

    QString root;
    CHmUIImpl ui;
    std::unique_ptr<CHmUIGroupImpl> group;
    int count = 0;
};

TEST_F(IconTest, NamesAreLookedForInTheProfileFoldersThenBesideTheFileThenShipped)
{
    struct Case
    {
        const char* name;
        bool found;
        QString storedName; // the name the definition keeps afterwards
    };
    const Case cases[] = {
        // The custom icon folder comes before the support folders.
        {"custom.svg", true, QDir::cleanPath(root + QStringLiteral("/custom/custom.svg"))},
        {"support.svg", true, QDir::cleanPath(root + QStringLiteral("/support/support.svg"))},
        {"~beside.svg", true, root + QStringLiteral("/partial/beside.svg")},
        // Shipped icons keep their bare names, so the file stays portable.
        {"shipped.svg", true, QStringLiteral("shipped.svg")},
        {"absent.svg", false, QStringLiteral("absent.svg")},
        {"~not-an-image.svg", false, QStringLiteral("~not-an-image.svg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHmUIDefinitionPtr definition = Definition(QLatin1String(c.name));
        EXPECT_EQ(!definition->GetSmallIcon().isNull(), c.found);
        EXPECT_EQ(definition->GetSmallIconName(), c.storedName);
        // A name that is not found is a stand-in on screen, never an empty space.
        EXPECT_FALSE(definition->GetDisplayIcon(false).isNull());
    }

    // A name that is a file is used as it is.
    const QString absolute = root + QStringLiteral("/partial/beside.svg");
    EXPECT_FALSE(Definition(absolute)->GetSmallIcon().isNull());
    // No icon names: no icon, not even the stand-in.
    EXPECT_TRUE(Definition(QString())->GetDisplayIcon(true).isNull());
}

TEST_F(IconTest, OneIconStandsInForTheOther)
{
    CHmUIDefinitionPtr largeOnly = Definition(QString(), QStringLiteral("custom.svg"));
    // The small lookup alone does not load the large icon...
    EXPECT_TRUE(largeOnly->GetSmallIcon().isNull());
    // ...the display icon asks for it.
    EXPECT_FALSE(largeOnly->GetDisplayIcon(false).isNull());
    EXPECT_FALSE(largeOnly->GetSmallIcon().isNull());

    // Renaming an icon forgets the one loaded.
    CHmUIDefinitionPtr renamed = Definition(QStringLiteral("custom.svg"));
    ASSERT_FALSE(renamed->GetSmallIcon().isNull());
    renamed->SetSmallIcon(QStringLiteral("absent.svg"), QString());
    EXPECT_TRUE(renamed->GetSmallIcon().isNull());
}

TEST_F(IconTest, IconsComeFromAResourceFileFoundInTheCustomFolder)
{
    const QString resource = QStringLiteral(ORLIX_TEST_ICON_RESOURCE);
    ASSERT_TRUE(QFile::copy(resource, root + QStringLiteral("/custom/icons.rcc")));
    CHmUIDefinitionPtr definition = Definition(QString());
    definition->SetSmallIcon(QStringLiteral(":/test-icons/line.svg"), QStringLiteral("icons.rcc"));
    EXPECT_FALSE(definition->GetSmallIcon().isNull());
    EXPECT_EQ(definition->GetSmallIconName(), QStringLiteral(":/test-icons/line.svg"));
    // A resource that is not there is looked for once and leaves no icon.
    CHmUIDefinitionPtr missing = Definition(QString());
    missing->SetSmallIcon(QStringLiteral(":/elsewhere/x.svg"), QStringLiteral("absent.rcc"));
    EXPECT_TRUE(missing->GetSmallIcon().isNull());
}

TEST_F(IconTest, ADefinitionThatOutlivesItsGroupForgetsIt)
{
    CHmUIDefinitionPtr kept = Definition(QStringLiteral("~beside.svg"));
    auto item = ui.NewMenuItem();
    group->GetMenus().Append(item);
    group.reset();
    EXPECT_FALSE(kept->GetGroup());
    EXPECT_FALSE(item->GetGroup());
    // Without its group the name cannot be placed beside a file.
    EXPECT_TRUE(kept->GetSmallIcon().isNull());
    EXPECT_TRUE(kept->RequiresDocument());
}

TEST(ShippedCustomization, EveryReferenceAndIconResolves)
{
    for (const QString& file : {QStringLiteral("/UI/english/orlix.xml"), QStringLiteral("/StartupMenu/english/menu.xml")}) {
        SCOPED_TRACE(file.toStdString());
        ReportCatcher reports;
        CHmUIImpl ui;
        CHmUIStartupFiles files;
        files.shippedIconFolder = kShipped + QStringLiteral("/Icons");
        ui.Initialize(files);
        auto group = ui.NewGroup(QString(), kShipped + file);
        ASSERT_TRUE(group->LoadXmlFile(kShipped + file));
        EXPECT_TRUE(reports.messages.isEmpty());
        ASSERT_GT(group->GetDefinitions().GetCount(), 0);
        for (const CHmUIDefinitionPtr& definition : group->GetDefinitions().Items()) {
            SCOPED_TRACE(definition->GetId().toStdString());
            EXPECT_FALSE(definition->GetSmallIcon().isNull());
            EXPECT_FALSE(definition->GetLargeIcon().isNull());
        }
        const std::function<void(const CHmUIMenuItemImpl&)> checkMenu = [&checkMenu](const CHmUIMenuItemImpl& item) {
            EXPECT_TRUE(item.GetDefinitionReference().isEmpty() || item.GetDefinition()) << item.GetUid().toStdString();
            for (const auto& sub : item.GetSubItems().Items())
                checkMenu(*sub);
        };
        for (const auto& menu : group->GetMenus().Items())
            checkMenu(*menu);
        for (const auto& toolbar : group->GetToolbars().Items())
            for (const auto& button : toolbar->GetSubItems().Items())
                EXPECT_TRUE(button->IsSeparator() || button->GetDefinition()) << button->GetUid().toStdString();
        for (const auto& key : group->GetAccelerators().Items())
            EXPECT_TRUE(key->GetDefinition()) << key->GetUid().toStdString();
    }
}

} // namespace
