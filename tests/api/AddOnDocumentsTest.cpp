// Documents, views, edits, files and menu commands as a module reaches them
// through the table: new drawings from templates (and the message for a
// missing one), Save As to new names, the backup of a save in place, the
// close request by number, erasing a space that one undo gives back, a spline
// fit in one undo step, viewports by number, the file dialog's filter and
// finding files.
#include "AddOnTestSupport.h"

#include "api/ZebDocumentSlots.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbVertex.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class AddOnDocuments : public AddOnTest::Interface
{
protected:
    AddOnDocuments() : Interface(u"ADDON_DOCUMENTS_TESTS") {}

    // Z reinterprets the pointer without copying, so the string behind it must outlive the call.
    // The temporary made by W lasts until the end of the full expression, which covers SaveAsW.
    int SaveAs(const QString& name) { return t.SaveAsW(api, Z(W(name))); }
    static std::u16string W(const QString& text) { return text.toStdU16String(); }
    static const zeb_wchar* Z(const std::u16string& text) { return reinterpret_cast<const zeb_wchar*>(text.c_str()); }

    // Puts a line from (x, 0) to (x, 10) straight into model space, bypassing the module table, so
    // a test can prepare content without relying on the calls it checks.
    OdDbObjectId AddLine(double x)
    {
        OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(x, 0, 0));
        line->setEndPoint(OdGePoint3d(x, 10, 0));
        return space->appendOdDbEntity(line.get());
    }
    // Counts stubs whose object is not erased. An erased entity that is still listed adds nothing,
    // and it counts again once an undo brings it back.
    int LiveEntities()
    {
        OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject().get());
        int count = 0;
        for (OdDbStub* stub : space->entityStubs())
            count += OdDbObjectId(stub).isErased() ? 0 : 1;
        return count;
    }
    // A simple 2-D polyline of four vertices.
    OdDbObjectId AddPolyline()
    {
        OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
        // The polyline joins the space before it gets its vertices. The id is kept so that a test
        // can reopen this same object after a fit, a decurve or an undo.
        const OdDbObjectId id = space->appendOdDbEntity(polyline.get());
        // A zigzag of four points. As control points they make exactly one cubic span, and the
        // second point, (10, 10), is looked for again after decurving.
        const double points[][2] = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
        for (const auto& p : points) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
            vertex->setPosition(OdGePoint3d(p[0], p[1], 0));
            polyline->appendVertex(vertex.get());
        }
        return id;
    }
    void SetAppInt(const char* name, int value)
    {
        GetHmSystemServices()->GetAppVariables()->SetInt(OdString(name), value);
    }

    // Belongs to the fixture, which is built anew for each test, so files of the same name from
    // different tests do not meet. The folder and its contents go when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(AddOnDocuments, SaveAsWritesNewNamesAndRefusesWhatItCannotWrite)
{
    AddLine(0);
    // The extension is recognised in either case and kept as typed, a name without one gets
    // ".dxf", and ".dwg" is refused.
    const struct
    {
        const char* given;
        const char* written; // null: refused, nothing written
    } cases[] = {
        {"plan.dxf", "plan.dxf"},
        {"UPPER.DXF", "UPPER.DXF"},
        {"plain", "plain.dxf"},
        {"drawing.dwg", nullptr},
    };
    for (const auto& c : cases) {
        const QString given = folder.filePath(c.given);
        const int result = SaveAs(given);
        if (c.written) {
            EXPECT_EQ(result, ZEB_RTNORM) << c.given;
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(c.written))) << c.given;
            // A successful save also clears the modified state, so DBMOD must read 0.
            EXPECT_EQ(database->getDBMOD(), 0) << c.given;
        } else {
            EXPECT_EQ(result, ZEB_RTERROR) << c.given;
            EXPECT_FALSE(QFileInfo::exists(given)) << c.given;
        }
    }
}

TEST_F(AddOnDocuments, QSaveKeepsTheReplacedFileAsBakWhenAsked)
{
    const QString name = folder.filePath("site.dxf");
    ASSERT_EQ(SaveAs(name), ZEB_RTNORM);
    QFile first(name);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The bytes are taken before the edit. The backup has to equal them exactly, which shows that
    // it is the replaced file and not a second copy of the new drawing with the line at x = 5.
    const QByteArray before = first.readAll();
    first.close();
    // Must be set before QSave, since it is the save that makes the backup.
    SetAppInt("ISAVEBAK", 1);
    AddLine(5);
    EXPECT_EQ(t.QSave(api), ZEB_RTNORM);
    QFile backup(folder.filePath("site.bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), before);
    EXPECT_EQ(database->getDBMOD(), 0);
}

TEST_F(AddOnDocuments, NewDocumentsComeFromFoundTemplatesOnly)
{
    const int before = manager->GetDocumentCount();
    EXPECT_EQ(t.NewDocumentW(api, nullptr, Z(u"no-such-template.dxf")), ZEB_RTERROR);
    // The count shows that a template that cannot be loaded leaves no half-made document behind.
    EXPECT_EQ(manager->GetDocumentCount(), before);
    EXPECT_TRUE(frame->commandWindow.output.contains("Template \"no-such-template.dxf\" cannot be loaded."))
        << frame->commandWindow.output.toStdString();

    AddLine(0);
    // The current drawing, saved under a full path, serves as the template, so the test needs no
    // installed template file.
    const QString templateFile = folder.filePath("base.dxf");
    ASSERT_EQ(SaveAs(templateFile), ZEB_RTNORM);
    EXPECT_EQ(t.NewDocumentW(api, nullptr, Z(W(templateFile))), ZEB_RTNORM);
    EXPECT_EQ(manager->GetDocumentCount(), before + 1);
    // After a successful call the variable holds the template used. Comparing through QFileInfo
    // lets two spellings of the same path count as equal.
    EXPECT_EQ(QFileInfo(GetHmSystemServices()->GetAppVariables()->GetString(OdString("ZMTEMPLATE")).qstring()),
              QFileInfo(templateFile));
}

TEST_F(AddOnDocuments, CloseAsksTheMainWindowByNumberAndListsCarryNumbers)
{
    ASSERT_EQ(SaveAs(folder.filePath("listed.dxf")), ZEB_RTNORM);
    zeb_resbufW* list = nullptr;
    ASSERT_EQ(t.GetDocumentsW(api, &list), ZEB_RTNORM);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, ZEB_RTSHORT);
    // The list starts with a document's number, and the node after it holds that document's file
    // name.
    EXPECT_EQ(list->resval.rint, document->GetHmNumber());
    ASSERT_NE(list->rbnext, nullptr);
    EXPECT_EQ(QFileInfo(QString::fromUtf16(reinterpret_cast<const char16_t*>(list->rbnext->resval.rstring))),
              QFileInfo(folder.filePath("listed.dxf")));
    // The list belongs to the caller, who must give it back through the table.
    t.RelRbW(api, list);

    struct Catcher : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Type(kHmEventCloseDocument)) {
                auto* custom = static_cast<CHmCustomEvent*>(event);
                document = custom->GetDocument();
                number = custom->GetPayload();
            }
            // Returning false lets the event go on to the frame, so the catcher watches without
            // swallowing the request.
            return false;
        }
        // A marker that is not dereferenced. It tells an event without a document, which stores
        // null, from no event having arrived at all.
        CHmDocument* document = reinterpret_cast<CHmDocument*>(1);
        QVariant number;
    } catcher;
    frame->installEventFilter(&catcher);
    // The call only posts a request: the document is still open afterwards and its number can be
    // read below. Given 0, the event carries this document's number as payload and a null document
    // pointer.
    EXPECT_EQ(t.CloseDocument(api, 0), ZEB_RTNORM);
    // No event loop runs here, so the posted request has to be delivered by hand before the filter
    // is removed; otherwise the catcher would see nothing.
    QCoreApplication::sendPostedEvents(frame.get(), kHmEventCloseDocument);
    frame->removeEventFilter(&catcher);
    EXPECT_EQ(catcher.document, nullptr);
    EXPECT_EQ(catcher.number.toInt(), document->GetHmNumber());
}

TEST_F(AddOnDocuments, ErasingTheSpaceIsOneUndoStepAndKeepsTheHistory)
{
    // Opens a record for the three lines, so that they are not part of whatever was recorded
    // before.
    database->startUndoRecord();
    for (int i = 0; i < 3; ++i)
        AddLine(i);
    // Lets the next table call start an undo step of its own. Were the erase to share the record
    // of the lines, the single undo below would take the lines back as well and leave 0 instead of
    // 3.
    wrapper->ResetUndoFlag();
    EXPECT_EQ(t.EraseActiveSpace(api), ZEB_RTNORM);
    EXPECT_EQ(LiveEntities(), 0);
    database->undo();
    EXPECT_EQ(LiveEntities(), 3);
}

TEST_F(AddOnDocuments, SplineFitMakesACubicPolylineThatOneUndoTakesBack)
{
    const OdDbObjectId id = AddPolyline();
    database->startUndoRecord();
    wrapper->ResetUndoFlag();
    const ZebName name = ZebName{{0, 0}};
    // A name of zeros refers to no entity and must be refused before anything is changed.
    EXPECT_EQ(t.PolylineSplineFit(api, &name), ZEB_RTERROR);
    ZebName entity;
    // The polyline was the last entity appended, so EntLast gives its module-side name, while id
    // stays the database's handle to the same object.
    ASSERT_EQ(t.EntLast(api, &entity), ZEB_RTNORM);
    EXPECT_EQ(t.PolylineSplineFit(api, &entity), ZEB_RTNORM);
    OdDb2dPolylinePtr fitted = OdDb2dPolyline::cast(id.openObject().get());
    EXPECT_EQ(fitted->polyType(), OdDb::k2dCubicSplinePoly);
    int controls = 0, fits = 0;
    for (OdDbObjectIteratorPtr it = fitted->vertexIterator(); !it->done(); it->step()) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
        controls += vertex->vertexType() == OdDb::k2dSplineCtlVertex ? 1 : 0;
        fits += vertex->vertexType() == OdDb::k2dSplineFitVertex ? 1 : 0;
    }
    // The four original vertices stay in the polyline as control vertices, which is what makes a
    // later decurve possible.
    EXPECT_EQ(controls, 4);
    // Eight segments need nine points, both ends included.
    EXPECT_EQ(fits, 9); // one span of eight segments
    // The pointer is let go before the undo and the polyline is opened afresh afterwards, so the
    // check reads the restored state and the undo does not meet an object still held open.
    fitted.release();
    database->undo();
    fitted = OdDb2dPolyline::cast(id.openObject().get());
    EXPECT_EQ(fitted->polyType(), OdDb::k2dSimplePoly);
}

TEST_F(AddOnDocuments, ViewportsAndActivationByNumber)
{
    EXPECT_EQ(t.SetDocumentViewState(api, document->GetHmNumber(), 0), ZEB_RTNORM);
    short number = 0, viewport = 0;
    EXPECT_EQ(t.GetDocumentViewState(api, &number, &viewport), ZEB_RTNORM);
    EXPECT_EQ(number, document->GetHmNumber());
    // The viewport was set as 0 and reads back as 2, so the number given is not simply stored and
    // returned.
    EXPECT_EQ(viewport, 2);
    EXPECT_EQ(t.ActivateDocument(api, document->GetHmNumber()), ZEB_RTNORM);
    // No document carries 9999. Both calls that take a document number must refuse it rather than
    // fall back to the current one.
    EXPECT_EQ(t.ActivateDocument(api, 9999), ZEB_RTERROR);
    EXPECT_EQ(t.SetDocumentViewState(api, 9999, 0), ZEB_RTERROR);
}

TEST_F(AddOnDocuments, FileFilterHasOneEntryPerExtension)
{
    // One kind of separator splits a list. In "a;b\nc" the line break wins and the semicolon stays
    // inside the first entry, while a semicolon or a comma splits when it is the sole separator
    // present.
    const struct
    {
        const char* list;
        const char* filter;
    } cases[] = {
        {"", "*.* (*)"},
        {"dxf", "*.dxf (*.dxf)"},
        {"dxf;dwg", "*.dxf (*.dxf);;*.dwg (*.dwg)"},
        {"a;b\nc", "*.a;b (*.a;b);;*.c (*.c)"},
        {"x,y", "*.x (*.x);;*.y (*.y)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZebFileDialogs::FileFilter(QString::fromUtf8(c.list)), QString::fromUtf8(c.filter)) << c.list;
}

TEST_F(AddOnDocuments, MissingFilesSetErrnoAndEmptyMenuCommandsFail)
{
    // FindFileW is given no size, so the caller has to provide a buffer with room for a whole
    // path.
    zeb_wchar buffer[300];
    EXPECT_EQ(t.FindFileW(api, Z(u"surely-not-anywhere.lsp"), buffer), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 57);
    EXPECT_EQ(t.MenuCmdW(api, Z(u"")), ZEB_RTERROR);
    EXPECT_EQ(t.MenuCmdW(api, nullptr), ZEB_RTERROR);
}

TEST_F(AddOnDocuments, StandardDialogsRefuseArgumentsTheyCannotFill)
{
    // A marker value: any of the calls below that touched ERRNO would replace the 7 checked at the
    // end.
    database->setERRNO(7);
    // A dialog with nowhere to put its answer is not shown.
    EXPECT_EQ(t.DialogServiceOp7(api, "x", nullptr, nullptr, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.DialogServiceOp39(api, nullptr, nullptr, nullptr, 0, Z(u"a"), Z(u"b")), ZEB_RTERROR);
    // Sizes 16 and 1 have room for at least a terminator. With 0 or -1 there is room for nothing,
    // so the buffer must still read "kept".
    const struct
    {
        int size;
        const char* left; // what the buffer holds afterwards
    } cases[] = {{16, ""}, {1, ""}, {0, "kept"}, {-1, "kept"}};
    for (const auto& c : cases) {
        char narrow[16] = "kept";
        EXPECT_EQ(t.DialogServiceOp18A(api, 0, "text", narrow, c.size), ZEB_RTERROR) << c.size;
        EXPECT_STREQ(narrow, c.left) << c.size;
    }
    // They leave ERRNO as the module's last other call left it.
    EXPECT_EQ(Errno(), 7);
}

TEST_F(AddOnDocuments, DecurvingLeavesTheFrameAsPlainVertices)
{
    const OdDbObjectId id = AddPolyline();
    ZebName entity;
    ASSERT_EQ(t.EntLast(api, &entity), ZEB_RTNORM);
    // The polyline has not been fitted yet, so there is no curve to take away and both forms
    // refuse.
    EXPECT_EQ(t.PolylineDecurve(api, &entity), ZEB_RTERROR);
    EXPECT_EQ(t.PolylineDecurveCheck(api, &entity), ZEB_RTERROR);
    ASSERT_EQ(t.PolylineSplineFit(api, &entity), ZEB_RTNORM);
    // Despite its name this call does the decurving: no other call stands between it and the
    // simple type found below.
    EXPECT_EQ(t.PolylineDecurveCheck(api, &entity), ZEB_RTNORM);
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(id.openObject().get());
    EXPECT_EQ(polyline->polyType(), OdDb::k2dSimplePoly);
    std::vector<OdGePoint3d> left;
    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
        EXPECT_EQ(vertex->vertexType(), OdDb::k2dVertex);
        left.push_back(vertex->position());
    }
    // The nine fit vertices are gone and the four control vertices have become plain ones, in
    // their old order and at their old places.
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[1], OdGePoint3d(10, 10, 0));
}

TEST_F(AddOnDocuments, ColourIndexesAsRedGreenAndBlue)
{
    // A number with red high, a stored colour with red low.
    EXPECT_EQ(t.AciToRgb(api, 1), 255 * 65536);
    // Index 5 is blue, the lowest byte in this form; the same index read through the drawing below
    // gives 0xFF0000, with blue in the highest byte.
    EXPECT_EQ(t.AciToRgb(api, 5), 255);
    int32_t colour = 0;
    EXPECT_EQ(t.AciToRgbInDrawing(api, 1, &colour), ZEB_RTNORM);
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(t.AciToRgbInDrawing(api, 5, &colour), ZEB_RTNORM);
    EXPECT_EQ(colour, 0xFF0000);
    EXPECT_EQ(t.AciToRgbInDrawing(api, -1, &colour), ZEB_RTERROR);
    EXPECT_EQ(t.AciToRgbInDrawing(api, 1, nullptr), ZEB_RTERROR);
    // By layer: the current layer 0 is white.
    EXPECT_EQ(t.AciToRgbInDrawing(api, 256, &colour), ZEB_RTNORM);
    EXPECT_EQ(colour, 0xFFFFFF);
}

TEST_F(AddOnDocuments, ScreenColoursByElement)
{
    // The rows run in order on shared settings. Elements 1 and 5 accept a set but go on reading 7,
    // element 6 is refused both ways, and 257 is refused for element 4, which therefore keeps its
    // earlier 5.
    const struct
    {
        int element;
        int set;      // the index stored, or -1 for none
        int setResult;
        int read;     // what reading answers afterwards, or -1 for a refusal
    } cases[] = {
        {0, 5, ZEB_RTNORM, 5}, {2, 3, ZEB_RTNORM, 3}, {1, 3, ZEB_RTNORM, 7},
        {5, 1, ZEB_RTNORM, 7}, {6, 1, ZEB_RTERROR, -1}, {4, 257, ZEB_RTERROR, 5},
    };
    // Gives element 4 a known colour first, so that its refused set in the last row can be seen to
    // change nothing.
    EXPECT_EQ(t.SetScreenColor(api, 4, 5), ZEB_RTNORM);
    for (const auto& c : cases) {
        EXPECT_EQ(t.SetScreenColor(api, c.element, c.set), c.setResult) << c.element;
        short index = -9;
        EXPECT_EQ(t.GetScreenColor(api, c.element, &index), c.read < 0 ? ZEB_RTERROR : ZEB_RTNORM) << c.element;
        // A refused read leaves the index alone.
        EXPECT_EQ(index, c.read < 0 ? -9 : c.read) << c.element;
    }
    int32_t background = 0;
    EXPECT_EQ(t.GetBackgroundColor(api, &background), ZEB_RTNORM);
    EXPECT_EQ(background, 0xFF0000); // element 0 was set to blue
}

TEST_F(AddOnDocuments, ThePickfirstSelectionComesAsANewSetOfItsOwn)
{
    // Both pointers start as a non-null marker, so finding null afterwards proves that the call
    // wrote them.
    zeb_resbufW* unused = reinterpret_cast<zeb_resbufW*>(1);
    zeb_resbufW* selection = reinterpret_cast<zeb_resbufW*>(1);
    EXPECT_EQ(t.GetPickfirstSetW(api, &unused, &selection), ZEB_RTNORM);
    EXPECT_EQ(unused, nullptr);
    EXPECT_EQ(selection, nullptr);

    const OdDbObjectId line = AddLine(0);
    AddLine(5);
    // One of the two lines is selected, so a count of 1 shows that the set holds the selection and
    // not the whole space.
    CHmDocumentImpl::From(document)->GetMainSelectionSet()->Append(line, false);
    ASSERT_EQ(t.GetPickfirstSetW(api, &unused, &selection), ZEB_RTNORM);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->restype, ZEB_RTPICKS);
    int32_t count = 0;
    EXPECT_EQ(t.SsLength(api, &selection->resval.rlname, &count), ZEB_RTNORM);
    EXPECT_EQ(count, 1);
    // The set is the module's: the pick-first set goes on without it.
    CHmDocumentImpl::From(document)->GetMainSelectionSet()->Clear();
    EXPECT_EQ(t.SsLength(api, &selection->resval.rlname, &count), ZEB_RTNORM);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(t.SsSetFirst(api, &selection->resval.rlname, nullptr), ZEB_RTNORM);
    // The main selection was cleared above, so the line can be a member again only because
    // SsSetFirst put the module's set back into it.
    EXPECT_TRUE(CHmDocumentImpl::From(document)->GetMainSelectionSet()->IsMember(line));
    // The set is freed before the list, because the set's name is stored inside the list's node
    // and could not be read once the node is released.
    EXPECT_EQ(t.SsFree(api, &selection->resval.rlname), ZEB_RTNORM);
    t.RelRbW(api, selection);
}

} // namespace
