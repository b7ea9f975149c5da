#include "drawing/OdDbXRefMan.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

// Nesting deeper than this is taken for a loop the paths do not show (links).
constexpr int kDeepest = 32;
// The shortest time between two asks whether to stop.
constexpr qint64 kBreakIntervalMs = 15;

std::function<bool()>& BreakCheck()
{
    static std::function<bool()> check;
    return check;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("OdDbXRefMan", text);
}

QString Shown(const QString& path)
{
    return HmFileName::Shown(QDir::toNativeSeparators(path));
}

void Warn(const QString& text)
{
    if (OdDbHostAppServices* services = oddbCurrentHostAppServices())
        services->warning(OdString(text));
}

QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Where the file a reference names is, whatever stands there (a folder or a
// pipe too, so that the reader can say why it is not read): the path as
// stored, a relative one beside the drawing, then the host's search.
QString Locate(const OdString& path, OdDbDatabase* db)
{
    const QString stored = path.qString();
    if (stored.isEmpty())
        return QString();
    const QFileInfo given(stored);
    if (given.isAbsolute() && HmRegularFile::Exists(stored))
        return QDir::cleanPath(stored);
    // A relative path is the drawing's own folder's, before any search.
    const QString drawing = db ? db->getFilename().qString() : QString();
    if (given.isRelative() && !drawing.isEmpty()) {
        const QFileInfo beside(QFileInfo(drawing).absoluteDir(), stored);
        if (HmRegularFile::Exists(beside.absoluteFilePath()))
            return QDir::cleanPath(beside.absoluteFilePath());
    }
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    if (!services)
        return QString();
    const QString found = services->findFile(path, db, OdDbBaseHostAppServices::kXRefDrawing).qString();
    return HmRegularFile::Exists(found) ? found : QString();
}

void Keep(OdDbDatabase* owner, OdDbStub* block, const OdDbDatabasePtr& drawing)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(owner);
    const std::lock_guard<std::mutex> lock(impl->m_xrefMutex);
    impl->m_xrefs[block] = drawing;
}

// One read of a drawing's references, all the way down. Every file read is
// kept by its resolved path for the references met later, so a set of
// drawings that attach each other many times over is read once a file.
class XrefLoad
{
public:
    explicit XrefLoad(OdDbDatabase* root) : m_root(root)
    {
        const QString file = root->getFilename().qString();
        if (!file.isEmpty())
            m_chain.push_back(Canonical(file));
        KeepLoaded(root);
    }

    void LoadBlocksOf(OdDbDatabase* db)
    {
        OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getBlockTableId().openObject());
        if (table.isNull())
            return;
        for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecordId().openObject());
            if (!block.isNull() && block->isFromExternalReference())
                LoadBlock(block.get());
        }
    }

    OdResult LoadBlock(OdDbBlockTableRecord* block);

private:
    // The drawings read before (an earlier attach of this drawing), so that
    // a new reference to one of them shares it.
    void KeepLoaded(OdDbDatabase* db)
    {
        OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
        std::vector<OdDbDatabasePtr> kept;
        {
            const std::lock_guard<std::mutex> lock(impl->m_xrefMutex);
            for (const auto& entry : impl->m_xrefs)
                kept.push_back(entry.second);
        }
        for (const OdDbDatabasePtr& drawing : kept) {
            const QString file = drawing.isNull() ? QString() : drawing->getFilename().qString();
            if (file.isEmpty() || m_read.contains(Canonical(file)))
                continue;
            m_read.insert(Canonical(file), drawing);
            KeepLoaded(drawing.get());
        }
    }

    bool ShouldStop(const OdString& blockName)
    {
        if (m_stopped)
            return true;
        const std::function<bool()>& check = BreakCheck();
        // The first file is asked for at once: a key held since the read began counts.
        if (!check || (m_sinceCheck.isValid() && m_sinceCheck.elapsed() < kBreakIntervalMs))
            return false;
        m_sinceCheck.start();
        if (!check())
            return false;
        m_stopped = true;
        Warn(Tr("Reading of attached drawings stopped: %1 and the attached drawings not read by then are left out.")
                 .arg(blockName.qString()));
        return true;
    }

    OdDbDatabase* m_root;
    // The files of the drawings on the way down from the root, the root's own
    // first when it has one; m_depth counts the drawings read on that way.
    QStringList m_chain;
    int m_depth = 0;
    QHash<QString, OdDbDatabasePtr> m_read;
    QElapsedTimer m_sinceCheck;
    bool m_stopped = false;
};

OdResult XrefLoad::LoadBlock(OdDbBlockTableRecord* block)
{
    if (block->xrefDatabase())
        return eOk;
    const OdString stored = block->pathName();
    OdDbDatabase* db = block->database();
    if (stored.isEmpty() || !db)
        return eInvalidInput;
    const QString name = block->getName().qString();
    const QString found = Locate(stored, db);
    // The host's search named the file it did not find.
    if (found.isEmpty())
        return eFileNotFound;
    const QString file = Canonical(found);
    const auto read = m_read.constFind(file);
    if (read != m_read.constEnd() && !m_chain.contains(file)) {
        Keep(db, block->objectId().stub(), read.value());
        return eOk;
    }
    // The library's own check first: it tells the user of the loop.
    if (CHmDbExtension* hook = GetHmDbExtension(); hook && hook->CheckXrefCycle(m_root, block))
        return eInvalidInput;
    if (m_chain.contains(file))
        return eInvalidInput;
    if (m_depth >= kDeepest) {
        Warn(Tr("Attached drawing %1 is left out: %2 lies more than %3 attached drawings deep.")
                 .arg(name, Shown(found))
                 .arg(kDeepest));
        return eInvalidInput;
    }
    // A pipe or a device would keep the read waiting: never opened.
    if (HmRegularFile::KindOf(found) != HmRegularFile::Kind::kRegular) {
        Warn(Tr("Attached drawing %1 is left out: %2").arg(name, HmRegularFile::Refusal(found)));
        return eCantOpenFile;
    }
    if (ShouldStop(block->getName()))
        return eInvalidInput;
    OdDbDatabasePtr drawing;
    try {
        drawing = oddbCreateDatabase(nullptr, false);
        drawing->readFile(OdString(found));
        drawing->closeInput();
    } catch (const OdError& error) {
        QString why = error.description().qString();
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        Warn(Tr("Attached drawing %1 is left out: %2 cannot be read (%3).").arg(name, Shown(found), why));
        return eCantOpenFile;
    }
    m_read.insert(file, drawing);
    Keep(db, block->objectId().stub(), drawing);
    m_chain.push_back(file);
    ++m_depth;
    LoadBlocksOf(drawing.get());
    --m_depth;
    m_chain.pop_back();
    return eOk;
}

} // namespace

OdResult OdDbXRefMan::loadAll(OdDbDatabase* db)
{
    if (!db)
        return eInvalidInput;
    XrefLoad load(db);
    load.LoadBlocksOf(db);
    return eOk;
}

OdResult OdDbXRefMan::load(OdDbBlockTableRecord* xrefBlock)
{
    if (!xrefBlock || !xrefBlock->database() || !xrefBlock->isFromExternalReference())
        return eInvalidInput;
    XrefLoad load(xrefBlock->database());
    return load.LoadBlock(xrefBlock);
}

OdString OdDbXRefMan::findXrefFile(const OdString& path, OdDbDatabase* db)
{
    const QString found = Locate(path, db);
    return HmRegularFile::KindOf(found) == HmRegularFile::Kind::kRegular ? OdString(found) : OdString();
}

void OdDbXRefMan::setBreakCheck(std::function<bool()> check)
{
    BreakCheck() = std::move(check);
}
