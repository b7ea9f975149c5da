// The save commands: _SAVEAS gives a drawing its file and name, _QSAVE writes
// it again with a backup of the file it replaces; refusals write nothing.

#include "AppTestSupport.h"
#include "NamedPipe.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/HmCommandExecution.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <QWidget>

#include <sys/stat.h>

#include <vector>

namespace {

// The number of lines in the model space of a DXF file as another reader
// sees it, or -1 with the reader's output when it cannot read the file.
int LinesReadByEzdxf(const QString& python, const QString& path, QString& output)
{
    static const char kScript[] = "import sys, ezdxf\n"
                                  "doc = ezdxf.readfile(sys.argv[1])\n"
                                  "print(len(doc.modelspace().query('LINE')))\n";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(kScript), path});
    if (!process.waitForFinished(120000))
        return -1;
    output = QString::fromUtf8(process.readAll());
    bool ok = false;
    const int count = output.trimmed().toInt(&ok);
    return process.exitCode() == 0 && ok ? count : -1;
}

// The files in the folder but the program's claims on the drawings it has
// open ("<name>.lock").
QStringList FilesIn(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
    return files;
}

class SaveCommands : public AppTest::ServicesWithDocument
{
protected:
    SaveCommands() : ServicesWithDocument(u"SAVETESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        folder = OrlixTest::MakeFolder(QStringLiteral("save-commands"));
        // A change to the drawing that a script can make.
        AddCommand(u"_ADDLINE", u"ADDLINE", [this] { AddLine(); });
        OpenNewDrawing();
    }

    void AddLine()
    {
        OdDbDatabase* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
        ASSERT_NE(db, nullptr);
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(10, 20, 0));
        modelSpace->appendOdDbEntity(line);
    }

    // Runs the command with the answers; false when the run reported an error.
    bool Run(const char16_t* command, const QString& answer = QString())
    {
        OdResBufPtr result;
        if (answer.isNull())
            ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, command, OdResBuf::kRtNone);
        else
            ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, command, OdResBuf::kRtString,
                               reinterpret_cast<const OdChar*>(answer.utf16()), OdResBuf::kRtNone);
        return !HmIsErrorResult(result.get());
    }

    QString Output() const { return frame->commandWindow.output; }

    // Runs the lines as a script file in the folder; false when the run
    // reported an error.
    bool RunScript(const QString& lines)
    {
        const QString script = folder + QStringLiteral("/save.scr");
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(lines.toUtf8());
        file.close();
        return Run(u"_LOADSCRIPT", script);
    }

    QString folder;
};

TEST_F(SaveCommands, ScriptSavesAsThenQuickSavesWithTheOldDrawingAsBackup)
{
    EXPECT_FALSE(database->IsTitled());
    // The name holds a character that the command window would take as markup.
    const QString path = folder + QStringLiteral("/plan&co.dxf");
    const QString backup = folder + QStringLiteral("/plan&co.bak");
    ASSERT_TRUE(RunScript("_SAVEAS " + path + "\n_ADDLINE\n_QSAVE\n"));

    EXPECT_TRUE(messages.requests.empty());
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("plan&co.bak"), QStringLiteral("plan&co.dxf"),
                                            QStringLiteral("save.scr")}));
    // The document carries the new name.
    EXPECT_TRUE(database->IsTitled());
    EXPECT_EQ(QDir::cleanPath(document->GetFileName().qstring()), QDir::cleanPath(path));
    CHmFileData* facts = database->GetHmFileData();
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->GetFileType(), int(CHmFileData::kDxf));
    // Its window shows the new name once the command has ended.
    QWidget* window = document->GetDocumentWindowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("plan&co"))) << window->windowTitle().toStdString();
    EXPECT_FALSE(facts->IsReadOnly());
    EXPECT_TRUE(Output().contains(QStringLiteral("plan&amp;co.dxf"))) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("plan&co"))) << Output().toStdString();

    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    QString output;
    EXPECT_EQ(LinesReadByEzdxf(python, path, output), 1) << output.toStdString();
    // The backup is the file as SAVEAS wrote it, before the line.
    EXPECT_EQ(LinesReadByEzdxf(python, backup, output), 0) << output.toStdString();
}

TEST_F(SaveCommands, QuickSaveOfANeverSavedDrawingTakesAGivenNameInTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const bool ran = Run(u"_QSAVE", QStringLiteral("first"));
    QDir::setCurrent(previous);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(messages.requests.empty());
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("first.dxf")}));
    EXPECT_TRUE(database->IsTitled());
    EXPECT_EQ(QFileInfo(document->GetFileName().qstring()).canonicalFilePath(),
              QFileInfo(folder + QStringLiteral("/first.dxf")).canonicalFilePath());

    EXPECT_EQ(database->getDBMOD(), 0) << "the saved drawing has no changes left to save";

    // Titled now: the next QSAVE takes no name and keeps a backup.
    AddLine();
    EXPECT_NE(database->getDBMOD(), 0);
    ASSERT_TRUE(Run(u"_QSAVE"));
    EXPECT_EQ(database->getDBMOD(), 0);
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("first.bak"), QStringLiteral("first.dxf")}));
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(SaveCommands, QuickSaveLeavesAReadOnlyDrawingAloneAndSaveAsTakesItElsewhere)
{
    const QString path = folder + QStringLiteral("/kept.dxf");
    ASSERT_TRUE(Run(u"_SAVEAS", path));
    QFile::setPermissions(path, QFile::ReadOwner);
    database->GetHmFileData()->SetReadOnly(true);
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    AddLine();
    frame->commandWindow.output.clear();

    // The refusal fails the command, so that a script stops there instead
    // of going on as if the drawing were safe.
    EXPECT_FALSE(Run(u"_QSAVE"));
    EXPECT_TRUE(Output().contains(QStringLiteral("read-only"))) << Output().toStdString();
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("kept.dxf")}));
    const QString after = folder + QStringLiteral("/after.dxf");
    RunScript("_QSAVE\n_SAVEAS " + after + "\n");
    EXPECT_TRUE(Output().contains(QStringLiteral("QSAVE failed. The script stopped."))) << Output().toStdString();
    EXPECT_FALSE(QFile::exists(after)) << "the script went on after the refused save";
    QFile::remove(folder + QStringLiteral("/save.scr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // Under another name the drawing is written and may be written again.
    const QString copy = folder + QStringLiteral("/copy.dxf");
    ASSERT_TRUE(Run(u"_SAVEAS", copy));
    EXPECT_EQ(QDir::cleanPath(document->GetFileName().qstring()), QDir::cleanPath(copy));
    EXPECT_FALSE(database->GetHmFileData()->IsReadOnly());
    EXPECT_TRUE(messages.requests.empty());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SaveCommands, RefusedSavesWriteNothingAndSaySo)
{
    struct Case
    {
        const char* name;
        const char16_t* command;
        QString answer;
        // Told in a message box by the save, else in the command window.
        bool box;
        const char* told;
    };
    const Case cases[] = {
        {"dwg name", u"_SAVEAS", QStringLiteral("/plan.dwg"), true, "DXF only"},
        {"dwg name in capitals", u"_SAVEAS", QStringLiteral("/PLAN.DWG"), true, "DXF only"},
        {"template name", u"_SAVEAS", QStringLiteral("/plan.dwt"), true, "DXF only"},
        {"never saved, no name", u"_QSAVE", QString(), false, "Drawing has not been saved yet"},
        {"never saved, dwg name", u"_QSAVE", QStringLiteral("/plan.dwg"), true, "DXF only"},
    };
    AddLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.requests.clear();
        frame->commandWindow.output.clear();
        Run(c.command, c.answer.isNull() ? QString() : folder + c.answer);

        EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(u' ').toStdString();
        EXPECT_FALSE(database->IsTitled());
        EXPECT_NE(database->getDBMOD(), 0) << "the changes are still to be saved";
        EXPECT_FALSE(document->GetFileName().qstring().startsWith(folder));
        if (c.box) {
            ASSERT_EQ(messages.requests.size(), 1u);
            EXPECT_TRUE(messages.requests.front().text.qstring().contains(QLatin1String(c.told)))
                << messages.requests.front().text.toStdString();
        } else {
            EXPECT_TRUE(messages.requests.empty());
            EXPECT_TRUE(Output().contains(QLatin1String(c.told))) << Output().toStdString();
        }
    }
}

TEST_F(SaveCommands, SaveAsBinaryWritesBinaryDxfAndQuickSaveKeepsTheForm)
{
    const QString path = folder + QStringLiteral("/binary.dxf");
    ASSERT_TRUE(RunScript("_SAVEAS Binary " + path + "\n_ADDLINE\n_QSAVE\n"));
    EXPECT_TRUE(messages.requests.empty());
    EXPECT_EQ(database->GetHmFileData()->GetFileType(), int(CHmFileData::kDxb));
    const QByteArray sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
    for (const QString& name : {path, folder + QStringLiteral("/binary.bak")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(file.read(22) == sentinel) << name.toStdString();
    }

    // Ascii chooses the text form again, under any DXF name.
    const QString text = folder + QStringLiteral("/text.dxf");
    ASSERT_TRUE(RunScript("_SAVEAS Ascii " + text + "\n"));
    EXPECT_EQ(database->GetHmFileData()->GetFileType(), int(CHmFileData::kDxf));
    QFile written(text);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "  0\n");

    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    QString output;
    EXPECT_EQ(LinesReadByEzdxf(python, path, output), 1) << output.toStdString();
}

TEST_F(SaveCommands, TheSaveDialogProposesTheDrawingAndItsFilterChoosesTheForm)
{
    // A shown main window: the file-name request may use the dialog, which
    // is the services' stand-in presenter here.
    frame->show();
    std::vector<CHmFileDialogRequest> asked;
    QStringList answers{folder + QStringLiteral("/dialog.dxf"), folder + QStringLiteral("/again.dxf")};
    int filter = 1;
    services->SetFileDialogPresenter([&](CHmFileDialogRequest& request, bool) {
        asked.push_back(request);
        request.filterIndex = filter;
        return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    });
    const QString untitled = document->GetFileName().qstring();

    // Never saved: QSAVE asks through the save dialog; its second entry is
    // binary DXF.
    AddLine();
    ASSERT_TRUE(Run(u"_QSAVE"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title.qstring(), QStringLiteral("Save Drawing As"));
    EXPECT_EQ(asked[0].fileName.qstring(), untitled);
    EXPECT_EQ(asked[0].filter.qstring(), QStringLiteral("DXF ASCII (*.dxf);;DXF binary (*.dxf)"));
    EXPECT_EQ(database->GetHmFileData()->GetFileType(), int(CHmFileData::kDxb));
    QFile binary(folder + QStringLiteral("/dialog.dxf"));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    EXPECT_TRUE(binary.read(18) == "AutoCAD Binary DXF");

    // SAVEAS proposes the drawing's own name in its own folder; the first
    // entry writes ASCII DXF.
    filter = 0;
    ASSERT_TRUE(Run(u"_SAVEAS"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].fileName.qstring(), folder + QStringLiteral("/dialog.dxf"));
    EXPECT_EQ(asked[1].folder.qstring(), folder);
    QFile text(folder + QStringLiteral("/again.dxf"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.read(4) == "  0\n");

    // Cancelled, the dialog writes nothing and the drawing keeps its name.
    Run(u"_SAVEAS");
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(FilesIn(folder), QStringList({QStringLiteral("again.dxf"), QStringLiteral("dialog.dxf")}));
    EXPECT_EQ(QDir::cleanPath(document->GetFileName().qstring()), folder + QStringLiteral("/again.dxf"));
    EXPECT_TRUE(messages.requests.empty());
}

// A save puts a regular file in its target's place: a named pipe, a folder
// or what a link leads to that is no regular file must not be replaced, and a
// NUL must not cut the name short to reach another file.
TEST_F(SaveCommands, TargetsThatAreNoRegularFilesAreRefused)
{
    const QString pipe = folder + QStringLiteral("/pipe.dxf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub.dxf")));
    ASSERT_TRUE(QFile::link(pipe, folder + QStringLiteral("/link.dxf")));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    struct Case
    {
        const char* what;
        QByteArray name;
        const char* told;
    };
    const Case cases[] = {
        {"named pipe", "pipe.dxf", "not a regular file"},
        {"folder", "sub.dxf", "is a folder"},
        {"link to a named pipe", "link.dxf", "not a regular file"},
        {"name with a NUL", QByteArray("plan\0x.dxf", 10), "NUL"},
    };
    const QString script = OrlixTest::MakeFolder(QStringLiteral("save-targets")) + QStringLiteral("/save.scr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.requests.clear();
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("_SAVEAS " + QFile::encodeName(folder) + "/" + c.name + "\n");
        file.close();
        ASSERT_TRUE(OrlixTest::Bounded(pipe, [&] { Run(u"_LOADSCRIPT", script); }));

        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        EXPECT_EQ(QFileInfo(pipe).isFile(), false);
        EXPECT_FALSE(database->IsTitled());
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_TRUE(messages.requests.front().text.qstring().contains(QLatin1String(c.told)))
            << messages.requests.front().text.toStdString();
    }
    // The pipe is still one.
    struct stat facts {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &facts), 0);
    EXPECT_TRUE(S_ISFIFO(facts.st_mode));
}

} // namespace
