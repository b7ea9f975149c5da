#pragma once

// The set-up the save and format-module tests share: the library's editor
// with a recorder of its save events, a fresh folder a test, and save options
// with claims kept in memory.

#include "SaveTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

namespace SaveTest {

class SaveFixture : public ::testing::Test
{
protected:
    // The test's folder is named after the prefix and the test.
    explicit SaveFixture(const char* folderPrefix) : m_folderPrefix(folderPrefix) {}

    void SetUp() override
    {
        odedInitialize();
        recorder = OdRxObjectImpl<EventRecorder>::createObject();
        odedEditor()->addReactor(recorder.get());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = OrlixTest::MakeFolder(QString::fromLatin1(m_folderPrefix) + QString::fromLatin1(test->name()));
        options.claims = &claims;
    }
    void TearDown() override
    {
        odedEditor()->removeReactor(recorder.get());
        odedUninitialize();
    }

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    BoxServices services;
    OdSmartPtr<EventRecorder> recorder;
    MemoryClaims claims;
    CHmSaveOptions options;
    QString folder;

private:
    const char* m_folderPrefix;
};

} // namespace SaveTest
