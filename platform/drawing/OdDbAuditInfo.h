#pragma once

// What an audit found and fixed. The database's audit and the recovering read
// report each error here; a host subclass may print the messages elsewhere.

#include "drawing/OdString.h"

#include <QStringList>

class OdDbAuditInfo
{
public:
    // Where printed messages go: 3 is the host's own printer (the default
    // keeps them in messages()).
    enum PrintDest { kSilent = 0, kCmdLine = 1, kFile = 2, kBoth = 3 };

    OdDbAuditInfo() = default;
    virtual ~OdDbAuditInfo() = default;

    bool fixErrors() const { return m_fix; }
    void setFixErrors(bool fix) { m_fix = fix; }
    int numErrors() const { return m_errors; }
    int numFixes() const { return m_fixes; }
    void errorsFound(int count) { m_errors += count; }
    void errorsFixed(int count) { m_fixes += count; }
    PrintDest getPrintDest() const { return m_dest; }
    void setPrintDest(PrintDest dest) { m_dest = dest; }

    // One finding: what was wrong (name of the object, value, how it should be)
    // and what was done.
    virtual void printError(const OdString& name, const OdString& value, const OdString& validation,
                            const OdString& defaultValue);
    virtual void printInfo(const OdString& info);

    // The printed lines in order.
    const QStringList& messages() const { return m_messages; }

private:
    bool m_fix = false;
    int m_errors = 0;
    int m_fixes = 0;
    PrintDest m_dest = kBoth;
    QStringList m_messages;
};
