#pragma once

// For tests of the drawing library's start-up through the system services and
// of its shutdown: what the class dictionary held before, so that a test can
// check that shutdown took away everything start-up added.

#include "AppTestSupport.h"

#include "drawing/OdCrypt.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdRxSystemServices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace AppTest {

// The names in the class dictionary; plain strings, so that a failure names
// the classes.
inline std::set<std::string> ClassNames()
{
    std::set<std::string> names;
    for (OdRxDictionaryIteratorPtr it = odrxClassDictionary()->newIterator(); !it->done(); it->next())
        names.insert(it->getKey().qString().toStdString());
    return names;
}

class LibraryStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterHmCommandModules();
        // The library registers its own classes once and keeps them; what
        // start-up adds must be gone again after the teardown.
        odInitialize(OdRxObjectImpl<OdBasicSystemServices>::createObject().get());
        // Library classes made on first use, which start-up uses.
        OdCrypt::desc();
        OdDbPdfDefinition::desc();
        odUninitialize();
        classesBefore = ClassNames();
    }
    void TearDown() override { RegisterHmCommandModules(); }

    FakeApplication application;
    MessageRecorder messages;
    std::set<std::string> classesBefore;
};

} // namespace AppTest
