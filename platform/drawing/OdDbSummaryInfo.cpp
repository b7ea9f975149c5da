/*
 * Reads and writes a drawing's summary information, which lives in two places: header variables
 * and one extended record in the named-objects dictionary. Reading fills an
 * OdDbDatabaseSummaryInfo from the record and then lays the header's values over it; writing
 * updates the header first and then the record. Each store is compared with the wanted values
 * before it is touched, so storing unchanged information raises no header notice and leaves the
 * record alone. ReadRecord and RecordChain are the two halves of one format and must change
 * together.
 */
#include "drawing/OdDbSummaryInfo.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdResBuf.h"

namespace {

const QString kTag = QStringLiteral("$CUSTOMPROPERTYTAG");
const QString kValue = QStringLiteral("$CUSTOMPROPERTY");
const char* const kRecord = "DWGPROPS";
const char* const kCookie = "DWGPROPS COOKIE";

typedef std::vector<std::pair<OdString, OdString>> CustomList;

bool SameName(const OdString& a, const OdString& b)
{
    return a.qString().compare(b.qString(), Qt::CaseInsensitive) == 0;
}

QString FirstText(const OdDxfGroupList& groups)
{
    // A header variable without groups reads as an empty text.
    return groups.empty() ? QString() : groups.front().toString();
}

// The custom properties of the header: each tag with the value after it.
CustomList HeaderCustom(const OdDbDatabaseImpl& impl)
{
    CustomList custom;
    const auto& header = impl.m_header;
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i].name.compare(kTag, Qt::CaseInsensitive) != 0)
            continue;
        // A value counts when it stands directly after its tag, and a tag without one gets an
        // empty value. Tag A, tag B, value 2 gives (A, empty) and (B, 2).
        const bool valued = i + 1 < header.size() && header[i + 1].name.compare(kValue, Qt::CaseInsensitive) == 0;
        custom.emplace_back(OdString(FirstText(header[i].groups)),
                            OdString(valued ? FirstText(header[i + 1].groups) : QString()));
    }
    return custom;
}

void Fire(OdDbDatabase* database, const OdString& name, bool will)
{
    OdDbDatabaseImpl::get(database)->fire([&](OdDbDatabaseReactor* reactor) {
        if (will)
            reactor->headerSysVarWillChange(database, name);
        else
            reactor->headerSysVarChanged(database, name);
    });
}

void PutHeaderCustom(OdDbDatabase* database, const CustomList& custom)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(database);
    // An equal list ends here, before reactors or undo hear of anything; the order of the pairs
    // counts too.
    if (HeaderCustom(*impl) == custom)
        return;
    const OdString name("CUSTOMPROPERTY");
    Fire(database, name, true);
    // Undo keeps the whole header list, the pairs' order included.
    database->recordHeaderVarForUndo(name, OdDxfGroupList());
    auto& header = impl->m_header;
    // Where the new pairs go: the place of the first one removed, or the end when the header had
    // none. Entries before that place stay, so it holds through the erasures. With ten entries and
    // the pairs at 4 to 7, four erasures at index 4 leave six entries, and the new pairs go in at
    // 4.
    size_t at = header.size();
    for (size_t i = 0; i < header.size();) {
        if (header[i].name.compare(kTag, Qt::CaseInsensitive) == 0
            || header[i].name.compare(kValue, Qt::CaseInsensitive) == 0) {
            at = std::min(at, i);
            header.erase(header.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    std::vector<OdDbDatabaseImpl::HeaderVar> pairs;
    for (const auto& property : custom) {
        OdDbDatabaseImpl::HeaderVar tag;
        tag.name = kTag;
        tag.groups.push_back(OdDxfGroup::fromString(1, property.first.qString()));
        OdDbDatabaseImpl::HeaderVar value;
        value.name = kValue;
        value.groups.push_back(OdDxfGroup::fromString(1, property.second.qString()));
        pairs.push_back(std::move(tag));
        pairs.push_back(std::move(value));
    }
    header.insert(header.begin() + std::ptrdiff_t(std::min(at, header.size())), pairs.begin(), pairs.end());
    // Erasing and inserting have shifted entries, so the index is rebuilt before reactors are told
    // and may look variables up.
    impl->rebuildHeaderIndex();
    Fire(database, name, false);
}

// Null when the dictionary or the record cannot be had; callers take that to mean the drawing has
// no record.
OdDbXrecordPtr Record(const OdDbDatabase* database, OdDb::OpenMode mode)
{
    OdDbDictionaryPtr named = OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObject().get());
    if (named.isNull())
        return OdDbXrecordPtr();
    return OdDbXrecord::cast(named->getAt(OdString(kRecord), mode).get());
}

// What the record holds, read into info (the header's values are read after).
void ReadRecord(const OdDbXrecord& record, OdDbDatabaseSummaryInfo& info, CustomList& custom)
{
    // Code 1 occurs twice and is told apart by its order alone, so the first is passed over
    // whatever it holds.
    int ones = 0;
    for (OdResBufPtr rb = record.rbChain(); !rb.isNull(); rb = rb->next()) {
        const int code = rb->restype();
        if (code == 1) {
            // The cookie, then the hyperlink base.
            if (++ones == 2)
                info.setHyperlinkBase(rb->getString());
            continue;
        }
        if (code >= 300 && code <= 309) {
            const QString text = rb->getString().qString();
            const int equals = text.indexOf(QLatin1Char('='));
            // The first equals sign splits name from value: "Client=A=B" gives Client and A=B. At
            // 0 the name is empty, as in the "=" that RecordChain writes for an unused slot, and
            // the text is skipped.
            if (equals > 0)
                custom.emplace_back(OdString(text.left(equals)), OdString(text.mid(equals + 1)));
            continue;
        }
        switch (code) {
        case 2: info.setTitle(rb->getString()); break;
        case 3: info.setSubject(rb->getString()); break;
        case 4: info.setAuthor(rb->getString()); break;
        case 6: info.setComments(rb->getString()); break;
        case 7: info.setKeywords(rb->getString()); break;
        case 8: info.setLastSavedBy(rb->getString()); break;
        case 9: info.setRevisionNumber(rb->getString()); break;
        default: break;
        }
    }
}

OdResBufPtr RecordChain(const OdDbDatabase* database, const OdDbDatabaseSummaryInfo& info)
{
    // The cookie has to be the first code 1 and the hyperlink base the second, because ReadRecord
    // tells them apart by counting.
    OdResBufPtr head = OdResBuf::newRb(1, OdString(kCookie));
    OdResBuf* tail = head.get();
    const auto add = [&](OdResBufPtr rb) { tail = tail->setNext(rb.get()); };
    add(OdResBuf::newRb(2, info.getTitle()));
    add(OdResBuf::newRb(3, info.getSubject()));
    add(OdResBuf::newRb(4, info.getAuthor()));
    add(OdResBuf::newRb(6, info.getComments()));
    add(OdResBuf::newRb(7, info.getKeywords()));
    add(OdResBuf::newRb(8, info.getLastSavedBy()));
    add(OdResBuf::newRb(9, info.getRevisionNumber()));
    // Ten slots are written whatever the number of properties: with three, codes 300 to 302 hold
    // them and 303 to 309 hold "=". Properties from the eleventh on are kept in the header alone,
    // though code 90 counts them.
    for (int i = 0; i < 10; ++i) {
        OdString key, value;
        const QString text =
            info.getCustomSummaryInfo(i, key, value) ? key.qString() + QLatin1Char('=') + value.qString() : QStringLiteral("=");
        add(OdResBuf::newRb(300 + i, OdString(text)));
    }
    add(OdResBuf::newRb(40, database->getTDINDWG().julianFraction()));
    add(OdResBuf::newRb(41, database->getTDCREATE().julianFraction()));
    add(OdResBuf::newRb(42, database->getTDUPDATE().julianFraction()));
    add(OdResBuf::newRb(1, info.getHyperlinkBase()));
    add(OdResBuf::newRb(90, OdInt32(info.numCustomInfo())));
    return head;
}

void PutRecord(OdDbDatabase* database, const OdDbDatabaseSummaryInfo& info, bool make)
{
    const OdResBufPtr chain = RecordChain(database, info);
    if (OdDbXrecordPtr record = Record(database, OdDb::kForRead); !record.isNull()) {
        // Only the fields this code keeps are compared: the dates follow the drawing.
        OdDbDatabaseSummaryInfo kept;
        CustomList custom;
        ReadRecord(*record, kept, custom);
        for (const auto& property : custom)
            kept.addCustomSummaryInfo(property.first, property.second);
        OdDbDatabaseSummaryInfo wanted = info;
        // The record holds ten custom properties at most.
        while (wanted.numCustomInfo() > 10)
            wanted.deleteCustomSummaryInfo(wanted.numCustomInfo() - 1);
        // Equal fields leave the record as it is, its old dates included.
        if (kept == wanted)
            return;
        record.release();
        Record(database, OdDb::kForWrite)->setFromRbChain(chain.get());
        return;
    }
    if (!make)
        return;
    OdDbDictionaryPtr named = database->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbXrecordPtr record = OdDbXrecord::createObject();
    named->setAt(OdString(kRecord), record.get());
    record->setFromRbChain(chain.get());
}

} // namespace

bool OdDbDatabaseSummaryInfo::getCustomSummaryInfo(int index, OdString& key, OdString& value) const
{
    if (index < 0 || index >= numCustomInfo())
        return false;
    key = m_custom[size_t(index)].first;
    value = m_custom[size_t(index)].second;
    return true;
}

bool OdDbDatabaseSummaryInfo::getCustomSummaryInfo(const OdString& key, OdString& value) const
{
    const int at = findCustomSummaryInfo(key);
    if (at < 0)
        return false;
    value = m_custom[size_t(at)].second;
    return true;
}

int OdDbDatabaseSummaryInfo::findCustomSummaryInfo(const OdString& key) const
{
    for (size_t i = 0; i < m_custom.size(); ++i)
        if (SameName(m_custom[i].first, key))
            return int(i);
    return -1;
}

bool OdDbDatabaseSummaryInfo::addCustomSummaryInfo(const OdString& key, const OdString& value)
{
    // An empty name could not be read back from the record, where a text starting with "=" is an
    // unused slot.
    if (key.isEmpty() || findCustomSummaryInfo(key) >= 0)
        return false;
    m_custom.emplace_back(key, value);
    return true;
}

bool OdDbDatabaseSummaryInfo::setCustomSummaryInfo(int index, const OdString& key, const OdString& value)
{
    if (index < 0 || index >= numCustomInfo() || key.isEmpty())
        return false;
    // A property may keep its own name or change its case: setting index 2 from "client" to
    // "Client" finds index 2 itself and passes, while a match at another index is refused.
    const int other = findCustomSummaryInfo(key);
    if (other >= 0 && other != index)
        return false;
    m_custom[size_t(index)] = {key, value};
    return true;
}

bool OdDbDatabaseSummaryInfo::deleteCustomSummaryInfo(int index)
{
    if (index < 0 || index >= numCustomInfo())
        return false;
    m_custom.erase(m_custom.begin() + index);
    return true;
}

bool OdDbDatabaseSummaryInfo::operator==(const OdDbDatabaseSummaryInfo& other) const
{
    // Custom properties compare in order, so a mere reordering makes two infos differ.
    return m_title == other.m_title && m_subject == other.m_subject && m_author == other.m_author
           && m_keywords == other.m_keywords && m_comments == other.m_comments
           && m_lastSavedBy == other.m_lastSavedBy && m_revisionNumber == other.m_revisionNumber
           && m_hyperlinkBase == other.m_hyperlinkBase && m_custom == other.m_custom;
}

OdDbDatabaseSummaryInfo oddbGetSummaryInfo(const OdDbDatabase* database)
{
    OdDbDatabaseSummaryInfo info;
    if (!database)
        return info;
    // The record's custom properties wait in a list of their own, because whether they count
    // depends on the header.
    CustomList custom;
    if (OdDbXrecordPtr record = Record(database, OdDb::kForRead); !record.isNull())
        ReadRecord(*record, info, custom);
    // The header's values stand over the record's.
    if (!database->getLASTSAVEDBY().isEmpty())
        info.setLastSavedBy(database->getLASTSAVEDBY());
    if (!database->getHYPERLINKBASE().isEmpty())
        info.setHyperlinkBase(database->getHYPERLINKBASE());
    const CustomList header = HeaderCustom(*OdDbDatabaseImpl::get(database));
    // One list or the other, not a mix: a single property in the header hides the record's. Empty
    // names are dropped here, and of a repeated name the first stays.
    for (const auto& property : header.empty() ? custom : header)
        info.addCustomSummaryInfo(property.first, property.second);
    return info;
}

void oddbPutSummaryInfo(OdDbDatabase* database, const OdDbDatabaseSummaryInfo& info)
{
    if (!database)
        return;
    if (database->getLASTSAVEDBY() != info.getLastSavedBy())
        database->setLASTSAVEDBY(info.getLastSavedBy());
    if (database->getHYPERLINKBASE() != info.getHyperlinkBase())
        database->setHYPERLINKBASE(info.getHyperlinkBase());
    CustomList custom;
    for (int i = 0; i < info.numCustomInfo(); ++i) {
        OdString key, value;
        info.getCustomSummaryInfo(i, key, value);
        custom.emplace_back(key, value);
    }
    // The header gets the complete list, the record its first ten; the record is made if the
    // drawing has none.
    PutHeaderCustom(database, custom);
    PutRecord(database, info, true);
}

void oddbPutLastSavedBy(OdDbDatabase* database, const OdString& name)
{
    if (!database)
        return;
    if (database->getLASTSAVEDBY() != name)
        database->setLASTSAVEDBY(name);
    if (Record(database, OdDb::kForRead).isNull())
        return;
    // The merged information goes back into the record, so it also takes up a hyperlink base or
    // custom properties that differ in the header.
    OdDbDatabaseSummaryInfo info = oddbGetSummaryInfo(database);
    // Needed when name is empty: oddbGetSummaryInfo then falls back on the record and would bring
    // the old saver back.
    info.setLastSavedBy(name);
    PutRecord(database, info, false);
}
