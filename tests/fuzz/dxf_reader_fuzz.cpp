// libFuzzer target of the DXF reader. Whatever opens, plainly or with
// recovery, must save in its own version, in R12 and in 2000, and each copy
// must read back plainly with the same entities and named objects; anything
// else stops the run.
// Built with -DORLIX_FUZZ=ON and clang (see README.md).

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "drawing/OdStreamBuf.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Entities of model space and the current paper space; r12: only the kinds
// a Release 12 file holds.
size_t countEntities(OdDbDatabase* db, bool r12)
{
    static const QStringList kR12Types = {
        QStringLiteral("LINE"),   QStringLiteral("POINT"),    QStringLiteral("CIRCLE"),   QStringLiteral("ARC"),
        QStringLiteral("TRACE"),  QStringLiteral("SOLID"),    QStringLiteral("TEXT"),     QStringLiteral("SHAPE"),
        QStringLiteral("INSERT"), QStringLiteral("ATTDEF"),   QStringLiteral("POLYLINE"), QStringLiteral("3DFACE"),
        QStringLiteral("VIEWPORT"), QStringLiteral("DIMENSION")};
    size_t n = 0;
    for (const OdDbObjectId& id : {db->getModelSpaceId(), db->getPaperSpaceId()}) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject());
        if (block.isNull())
            continue;
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
            if (!r12 || kR12Types.contains(it->entity()->dxfName().qString()))
                ++n;
    }
    return n;
}

// The named objects of the drawing (the entries of its named-objects
// dictionary and of the dictionaries in it), by name and DXF type, in order.
QStringList namedObjects(OdDbDatabase* db)
{
    QStringList names;
    OdDbDictionaryPtr root = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
    if (root.isNull())
        return names;
    for (OdDbDictionaryIteratorPtr it = root->newIterator(); !it->done(); it->next()) {
        OdDbObjectPtr object = it->getObject();
        const QString type = object.isNull() ? QString() : object->dxfName().qString();
        names << it->name().qString() + QLatin1Char(':') + type;
        OdDbDictionaryPtr inner = OdDbDictionary::cast(object);
        if (inner.isNull())
            continue;
        for (OdDbDictionaryIteratorPtr in = inner->newIterator(); !in->done(); in->next()) {
            OdDbObjectPtr member = in->getObject();
            names << QStringLiteral("  ") + in->name().qString() + QLatin1Char(':')
                    + (member.isNull() ? QString() : member->dxfName().qString());
        }
    }
    return names;
}

// Whether the copy's named objects hold each of the original's, by name and
// type, within the same dictionary and in the same order.
bool keepsAll(const QStringList& copy, const QStringList& original)
{
    qsizetype at = 0;
    QString dictionary;
    for (const QString& name : original) {
        if (!name.startsWith(QLatin1Char(' ')))
            dictionary = name;
        // An entry is looked for after its own dictionary only.
        const qsizetype found = copy.indexOf(name, at);
        if (found < 0 || (name.startsWith(QLatin1Char(' ')) && copy.lastIndexOf(dictionary, found) < 0))
            return false;
        at = found + 1;
    }
    return true;
}

[[noreturn]] void broken(const char* what, const OdString& detail)
{
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.qString().toLocal8Bit().constData());
    std::abort();
}

OdDbDatabasePtr read(const QByteArray& bytes, bool recover)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    OdDbAuditInfo info;
    info.setFixErrors(true);
    db->readFile(OdMemoryStream::createNew(bytes), recover, &info);
    return db;
}

void checkSaves(OdDbDatabase* db)
{
    for (OdDb::DwgVersion version : {OdDb::kDHL_Unknown, OdDb::vAC1009, OdDb::vAC1015}) {
        OdMemoryStreamPtr out = OdMemoryStream::createNew();
        try {
            db->writeFile(out, OdDb::kDxf, version, false, 16);
        } catch (const OdError& e) {
            broken("not saved", e.description());
        }
        const QByteArray bytes = out->bytes();
        OdDbDatabasePtr back;
        try {
            back = read(bytes, false);
        } catch (const OdError& e) {
            // The copy stays beside the crash input for a look.
            QFile copy(QStringLiteral("dxf_reader_fuzz-saved.dxf"));
            if (copy.open(QIODevice::WriteOnly))
                copy.write(bytes);
            copy.close();
            broken("the saved copy is refused", e.description());
        }
        // R12 drops the entity kinds it cannot hold; the others keep all.
        const OdDb::DwgVersion written = version == OdDb::kDHL_Unknown ? db->originalFileVersion() : version;
        const bool r12 = written < OdDb::vAC1012;
        const size_t entities = countEntities(db, r12);
        if (countEntities(back, r12) != entities)
            broken("entities lost",
                   OdString(QStringLiteral("%1 of %2").arg(countEntities(back, r12)).arg(entities)));
        // A copy in the drawing's own version keeps every named object
        // (Release 12 has none, and an older version may hold fewer kinds);
        // the standard dictionaries a drawing lacked are added on saving.
        if (version == OdDb::kDHL_Unknown && !r12 && !keepsAll(namedObjects(back), namedObjects(db)))
            broken("named objects changed", OdString(QStringLiteral("%1\nbecame\n%2")
                                                          .arg(namedObjects(db).join(QLatin1Char('\n')),
                                                               namedObjects(back).join(QLatin1Char('\n')))));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool recover : {false, true}) {
        OdDbDatabasePtr db;
        try {
            db = read(bytes, recover);
        } catch (const OdError&) {
            continue;
        }
        checkSaves(db);
    }
    return 0;
}
