// The commands that other parts of the program send by name (the properties
// palette, the layer recorder, drops on a document window, the idle mouse, the
// tool-bar lock), run as request lists in a drawing.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmTokenUserIO.h"
#include "commands/HmInsertCommands.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbViewport.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/HmCommandExecution.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <vector>

namespace {

// Runs commands inside the test process by handing them over as request lists, then checks the
// drawing's entities, layers and variables, the pick-first set and the messages. Most tests go
// through Type, where a space or a newline ends an answer as at the keyboard; those that pass
// points or whole strings build their lists themselves. PartFile writes the small drawing that the
// insert, drop and open tests read. Output keeps growing during a test, so a message found there
// may come from an earlier command. The last test stands outside the fixture: it runs the whole
// program on a script and reads the saved file back with ezdxf.
class CommandModules : public AppTest::ServicesWithDocument
{
protected:
    CommandModules() : ServicesWithDocument(u"CMDMODULETESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
    }

    // Hands the text over as typed characters in one list, which kRtNone has to close because the
    // arguments are variadic. The pointer from utf16() is good only while the text lives, and that
    // covers the call.
    OdResBufPtr Type(const QString& text)
    {
        OdResBufPtr result;
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(text.utf16()), OdResBuf::kRtNone);
        return result;
    }

    // Without a block id it reads model space. The entities come in the block's order, so tests
    // can index them in the order of drawing, and erased ones are left out.
    std::vector<OdDbEntityPtr> Entities(const OdDbObjectId& blockId = OdDbObjectId()) const
    {
        std::vector<OdDbEntityPtr> found;
        OdDbBlockTableRecordPtr block =
            (blockId.isNull() ? database->getModelSpaceId() : blockId).safeOpenObject();
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
            found.push_back(it->entity());
        return found;
    }

    // Gives a null pointer when there is no such layer, which the tests use to ask whether one
    // exists.
    OdDbLayerTableRecordPtr Layer(const char16_t* name) const
    {
        OdDbSymbolTablePtr layers = database->getLayerTableId().safeOpenObject();
        return OdDbLayerTableRecord::cast(layers->getAt(OdString(name), OdDb::kForRead).get());
    }

    QString CurrentLayer() const { return database->getSysVar(OdString(u"CLAYER"))->getString().qString(); }

    // A drawing file of a line on layer PARTS (colour 3) and a circle, with
    // the insertion base point (1,1).
    QString PartFile()
    {
        // A database of its own, so nothing made here shows up in the drawing under test.
        OdDbDatabasePtr part = oddbCreateDatabase();
        {
            // The layer has to be in the table before the line can be put on it by name. The block
            // around this closes the table and the record again.
            OdDbSymbolTablePtr layers = part->getLayerTableId().safeOpenObject(OdDb::kForWrite);
            OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
            layer->setName(OdString(u"PARTS"));
            layer->setColorIndex(3);
            layers->add(layer.get());
        }
        OdDbBlockTableRecordPtr space = part->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        // Appended first and filled in afterwards: setLayer looks the name up in the database the
        // line belongs to.
        space->appendOdDbEntity(line.get());
        line->setStartPoint(OdGePoint3d(1, 1, 0));
        line->setEndPoint(OdGePoint3d(3, 1, 0));
        line->setLayer(OdString(u"PARTS"));
        OdDbCirclePtr circle = OdDbCircle::createObject();
        space->appendOdDbEntity(circle.get());
        circle->setCenter(OdGePoint3d(2, 2, 0));
        circle->setRadius(0.5);
        // Reading the variable first gives a buffer of the right type, in which only the point is
        // replaced. This base point later becomes the block's origin or lands on the drop point.
        OdResBufPtr base = part->getSysVar(OdString(u"INSBASE"));
        base->setPoint3d(OdGePoint3d(1, 1, 0));
        part->setSysVar(OdString(u"INSBASE"), base.get());
        // Closes model space, open for writing until here, before the file is written.
        space.release();
        const QString path = OrlixTest::MakeFolder(QStringLiteral("command-modules")) + QStringLiteral("/part.dxf");
        // A file left by an earlier run must not pass for the one written now.
        QFile::remove(path);
        part->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_CURRENT);
        return path;
    }

    QString Output() const { return frame->commandWindow.output; }
};

// The first line leaves WALLS current and A1 and A2 frozen, with A1 locked too; the second starts
// from that state, so the two depend on their order.
TEST_F(CommandModules, LayerOptionsMakeSetAndChangeLayers)
{
    // "A*" freezes both new layers while LOck names A1 alone. The last space ends ON's answer and
    // the newline, an empty answer, ends the command.
    Type(QStringLiteral("_-LAYER Make WALLS Color 1 WALLS New A1,A2, Freeze A* LOck A1 ON A2 \n"));
    ASSERT_TRUE(Layer(u"WALLS")) << Output().toStdString();
    EXPECT_EQ(CurrentLayer(), QStringLiteral("WALLS"));
    EXPECT_EQ(Layer(u"WALLS")->colorIndex(), 1);
    ASSERT_TRUE(Layer(u"A1") && Layer(u"A2"));
    EXPECT_TRUE(Layer(u"A1")->isFrozen() && Layer(u"A2")->isFrozen());
    EXPECT_TRUE(Layer(u"A1")->isLocked());
    EXPECT_FALSE(Layer(u"A2")->isOff());

    // The current layer is neither frozen nor turned off; a frozen layer is
    // not made current; a name with forbidden characters makes nothing.
    Type(QStringLiteral("_-LAYER Freeze WALLS OFF WALLS Set A1 New B<1 Thaw A1 Unlock A1 Set A1 \n"));
    // "Set A1" comes twice in this line: the first is refused because A1 is still frozen, the
    // second works after Thaw. So the refusal message and A1 as the current layer are both
    // expected.
    EXPECT_FALSE(Layer(u"WALLS")->isFrozen());
    EXPECT_FALSE(Layer(u"WALLS")->isOff());
    EXPECT_TRUE(Output().contains(QStringLiteral("Cannot set frozen layer \"A1\" current.")));
    EXPECT_TRUE(Output().contains(QStringLiteral("Invalid layer name \"B<1\".")));
    EXPECT_FALSE(Layer(u"B<1"));
    EXPECT_FALSE(Layer(u"A1")->isLocked());
    EXPECT_EQ(CurrentLayer(), QStringLiteral("A1"));

    Type(QStringLiteral("_-LAYER ? \n"));
    // A1 is the current layer by now, and the list is expected to show it with a star in front.
    EXPECT_TRUE(Output().contains(QStringLiteral("*A1"))) << Output().toStdString();
    // No prompt may be left waiting, or the next command's text would be taken as its answer.
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

// What a drawing command is told wins over the drawing's defaults; the
// defaults give what it is not told (the current layer).
TEST_F(CommandModules, ATextKeepsTheHeightItWasGivenAndTakesTheCurrentLayer)
{
    Type(QStringLiteral("_-LAYER Make NOTES \n"));
    ASSERT_EQ(CurrentLayer(), QStringLiteral("NOTES")) << Output().toStdString();
    // The answers are the point 1,2, the height 0.7, the rotation 0 and the words.
    Type(QStringLiteral("_TEXT 1,2 0.7 0 HELLO\n"));
    OdDbTextPtr text;
    for (const OdDbEntityPtr& entity : Entities())
        if (OdDbText::cast(entity.get()))
            text = OdDbText::cast(entity.get());
    ASSERT_FALSE(text.isNull()) << Output().toStdString();
    EXPECT_DOUBLE_EQ(text->height(), 0.7);
    EXPECT_EQ(text->textString().qString(), QStringLiteral("HELLO"));
    EXPECT_EQ(text->layer().qString(), QStringLiteral("NOTES"));
}

TEST_F(CommandModules, ChangePropertiesOfASelection)
{
    Type(QStringLiteral("_-LAYER New HIDDEN \nLINE 0,0 10,0 \nCIRCLE 5,5 2\n"));
    // The two spaces after ALL matter: the first ends the answer, the second is the empty answer
    // that ends the selection.
    Type(QStringLiteral("_CHPROP ALL  Color red LAyer HIDDEN ltScale 2 LWeight 0.3 \n"));
    for (const OdDbEntityPtr& entity : Entities()) {
        EXPECT_EQ(entity->colorIndex(), 1);
        EXPECT_EQ(entity->layer().qString(), QStringLiteral("HIDDEN"));
        EXPECT_DOUBLE_EQ(entity->linetypeScale(), 2.0);
        // Lineweights are kept in hundredths of a millimetre, so 0.3 becomes 30.
        EXPECT_EQ(entity->lineWeight(), OdDb::kLnWt030);
    }
    // What cannot be had is refused and changes nothing; a colour refused
    // is asked again.
    Type(QStringLiteral("_CHPROP L  LAyer NOSUCH Color 300 ByLayer LWeight 9 LType NOSUCH \n"));
    // The circle, drawn last, is what "L" picked. After 300 is refused ByLayer answers the
    // repeated colour question, so its colour is 256; the other refusals go back to the options,
    // where the next word is a keyword again.
    const OdDbEntityPtr last = Entities().back();
    EXPECT_EQ(last->layer().qString(), QStringLiteral("HIDDEN"));
    EXPECT_EQ(last->colorIndex(), 256);
    EXPECT_TRUE(Output().contains(QStringLiteral("Layer \"NOSUCH\" not found.")));
    EXPECT_TRUE(Output().contains(QStringLiteral("Invalid color.")));
    EXPECT_TRUE(Output().contains(QStringLiteral("Invalid lineweight.")));
    EXPECT_TRUE(Output().contains(QStringLiteral("Linetype \"NOSUCH\" not found.")));
}

// The first text gets its height of 50 as an answer and the second by Enter, so both must show 50.
// The words keep their spaces because the text prompt takes the rest of the line.
TEST_F(CommandModules, ATextTakesTheDrawingsLayerAndKeepsTheHeightAndTheWordsGiven)
{
    // Typed ahead on one line: the text's answer is the rest of the line.
    Type(QStringLiteral("_-LAYER Make NOTES \nTEXT 0,0 50 0 two words here\n"));
    // Enter at the height takes the height given last.
    Type(QStringLiteral("TEXT 0,100 \n0 second text\n"));
    std::vector<OdDbTextPtr> texts;
    for (const OdDbEntityPtr& entity : Entities())
        if (OdDbTextPtr text = OdDbText::cast(entity.get()))
            texts.push_back(text);
    ASSERT_EQ(texts.size(), 2u) << Output().toStdString();
    EXPECT_EQ(texts[0]->textString().qString(), QStringLiteral("two words here"));
    EXPECT_EQ(texts[1]->textString().qString(), QStringLiteral("second text"));
    for (const OdDbTextPtr& text : texts) {
        EXPECT_DOUBLE_EQ(text->height(), 50.0);
        EXPECT_EQ(text->layer().qString(), QStringLiteral("NOTES"));
    }

    // The height is the text's own: written and read again it stays.
    const QString path = OrlixTest::MakeFolder(QStringLiteral("command-modules")) + QStringLiteral("/texts.dxf");
    QFile::remove(path);
    database->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_CURRENT);
    // Changed after the file was written, so that a height taken from this drawing's default would
    // read 0.2 and not 50.
    database->setTEXTSIZE(0.2);
    OdDbDatabasePtr reread = services->GetHostAppServices()->readFile(OdString(path));
    ASSERT_FALSE(reread.isNull());
    OdDbBlockTableRecordPtr space = reread->getModelSpaceId().safeOpenObject();
    // Counted because the loop would pass without a single check if the file held no texts.
    int found = 0;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        if (OdDbTextPtr text = OdDbText::cast(it->entity().get())) {
            EXPECT_DOUBLE_EQ(text->height(), 50.0);
            ++found;
        }
    EXPECT_EQ(found, 2);
}

TEST_F(CommandModules, MainSelectionFillsThePickFirstSetThatChangePropertiesTakes)
{
    Type(QStringLiteral("LINE 0,0 10,0 \nCIRCLE 50,50 2\n"));
    // The point goes in as a value and not as typed text. It lies on the line from 0,0 to 10,0 and
    // far from the circle.
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"._MAINSELECT "));
    request->setNext(OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(4, 0, 0)).get());
    OdResBufPtr result;
    ExecuteResBufList(result, true, document, nullptr, request.get());
    OdDbUserIO* io = CHmCommandContextImpl::Of(document)->GetCommandUserIO();
    ASSERT_TRUE(io->pickfirst()) << Output().toStdString();
    EXPECT_EQ(io->pickfirst()->numEntities(), 1u);
    // A pick where nothing lies adds nothing.
    Type(QStringLiteral("._MAINSELECT 30,30 \n"));
    EXPECT_EQ(io->pickfirst()->numEntities(), 1u);

    // No objects are named: with a pick-first set the command skips its selection, so Color is
    // already an option. Only the line changes, and the set is used up afterwards.
    Type(QStringLiteral("_CHPROP Color 4 \n"));
    const std::vector<OdDbEntityPtr> all = Entities();
    EXPECT_TRUE(OdDbLine::cast(all[0].get()));
    EXPECT_EQ(all[0]->colorIndex(), 4);
    EXPECT_EQ(all[1]->colorIndex(), 256);
    EXPECT_FALSE(io->pickfirst());
}

TEST_F(CommandModules, PickFirstSelectAndSmartSelectMakeThePickFirstSet)
{
    Type(QStringLiteral("LINE 0,0 10,0 \nCIRCLE 50,50 2\nCIRCLE 80,50 3\n"));
    OdDbUserIO* io = CHmCommandContextImpl::Of(document)->GetCommandUserIO();

    // PSELECT: what "Select objects" takes is the pick-first set afterwards.
    Type(QStringLiteral("_PSELECT 5,0 \n"));
    ASSERT_TRUE(io->pickfirst()) << Output().toStdString();
    EXPECT_EQ(io->pickfirst()->numEntities(), 1u);

    // SMARTSELECT: the objects of a type, with wildcards, in any case.
    struct Case
    {
        // Lower case matches, "?" stands for one character so that L?NE finds LINE, and an empty
        // answer finds the same three objects as "*".
        const char* type;
        OdUInt32 found;
    } cases[] = {{"circle", 2}, {"*", 3}, {"L?NE", 1}, {"", 3}};
    for (const Case& test : cases) {
        // Emptied before each run, so the count belongs to this type alone.
        io->setPickfirst(nullptr);
        Type(QStringLiteral("'_SMARTSELECT %1\n").arg(QLatin1String(test.type)));
        ASSERT_TRUE(io->pickfirst()) << test.type << Output().toStdString();
        EXPECT_EQ(io->pickfirst()->numEntities(), test.found) << test.type;
        EXPECT_TRUE(Output().trimmed().endsWith(QStringLiteral("%1 found").arg(test.found))) << Output().toStdString();
    }
    // A type that matches nothing leaves the set as it was.
    Type(QStringLiteral("'_SMARTSELECT ARC\n"));
    EXPECT_TRUE(Output().trimmed().endsWith(QStringLiteral("0 found"))) << Output().toStdString();
    ASSERT_TRUE(io->pickfirst());
    // These are the three objects from the table's last row.
    EXPECT_EQ(io->pickfirst()->numEntities(), 3u);
}

// On a sheet, SMARTSELECT never takes the sheet's own viewport, which stands
// for the paper: its viewports onto the model and other objects it does.
TEST_F(CommandModules, SmartSelectOnASheetLeavesItsOwnViewport)
{
    // Makes the sheet current, so the circle typed below is drawn on it and not in model space.
    database->setCurrentLayout(OdString(u"Layout1"));
    OdDbLayoutPtr layout = database->findLayoutNamed(OdString(u"Layout1")).safeOpenObject();
    // The sheet holds what this test puts on it, no more.
    for (const OdDbEntityPtr& held : Entities(layout->getBlockTableRecordId()))
        OdDbObjectId(held->objectId()).safeOpenObject(OdDb::kForWrite)->erase();
    OdDbObjectIdArray made;
    // Viewport number 1 is the sheet's own. It is made second, so made[1] is its id, and taking
    // the first viewport in the block for the paper would leave out the wrong one.
    for (int number : {2, 1, 3}) {
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setDatabaseDefaults(database);
        viewport->setNumber(OdInt16(number));
        OdDbBlockTableRecordPtr block = layout->getBlockTableRecordId().safeOpenObject(OdDb::kForWrite);
        made.push_back(block->appendOdDbEntity(viewport.get()));
    }
    Type(QStringLiteral("CIRCLE 50,50 2\n"));
    OdDbUserIO* io = CHmCommandContextImpl::Of(document)->GetCommandUserIO();
    // VIEWPORT finds numbers 2 and 3; "*" finds these and the circle.
    for (const auto& [type, found] : {std::pair<const char*, OdUInt32>{"VIEWPORT", 2}, {"*", 3}}) {
        io->setPickfirst(nullptr);
        Type(QStringLiteral("'_SMARTSELECT %1\n").arg(QLatin1String(type)));
        EXPECT_TRUE(Output().trimmed().endsWith(QStringLiteral("%1 found").arg(found))) << Output().toStdString();
        ASSERT_TRUE(io->pickfirst()) << type;
        EXPECT_EQ(io->pickfirst()->numEntities(), found) << type;
        // The count alone would also be right if the sheet's own viewport had been taken in place
        // of another.
        EXPECT_FALSE(io->pickfirst()->isMember(made[1])) << type;
    }
}

TEST_F(CommandModules, SelectMakesThePreviousSetThatALaterSelectionTakes)
{
    Type(QStringLiteral("LINE 0,0 10,0 \nCIRCLE 50,50 2\nCIRCLE 80,50 3\n"));
    // What SELECT chose, ERASE takes as "Previous"; the lines after it
    // still go to the commands they were written for.
    Type(QStringLiteral("_SELECT _W 40,40 90,60 \n_ERASE _P \nCIRCLE 0,50 1\n"));
    // The window from 40,40 to 90,60 holds both circles whole and leaves the line at y = 0
    // outside. After ERASE the line remains, and the circle typed next joins it; its radius of 1
    // tells it from the erased ones.
    const std::vector<OdDbEntityPtr> left = Entities();
    ASSERT_EQ(left.size(), 2u) << Output().toStdString();
    EXPECT_TRUE(OdDbLine::cast(left[0].get()));
    OdDbCirclePtr circle = OdDbCircle::cast(left[1].get());
    ASSERT_TRUE(circle);
    EXPECT_DOUBLE_EQ(circle->radius(), 1.0);
    // If ERASE had not taken "_P", the answers left over would have been read as command names.
    EXPECT_FALSE(Output().contains(QStringLiteral("Unrecognized"))) << Output().toStdString();
}

TEST_F(CommandModules, InsertBlockFromTheDrawingOrFromAFile)
{
    const QString part = PartFile();
    Type(QStringLiteral("_-INSERTBLOCK %1 100,100 2 90\n").arg(part));
    std::vector<OdDbEntityPtr> all = Entities();
    ASSERT_EQ(all.size(), 1u) << Output().toStdString();
    OdDbBlockReferencePtr reference = OdDbBlockReference::cast(all[0].get());
    ASSERT_TRUE(reference);
    // The block takes the file's name without folder and extension.
    EXPECT_EQ(reference->blockName().qString(), QStringLiteral("part"));
    EXPECT_TRUE(reference->position().distanceTo(OdGePoint3d(100, 100, 0)) < 1e-9);
    EXPECT_DOUBLE_EQ(reference->scaleFactors().sx, 2.0);
    // The angle is typed in degrees and kept in radians.
    EXPECT_NEAR(reference->rotation(), M_PI / 2, 1e-9);
    {
        OdDbBlockTableRecordPtr block = reference->blockTableRecord().safeOpenObject();
        // The file's insertion base point became the block's origin, so that point lands on
        // 100,100.
        EXPECT_TRUE(block->origin().distanceTo(OdGePoint3d(1, 1, 0)) < 1e-9);
    }
    const std::vector<OdDbEntityPtr> inBlock = Entities(reference->blockTableRecord());
    ASSERT_EQ(inBlock.size(), 2u);
    EXPECT_EQ(inBlock[0]->layer().qString(), QStringLiteral("PARTS"));
    // The file's layer came along with its colour, although this drawing had no PARTS before.
    ASSERT_TRUE(Layer(u"PARTS"));
    EXPECT_EQ(Layer(u"PARTS")->colorIndex(), 3);

    // By name, the block the drawing has now; the file is not read again.
    QFile::remove(part);
    Type(QStringLiteral("_-INSERTBLOCK part 0,0  \n_-INSERTBLOCK %1 5,5  \n").arg(part));
    // With the file gone, the insertion by path can only work from the block already here. The
    // empty answers after each point take the default scale and rotation, so two references join
    // the first.
    EXPECT_EQ(Entities().size(), 3u) << Output().toStdString();
    Type(QStringLiteral("_-INSERTBLOCK NOSUCH 0,0  \n"));
    EXPECT_TRUE(Output().contains(QStringLiteral("Block \"NOSUCH\" not found.")));
    EXPECT_EQ(Entities().size(), 3u);
}

TEST_F(CommandModules, DroppedGeometryIsCopiedToTheDropPoint)
{
    const QString part = PartFile();
    const OdGePoint3d drop(50, 50, 0);
    OdResBufPtr result;
    // The path goes in as a string of its own and the point by address, so drop has to outlive the
    // call.
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"._DROPGEOMETRY ", OdResBuf::kRtString,
                       reinterpret_cast<const OdChar*>(part.utf16()), OdResBuf::kRtPoint3d, &drop, OdResBuf::kRtString, u"COPY", OdResBuf::kRtString, u" 7f00dead",
                       OdResBuf::kRtNone);
    const std::vector<OdDbEntityPtr> all = Entities();
    // The line and the circle arrive as two entities of the drawing, not as one block reference.
    ASSERT_EQ(all.size(), 2u) << Output().toStdString();
    OdDbLinePtr line = OdDbLine::cast(all[0].get());
    ASSERT_TRUE(line);
    // The file's insertion base point (1,1) lands on the drop point.
    EXPECT_TRUE(line->startPoint().distanceTo(OdGePoint3d(50, 50, 0)) < 1e-9);
    // Everything shifts by 49,49: the line's end goes from 3,1 to 52,50 and the circle's centre
    // from 2,2 to 51,51.
    EXPECT_TRUE(line->endPoint().distanceTo(OdGePoint3d(52, 50, 0)) < 1e-9);
    EXPECT_EQ(line->layer().qString(), QStringLiteral("PARTS"));
    OdDbCirclePtr circle = OdDbCircle::cast(all[1].get());
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->center().distanceTo(OdGePoint3d(51, 51, 0)) < 1e-9);
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

// A drop names the dragged objects by the source drawing's identity and
// their handles: a move within that drawing moves them, anything else
// copies the dropped file and never looks the handles up.
TEST_F(CommandModules, DroppedObjectsMoveOnlyInTheirOwnDrawing)
{
    OdDbLinePtr line = OdDbLine::createObject();
    {
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(line.get());
    }
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(4, 0, 0));
    const OdDbObjectId id = line->objectId();
    const QString handle = id.getHandle().ascii().qString();
    // Closes the line before the export and the drops work on it; from here on it is reached by
    // its id.
    line.release();
    const QString file = OrlixTest::MakeFolder(QStringLiteral("command-modules")) + QStringLiteral("/dragged.dxf");
    // The base point is the origin, so a copy of the line starts exactly at the drop point.
    HmWriteEntitiesToDrawing(database, OdDbObjectIdArray{id}, OdGePoint3d(0, 0, 0), file);
    const QString own = HmDrawingDragIdentity(database);
    ASSERT_FALSE(own.isEmpty());

    // Each row gives the action, the reference, the number of entities afterwards, where the
    // original line then starts and a piece of the message. The third row pairs a foreign identity
    // with a handle that does exist here: one entity, still at 0,0, shows that it was neither
    // moved nor copied. The fourth has the right identity but a handle without an object, and the
    // fifth no reference at all, which ends in a copy.
    const struct
    {
        const char16_t* action;
        QString reference;
        size_t entities;
        OdGePoint3d firstStart;
        const char* told;
    } cases[] = {
        {u"MOVE", QLatin1Char(' ') + own + QLatin1Char(' ') + handle, 1, OdGePoint3d(10, 10, 0), nullptr},
        {u"COPY", QLatin1Char(' ') + own + QLatin1Char(' ') + handle, 2, OdGePoint3d(0, 0, 0), nullptr},
        {u"MOVE", QStringLiteral(" elsewhere/1 ") + handle, 1, OdGePoint3d(0, 0, 0), "nothing was moved"},
        {u"MOVE", QLatin1Char(' ') + own + QStringLiteral(" FFFFFF0"), 1, OdGePoint3d(0, 0, 0), "no longer exist"},
        {u"MOVE", QStringLiteral(" "), 2, OdGePoint3d(0, 0, 0), "they were copied"},
    };
    for (const auto& each : cases) {
        {
            // Puts the line back where the file has it, since an earlier row may have moved it;
            // each row then starts from the same drawing.
            OdDbLinePtr first = id.safeOpenObject(OdDb::kForWrite);
            first->setStartPoint(OdGePoint3d(0, 0, 0));
            first->setEndPoint(OdGePoint3d(4, 0, 0));
        }
        // The loop runs over a list gathered beforehand, so erasing does not disturb it.
        for (const OdDbEntityPtr& entity : Entities())
            if (entity->objectId() != id) {
                OdDbEntityPtr copy = entity->objectId().safeOpenObject(OdDb::kForWrite);
                copy->erase();
            }
        // Only what is printed after this point is searched, so a message from an earlier row
        // cannot satisfy this one.
        const QString before = Output();
        const OdGePoint3d drop(10, 10, 0);
        OdResBufPtr result;
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"._DROPGEOMETRY ",
                           OdResBuf::kRtString, reinterpret_cast<const OdChar*>(file.utf16()), OdResBuf::kRtPoint3d,
                           &drop, OdResBuf::kRtString, each.action, OdResBuf::kRtString,
                           reinterpret_cast<const OdChar*>(each.reference.utf16()), OdResBuf::kRtNone);
        const QString told = Output().mid(before.size());
        const std::vector<OdDbEntityPtr> all = Entities();
        EXPECT_EQ(all.size(), each.entities) << each.reference.toStdString() << told.toStdString();
        OdDbLinePtr first = id.safeOpenObject();
        EXPECT_TRUE(first->startPoint().distanceTo(each.firstStart) < 1e-9) << each.reference.toStdString();
        if (each.entities == 2) {
            // The copy was appended last, so it stands at the end.
            OdDbLinePtr copy = OdDbLine::cast(all.back().get());
            ASSERT_TRUE(copy);
            EXPECT_TRUE(copy->startPoint().distanceTo(OdGePoint3d(10, 10, 0)) < 1e-9);
        }
        if (each.told) {
            EXPECT_TRUE(told.contains(QLatin1String(each.told))) << told.toStdString();
        }
        EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
    }
    QFile::remove(file);
}

TEST_F(CommandModules, LockUserInterfaceSetsTheVariableTransparently)
{
    CHmAppVariables* variables = services->GetAppVariables();
    variables->SetInt(OdString(u"LOCKUI"), 1);
    // LOCKUI takes the 5 in the middle of LINE, and 3,3 goes to LINE again: one segment is drawn
    // and the variable is changed.
    Type(QStringLiteral("LINE 0,0 '_LOCKUI 5 3,3 \n"));
    EXPECT_EQ(variables->GetInt(OdString(u"LOCKUI")), 5);
    EXPECT_EQ(Entities().size(), 1u);
    // The refused 99 leaves the 5 from the line before.
    Type(QStringLiteral("_LOCKUI 99\n"));
    EXPECT_EQ(variables->GetInt(OdString(u"LOCKUI")), 5);
    EXPECT_TRUE(Output().contains(QStringLiteral("Invalid value for LOCKUI.")));
}

// Each row types a value the variable cannot hold and expects a message that quotes it. No two
// rows quote the same variable and value, so searching the whole output cannot find an earlier
// row's message.
TEST_F(CommandModules, SetVarRefusesWhatTheVariableCannotHoldAndKeepsItsValue)
{
    struct Case
    {
        const char* typed;
        const char16_t* variable;
        const char* told;
    };
    // Numbers past 16 bits were cut down before (70000 stored 4464, 65536 stored 0).
    const Case cases[] = {
        {"SETVAR OSMODE 70000\n", u"OSMODE", "variable setting rejected: \"OSMODE\" 70000"},
        {"SETVAR CMDECHO 65536\n", u"CMDECHO", "variable setting rejected: \"CMDECHO\" 65536"},
        {"SETVAR CMDECHO -32769\n", u"CMDECHO", "variable setting rejected: \"CMDECHO\" -32769"},
        {"SETVAR OSMODE lots\n", u"OSMODE", "variable setting rejected: \"OSMODE\" lots"},
        {"SETVAR LTSCALE inf\n", u"LTSCALE", "variable setting rejected: \"LTSCALE\" inf"},
        {"OSMODE 99999\n", u"OSMODE", "variable setting rejected: \"OSMODE\" 99999"},
    };
    for (const Case& each : cases) {
        // Read anew for each row and compared as a real and as an integer, because the table mixes
        // both kinds: LTSCALE is real, OSMODE an integer.
        const OdResBufPtr before = database->getSysVar(OdString(each.variable));
        Type(QString::fromLatin1(each.typed));
        EXPECT_TRUE(Output().contains(QString::fromLatin1(each.told))) << each.typed << Output().toStdString();
        const OdResBufPtr after = database->getSysVar(OdString(each.variable));
        EXPECT_EQ(after->getDouble(), before->getDouble()) << each.typed;
        EXPECT_EQ(after->getInt32(), before->getInt32()) << each.typed;
    }
    // A value in range is taken.
    Type(QStringLiteral("SETVAR CMDECHO 0\n"));
    EXPECT_EQ(database->getSysVar(OdString(u"CMDECHO"))->getInt32(), 0);
}

TEST_F(CommandModules, StatisticsShowsOrResetsTheCountersOnlyWhileMonitoringIsOn)
{
    CHmIncrementalTimerManager& timers = CHmIncrementalTimerManager::Instance();
    // The timers are one instance for the whole process. The destructor clears them and turns them
    // off however the test ends, so later tests do not find them running.
    struct Restore
    {
        CHmIncrementalTimerManager& timers;
        ~Restore()
        {
            timers.Reset();
            timers.Enable(false);
        }
    } restore {timers};
    timers.Enable(false);
    Type(QStringLiteral("STATISTICS _COUNTERS _SHOW\n"));
    EXPECT_TRUE(Output().contains(QStringLiteral("Performance monitoring is off"))) << Output().toStdString();

    timers.Enable(true);
    // Times under one name add up: 12 ms and 3 ms become 15 ms in 2 calls.
    timers.Add(QStringLiteral("Drawing read"), std::chrono::milliseconds(12));
    timers.Add(QStringLiteral("Drawing read"), std::chrono::milliseconds(3));
    // No dialogs in a test: the table comes out on the command line.
    Type(QStringLiteral("STATISTICS\n\n\n"));
    // The two empty answers take the defaults, which lead to the same counters table as _COUNTERS
    // _SHOW.
    EXPECT_TRUE(Output().contains(QStringLiteral("Drawing read: 15.000 ms in 2 call(s)"))) << Output().toStdString();
    Type(QStringLiteral("STATISTICS C R\n"));
    EXPECT_TRUE(Output().contains(QStringLiteral("The performance counters were reset.")));
    EXPECT_TRUE(timers.Entries().empty());
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

TEST_F(CommandModules, ReadOnlyOpenMakesASecondDocument)
{
    const QString part = PartFile();
    const int before = manager->GetDocumentCount();
    Type(QStringLiteral("_ROPEN %1\n").arg(part));
    ASSERT_EQ(manager->GetDocumentCount(), before + 1) << Output().toStdString();
    // The path with ".missing" added names no file, so the count of documents stays and a message
    // is expected.
    Type(QStringLiteral("_ROPEN %1.missing\n").arg(part));
    EXPECT_EQ(manager->GetDocumentCount(), before + 1);
    EXPECT_TRUE(Output().contains(QStringLiteral("Cannot find"))) << Output().toStdString();
}

} // namespace

// The program run on a script that uses the commands, read back by another
// reader.
TEST(CommandModulesScript, LayersPropertiesBlocksAndDropsReachTheSavedDrawing)
{
    // Without ezdxf the test fails at once and is not skipped, because nothing else here reads the
    // saved file.
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("command-modules-script"));
    const QString start = folder + QStringLiteral("/start.dxf");
    const QString part = folder + QStringLiteral("/part.dxf");
    const QString saved = folder + QStringLiteral("/saved.dxf");
    // Removed first, so that finding the file later proves that this run saved it.
    QFile::remove(saved);
    // Writes an empty drawing to start from and a part that holds a single line on PARTS, without
    // the circle that PartFile adds.
    const char* maker = R"(
import sys, ezdxf
d = ezdxf.new("R2010"); d.saveas(sys.argv[1])
p = ezdxf.new("R2010"); p.layers.add("PARTS", color=3); p.header["$INSBASE"] = (1, 1, 0)
p.modelspace().add_line((1, 1), (3, 1), dxfattribs={"layer": "PARTS"}); p.saveas(sys.argv[2])
)";
    QProcess make;
    make.start(python, {QStringLiteral("-c"), QString::fromLatin1(maker), start, part});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    const QString script = folder + QStringLiteral("/commands.scr");
    {
        // The file object lives in this block alone, so the script is flushed and closed before
        // the program opens it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A blank line is an Enter: it ends -LAYER and LINE, and in CHPROP first the selection and
        // later the options. "L" there is the circle drawn just before, and losing one blank line
        // would shift every answer after it.
        file.write("_-LAYER Make WALLS Color 1 WALLS New A1,A2 Freeze A2 LOck A1\n\n"
                   "LINE 0,0 10,0\n\n"
                   "CIRCLE 5,5 2\n"
                   "_CHPROP L\n\nColor 5 LAyer A1 LWeight 0.3\n\n"
                   "_-INSERTBLOCK " + part.toUtf8() + " 100,100 2 0\n"
                   "._DROPGEOMETRY " + part.toUtf8() + " 50,50 COPY 7f00\n"
                   "_SAVEAS " + saved.toUtf8() + "\n"
                   "_EXIT\n");
    }
    const AppTest::ScriptRun run = AppTest::RunScriptThroughProgram(script, 120000, start);
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    ASSERT_TRUE(QFile::exists(saved)) << run.errors.toStdString();

    // Prints one fact a line in a fixed form; a layer's line gives its name, colour, frozen and
    // locked state.
    const char* reader = R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
for e in d.modelspace():
    if e.dxftype() == "INSERT":
        print("INSERT %s %s %g,%g" % (e.dxf.layer, e.dxf.name, e.dxf.insert.x, e.dxf.insert.y))
    elif e.dxftype() == "LINE":
        print("LINE %s %g,%g" % (e.dxf.layer, e.dxf.start.x, e.dxf.start.y))
    else:
        print("%s %s %s %s" % (e.dxftype(), e.dxf.layer, e.dxf.get("color"), e.dxf.get("lineweight")))
for l in d.layers:
    print("LAYER %s %d %d %d" % (l.dxf.name, l.dxf.color, l.is_frozen(), l.is_locked()))
print("CLAYER", d.header["$CLAYER"])
print("BLOCK part", len(d.blocks.get("part")))
print("AUDIT", len(d.audit().errors))
)";
    QProcess python3;
    // Joins the error stream to the output, so a Python traceback shows up in the failure message.
    python3.setProcessChannelMode(QProcess::MergedChannels);
    python3.start(python, {QStringLiteral("-c"), QString::fromLatin1(reader), saved});
    ASSERT_TRUE(python3.waitForFinished(120000));
    const QString output = QString::fromUtf8(python3.readAll());
    EXPECT_EQ(python3.exitCode(), 0) << output.toStdString();
    const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    // Compared as whole lines. The circle shows colour 5 and 0.3 mm as 30, the block reference
    // lies on WALLS because that layer is current, and the dropped line starts at 50,50 because
    // the part's base point 1,1 was put there. The block holds 1 entity, the part's only line.
    for (const char* expected : {"LINE WALLS 0,0", "CIRCLE A1 5 30", "INSERT WALLS part 100,100", "LINE PARTS 50,50",
                                 "LAYER WALLS 1 0 0", "LAYER A1 7 0 1", "LAYER A2 7 1 0", "LAYER PARTS 3 0 0",
                                 "CLAYER WALLS", "BLOCK part 1", "AUDIT 0"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << "\n" << output.toStdString();
}
