#include "command/CHmTokenUserIO.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmExecutionContextImpl.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmHistoryCommand.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmTokenUserIO", text);
}

// Taken from the parsers of the document, newest first, each one's chained
// parsers after its own tokens; null when nothing is queued.
CHmExpressionParser* TakeToken(CHmDocument* document, OdResBufPtr& token, bool lineText)
{
    auto* context = dynamic_cast<CHmExecutionContextImpl*>(CHmExecutionContext::GetActiveHmExecutionContext());
    if (!context)
        return nullptr;
    for (CHmExpressionParser* parser : context->GetParsers()) {
        if (parser->GetHmDocument() != document)
            continue;
        for (CHmExpressionParser* source = parser; source; source = source->GetNextParser()) {
            if (source->IsEmpty())
                continue;
            if (lineText && source->GetLineToken(token))
                return source;
            if (source->GetToken(token))
                return source;
        }
    }
    return nullptr;
}

bool IsStringItem(const OdResBuf* item)
{
    return item->restype() == OdResBuf::kRtString || item->restype() == OdResBuf::kRtText;
}

QString TextOf(const OdResBuf* item)
{
    return IsStringItem(item) ? item->getString().qString().trimmed() : QString();
}

} // namespace

// ---- the requests as the input histories see them ---------------------------------------------

namespace {

CHmCommandsHistoryImpl* HistoryOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CHmCommandsHistoryImpl*>(own->GetCommandsHistory()) : nullptr;
}

// Brackets one request: its kind begins in the document's history; a value
// taken ends it with 5100 and joins the history and the command-history
// recorder's open entry; any other end (cancel, keyword, Enter, error)
// ends it without a value.
class PromptRecord
{
public:
    PromptRecord(CHmDocument* document, int kind, const OdString& keywords) : m_history(HistoryOf(document))
    {
        if (m_history)
            m_history->BeginInput(kind, keywords);
    }
    ~PromptRecord()
    {
        if (m_history && !m_done)
            m_history->EndInput(-5002, nullptr);
    }
    PromptRecord(const PromptRecord&) = delete;
    PromptRecord& operator=(const PromptRecord&) = delete;

    template <class Value>
    Value Done(Value value, const OdResBufPtr& item)
    {
        m_done = true;
        if (m_history)
            m_history->EndInput(5100, item.get());
        if (CHmHistoryCommand* entry = GetCurrentHistoryRecorder())
            entry->AddArg(item.get());
        return value;
    }

private:
    CHmCommandsHistoryImpl* m_history;
    bool m_done = false;
};

} // namespace

int CHmTokenUserIO::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int options,
                               OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kKeywordInput, keywords);
    const int index = TakeKeyword(prompt, keywords, defaultIndex, options, tracker);
    const std::vector<OdEdKeywordPair> pairs = odedParseKeywords(keywords);
    const OdString name = index >= 0 && index < int(pairs.size()) ? pairs[size_t(index)].globalName : OdString();
    return record.Done(index, OdResBuf::newRb(OdResBuf::kRtString, name));
}

int CHmTokenUserIO::getInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
                           OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kIntegerInput, keywords);
    const int value = TakeInt(prompt, options, defaultValue, keywords, tracker);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value)));
}

double CHmTokenUserIO::getReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                               OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kRealInput, keywords);
    const double value = TakeReal(prompt, options, defaultValue, keywords, tracker);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

double CHmTokenUserIO::getAngle(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                                OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kAngleInput, keywords);
    const double value = TakeReal(prompt, options, defaultValue * 180.0 / M_PI, keywords, tracker) * M_PI / 180.0;
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtAngle, value));
}

double CHmTokenUserIO::getDist(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                               OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kDistanceInput, keywords);
    const double value = TakeReal(prompt, options, defaultValue, keywords, tracker);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

OdString CHmTokenUserIO::getString(const OdString& prompt, int options, const OdString& defaultValue,
                                   const OdString& keywords, OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kStringInput, keywords);
    const OdString value = TakeString(prompt, options, defaultValue, keywords, tracker);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtString, value));
}

std::shared_ptr<OdCmColor> CHmTokenUserIO::getCmColor(const OdString& prompt, int options,
                                                     const OdCmColor* defaultValue, const OdString& keywords,
                                                     OdEdInputTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kColorInput, keywords);
    std::shared_ptr<OdCmColor> value = TakeColor(prompt, options, defaultValue, keywords, tracker);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value ? value->colorIndex() : 0)));
}

OdGePoint3d CHmTokenUserIO::getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                     const OdString& keywords, OdEdPointTracker* tracker)
{
    PromptRecord record(m_document, CHmCommandsHistoryImpl::kPointInput, keywords);
    const OdGePoint3d value = TakePoint(prompt, options, defaultValue, keywords, tracker);
    return record.Done(value, OdResBuf::newRb(OdResBuf::kRtPoint3d, value));
}

OdSmartPtr<CHmTokenUserIO> CHmTokenUserIO::createObject(CHmDocument* document)
{
    return OdRxObjectImpl<CHmTokenUserIO>::createObject(document);
}

CHmTokenUserIO::CHmTokenUserIO(CHmDocument* document) : m_document(document) {}

OdDbDatabase* CHmTokenUserIO::Database() const
{
    return m_document ? dynamic_cast<OdDbDatabase*>(m_document->GetHmDatabase()) : nullptr;
}

void CHmTokenUserIO::Invalid(const QString& message)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(message), m_document);
}

OdResBufPtr CHmTokenUserIO::Next(const OdString& prompt, bool lineText)
{
    struct Pending
    {
        int& count;
        explicit Pending(int& c) : count(c) { ++count; }
        ~Pending() { --count; }
    } pending(m_pending);
    (void)prompt;
    for (;;) {
        OdResBufPtr token;
        CHmExpressionParser* source = TakeToken(m_document, token, lineText);
        m_queueEnded = !source;
        if (!source) {
            if (m_onCancel)
                m_onCancel();
            throw OdEdCancel();
        }
        OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
        source->ProcessToken(token.get(), result);
        if (result.isNull())
            throw OdError(eInvalidInput);
        switch (result->restype()) {
        case OdResBuf::kRtNone:
        case OdResBuf::kRtError:
            // A transparent command or a LISP expression ran (and may have
            // failed, which is its own business): ask again.
            continue;
        case OdResBuf::kRtCancel:
            if (m_onCancel)
                m_onCancel();
            throw OdEdCancel();
        default:
            ++m_answers;
            return result;
        }
    }
}

void CHmTokenUserIO::CheckKeyword(const OdString& keywords, const QString& text) const
{
    if (keywords.isEmpty() || text.isEmpty())
        return;
    const std::vector<OdEdKeywordPair> pairs = odedParseKeywords(keywords);
    const int index = odedFindKeyword(pairs, OdString(text));
    if (index >= 0)
        throw OdEdKeyword(index, pairs[size_t(index)].globalName);
}

bool CHmTokenUserIO::ParseReal(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

bool CHmTokenUserIO::ParsePoint(const QString& given, const OdGePoint3d& lastPoint, OdGePoint3d& point)
{
    QString text = given.trimmed();
    const bool relative = text.startsWith(QLatin1Char('@'));
    if (relative)
        text.remove(0, 1);
    const OdGePoint3d base = relative ? lastPoint : OdGePoint3d();
    if (relative && text.isEmpty()) {
        point = lastPoint;
        return true;
    }
    const int angleAt = int(text.indexOf(QLatin1Char('<')));
    if (angleAt >= 0) {
        double distance = 0.0;
        double degrees = 0.0;
        if (!ParseReal(text.left(angleAt), distance) || !ParseReal(text.mid(angleAt + 1), degrees))
            return false;
        const double radians = degrees * M_PI / 180.0;
        point = OdGePoint3d(base.x + distance * std::cos(radians), base.y + distance * std::sin(radians), base.z);
        return true;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < parts.size(); ++i)
        if (!ParseReal(parts[i], values[i]))
            return false;
    point = OdGePoint3d(base.x + values[0], base.y + values[1], base.z + values[2]);
    return true;
}

int CHmTokenUserIO::TakeKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int,
                               OdEdInputTracker*)
{
    const std::vector<OdEdKeywordPair> pairs = odedParseKeywords(keywords);
    for (;;) {
        const QString text = TextOf(Next(prompt).get());
        if (text.isEmpty() && defaultIndex >= 0 && defaultIndex < int(pairs.size()))
            return defaultIndex;
        if (text.isEmpty())
            throw OdEdEmptyInput();
        const int index = odedFindKeyword(pairs, OdString(text));
        if (index >= 0)
            return index;
        Invalid(Tr("Invalid option keyword."));
    }
}

int CHmTokenUserIO::TakeInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
                           OdEdInputTracker*)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        if (answer->restype() == OdResBuf::kRtInt16 || answer->restype() == OdResBuf::kRtInt32)
            return answer->getInt32();
        const QString text = TextOf(answer.get());
        if (text.isEmpty() && IsStringItem(answer.get()) && !(options & OdEd::kInpRefuseEmpty))
            return defaultValue;
        CheckKeyword(keywords, text);
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && !((options & OdEd::kInpRefuseZero) && value == 0)
            && !((options & OdEd::kInpRefuseNegative) && value < 0))
            return value;
        Invalid(Tr("Requires an integer value."));
    }
}

double CHmTokenUserIO::TakeReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                               OdEdInputTracker*)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        switch (answer->restype()) {
        case OdResBuf::kRtDouble:
        case OdResBuf::kRtAngle:
            return answer->getDouble();
        case OdResBuf::kRtInt16:
        case OdResBuf::kRtInt32:
            return answer->getInt32();
        default:
            break;
        }
        const QString text = TextOf(answer.get());
        if (text.isEmpty() && IsStringItem(answer.get()) && !(options & OdEd::kInpRefuseEmpty))
            return defaultValue;
        CheckKeyword(keywords, text);
        double value = 0.0;
        if (ParseReal(text, value) && !((options & OdEd::kInpRefuseZero) && value == 0.0)
            && !((options & OdEd::kInpRefuseNegative) && value < 0.0))
            return value;
        Invalid(Tr("Requires a number."));
    }
}

OdString CHmTokenUserIO::TakeString(const OdString& prompt, int options, const OdString& defaultValue,
                                   const OdString& keywords, OdEdInputTracker*)
{
    OdResBufPtr answer = Next(prompt, (options & OdEd::kInpArbitraryText) != 0);
    if (!IsStringItem(answer.get()))
        return OdString();
    QString text = answer->getString().qString();
    if (!(options & OdEd::kInpArbitraryText))
        text = text.trimmed();
    if (text.isEmpty())
        return defaultValue;
    CheckKeyword(keywords, text.trimmed());
    return OdString(text);
}

void CHmTokenUserIO::putString(const OdString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), m_document);
}

std::shared_ptr<OdCmColor> CHmTokenUserIO::TakeColor(const OdString& prompt, int, const OdCmColor* defaultValue,
                                                     const OdString& keywords, OdEdInputTracker*)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        const QString text = TextOf(answer.get());
        auto color = std::make_shared<OdCmColor>();
        if (text.isEmpty() && defaultValue) {
            *color = *defaultValue;
            return color;
        }
        CheckKeyword(keywords, text);
        bool ok = false;
        const int index = text.toInt(&ok);
        if (ok && index >= 0 && index <= 256) {
            color->setColorIndex(OdInt16(index));
            return color;
        }
        Invalid(Tr("Requires a colour number from 0 to 256."));
    }
}

OdString CHmTokenUserIO::getFilePath(const OdString& prompt, int, const OdString&, const OdString&,
                                     const OdString& fileName, const OdString&, const OdString& keywords,
                                     OdEdInputTracker* tracker)
{
    return TakeString(prompt, OdEd::kInpArbitraryText, fileName, keywords, tracker);
}

OdGePoint3d CHmTokenUserIO::TakePoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                     const OdString& keywords, OdEdPointTracker* tracker)
{
    for (;;) {
        OdResBufPtr answer = Next(prompt);
        OdGePoint3d point;
        bool ok = false;
        if (answer->restype() == OdResBuf::kRtPoint3d || answer->restype() == OdResBuf::kRtPoint2d) {
            point = answer->getPoint3d();
            ok = true;
        } else {
            const QString text = TextOf(answer.get());
            if (text.isEmpty() && IsStringItem(answer.get())) {
                if (defaultValue)
                    return *defaultValue;
                if (!(options & OdEd::kInpRefuseEmpty))
                    throw OdEdEmptyInput();
            }
            CheckKeyword(keywords, text);
            ok = ParsePoint(text, m_lastPoint, point);
        }
        if (ok) {
            m_lastPoint = point;
            if (tracker)
                tracker->setValue(point);
            return point;
        }
        Invalid(Tr("Invalid point."));
    }
}

void CHmTokenUserIO::PickAt(const OdGePoint3d& point, OdDbSelectionSet& selection) const
{
    OdDbDatabase* database = Database();
    if (!database)
        return;
    // The nearest curve through the point (within rounding), in model space.
    constexpr double kPickTolerance = 1e-6;
    double nearest = kPickTolerance;
    OdDbObjectId found;
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbCurvePtr curve = OdDbCurve::cast(it->entity().get());
        OdGePoint3d onEntity;
        if (curve.isNull() || curve->getClosestPointTo(point, onEntity) != eOk)
            continue;
        const double distance = onEntity.distanceTo(point);
        if (distance <= nearest) {
            nearest = distance;
            found = it->objectId();
        }
    }
    if (!found.isNull() && !selection.isMember(found))
        selection.append(found);
}

OdSelectionSetPtr CHmTokenUserIO::previousSelection()
{
    return OdSelectionSetPtr(m_previous.get());
}

OdDbSelectionSetPtr CHmTokenUserIO::select(const OdString& prompt, int, const OdDbSelectionSet* defaultValue,
                                           const OdString& keywords, OdEdInputTracker*)
{
    OdDbDatabase* database = Database();
    OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(database);
    if (!database)
        return selection;
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
    auto entities = [&]() {
        OdDbObjectIdArray ids;
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            ids.push_back(it->objectId());
        return ids;
    };
    for (;;) {
        OdResBufPtr answer;
        try {
            answer = Next(prompt);
        } catch (const OdEdCancel&) {
            // Queued input that ends after a pick (the idle mouse's click)
            // ends the selection as Enter would; with nothing selected it
            // cancels.
            if (selection->numEntities() == 0 || !m_queueEnded)
                throw;
            break;
        }
        if (answer->restype() == OdResBuf::kRtEntName) {
            selection->append(answer->getObjectId());
            continue;
        }
        if (answer->restype() == OdResBuf::kRtPickSet) {
            if (OdDbSelectionSetPtr given = OdDbSelectionSet::cast(answer->getPickSet().get()))
                selection->append(given->objectIdArray());
            continue;
        }
        const QString text = TextOf(answer.get()).toUpper();
        OdGePoint3d picked;
        if (answer->restype() == OdResBuf::kRtPoint3d || answer->restype() == OdResBuf::kRtPoint2d) {
            PickAt(answer->getPoint3d(), *selection);
            continue;
        }
        if (text.isEmpty())
            break;
        CheckKeyword(keywords, text);
        if (ParsePoint(text, m_lastPoint, picked)) {
            PickAt(picked, *selection);
            continue;
        }
        const QString option = text.startsWith(QLatin1Char('_')) ? text.mid(1) : text;
        if (option == QLatin1String("L") || option == QLatin1String("LAST")) {
            const OdDbObjectIdArray ids = entities();
            if (!ids.empty())
                selection->append(ids.last());
        } else if (option == QLatin1String("ALL")) {
            selection->append(entities());
        } else if (option == QLatin1String("P") || option == QLatin1String("PREVIOUS")) {
            if (m_previous)
                selection->append(m_previous->objectIdArray());
            else if (defaultValue)
                selection->append(defaultValue->objectIdArray());
        } else if (option == QLatin1String("W") || option == QLatin1String("C")) {
            const OdGePoint3d first = getPoint(OdString(Tr("Specify first corner: ")), 0, nullptr, OdString(), nullptr);
            const OdGePoint3d second = getPoint(OdString(Tr("Specify opposite corner: ")), 0, nullptr, OdString(), nullptr);
            const double minX = std::min(first.x, second.x), maxX = std::max(first.x, second.x);
            const double minY = std::min(first.y, second.y), maxY = std::max(first.y, second.y);
            for (const OdDbObjectId& id : entities()) {
                OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
                OdGeExtents3d extents;
                if (entity.isNull() || entity->getGeomExtents(extents) != eOk)
                    continue;
                const bool inside = extents.minPoint().x >= minX && extents.maxPoint().x <= maxX
                                    && extents.minPoint().y >= minY && extents.maxPoint().y <= maxY;
                const bool touches = extents.maxPoint().x >= minX && extents.minPoint().x <= maxX
                                     && extents.maxPoint().y >= minY && extents.minPoint().y <= maxY;
                if (option == QLatin1String("W") ? inside : touches)
                    selection->append(id);
            }
        } else {
            Invalid(Tr("Invalid selection."));
        }
    }
    m_previous = selection;
    return selection;
}
