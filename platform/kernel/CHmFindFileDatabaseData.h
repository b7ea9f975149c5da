#pragma once

// Where a drawing remembers the files it found by name (external references
// and images): a map from the upper-case file name to the full path. A drawing
// keeps it as its named data "FINDFILEDATA"; the support-file search reads and
// fills it.

#include "drawing/OdRxObject.h"

#include <QString>

#include <map>

class CHmFindFileDatabaseData
{
public:
    // The key of a name: cleaned, the file name only, upper case.
    static QString NormalizeFileName(const QString& name);

    // Empty when the name was never stored.
    QString Lookup(const QString& name) const;
    void Store(const QString& name, const QString& fullPath);
    void Clear() { m_paths.clear(); }
    size_t Size() const { return m_paths.size(); }

private:
    std::map<QString, QString> m_paths;
};

// A drawing that keeps find-file data.
class CHmFindFileDataOwner
{
public:
    virtual ~CHmFindFileDataOwner();
    // Null when the drawing keeps none.
    virtual CHmFindFileDatabaseData* GetFindFileData() = 0;
};

// The find-file data of a drawing, or null.
CHmFindFileDatabaseData* HmFindFileDataOf(OdRxObject* database);
