/*
 * Follows a drop from the file name to the command request it produces. The extension gives the
 * kind, the kind decides which window accepts the drag, and the request carries the command and
 * the path as a chain of items. Geometry drags take another route: their request carries a token,
 * which leads back to the drag data only while the live drag object exists.
 */
#include "ui/CHmDropFiles.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Flattens a request so that it can be compared in one step: text items appear as they are, others
// as their type number in angle brackets. A null request gives an empty list.
QStringList Items(const OdResBufPtr& request)
{
    QStringList items;
    for (OdResBuf* item = request.get(); item; item = item->next().get())
        items << (item->restype() == OdResBuf::kRtString ? item->getString().qString()
                                                        : QStringLiteral("<%1>").arg(item->restype()));
    return items;
}

// Creates an empty file, since the windows refuse a path that does not exist. The file is closed
// when the QFile goes out of scope.
QString MakeFile(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

} // namespace

// Only the part after the last dot counts, so plan.dxf.bak is no drawing. A name without a dot is
// taken whole, which makes plain dxf a drawing.
TEST(DropFiles, TheKindFollowsTheLastDotInAnyCase)
{
    const struct
    {
        const char* name;
        HmDrop::FileKind kind;
    } cases[] = {
        {"Plan.DWG", HmDrop::FileKind::kDrawing}, {"a.b.dxf", HmDrop::FileKind::kDrawing},
        {"tool.LSP", HmDrop::FileKind::kLisp},    {"run.scr", HmDrop::FileKind::kScript},
        {"macro.mcr", HmDrop::FileKind::kScript}, {"site.dgn", HmDrop::FileKind::kNone},
        {"photo.JPEG", HmDrop::FileKind::kImage}, {"notes.txt", HmDrop::FileKind::kNone},
        {"dxf", HmDrop::FileKind::kDrawing},      {"plan.dxf.bak", HmDrop::FileKind::kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HmDrop::KindOfName(QString::fromLatin1(c.name)), c.kind) << c.name;
}

// One suitable file is enough to accept a mixed drag. Images are accepted by the document window
// alone, and a web address is refused even when it ends in dxf.
TEST(DropFiles, TheMainWindowTakesOnlyWhatItsDropHandles)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("drops"));
    const QUrl drawing = QUrl::fromLocalFile(MakeFile(folder, QStringLiteral("plan.dxf")));
    const QUrl image = QUrl::fromLocalFile(MakeFile(folder, QStringLiteral("photo.png")));
    const QUrl text = QUrl::fromLocalFile(MakeFile(folder, QStringLiteral("notes.txt")));
    const QUrl missing = QUrl::fromLocalFile(folder + QStringLiteral("/gone.dxf"));
    EXPECT_TRUE(HmDrop::MainWindowAccepts({text, drawing}));
    EXPECT_FALSE(HmDrop::MainWindowAccepts({image}));
    EXPECT_FALSE(HmDrop::MainWindowAccepts({missing}));
    EXPECT_TRUE(HmDrop::DocumentWindowAccepts({image}));
    EXPECT_TRUE(HmDrop::DocumentWindowAccepts({text, drawing}));
    EXPECT_FALSE(HmDrop::DocumentWindowAccepts({text}));
    // Nothing here reads DGN files, so a drag of one is refused.
    EXPECT_FALSE(HmDrop::DocumentWindowAccepts({QUrl::fromLocalFile(MakeFile(folder, QStringLiteral("site.dgn")))}));
    EXPECT_FALSE(HmDrop::DocumentWindowAccepts({QUrl(QStringLiteral("https://example.org/a.dxf"))}));
}

// Drawings, scripts and images give two items, the command and the path. A Lisp file gives a
// single expression with the path inside it and a line end.
TEST(DropFiles, EachKindBecomesItsCommandWithTheAbsolutePath)
{
    EXPECT_EQ(Items(HmDrop::FileDropRequest(QStringLiteral("/d/Plan.DWG"))),
              QStringList({QStringLiteral("_-INSERTBLOCK"), QStringLiteral("/d/Plan.DWG")}));
    EXPECT_EQ(Items(HmDrop::FileDropRequest(QStringLiteral("/d/run.mcr"))),
              QStringList({QStringLiteral("_LOADSCRIPT"), QStringLiteral("/d/run.mcr")}));
    EXPECT_EQ(Items(HmDrop::FileDropRequest(QStringLiteral("/d/a.gif"))),
              QStringList({QStringLiteral("_-ATTACHIMAGE"), QStringLiteral("/d/a.gif")}));
    EXPECT_EQ(Items(HmDrop::FileDropRequest(QStringLiteral("/d/tool.lsp"))),
              QStringList({QStringLiteral("(LOAD \"/d/tool.lsp\")\n")}));
}

TEST(DropFiles, APathCannotLeaveTheLispString)
{
    // A name with a quote would otherwise end the string and run the rest.
    EXPECT_EQ(HmDrop::LispLoadExpression(QStringLiteral("/d/x\") (command \"_ERASE\" \"all\") (\".lsp")),
              QStringLiteral("(LOAD \"/d/x\\\") (command \\\"_ERASE\\\" \\\"all\\\") (\\\".lsp\")\n"));
    // A backslash is the escape sign inside a Lisp string, so the one in the path has to be
    // doubled.
    EXPECT_EQ(HmDrop::LispLoadExpression(QStringLiteral("/d/a\\b.lsp")), QStringLiteral("(LOAD \"/d/a\\\\b.lsp\")\n"));
}

TEST(DropFiles, AGeometryDropNamesItsDragByATokenThatLivesAsLongAsTheDrop)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("._dropgeometry"));
    EXPECT_TRUE(HmDrop::IsGeometryDrag(data.get()));
    // Declared outside the block so that the token can still be looked up after the live drag has
    // ended.
    QString token;
    {
        const HmDrop::CHmLiveDrag live(data.get());
        token = live.Token();
        // Copy and link are both offered here, and the request names COPY.
        OdResBufPtr request = HmDrop::GeometryDropRequest(QStringLiteral("/tmp/XXXXXX.dwg"), OdGePoint3d(1, 2, 0),
                                                          Qt::CopyAction | Qt::LinkAction, token);
        const QStringList items = Items(request);
        ASSERT_EQ(items.size(), 5);
        EXPECT_EQ(items[0], QStringLiteral("._DROPGEOMETRY "));
        EXPECT_EQ(items[2], QStringLiteral("<5009>"));
        EXPECT_EQ(items[3], QStringLiteral("COPY"));
        // The token travels with a space in front, and FindDrag has to accept it in that form.
        EXPECT_EQ(items[4], QLatin1Char(' ') + token);
        EXPECT_FALSE(items[4].contains(QStringLiteral("0x"))) << "no address crosses as text";
        EXPECT_EQ(HmDrop::FindDrag(items[4]), data.get());
    }
    // The mime data still exists here, so it is the end of the live drag that makes the token
    // unknown.
    EXPECT_EQ(HmDrop::FindDrag(token), nullptr);
    EXPECT_EQ(HmDrop::FindDrag(QStringLiteral("DRAG999999")), nullptr);
}
