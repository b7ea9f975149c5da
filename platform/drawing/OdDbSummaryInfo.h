#pragma once

// The summary information of a drawing: title, subject, author, keywords,
// comments, revision number, hyperlink base, who saved it last, and custom
// properties (name and value pairs, names unique without regard to case).
//
// In a DXF file the last saver and the hyperlink base are the header
// variables $LASTSAVEDBY and $HYPERLINKBASE, the custom properties pairs of
// $CUSTOMPROPERTYTAG and $CUSTOMPROPERTY, and the whole is also kept in the
// extended record "DWGPROPS" of the named-objects dictionary (1 the cookie,
// 2 title, 3 subject, 4 author, 6 comments, 7 keywords, 8 last saver,
// 9 revision number, 300 to 309 the first ten custom properties as
// "name=value", 40 the editing time in days, 41 and 42 the creation and
// update dates, 1 the hyperlink base, 90 the number of custom properties).
// Reading takes the header first and the record for what the header lacks.

#include "drawing/OdString.h"

#include <utility>
#include <vector>

class OdDbDatabase;

class OdDbDatabaseSummaryInfo
{
public:
    OdString getTitle() const { return m_title; }
    void setTitle(const OdString& value) { m_title = value; }
    OdString getSubject() const { return m_subject; }
    void setSubject(const OdString& value) { m_subject = value; }
    OdString getAuthor() const { return m_author; }
    void setAuthor(const OdString& value) { m_author = value; }
    OdString getKeywords() const { return m_keywords; }
    void setKeywords(const OdString& value) { m_keywords = value; }
    OdString getComments() const { return m_comments; }
    void setComments(const OdString& value) { m_comments = value; }
    OdString getLastSavedBy() const { return m_lastSavedBy; }
    void setLastSavedBy(const OdString& value) { m_lastSavedBy = value; }
    OdString getRevisionNumber() const { return m_revisionNumber; }
    void setRevisionNumber(const OdString& value) { m_revisionNumber = value; }
    OdString getHyperlinkBase() const { return m_hyperlinkBase; }
    void setHyperlinkBase(const OdString& value) { m_hyperlinkBase = value; }

    // The custom properties in their order.
    int numCustomInfo() const { return int(m_custom.size()); }
    // False for an index outside the properties.
    bool getCustomSummaryInfo(int index, OdString& key, OdString& value) const;
    // False when no property has the name.
    bool getCustomSummaryInfo(const OdString& key, OdString& value) const;
    // The index of the property of that name, -1 when none.
    int findCustomSummaryInfo(const OdString& key) const;
    // False (nothing added) when the name is empty or in use.
    bool addCustomSummaryInfo(const OdString& key, const OdString& value);
    // False for an index outside, or a name another property has.
    bool setCustomSummaryInfo(int index, const OdString& key, const OdString& value);
    bool deleteCustomSummaryInfo(int index);

    bool operator==(const OdDbDatabaseSummaryInfo& other) const;

private:
    OdString m_title, m_subject, m_author, m_keywords, m_comments, m_lastSavedBy, m_revisionNumber,
        m_hyperlinkBase;
    std::vector<std::pair<OdString, OdString>> m_custom;
};

// The drawing's summary information as the drawing keeps it.
OdDbDatabaseSummaryInfo oddbGetSummaryInfo(const OdDbDatabase* database);
// Stores it in the drawing (header and record, each only where it changed);
// undo takes it back as a whole. OdError as the drawing raises it.
void oddbPutSummaryInfo(OdDbDatabase* database, const OdDbDatabaseSummaryInfo& info);
// Sets only the last saver, as a save does: the record is changed only when
// the drawing has one.
void oddbPutLastSavedBy(OdDbDatabase* database, const OdString& name);
