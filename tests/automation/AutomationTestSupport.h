/*
 * Builds the fixtures from the bottom up: services, a new drawing, the Application, its Documents,
 * and for DocumentObject the drawing's Document. TearDown lets go in the opposite order. A derived
 * fixture therefore calls the base SetUp first and the base TearDown last.
 */
#pragma once

// An Application made on the program's own system services, with one new
// drawing open and the Application's Documents collection at hand.

#include "AppTestSupport.h"

#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocuments.h"

namespace AutomationTest {

class ApplicationWithDrawing : public AppTest::ServicesWithDocument
{
protected:
    explicit ApplicationWithDrawing(const char16_t* commandGroup) : ServicesWithDocument(commandGroup) {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
        ASSERT_EQ(S_OK, CHmCadApplication::Create(&app));
        CHmDispatchPtr collection;
        ASSERT_EQ(S_OK, app->get_Documents(&collection));
        // The local smart pointer gives up its reference when SetUp ends; from then on the
        // collection lives through app.
        documents = static_cast<CHmCadDocuments*>(collection.get());
    }
    void TearDown() override
    {
        documents = nullptr;
        app.reset();
        // Runs whether or not a test registered an Application, so none is carried into the next
        // test.
        HmRevokeApplicationFromROT();
        ServicesWithDocument::TearDown();
    }

    CHmRefPtr<CHmCadApplication> app;
    // Not counted, so it must be null before app is released.
    CHmCadDocuments* documents = nullptr;
};

// The same with the drawing's Document object at hand.
class DocumentObject : public ApplicationWithDrawing
{
protected:
    explicit DocumentObject(const char16_t* commandGroup) : ApplicationWithDrawing(commandGroup) {}

    void SetUp() override
    {
        ApplicationWithDrawing::SetUp();
        CHmDispatchPtr item;
        ASSERT_EQ(S_OK, documents->Item(CHmDispVariant::I4(0), &item));
        cadDocument = CHmRefPtr<CHmCadDocument>(static_cast<CHmCadDocument*>(item.get()));
    }
    void TearDown() override
    {
        cadDocument.reset();
        HmTakeErrorText();
        ApplicationWithDrawing::TearDown();
    }

    CHmRefPtr<CHmCadDocument> cadDocument;
};

} // namespace AutomationTest
