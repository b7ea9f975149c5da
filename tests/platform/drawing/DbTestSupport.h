#pragma once

// Helpers of the drawing database tests: DXF text compared group by group,
// databases read from and written to memory.

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdError.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace DbTest {

// A fixture under tests/data. The test environment names the folder; where
// it does not reach the test (a ctest property lost on the way), the folder
// is found beside this source.
inline QString dataPath(const QString& relative)
{
    const QString named = OrlixTest::DataPath(relative);
    if (QFileInfo::exists(named))
        return named;
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../data/") + relative;
}

inline std::vector<OdDxfGroup> groupsOf(const QByteArray& dxf)
{
    std::vector<OdDxfGroup> groups;
    OdDxfTokenReader reader(dxf);
    OdDxfGroup g;
    while (reader.next(g)) {
        // The version decides the encoding of what follows.
        if (!groups.empty() && groups.back().code() == 9 && groups.back().toString() == QLatin1String("$ACADVER"))
            reader.setTextEncoding(g.toString().toLatin1(), QByteArray());
        groups.push_back(g);
    }
    return groups;
}

inline QString describe(const OdDxfGroup& g)
{
    QString value;
    switch (g.kind()) {
    case OdDxfGroup::Kind::Point:
        value = QStringLiteral("(%1, %2, %3)").arg(g.x()).arg(g.y()).arg(g.z());
        break;
    case OdDxfGroup::Kind::Double:
        value = QString::number(g.toDouble(), 'g', 17);
        break;
    case OdDxfGroup::Kind::Handle:
        value = QString::number(g.toHandle(), 16);
        break;
    case OdDxfGroup::Kind::String:
        value = g.toString();
        break;
    default:
        value = QString::number(g.toInt());
        break;
    }
    return QStringLiteral("%1 %2 (line %3)").arg(g.code()).arg(value).arg(g.line());
}

// Empty when the two files hold the same groups; else the first difference.
inline std::string compareDxf(const QByteArray& expected, const QByteArray& actual)
{
    const std::vector<OdDxfGroup> a = groupsOf(expected);
    const std::vector<OdDxfGroup> b = groupsOf(actual);
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return QStringLiteral("group %1 differs: expected %2, written %3").arg(i).arg(describe(a[i]), describe(b[i])).toStdString();
    }
    if (a.size() != b.size())
        return QStringLiteral("%1 groups expected, %2 written").arg(a.size()).arg(b.size()).toStdString();
    return std::string();
}

// A new folder of that name holding the drawings ezdxf writes of every kind
// (dxf/make_corpus.py); empty, with why set, when they could not be made.
inline QString makeEzdxfCorpus(const QString& python, const QString& name, std::string& why)
{
    const QString folder = OrlixTest::MakeFolder(name);
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(python, {dataPath(QStringLiteral("dxf/make_corpus.py")), folder});
    if (!make.waitForFinished(300000) || make.exitCode() != 0) {
        why = make.readAll().toStdString();
        return QString();
    }
    return folder;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline OdDbDatabasePtr readDxf(const QByteArray& dxf, bool recover = false, OdDbAuditInfo* info = nullptr)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdMemoryStream::createNew(dxf), recover, info);
    return db;
}

inline QByteArray writeDxf(OdDbDatabase* db, OdDb::DwgVersion version = OdDb::kDHL_Unknown, int precision = 16)
{
    OdMemoryStreamPtr out = OdMemoryStream::createNew();
    db->writeFile(out, OdDb::kDxf, version, false, precision);
    return out->bytes();
}

// The drawing an ezdxf script writes to the path it is given, in a new
// folder of that name; empty, with why set, when it could not be made.
inline QByteArray ezdxfDrawing(const char* script, const QString& folder, std::string& why)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty()) {
        why = "python3-ezdxf is not installed";
        return QByteArray();
    }
    const QString path = OrlixTest::MakeFolder(folder) + QStringLiteral("/kinds.dxf");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        why = "ezdxf failed: " + process.readAll().toStdString();
        return QByteArray();
    }
    return readAll(path);
}

inline std::vector<OdDbObjectId> modelSpace(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

// The saved text without the editing timers, which count how long the test runs.
inline QByteArray savedText(OdDbDatabase* db)
{
    QString text = QString::fromLatin1(writeDxf(db));
    text.replace(QRegularExpression(QStringLiteral("(\\$(?:TDINDWG|TDUSRTIMER)\\r?\\n *40\\r?\\n)[^\\r\\n]+")),
                 QStringLiteral("\\g<1>0"));
    return text.toLatin1();
}

// Rounds of U, U, REDO, REDO over the last two undo steps of db: each gives
// back the saved text of its state (before both steps, after the first,
// after both).
inline void expectRoundsOfUndoAndRedo(OdDbDatabase* db, const QByteArray& before, const QByteArray& first,
                                      const QByteArray& second, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        db->undo();
        EXPECT_TRUE(savedText(db) == first);
        db->undo();
        EXPECT_TRUE(savedText(db) == before);
        db->redo();
        EXPECT_TRUE(savedText(db) == first);
        db->redo();
        EXPECT_TRUE(savedText(db) == second);
    }
}

// Entities by type in model space and the paper spaces; r12: only what a
// Release 12 file holds (model space and the current paper space, of the
// kinds that version has).
inline std::map<QString, int> entityCounts(OdDbDatabase* db, bool r12 = false)
{
    static const QStringList kR12Types = {
        QStringLiteral("LINE"),   QStringLiteral("POINT"),    QStringLiteral("CIRCLE"),   QStringLiteral("ARC"),
        QStringLiteral("TRACE"),  QStringLiteral("SOLID"),    QStringLiteral("TEXT"),     QStringLiteral("SHAPE"),
        QStringLiteral("INSERT"), QStringLiteral("ATTDEF"),   QStringLiteral("POLYLINE"), QStringLiteral("3DFACE"),
        QStringLiteral("VIEWPORT"), QStringLiteral("DIMENSION")};
    std::map<QString, int> counts;
    OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = it->getRecord();
        if (!block->isLayout())
            continue;
        if (r12 && block->objectId() != db->getModelSpaceId() && block->objectId() != db->getPaperSpaceId())
            continue;
        for (OdDbObjectIteratorPtr e = block->newIterator(); !e->done(); e->step()) {
            const QString type = e->entity()->dxfName().qString();
            if (!r12 || kR12Types.contains(type))
                ++counts[type];
        }
    }
    return counts;
}

// The entities of model space; r12: only the kinds a Release 12 file holds.
inline int modelSpaceCount(OdDbDatabase* db, bool r12 = false)
{
    const std::map<QString, int> kinds = entityCounts(db, r12);
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    int n = 0;
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
        n += kinds.count(it->entity()->dxfName().qString()) ? 1 : 0;
    return n;
}

inline std::string describe(const std::map<QString, int>& counts)
{
    QStringList parts;
    for (const auto& c : counts)
        parts << QStringLiteral("%1 %2").arg(c.first).arg(c.second);
    return parts.join(QStringLiteral(", ")).toStdString();
}

} // namespace DbTest
