#pragma once

// What the save and format-module tests share: a record of what the editor
// reactors heard, system services that keep the message boxes shown, claims
// kept in memory, drawings read from and compared with files, and an
// independent reader of the files written (python3-ezdxf).

#include "document/CHmDatabaseSave.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBuf.h"
#include "drawing/OdRxObjectImpl.h"

#include "PrintingServices.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace SaveTest {

// "begin <name>", "complete <name>", "abort" in the order heard.
class EventRecorder : public OdEditorReactor
{
public:
    std::vector<QString> events;
    void beginSave(OdDbDatabase*, const OdString& intendedName) override
    {
        events.push_back(QStringLiteral("begin ") + intendedName.qString());
    }
    void saveComplete(OdDbDatabase*, const OdString& actualName) override
    {
        events.push_back(QStringLiteral("complete ") + actualName.qString());
    }
    void abortSave(OdDbDatabase*) override { events.push_back(QStringLiteral("abort")); }
};

struct Box
{
    QString text;
    QString caption;
    int type = 0;
};

class BoxServices : public PrintingServices
{
public:
    std::vector<Box> boxes;
    int MessageBox(const CHmString& text, const CHmString& caption, int type) override
    {
        boxes.push_back(Box{text.qstring(), caption.qstring(), type});
        return kIdOk;
    }
};

// Claims of this instance in a set; "elsewhere" names the files another
// instance holds. Every change is logged as "+name" or "-name".
class MemoryClaims : public CHmSaveFileClaims
{
public:
    std::set<QString> held;
    std::set<QString> elsewhere;
    std::vector<QString> log;
    bool IsInUse(const CHmString& fileName) const override { return held.count(fileName.qstring()) > 0; }
    void SetInUse(const CHmString& fileName, bool inUse) override
    {
        log.push_back((inUse ? QStringLiteral("+") : QStringLiteral("-")) + fileName.qstring());
        if (inUse)
            held.insert(fileName.qstring());
        else
            held.erase(fileName.qstring());
    }
    bool IsInUseElsewhere(const CHmString& fileName) const override
    {
        return elsewhere.count(fileName.qstring()) > 0;
    }
};

// A file stream that gives out once limit bytes are written: what it was
// given up to the limit reaches the file, then it fails like a full disk.
class FailingFileBuf : public OdWrFileBuf
{
public:
    OdUInt32 limit = 200;
    OdUInt32 written = 0;
    qint64 sizeOnDiskWhenFailed = -1;
    OdString path;

    void open(const OdString& fileName, Oda::FileShareMode shareMode, OdUInt32 accessMode,
              Oda::FileCreationDisposition creation) override
    {
        path = fileName;
        OdWrFileBuf::open(fileName, shareMode, accessMode, creation);
    }
    void putByte(OdUInt8 value) override { putBytes(&value, 1); }
    void putBytes(const void* buffer, OdUInt32 count) override
    {
        if (written + count <= limit) {
            OdWrFileBuf::putBytes(buffer, count);
            written += count;
            return;
        }
        const OdUInt32 part = limit - written;
        OdWrFileBuf::putBytes(buffer, part);
        written += part;
        OdWrFileBuf::flush();
        sizeOnDiskWhenFailed = QFileInfo(path.qString()).size();
        throw OdError(eFileWriteError, OdString("No space left on device"));
    }
};

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The circles of a DXF file, counted by their entity lines.
inline int CountCircles(const QByteArray& dxf)
{
    int count = 0;
    for (const QByteArray& line : dxf.split('\n')) {
        if (line.trimmed() == "CIRCLE")
            ++count;
    }
    return count;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline OdDbDatabasePtr ReadDrawing(const QString& path)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(path));
    return db;
}

inline void AddCircle(OdDbDatabase* db, double radius)
{
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(radius);
    space->appendOdDbEntity(circle);
}

// The file facts of a DXF drawing read from path.
inline CHmFileData DxfFacts(const QString& path, OdDb::DwgVersion version = OdDb::vAC1027)
{
    CHmFileData facts;
    facts.SetFileName(OdString(path));
    facts.SetFileType(CHmFileData::kDxf);
    facts.SetFileVersion(version);
    return facts;
}

// A new drawing written to path by the drawing library itself, with count
// circles of growing radius, and its file facts.
inline CHmFileData MakeOwnDxf(const QString& path, int count)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    for (int i = 1; i <= count; ++i)
        AddCircle(db.get(), i);
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
    return DxfFacts(path);
}

inline bool HaveEzdxf()
{
    return !OrlixTest::PythonWithEzdxf().isEmpty();
}

// Runs a Python script with ezdxf; its standard output, or "failed: ..."
// with what it wrote when it did not end well.
inline QString RunEzdxf(const char* script, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(OrlixTest::PythonWithEzdxf(), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)}
                                                    + arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("failed: timeout");
    const QString output = QString::fromUtf8(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("failed: ") + output;
    return output;
}

// A DXF 2013 drawing with the given number of lines, written by ezdxf.
inline QString EzdxfWriteLines(const QString& path, int lines)
{
    static const char* const script = R"(
import sys, ezdxf
doc = ezdxf.new("R2013")
msp = doc.modelspace()
for i in range(int(sys.argv[2])):
    msp.add_line((0, i), (10, i))
doc.saveas(sys.argv[1])
print("ok")
)";
    return RunEzdxf(script, {path, QString::number(lines)});
}

// What ezdxf finds in a drawing: "version lines circles", after an audit
// that found no error.
inline QString EzdxfSummary(const QString& path)
{
    static const char* const script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors:
    for e in auditor.errors:
        print("error", e.code, e.message)
    sys.exit(1)
msp = doc.modelspace()
print(doc.dxfversion, len(msp.query("LINE")), len(msp.query("CIRCLE")))
)";
    return RunEzdxf(script, {path});
}

} // namespace SaveTest
