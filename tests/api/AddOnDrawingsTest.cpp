// The drawing of the active document replaced through the table: changes
// not saved are put to the user first (kept on a cancel, let go on No),
// refused for a template or file not found (the drawing kept), and made new
// from nothing once saved.
#include "AddOnTestSupport.h"

#include "document/CHmDocumentDatabaseAccess.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class AddOnDrawings : public AddOnTest::Interface
{
protected:
    AddOnDrawings() : Interface(u"ADDON_DRAWINGS_TESTS") {}

    OdRxObject* Drawing() const { return document->GetHmDatabase(); }
    static const zeb_wchar* Z(const char16_t* text) { return reinterpret_cast<const zeb_wchar*>(text); }
};

TEST_F(AddOnDrawings, ADrawingWithChangesIsKeptUnlessTheUserLetsThemGoAndAMissingSourceReplacesNothing)
{
    OdRxObject* before = Drawing();
    HmSetDbmod(*database, 1);
    // The user is asked; the box answered neither Yes nor No: a cancel.
    EXPECT_EQ(t.NewDrawingW(api, Z(u""), Z(u"")), ZEB_RTERROR);
    // A file not found is refused before anybody is asked.
    EXPECT_EQ(t.LoadDrawingA(api, "anything.dxf", 0), ZEB_RTERROR);
    EXPECT_EQ(Drawing(), before);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.qstring().startsWith(QStringLiteral("Save changes to ")));

    HmSetDbmod(*database, 0);
    EXPECT_EQ(t.NewDrawingW(api, Z(u""), Z(u"surely-no-such-template.dwt")), ZEB_RTERROR);
    EXPECT_TRUE(frame->commandWindow.output.contains(
        QStringLiteral("Template \"surely-no-such-template.dwt\" cannot be loaded.")));
    EXPECT_EQ(t.LoadDrawingW(api, Z(u"surely-no-such-drawing.dxf"), 0), ZEB_RTERROR);
    EXPECT_EQ(Drawing(), before);

    // No lets the changes go.
    HmSetDbmod(*database, 1);
    messages.answer = CHmSystemServices::kIdNo;
    EXPECT_EQ(t.NewDrawingW(api, Z(u""), Z(u"")), ZEB_RTNORM);
    EXPECT_NE(Drawing(), before);
    EXPECT_EQ(messages.requests.size(), 2u);
}

TEST_F(AddOnDrawings, ASavedDrawingIsReplacedByANewOneInTheSameDocument)
{
    OdRxObject* before = Drawing();
    HmSetDbmod(*database, 0);
    EXPECT_EQ(t.NewDrawingA(api, "", ""), ZEB_RTNORM);
    EXPECT_NE(Drawing(), nullptr);
    EXPECT_NE(Drawing(), before);
    // The lookups by number answer -5001 whatever the number.
    EXPECT_EQ(t.TouchDocument(api, document->GetHmNumber(), 0), ZEB_RTERROR);
    EXPECT_EQ(t.DocumentByNumber(api, 999, 0, 0), ZEB_RTERROR);
}

} // namespace
