#pragma once

// The unit table of the add-on interface: unit names, synonyms and
// relations read from the unit file ("zuma.unt"), and conversions through
// them. Pure functions over text; the slots (ZebUnitSlots.cpp) find the
// file, read its numbers with the drawing's formatter and show messages.
//
// The file's lines: ";" a comment; "%names" one unit known by several
// names; "$names" starts the definition of a unit, "=factor target" relates
// it to another (value in target = value x factor + offset) and ">offset"
// sets the offset. Names are compared as whole words without case.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ZebUnits {

struct Record
{
    // Upper case, blank-separated, one blank before the first and after the
    // last name: " INCH IN ".
    QString names;
    // Of a definition: the unit it is defined in, padded the same way.
    QString target;
    double factor = 0.0;
    double offset = 0.0;
    // 'V' synonym list, 'F' unit definition.
    char kind = ' ';
};
using Table = std::vector<Record>;

// Reads a number: 5100 with the value, else the reader's code.
using NumberReader = std::function<int(const QString& text, double& value)>;
// Shows a message of the load ("Error in file %1 (line: %2).").
using Complaint = std::function<void(const QString& message)>;

// Reads the file's lines into the table, records in file order; records
// read before a failure stay. 5100, -5001 for a misplaced relation or an
// invalid definition (with a message), or the reader's code for a number it
// refused.
int ParseUnitLines(const QStringList& lines, const QString& fileName, const NumberReader& read,
                   const Complaint& complain, Table& table);

// value in unit `from` as unit `to`: 5100 with the result, -5001 when the
// table relates them by no chain (a cycle included); result then holds the
// value as far as it was carried.
int Convert(const Table& table, double value, const QString& from, const QString& to, double& result);

} // namespace ZebUnits
