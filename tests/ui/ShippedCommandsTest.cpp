// Every command the shipped interface can call is one the running program
// knows: the macros of the shipped customization files (menus, tool bars,
// right-click menus, keys, double clicks, temporary keys) and the requests
// that drops, keys and menus build in code. The images the shipped
// customization names are there too.

#include "../app/AppTestSupport.h"

#include "command/diesel/HmDiesel.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDocumentManager.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmDropFiles.h"
#include "ui/CHmMainWindow.h"
#include "ui/layouttabs/CHmTabBar.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kShipped = QStringLiteral(ORLIX_SOURCE_DIR "/app/defaults");

const QStringList kShippedFiles = {QStringLiteral("/UI/english/orlix.xml"),
                                   QStringLiteral("/StartupMenu/english/menu.xml")};

const QStringList kPaletteButtonMacros = {QStringLiteral("_PSELECT"), QStringLiteral("'_SMARTSELECT")};

// The commands the windows' own code sends (closing, switching, tool bars,
// customizing, the sheet tabs, scripts given at start-up).
const QStringList kWindowRequests = {
    QStringLiteral("_CLOSE"),     QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_EXIT"),
    QStringLiteral("_TOOLBARS"),  QStringLiteral("_CUSTOMIZE"),         QStringLiteral("_.SHEET_CONTROL"),
    QStringLiteral("_LOADSCRIPT")};

// One run of the program: services and the main window, which register the
// commands as start-up does.
class ShippedCommands : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        window = std::make_unique<CHmMainWindowImpl>();
    }
    void TearDown() override
    {
        services->GetDocumentManager()->CloseAllDocuments();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StartedServices::TearDown();
    }

    std::unique_ptr<CHmMainWindowImpl> window;
};

// Every attribute of the file that holds a macro, with where it stands.
std::vector<std::pair<QString, QString>> MacrosOf(const QString& path)
{
    std::vector<std::pair<QString, QString>> macros;
    QFile file(path);
    QDomDocument xml;
    if (!file.open(QIODevice::ReadOnly) || !xml.setContent(&file)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return macros;
    }
    std::vector<QDomElement> pending {xml.documentElement()};
    while (!pending.empty()) {
        const QDomElement element = pending.back();
        pending.pop_back();
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            pending.push_back(child);
        for (const char* attribute : {"command", "macrodown", "macroup"}) {
            const QString macro = element.attribute(QLatin1String(attribute));
            if (!macro.isEmpty())
                macros.emplace_back(QStringLiteral("%1 %2=\"%3\"")
                                        .arg(element.attribute(QStringLiteral("id"),
                                                               element.attribute(QStringLiteral("uid"))),
                                             QLatin1String(attribute), macro),
                                    macro);
        }
    }
    return macros;
}

// The command a macro starts: a "$M=" macro's DIESEL evaluated first, then
// the cancels, the repeat mark and the menu-echo switch skipped; the first
// word. Empty for a macro that only cancels or enters.
QString CommandOf(QString macro)
{
    if (macro.startsWith(QLatin1String("$M="))) {
        CHmString out;
        EXPECT_TRUE(EvaluateDieselText(nullptr, CHmString(macro.mid(3)), out, true)) << macro.toStdString();
        macro = out.qstring();
    }
    static const QRegularExpression controls(QStringLiteral("^(\\*|\\^C|\\^P)+"));
    macro.remove(controls);
    return macro.section(QRegularExpression(QStringLiteral("[ ;\\n]")), 0, 0);
}

// The command names of a request list: its first item.
QString CommandOf(const OdResBufPtr& request)
{
    return request.isNull() ? QString() : request->getString().qString();
}

bool IsKnown(const QString& command)
{
    return CHmCommandToken(CHmString(command), nullptr).GetCommand();
}

} // namespace

TEST_F(ShippedCommands, EveryMacroOfTheShippedCustomizationNamesAKnownCommand)
{
    int walked = 0;
    for (const QString& name : kShippedFiles) {
        for (const auto& [where, macro] : MacrosOf(kShipped + name)) {
            const QString command = CommandOf(macro);
            if (command.isEmpty())
                continue;
            ++walked;
            EXPECT_TRUE(IsKnown(command)) << name.toStdString() << ": " << where.toStdString() << " calls "
                                          << command.toStdString();
        }
    }
    EXPECT_GT(walked, 30) << "the shipped files hold the menus and tool bars";
}

TEST_F(ShippedCommands, WhatDropsKeysAndMenusBuildInCodeNamesAKnownCommand)
{
    // Drops on a drawing, by kind (a LISP file is loaded by LISP itself).
    for (const char* file : {"/d/plan.dxf", "/d/run.scr", "/d/run.mcr", "/d/photo.png", "/d/photo.JPEG"}) {
        const QString command = CommandOf(HmDrop::FileDropRequest(QString::fromLatin1(file)));
        EXPECT_TRUE(IsKnown(command)) << file << " drops as " << command.toStdString();
    }
    EXPECT_TRUE(IsKnown(CommandOf(HmDrop::GeometryDropRequest(QStringLiteral("/d/a.dxf"), OdGePoint3d(),
                                                              Qt::CopyAction, QStringLiteral("DRAG1")))
                            .trimmed()));
    // Ctrl+Alt+T in a drawing; the sheet tabs' menu; the windows' own requests.
    EXPECT_TRUE(IsKnown(CommandOf(CHmDocumentWindowImpl::StatisticsKeyRequest())));
    EXPECT_TRUE(IsKnown(CommandOf(CHmTabBar::PreviewMacro())));
    for (const QString& command : kWindowRequests + kPaletteButtonMacros)
        EXPECT_TRUE(IsKnown(command)) << command.toStdString();
    // A name nobody registered is not known: the walk can fail.
    EXPECT_FALSE(IsKnown(QStringLiteral("_NOSUCHCOMMAND")));
}

TEST_F(ShippedCommands, EveryImageTheShippedCustomizationNamesIsShipped)
{
    int images = 0;
    for (const QString& name : kShippedFiles) {
        QFile file(kShipped + name);
        QDomDocument xml;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly) && xml.setContent(&file)) << name.toStdString();
        const QDomNodeList definitions = xml.elementsByTagName(QStringLiteral("definition"));
        for (int i = 0; i < definitions.size(); ++i) {
            const QDomElement definition = definitions.at(i).toElement();
            for (const char* attribute : {"iconName", "smallIconName"}) {
                const QString icon = definition.attribute(QLatin1String(attribute));
                if (icon.isEmpty())
                    continue;
                ++images;
                const QString path = kShipped + QStringLiteral("/Icons/") + icon;
                EXPECT_FALSE(QIcon(path).pixmap(16, 16).isNull())
                    << definition.attribute(QStringLiteral("id")).toStdString() << " names " << icon.toStdString();
            }
        }
    }
    EXPECT_GT(images, 30);
}
