// The palette in the program: an edit while the action recorder records
// becomes a property change that plays back on another selection, and a
// running command (PREVIEW here) disables the palette until it ends.

#include "MainWindowTestSupport.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmTokenUserIO.h"
#include "command/actions/CHmActionMacroImpl.h"
#include "command/actions/CHmActionRecordsImpl.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocumentParts.h"
#include "plot/CHmPlPreviewEngine.h"
#include "ui/plotpreview/CHmDlgPlotPreview.h"
#include "ui/properties/CHmPropertiesWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Drives the properties palette through the real main window, so that edits pass through
// selection, recorder and command handling as they do for a user. The fixture looks up the palette
// the window already owns; tests add circles to model space, select them and let the palette catch
// up through an update event. One test edits a row while recording and plays the records back on a
// second circle. The other runs PREVIEW with a substitute dialog that samples the palette's
// buttons in mid-command. Settle has to run before the palette is read, because the update comes
// through the event queue.
class PaletteInProgramTest : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        palette = mainWindow->findChild<CHmPropertiesWindow*>();
        ASSERT_NE(palette, nullptr);
        mainWindow->show();
        mainWindow->SetWindowShown(true);
        Settle();
    }
    OdDbObjectId AddCircle(double radius)
    {
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(radius);
        return space->appendOdDbEntity(circle.get());
    }
    // Posts the update by hand and lets the event loop run, so the rows show the new selection
    // before the caller looks for an editor. Qt takes ownership of a posted event, hence the bare
    // new.
    void Show(const OdDbObjectIdArray& ids)
    {
        SetPickFirst(ids);
        QCoreApplication::postEvent(palette, new CHmPropertiesUpdateEvent);
        Settle();
    }
    double Radius(const OdDbObjectId& id) const { return OdDbCircle::cast(id.openObject().get())->radius(); }

    CHmPropertiesWindow* palette = nullptr;
};

TEST_F(PaletteInProgramTest, ARecordedPaletteEditPlaysBackOnTheNextSelection)
{
    const OdDbObjectId a = AddCircle(2.0);
    const OdDbObjectId b = AddCircle(3.0);
    Show(OdDbObjectIdArray{a});
    CHmActionRecorder* recorder = document->GetHmActionRecorder();
    ASSERT_NE(recorder, nullptr);
    recorder->Start(true, 0);
    auto* radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    radius->setText(QStringLiteral("5"));
    // setText alone emits no editingFinished, so the signal that makes the palette apply the text
    // is sent by hand.
    emit radius->editingFinished();
    EXPECT_EQ(Radius(a), 5.0);
    EXPECT_TRUE(*recorder->GetModeFlag()) << "the recorder's mode is back after the edit";
    CHmActionRecordArray records;
    // Stop hands over the records and ends the recording, so the edit of b further down is made
    // with the recorder off.
    recorder->Stop(records);
    ASSERT_EQ(records.size(), 1u) << "one property change, not the circle's raw changes";
    const auto* change = dynamic_cast<const CHmPropertyChanged*>(records[0].get());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetCategory().qstring(), QStringLiteral("Geometry"));
    EXPECT_EQ(change->GetName().qstring(), QStringLiteral("Radius"));

    Show(OdDbObjectIdArray{b});
    // Playback changes the main selection set's objects.
    CHmMainSelectionSet* selection = CHmDocumentImpl::From(document)->GetMainSelectionSet();
    ASSERT_NE(selection, nullptr);
    selection->Clear();
    selection->Append(b, false);
    CHmActionMacroImplPtr macro = OdRxObjectImpl<CHmActionMacroImpl>::createObject();
    macro->SetRecords(records);
    // The record carries the property and its value but is not tied to the first circle: the 5
    // given to a now replaces the 3 of b.
    macro->PlayActionMacro(nullptr);
    EXPECT_EQ(Radius(b), 5.0);

    // Not recording: no record, and the edit still applies.
    radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    radius->setText(QStringLiteral("6"));
    emit radius->editingFinished();
    EXPECT_EQ(Radius(b), 6.0);
}

// Stands in for the preview dialog and notes the palette's state at the moment the command shows
// it. The initial values are the opposite of what the test expects, so the test also fails when
// ShowPreview is not called.
class RecordingPreview : public CHmPreviewDialog
{
public:
    CHmPropertiesWindow* palette = nullptr;
    bool selectEnabled = true;
    bool smartSelectEnabled = false;
    QSize page;
    int ShowPreview(CHmPlPreviewEngine* engine) override
    {
        selectEnabled = palette->findChild<QWidget*>(QStringLiteral("tbSelect"))->isEnabled();
        smartSelectEnabled = palette->findChild<QWidget*>(QStringLiteral("tbSmartSelect"))->isEnabled();
        page = engine->GetPageImage().size();
        return 2;
    }
};

TEST_F(PaletteInProgramTest, PreviewRunsAsACommandWhileThePaletteIsDisabled)
{
    ASSERT_NE(CHmPlPreviewEngine::GetPreviewDialog(), nullptr) << "the main window registers the preview";
    RecordingPreview preview;
    preview.palette = palette;
    // The engine is given the address of a local object, so the regular preview is installed again
    // below, before this one goes out of scope.
    CHmPlPreviewEngine::SetPreviewDialog(&preview);
    OdResBufPtr result;
    services->ExecuteString(result, CHmString("PREVIEW\n"), nullptr);
    Settle();
    InstallPlotPreview();
    EXPECT_FALSE(preview.page.isEmpty());
    EXPECT_FALSE(preview.selectEnabled) << "disabled while the command runs";
    EXPECT_TRUE(preview.smartSelectEnabled);
    EXPECT_TRUE(palette->findChild<QWidget*>(QStringLiteral("tbSelect"))->isEnabled()) << "enabled after it";
}

} // namespace
