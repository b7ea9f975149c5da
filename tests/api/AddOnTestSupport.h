#pragma once

// The fixture of the add-on interface tests: the table handed to modules and
// the interface of a new drawing, called as a module calls it.

#include "AppTestSupport.h"

#include "api/CZEBWrapper.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "kernel/CHmDatabase.h"

#include <gtest/gtest.h>

namespace AddOnTest {

class Interface : public AppTest::ServicesWithDocument
{
protected:
    explicit Interface(const char16_t* commandGroup = u"ADDON_TESTS") : ServicesWithDocument(commandGroup) {}
    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
        wrapper = dynamic_cast<CZEBWrapper*>(CHmDocumentImpl::From(document)->GetHmAPI());
        ASSERT_NE(wrapper, nullptr);
        api = wrapper->Handle();
    }
    int Errno() const { return database->getERRNO(); }
    // The entity with the drawing's defaults, appended to model space.
    OdDbObjectId AppendToModelSpace(OdDbEntity* entity)
    {
        entity->setDatabaseDefaults(database);
        OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        return space->appendOdDbEntity(entity);
    }

    const ZebAddOnTable& t = CZEBWrapper::Table();
    CZEBWrapper* wrapper = nullptr;
    ZebApi api = nullptr;
};

} // namespace AddOnTest
