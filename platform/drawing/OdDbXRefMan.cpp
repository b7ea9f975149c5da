#include "drawing/OdDbXRefMan.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Nesting deeper than this is taken for a loop the paths do not show (links).
constexpr int kDeepest = 32;

QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void Keep(OdDbDatabase* owner, OdDbStub* block, const OdDbDatabasePtr& drawing)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(owner);
    const std::lock_guard<std::mutex> lock(impl->m_xrefMutex);
    impl->m_xrefs[block] = drawing;
}

OdResult LoadBlock(OdDbDatabase* root, OdDbBlockTableRecord* block, QStringList& chain, int depth);

// The references of db, a drawing on the way down from root; chain holds
// the files of the drawings on that way.
void LoadBlocksOf(OdDbDatabase* root, OdDbDatabase* db, QStringList& chain, int depth)
{
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getBlockTableId().openObject());
    if (table.isNull())
        return;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecordId().openObject());
        if (!block.isNull() && block->isFromExternalReference())
            LoadBlock(root, block.get(), chain, depth);
    }
}

OdResult LoadBlock(OdDbDatabase* root, OdDbBlockTableRecord* block, QStringList& chain, int depth)
{
    if (block->xrefDatabase())
        return eOk;
    const OdString stored = block->pathName();
    OdDbDatabase* db = block->database();
    if (stored.isEmpty() || !db)
        return eInvalidInput;
    // The library's own check first: it tells the user of the loop.
    if (CHmDbExtension* hook = GetHmDbExtension(); hook && hook->CheckXrefCycle(root, block))
        return eInvalidInput;
    const OdString found = OdDbXRefMan::findXrefFile(stored, db);
    if (found.isEmpty())
        return eFileNotFound;
    const QString file = Canonical(found.qString());
    if (depth >= kDeepest || chain.contains(file))
        return eInvalidInput;
    OdDbDatabasePtr drawing;
    try {
        drawing = oddbCreateDatabase(nullptr, false);
        drawing->readFile(found);
        drawing->closeInput();
    } catch (const OdError&) {
        return eCantOpenFile;
    }
    Keep(db, block->objectId().stub(), drawing);
    chain.push_back(file);
    LoadBlocksOf(root, drawing.get(), chain, depth + 1);
    chain.pop_back();
    return eOk;
}

QStringList ChainOf(OdDbDatabase* db)
{
    const QString file = db->getFilename().qString();
    return file.isEmpty() ? QStringList() : QStringList{Canonical(file)};
}

} // namespace

OdResult OdDbXRefMan::loadAll(OdDbDatabase* db)
{
    if (!db)
        return eInvalidInput;
    QStringList chain = ChainOf(db);
    LoadBlocksOf(db, db, chain, 0);
    return eOk;
}

OdResult OdDbXRefMan::load(OdDbBlockTableRecord* xrefBlock)
{
    if (!xrefBlock || !xrefBlock->database() || !xrefBlock->isFromExternalReference())
        return eInvalidInput;
    OdDbDatabase* db = xrefBlock->database();
    QStringList chain = ChainOf(db);
    return LoadBlock(db, xrefBlock, chain, 0);
}

OdString OdDbXRefMan::findXrefFile(const OdString& path, OdDbDatabase* db)
{
    const QString stored = path.qString();
    if (stored.isEmpty())
        return OdString();
    const QFileInfo given(stored);
    if (given.isAbsolute() && given.isFile())
        return OdString(QDir::cleanPath(stored));
    // A relative path is the drawing's own folder's, before any search.
    const QString drawing = db ? db->getFilename().qString() : QString();
    if (given.isRelative() && !drawing.isEmpty()) {
        const QFileInfo beside(QFileInfo(drawing).absoluteDir(), stored);
        if (beside.isFile())
            return OdString(QDir::cleanPath(beside.absoluteFilePath()));
    }
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    if (!services)
        return OdString();
    const OdString found = services->findFile(path, db, OdDbBaseHostAppServices::kXRefDrawing);
    return QFileInfo(found.qString()).isFile() ? found : OdString();
}
