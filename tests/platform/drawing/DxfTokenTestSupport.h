/*
 * Turns DXF text into a list of groups and such a list back into text, so that tests can compare
 * whole files or chain both for a round trip. The printer at the end stands outside the namespace
 * because gtest finds it by argument-dependent lookup, beside OdDxfGroup itself.
 */
#pragma once

#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <QByteArray>

#include <ostream>
#include <vector>

namespace DxfTokenTest {

// Every group of a file, as the database would see it.
inline std::vector<OdDxfGroup> ReadAll(const QByteArray& text)
{
    OdDxfTokenReader reader(text);
    std::vector<OdDxfGroup> groups;
    OdDxfGroup group;
    // The same group object is refilled on each pass, so the list takes a copy.
    while (reader.next(group))
        groups.push_back(group);
    return groups;
}

inline QByteArray WriteAll(const std::vector<OdDxfGroup>& groups,
                           OdDxfTokenWriter::LineEnding ending = OdDxfTokenWriter::LineEnding::Lf)
{
    OdDxfTokenWriter writer;
    // Set before the first write so that it holds for the whole output.
    writer.setLineEnding(ending);
    for (const OdDxfGroup& group : groups)
        writer.write(group);
    return writer.takeData();
}

} // namespace DxfTokenTest

// Readable failures: gtest prints groups through this.
inline void PrintTo(const OdDxfGroup& group, std::ostream* out)
{
    *out << "{" << group.code() << ", kind " << int(group.kind()) << ", ";
    switch (group.kind()) {
    case OdDxfGroup::Kind::String:
        *out << '"' << group.toString().toStdString() << '"';
        break;
    case OdDxfGroup::Kind::Double:
        *out << group.toDouble();
        break;
    case OdDxfGroup::Kind::Point:
        *out << group.x() << "," << group.y();
        if (group.hasZ())
            *out << "," << group.z();
        break;
    // std::hex stays in force on the stream; without std::dec a line number of 31 would print
    // below as 1f.
    case OdDxfGroup::Kind::Handle:
        *out << std::hex << group.toHandle() << std::dec;
        break;
    case OdDxfGroup::Kind::Binary:
        *out << group.toBinary().toHex().constData();
        break;
    default:
        *out << group.toInt();
        break;
    }
    *out << ", line " << group.line() << "}";
}
