// A read lists the texts, attribute definitions and references with
// attributes it made, in the file's order, and hands the list over once.

#include "DbTestSupport.h"

#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DbTest;

namespace {

std::vector<std::string> handlesOf(const std::vector<OdDbObjectId>& ids)
{
    std::vector<std::string> handles;
    for (const OdDbObjectId& id : ids)
        handles.push_back(id.getHandle().ascii().qString().toStdString());
    return handles;
}

TEST(DbDxfTextsRead, AReadListsItsTextsAndReferencesWithAttributesOnce)
{
    OdDbDatabasePtr db = readDxf(readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf"))));
    std::vector<OdDbObjectId> ids;
    ASSERT_TRUE(oddbTakeTextsRead(db.get(), ids));
    // The block's two attribute definitions, then model space's text and the
    // reference that carries attributes; lines, circles and the rest are not
    // listed.
    EXPECT_EQ(handlesOf(ids), (std::vector<std::string>{"97", "98", "91", "99"}));
    EXPECT_FALSE(oddbTakeTextsRead(db.get(), ids)) << "handed over once";

    OdDbDatabasePtr made = oddbCreateDatabase(nullptr, true);
    EXPECT_FALSE(oddbTakeTextsRead(made.get(), ids)) << "a database not read from a file has no list";
}

} // namespace
