/*
 * Reads one named hatch pattern out of a pattern file's text and fits it to a hatch. Read walks
 * the lines, skips to the wanted section and turns its lines into families at the pattern's own
 * angle and size; Placed then turns and scales such families. Neither keeps any state.
 */
#include "render/CHmPatternFile.h"

#include <QStringList>

#include <cmath>

namespace CHmPatternFile {

namespace {

// Families and dashes beyond these are no pattern anyone draws.
constexpr int kMaxFamilies = 256;
constexpr int kMaxDashes = 64;

} // namespace

std::vector<OdDbHatch::PatternLine> Read(const QString& text, const QString& name)
{
    std::vector<OdDbHatch::PatternLine> families;
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty())
        return families;
    bool inside = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        const int comment = int(line.indexOf(QLatin1Char(';')));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('*'))) {
            if (inside)
                break; // the next pattern: this one is complete
            // The name ends at the first comma: "*Brick, small" opens the section BRICK.
            inside = line.mid(1).section(QLatin1Char(','), 0, 0).trimmed().toUpper() == wanted;
            continue;
        }
        if (!inside || int(families.size()) >= kMaxFamilies)
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 5)
            continue;
        std::vector<double> numbers;
        bool ok = true;
        for (const QString& field : fields) {
            const double value = field.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(value))
                break;
            numbers.push_back(value);
        }
        if (!ok)
            continue;
        OdDbHatch::PatternLine family;
        family.angle = numbers[0] * M_PI / 180.0;
        family.base = OdGePoint2d(numbers[1], numbers[2]);
        // Shift along the lines, spacing across them.
        const OdGeVector2d along(std::cos(family.angle), std::sin(family.angle));
        const OdGeVector2d across(-along.y, along.x);
        // Turns the file's shift and spacing into drawing axes: at 90 degrees, shift 1 and spacing
        // 2 give along (0, 1), across (-1, 0) and the offset (-2, 1).
        family.offset = along * numbers[3] + across * numbers[4];
        for (size_t i = 5; i < numbers.size() && int(family.dashes.size()) < kMaxDashes; ++i)
            family.dashes.push_back(numbers[i]);
        families.push_back(std::move(family));
    }
    return families;
}

// Turns and scales about the origin: base (1, 0) at a quarter turn and scale 2 becomes (0, 2). A
// scale that is not positive and finite counts as 1, so dashes keep their sign and gaps stay gaps.
std::vector<OdDbHatch::PatternLine> Placed(std::vector<OdDbHatch::PatternLine> families, double angle, double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    if (!std::isfinite(angle))
        angle = 0.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const auto turn = [&](double x, double y) { return OdGeVector2d((x * c - y * s) * scale, (x * s + y * c) * scale); };
    for (OdDbHatch::PatternLine& family : families) {
        family.angle += angle;
        const OdGeVector2d base = turn(family.base.x, family.base.y);
        family.base = OdGePoint2d(base.x, base.y);
        family.offset = turn(family.offset.x, family.offset.y);
        for (double& dash : family.dashes)
            dash *= scale;
    }
    return families;
}

} // namespace CHmPatternFile
