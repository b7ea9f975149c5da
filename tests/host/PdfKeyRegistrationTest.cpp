// Registration of the PDF key: it takes the place of the extension that was
// there and gives it back, and refuses registering twice or removing what is
// not there.

#include "host/CHmPDFKey.h"

#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

namespace {

// Someone else's key, installed before ours.
class ForeignKey : public OdVI_PdfKeyPEImpl
{
public:
    OdResult convertPageToImage(OdUInt8Array&, OdUInt32, OdUInt32, OdUInt32, OdGiRasterImagePtr&,
                                const OdUInt8*) override
    {
        return eNotImplementedYet;
    }
};

OdRxObjectPtr installedKey()
{
    return OdDbPdfDefinition::desc()->getX(OdPdfKeyPE::desc());
}

int errorCode(void (*action)())
{
    try {
        action();
    } catch (const OdError& error) {
        return error.code();
    }
    return eOk;
}

class PdfKeyRegistration : public testing::Test
{
protected:
    void SetUp() override { CHmPDFKey::rxInitClasses(); }

    // Leaves nothing registered, whatever a failed test left behind.
    void TearDown() override
    {
        OdDbPdfDefinition::desc()->delX(OdPdfKeyPE::desc());
        if (CHmPDFKey::desc())
            CHmPDFKey::rxUninit();
        if (odrxFindClass(OdString("OdVI_PdfKeyPEImpl")))
            CHmPDFKey::rxUninitClasses();
    }

    OdStaticRxObject<ForeignKey> m_foreign;
};

} // namespace

TEST_F(PdfKeyRegistration, TheReplacedExtensionComesBackAtRemoval)
{
    OdDbPdfDefinition::desc()->addX(OdPdfKeyPE::desc(), &m_foreign);

    CHmPDFKey::rxInit();
    const OdRxObjectPtr ours = installedKey();
    ASSERT_NE(ours.get(), &m_foreign);
    ASSERT_TRUE(ours->isKindOf(CHmPDFKey::desc()));
    EXPECT_EQ(ours->isA()->name(), OdString("CHmPDFKey"));
    EXPECT_EQ(ours->isA()->myParent(), OdVI_PdfKeyPEImpl::desc());
    EXPECT_EQ(ours->queryX(CHmPDFKey::desc()).get(), ours.get());
    EXPECT_EQ(ours->queryX(OdPdfKeyPE::desc()).get(), ours.get());
    // Extensions hung on the key's own class are found through it.
    OdDbPdfDefinitionPtr extension = OdDbPdfDefinition::createObject();
    CHmPDFKey::desc()->addX(OdDbPdfDefinition::desc(), extension);
    EXPECT_EQ(ours->queryX(OdDbPdfDefinition::desc()).get(), extension.get());

    CHmPDFKey::rxUninit();
    EXPECT_EQ(installedKey().get(), &m_foreign);
    EXPECT_EQ(CHmPDFKey::desc(), nullptr);
    EXPECT_EQ(odrxFindClass(OdString("CHmPDFKey")), nullptr);

    // A second start with nothing there before leaves nothing there after.
    OdDbPdfDefinition::desc()->delX(OdPdfKeyPE::desc());
    CHmPDFKey::rxInit();
    EXPECT_TRUE(installedKey()->isKindOf(CHmPDFKey::desc()));
    CHmPDFKey::rxUninit();
    EXPECT_TRUE(installedKey().isNull());

    CHmPDFKey::rxUninitClasses();
    EXPECT_EQ(odrxFindClass(OdString("OdVI_PdfKeyPEImpl")), nullptr);
    EXPECT_EQ(odrxFindClass(OdString("OdPdfKeyPE")), nullptr);
}

TEST_F(PdfKeyRegistration, RegisteringTwiceKeepsWhatWasReplaced)
{
    OdDbPdfDefinition::desc()->addX(OdPdfKeyPE::desc(), &m_foreign);
    CHmPDFKey::rxInit();

    EXPECT_EQ(errorCode(&CHmPDFKey::rxInit), eExtendedError);
    EXPECT_EQ(errorCode(&CHmPDFKey::rxInitClasses), eExtendedError);

    CHmPDFKey::rxUninit();
    EXPECT_EQ(installedKey().get(), &m_foreign);
}

TEST_F(PdfKeyRegistration, RemovingWhatIsNotThereIsRefused)
{
    EXPECT_EQ(errorCode(&CHmPDFKey::rxUninit), eNotInitializedYet);

    CHmPDFKey::rxUninitClasses();
    EXPECT_EQ(errorCode(&CHmPDFKey::rxUninitClasses), eNotInitializedYet);
}

TEST_F(PdfKeyRegistration, AForeignExtensionAtRemovalIsRefusedAndTheClassStays)
{
    CHmPDFKey::rxInit();
    OdDbPdfDefinition::desc()->addX(OdPdfKeyPE::desc(), &m_foreign);

    EXPECT_THROW(CHmPDFKey::rxUninit(), OdError_NotThatKindOfClass);
    EXPECT_TRUE(installedKey().isNull());
    EXPECT_NE(odrxFindClass(OdString("CHmPDFKey")), nullptr);

    // With the slot empty the class can still be removed.
    CHmPDFKey::rxUninit();
    EXPECT_EQ(odrxFindClass(OdString("CHmPDFKey")), nullptr);
}
