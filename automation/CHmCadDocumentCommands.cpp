// Commands sent to a Document's drawing, undo marks, purging, auditing and
// regenerating; and the Document's members that the drawing part answers.

#include "automation/CHmCadDocumentDrawing.h"

#include "automation/CHmCadDocument.h"
#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "ui/CHmUIServices.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <set>

namespace {

// The longest command text a request takes.
constexpr int kCommandTextLimit = 1023;
// How long a command waits for the drawing's running command to end.
constexpr int kBusyRetryMs = 50;

// Commands sent by clients, each for its own drawing, run in the order sent.
struct SentCommand
{
    CHmDocument* document;
    QString text;
};

std::deque<SentCommand>& SentCommands()
{
    static std::deque<SentCommand> queue;
    return queue;
}

void ServeSentCommands();

// The command text without the spaces and line ends at its end, and their
// number.
QString SplitTrailingEnds(const QString& text, int& ends)
{
    int at = int(text.size());
    while (at > 0 && (text[at - 1] == QLatin1Char(' ') || text[at - 1] == QLatin1Char('\n')))
        --at;
    ends = int(text.size()) - at;
    return text.left(at);
}

void ScheduleSentCommands(int delayMs)
{
    QTimer::singleShot(delayMs, QCoreApplication::instance(), &ServeSentCommands);
}

// A command waiting in the drawing for input takes the text as its answer,
// as the user's typing would: it is not held back until the command ends.
bool WaitsForInput(CHmDocument* document)
{
    const CHmUserIO* io = document ? document->GetHmUserIO() : nullptr;
    return io && io->IsInputPending();
}

bool IsCancelKey(QChar c)
{
    return c == QChar(0x1b) || c == QChar(0x03);
}

// One piece of command text between cancels: as typed at the command line,
// a space or line end closes each input; those at the end that close nothing
// more are Enters ("_LINE 0,0 10,10  " draws the line and ends the command).
void AppendText(const QString& piece, OdResBufPtr& request, OdResBuf*& tail)
{
    const auto append = [&](const OdResBufPtr& item) {
        tail = tail ? tail->setNext(item.get()) : (request = item).get();
    };
    int ends = 0;
    const QString text = SplitTrailingEnds(piece, ends);
    if (!text.isEmpty())
        append(OdResBuf::newRb(OdResBuf::kRtText, OdString(piece.left(text.size() + 1))));
    for (int i = text.isEmpty() ? ends : ends - 1; i > 0; --i)
        append(OdResBuf::newRb(OdResBuf::kRtString, OdString()));
}

// The request of a sent text: Escape and Ctrl+C in it cancel, as those keys do.
OdResBufPtr RequestOf(const QString& text)
{
    OdResBufPtr request;
    OdResBuf* tail = nullptr;
    QString piece;
    for (QChar c : text) {
        if (!IsCancelKey(c)) {
            piece += c;
            continue;
        }
        AppendText(piece, request, tail);
        piece.clear();
        OdResBufPtr cancel = OdResBuf::newRb(OdResBuf::kRtCancel);
        tail = tail ? tail->setNext(cancel.get()) : (request = cancel).get();
    }
    AppendText(piece, request, tail);
    return request;
}

void ServeSentCommands()
{
    std::deque<SentCommand>& queue = SentCommands();
    while (!queue.empty()) {
        SentCommand& next = queue.front();
        // A drawing closed meanwhile takes its commands with it.
        if (!HmUI::IsOpen(next.document)) {
            queue.pop_front();
            continue;
        }
        const bool answering = !HmUI::IsIdle(next.document) && WaitsForInput(next.document);
        if (!HmUI::IsIdle(next.document) && !answering) {
            ScheduleSentCommands(kBusyRetryMs);
            return;
        }
        const SentCommand command = next;
        queue.pop_front();
        OdResBufPtr request = RequestOf(command.text);
        if (!request.isNull())
            HmUI::Run(command.document, request.get());
        // The waiting command takes its answer once this call has returned:
        // the next text waits until it has.
        if (answering) {
            if (!queue.empty())
                ScheduleSentCommands(0);
            return;
        }
    }
}

// The ids a reference in the object's data names: handles, and the names of
// layers, line types, text styles, dimension styles and blocks.
void CollectReferences(OdDbDatabase& database, const OdDbObject& object, std::set<OdDbObjectId>& used)
{
    const OdDbObjectId owner = object.ownerId();
    const OdString kind = object.dxfName();
    const bool record = object.isKindOf(OdDbSymbolTableRecord::desc());
    auto named = [&](const OdDbObjectId& tableId, const OdString& name) {
        OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(tableId.openObject());
        if (!table.isNull() && !name.isEmpty()) {
            const OdDbObjectId id = table->getAt(name);
            if (!id.isNull())
                used.insert(id);
        }
    };
    for (OdResBufPtr item = object.dxfOutToResBuf(true); !item.isNull(); item = item->next()) {
        const int code = item->restype();
        if (item->valueKind() == OdResBuf::kObjectId) {
            const OdDbObjectId id = item->getObjectId();
            if (code != -1 && id != owner)
                used.insert(id);
            continue;
        }
        if (item->valueKind() != OdResBuf::kString)
            continue;
        if (code == 8 && !record)
            named(database.getLayerTableId(), item->getString());
        else if (code == 6)
            named(database.getLinetypeTableId(), item->getString());
        else if (code == 7 && !record)
            named(database.getTextStyleTableId(), item->getString());
        else if (code == 3 && (kind == OdString("DIMENSION") || kind == OdString("LEADER")))
            named(database.getDimStyleTableId(), item->getString());
        else if (code == 2 && (kind == OdString("INSERT") || kind == OdString("DIMENSION")))
            named(database.getBlockTableId(), item->getString());
    }
}

// Records a drawing cannot do without, whether anything names them or not.
bool Kept(OdDbDatabase& database, const OdDbSymbolTableRecord& record)
{
    const OdDbObjectId id = record.objectId();
    const OdString name = record.getName();
    if (id == database.getLayerZeroId() || id == database.getLinetypeByBlockId()
        || id == database.getLinetypeByLayerId() || id == database.getLinetypeContinuousId()
        || id == database.getTextStyleStandardId() || id == database.getDimStyleStandardId()
        || id == database.getModelSpaceId() || id == database.getPaperSpaceId()
        || id == database.getCLAYER() || id == database.getCELTYPE() || id == database.getTEXTSTYLE()
        || id == database.getDIMSTYLE())
        return true;
    // Layout blocks and anonymous blocks, the layer of definition points,
    // and records that come from an external reference.
    return name.qString().startsWith(QLatin1Char('*')) || name.qString().compare(QLatin1String("Defpoints"),
                                                                                  Qt::CaseInsensitive) == 0
           || name.qString().contains(QLatin1Char('|'));
}

} // namespace

HRESULT CHmCadDocumentDrawing::SendCommand(const QString& text)
{
    return Guard([&](CHmDatabase&) {
        if (text.size() > kCommandTextLimit) {
            HmSetErrorText(QStringLiteral("A command text holds at most %1 characters.").arg(kCommandTextLimit));
            return E_INVALIDARG;
        }
        // Queued for this drawing: it runs there once the event loop is
        // free, whichever drawing is active by then.
        SentCommands().push_back({m_document, text});
        if (SentCommands().size() == 1)
            ScheduleSentCommands(0);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::StartUndoMark()
{
    return Guard([&](CHmDatabase& database) {
        // Nested marks make one step: only the outermost opens it.
        if (m_undoMarks++ == 0) {
            database.startUndoRecord();
            database.blockUndoRecording(true);
        }
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::EndUndoMark()
{
    return Guard([&](CHmDatabase& database) {
        if (m_undoMarks > 0 && --m_undoMarks == 0)
            database.blockUndoRecording(false);
        return S_OK;
    });
}

void CHmCadDocumentDrawing::CloseUndoMarks()
{
    if (m_undoMarks == 0)
        return;
    m_undoMarks = 0;
    if (CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase()))
        database->blockUndoRecording(false);
}

HRESULT CHmCadDocumentDrawing::PurgeAll()
{
    return Guard([&](CHmDatabase& database) {
        std::vector<OdDbObjectId> candidates;
        for (const OdDbObjectId& tableId : {database.getLayerTableId(), database.getLinetypeTableId(),
                                            database.getTextStyleTableId(), database.getDimStyleTableId(),
                                            database.getBlockTableId()}) {
            OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(tableId.safeOpenObject());
            for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
                OdDbSymbolTableRecordPtr record = it->getRecord();
                if (!Kept(database, *record))
                    candidates.push_back(it->getRecordId());
            }
        }
        // What any object names stays; one pass, as the records erased now
        // may have been the last to name others.
        std::set<OdDbObjectId> used;
        const OdUInt64 last = database.handseed().value();
        for (OdUInt64 handle = 1; handle < last; ++handle) {
            const OdDbObjectId id = database.getOdDbObjectId(OdDbHandle(handle));
            if (id.isNull() || id.isErased())
                continue;
            OdDbObjectPtr object = id.openObject();
            if (!object.isNull())
                CollectReferences(database, *object, used);
        }
        for (const OdDbObjectId& id : candidates)
            if (!used.count(id))
                id.safeOpenObject(OdDb::kForWrite)->erase(true);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::AuditInfo(VARIANT_BOOL fix)
{
    return Guard([&](CHmDatabase& database) {
        OdDbAuditInfo info;
        info.setFixErrors(fix == VARIANT_TRUE);
        info.setPrintDest(OdDbAuditInfo::kBoth);
        database.auditDatabase(&info);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::Regen(int32_t which)
{
    return Guard([&](CHmDatabase&) {
        if (which != 0 && which != 1)
            return E_INVALIDARG;
        QWidget* view = m_document->GetWidget();
        if (!view)
            return E_FAIL;
        view->update();
        return S_OK;
    });
}
