/*
 * Finds a slide file by name and reads it into a list of coloured lines and filled shapes. The
 * text is taken line by line: a header must come first, and each record after it sets the size,
 * sets the current colour or adds a shape in that colour. The first bad line ends the reading with
 * a message that names it, and the caller's slide is replaced only when the whole file is good.
 */
#include "CHmDclSlide.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace {

// Bounds that keep a broken or hostile slide from filling the memory.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
constexpr int kMaxPoints = 1000000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDclSlide", text);
}

// Starts at 1 because the first word is the record's name. Infinite values, NaN and magnitudes
// above 1e9 are refused, so the shapes hold finite coordinates only.
bool Numbers(const QStringList& words, QList<double>& values)
{
    for (int i = 1; i < words.size(); ++i) {
        bool ok = false;
        const double value = words[i].toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
            return false;
        values << value;
    }
    return true;
}

} // namespace

namespace HmDcl {

// An existing file of the exact name wins; otherwise "plan" is tried as "plan.sld", while
// "plan.v2" already has a suffix and is not extended. An empty answer means that nothing was
// found.
QString FindSlide(const QString& name)
{
    if (name.isEmpty())
        return QString();
    if (QFileInfo(name).isFile())
        return QFileInfo(name).absoluteFilePath();
    const QString withSuffix = name + QStringLiteral(".sld");
    if (QFileInfo(name).suffix().isEmpty() && QFileInfo(withSuffix).isFile())
        return QFileInfo(withSuffix).absoluteFilePath();
    return QString();
}

bool ReadSlide(const QString& path, CHmDclSlide& slide, QString& error)
{
    const auto fail = [&](int line, const QString& cause) {
        error = line > 0 ? Tr("Slide file \"%1\", line %2: %3").arg(path).arg(line).arg(cause)
                         : Tr("Slide file \"%1\": %2").arg(path, cause);
        return false;
    };
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(0, Tr("the file cannot be read"));
    if (file.size() > kMaxFileSize)
        return fail(0, Tr("the file is larger than 8 MB"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QStringList lines = QString(decoder.decode(file.readAll())).split(QLatin1Char('\n'));
    CHmDclSlide result;
    int colour = 7;
    int points = 0;
    bool header = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that splitting at line feeds leaves behind in
        // files with CRLF line ends.
        const QString text = lines[i].trimmed();
        const int line = i + 1;
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!header) {
            if (words.size() != 2 || words[0] != QLatin1String("ORLIX-SLIDE") || words[1] != QLatin1String("1"))
                return fail(line, Tr("the file is not a slide: it must begin with \"ORLIX-SLIDE 1\""));
            header = true;
            continue;
        }
        QList<double> values;
        if (!Numbers(words, values))
            return fail(line, Tr("\"%1\" must be followed by numbers").arg(words[0]));
        const QString& record = words[0];
        if (record == QLatin1String("size")) {
            if (values.size() != 2 || values[0] <= 0 || values[1] <= 0)
                return fail(line, Tr("\"size\" takes a width and a height above 0"));
            result.size = QSizeF(values[0], values[1]);
        } else if (record == QLatin1String("colour")) {
            if (values.size() != 1 || values[0] < 0 || values[0] > 256 || values[0] != std::floor(values[0]))
                return fail(line, Tr("\"colour\" takes one colour number from 0 to 256"));
            // Stays in force for the shapes that follow until the next "colour" line; shapes
            // before the first one get 7.
            colour = int(values[0]);
        } else if (record == QLatin1String("line") || record == QLatin1String("fill")) {
            const bool solid = record == QLatin1String("fill");
            // Two values make a point, so an odd count is refused for both records. "fill 0 0 4 0
            // 4 3" has six values, three points, and is the shortest fill accepted; a line needs
            // exactly four values.
            if (values.size() % 2 != 0 || (solid ? values.size() < 6 : values.size() != 4))
                return fail(line, solid ? Tr("\"fill\" takes three points or more, as x and y")
                                        : Tr("\"line\" takes two points, as x and y"));
            points += int(values.size() / 2);
            if (points > kMaxPoints)
                return fail(line, Tr("the slide holds more than %1 points").arg(kMaxPoints));
            CHmDclSlide::Shape shape;
            shape.colour = colour;
            shape.solid = solid;
            for (int k = 0; k + 1 < values.size(); k += 2)
                shape.points << QPointF(values[k], values[k + 1]);
            result.shapes.push_back(std::move(shape));
        } else {
            return fail(line, Tr("unknown record \"%1\"").arg(record));
        }
    }
    if (!header)
        return fail(0, Tr("the file is not a slide: it must begin with \"ORLIX-SLIDE 1\""));
    // Checked after the loop, so the "size" line may stand anywhere below the header. Without one
    // the size is still the default QSizeF, which is invalid and counts as empty.
    if (result.size.isEmpty())
        return fail(0, Tr("the slide has no \"size\" line"));
    slide = std::move(result);
    return true;
}

} // namespace HmDcl
