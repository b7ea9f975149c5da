/*
 * Turns the calls a QPainter makes into PostScript text, written to a save file that replaces the
 * target when it is committed. Opening the file writes the header, prolog and setup once, at the
 * first painting or at the finish, so title, creator, user prolog and resolution have to be set
 * earlier. Every page is bracketed by a save and a restore, and what is painted first passes a
 * check that the page is open and its clip current. Paper sizes gathered page by page go into the
 * trailer, where the header's deferred entries are filled in.
 */
#include "plot/CHmPlPostScriptWriter.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>
#include <QTextItem>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;
// Encoded data lines stay short, as the structuring conventions ask.
constexpr int kDataLine = 76;

// The procedures every page uses.
const char* const kProlog =
    "/HmDict 40 dict def HmDict begin\n"
    "/m { moveto } bind def /l { lineto } bind def /c { curveto } bind def /h { closepath } bind def\n"
    // string width size -> : the string in the searchable face, stretched to
    // the width the page's own face gives it.
    "/HmText { /HmSans findfont exch scalefont setfont\n"
    "  1 index stringwidth pop dup 0 gt { div 1 scale } { pop pop } ifelse 0 0 moveto show } bind def\n"
    // width height -> : an RGB image of that many samples over the unit
    // square, its zlib data in ASCII85 following in the file.
    "/HmImage { /HmH exch def /HmW exch def /HmData currentfile /ASCII85Decode filter def\n"
    "  /DeviceRGB setcolorspace\n"
    "  << /ImageType 1 /Width HmW /Height HmH /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
    "     /ImageMatrix [HmW 0 0 HmH 0 0] /DataSource HmData /FlateDecode filter >> image\n"
    "  HmData flushfile } bind def\n"
    "end\n";

// Writes a number in fixed notation with up to three decimals and no exponent: 12.5 gives "12.5",
// 3.0 gives "3".
QByteArray Num(double value)
{
    // "nan" or "inf" in the file would be read as a name to execute and stop the job.
    if (!std::isfinite(value))
        return QByteArrayLiteral("0");
    // Values that would round to zero leave here, so -0.0002 gives "0" and not "-0".
    if (std::fabs(value) < 0.0005)
        return QByteArrayLiteral("0");
    QByteArray text = QByteArray::number(value, 'f', 3);
    // Three decimals are present at this point, so the loop stops at the decimal point at the
    // latest: 100.000 becomes "100." and then "100", its own zeros kept.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// A PostScript string of Latin-1 text, escaped to printable ASCII.
QByteArray String(const QString& text)
{
    QByteArray out("(");
    for (const QChar ch : text) {
        const ushort code = ch.unicode() <= 0xff ? ch.unicode() : ushort('?');
        if (code == '(' || code == ')' || code == '\\') {
            out += '\\';
            out += char(code);
        } else if (code >= 32 && code < 127) {
            out += char(code);
        } else {
            // The octal code is padded to three digits, so that a digit following in the text is
            // not taken into it. A line feed gives \012; written as \12 before a "7" it would read
            // as \127, the letter W.
            out += '\\';
            out += QByteArray::number(code, 8).rightJustified(3, '0');
        }
    }
    out += ')';
    return out;
}

// Decides between a searchable string and outlines in drawTextItem(). One character beyond 0xff,
// half of a surrogate pair included, makes the whole text fail; an empty text passes.
bool IsLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() <= 0xff; });
}

// Alpha is not written. The callers test it beforehand and skip what is wholly transparent.
QByteArray Colour(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return Num(rgb.redF()) + ' ' + Num(rgb.greenF()) + ' ' + Num(rgb.blueF()) + " setrgbcolor\n";
}

// Qt and PostScript both multiply a point as a row vector, so the six numbers go out in Qt's order
// without transposing.
QByteArray Matrix(const QTransform& t)
{
    return '[' + Num(t.m11()) + ' ' + Num(t.m12()) + ' ' + Num(t.m21()) + ' ' + Num(t.m22()) + ' ' + Num(t.dx())
           + ' ' + Num(t.dy()) + "] concat\n";
}

// The short operators m, l, c and h are defined in HmDict, so this text works only while that
// dictionary is open, as it is between BeginPage() and EndPage(). The caller writes newpath first.
QByteArray Path(const QPainterPath& path)
{
    QByteArray out;
    QPointF start;
    QPointF last;
    int inSubpath = 0;
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            start = last = e;
            inSubpath = 0;
            out += Num(e.x) + ' ' + Num(e.y) + " m\n";
            break;
        case QPainterPath::LineToElement:
            last = e;
            ++inSubpath;
            out += Num(e.x) + ' ' + Num(e.y) + " l\n";
            break;
        case QPainterPath::CurveToElement:
            // A curve takes three elements: the first control point here, then the second control
            // point and the end point as data elements. Without both of them nothing is written.
            if (k + 2 < path.elementCount()) {
                const QPainterPath::Element b = path.elementAt(k + 1);
                const QPainterPath::Element d = path.elementAt(k + 2);
                out += Num(e.x) + ' ' + Num(e.y) + ' ' + Num(b.x) + ' ' + Num(b.y) + ' ' + Num(d.x) + ' ' + Num(d.y)
                       + " c\n";
                last = d;
                ++inSubpath;
                // Skips the two data elements just used, so that the test below looks at the
                // element after the whole curve.
                k += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
        // A figure that ends where it began is closed, so that its corners
        // join.
        const bool ends = k + 1 >= path.elementCount() || path.elementAt(k + 1).type == QPainterPath::MoveToElement;
        // A square drawn as a move and four lines back to its start gets an "h"; a single segment
        // does not, having no second one to join.
        if (ends && inSubpath > 1 && last == start)
            out += "h\n";
    }
    return out;
}

// The compressed samples of an image, as ASCII85 lines ending in "~>".
QByteArray ImageData(const QImage& rgb)
{
    QByteArray samples;
    samples.reserve(rgb.width() * rgb.height() * 3);
    // Copied row by row because QImage pads its scan lines to four bytes: a row 5 pixels wide
    // holds 15 bytes of samples in 16, and the padding must not reach the data.
    for (int y = 0; y < rgb.height(); ++y)
        samples.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    // qCompress puts the length before the zlib stream.
    const QByteArray zlib = qCompress(samples, 6).mid(4);
    QByteArray out;
    out.reserve(zlib.size() * 5 / 4 + zlib.size() / kDataLine + 8);
    int column = 0;
    auto put = [&](char ch) {
        // No data line may begin as a comment does.
        if (column == 0 && ch == '%') {
            // The decoding filter skips white space, so the added blank leaves the samples
            // unchanged. It is counted in the line's length.
            out += ' ';
            ++column;
        }
        out += ch;
        if (++column >= kDataLine) {
            out += '\n';
            column = 0;
        }
    };
    const int size = int(zlib.size());
    for (int k = 0; k < size; k += 4) {
        // The last group may hold one to three bytes; the loop below fills it up with zeros, the
        // first byte in the highest place.
        const int count = std::min(4, size - k);
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (b < count ? quint8(zlib[k + b]) : 0u);
        // The short form "z" stands for four zero bytes, so a shorter last group of zeros has to
        // be spelt out in digits.
        if (count == 4 && word == 0) {
            put('z');
            continue;
        }
        char digits[5];
        // Five digits in base 85, found from the lowest up and stored backwards. The bytes "Man "
        // make 1298230816, whose digits 24 73 80 78 61 give "9jqo^".
        for (int d = 4; d >= 0; --d) {
            digits[d] = char('!' + word % 85);
            word /= 85;
        }
        // A group of n bytes is written as n + 1 digits, which tells the decoder how many bytes to
        // keep: one byte left over gives two digits, a full group five.
        for (int d = 0; d < count + 1; ++d)
            put(digits[d]);
    }
    if (column != 0)
        out += '\n';
    // Written past put(), so that no line break can fall between the two characters of the end
    // mark.
    out += "~>\n";
    return out;
}

// The user's prolog code as the file carries it: its own structuring
// comments made plain ones, so that none ends the prolog or a page early.
QByteArray UserProlog(const QString& name, const QByteArray& code)
{
    if (code.isEmpty())
        return QByteArray();
    // The name in printable ASCII, on the comment's one line.
    QByteArray label;
    for (const QChar ch : name)
        label += ch.unicode() >= 32 && ch.unicode() < 127 ? char(ch.unicode()) : '?';
    QByteArray out = "% The prolog section " + label + " of the user's prolog file\n";
    const QList<QByteArray> lines = code.split('\n');
    for (int k = 0; k < lines.size(); ++k) {
        // Code ending in a line break splits into one empty piece more: "a\nb\n" gives "a", "b"
        // and "". Dropping it avoids a blank line, while code without a final break still gets
        // one, so that %%EndProlog starts its own line.
        if (k + 1 == lines.size() && lines[k].isEmpty())
            break;
        // "%%EndProlog" becomes "% %%EndProlog", still a comment to the interpreter but no longer
        // at the line's start, where structuring comments are looked for.
        if (lines[k].startsWith("%%"))
            out += "% ";
        out += lines[k];
        out += '\n';
    }
    return out;
}

// What the file's bytes are, as the structuring comments name it: the
// writer's own are printable ASCII, the user's prolog may hold others.
QByteArray DocumentData(const QByteArray& prolog)
{
    bool eightBit = false;
    for (const char ch : prolog) {
        // char may be signed; without the cast a byte such as 0xE9 would compare as negative and
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 && byte != '\n' && byte != '\r' && byte != '\t' && byte != '\f')
            return QByteArrayLiteral("Binary");
        // Only noted, not returned, because a control character further on still makes the whole
        // "Binary".
        eightBit = eightBit || byte >= 128;
    }
    return eightBit ? QByteArrayLiteral("Clean8Bit") : QByteArrayLiteral("Clean7Bit");
}

} // namespace

// Writes each primitive with its own state, so that a page stands alone;
// the clip lives in a save level of its own, redone when the painter's
// clip changes.
class CHmPlPostScriptEngine : public QPaintEngine
{
public:
    // Opens nothing yet: Open() does so when painting begins or at Finish(), which leaves time for
    // the writer's setters. The device is held by reference and owns this engine, so it outlives
    // it.
    CHmPlPostScriptEngine(CHmPlPostScriptWriter& device, const QString& fileName)
        // Colours partly transparent are painted solid, those wholly
        // transparent not at all: PostScript has no transparency.
        : QPaintEngine(PrimitiveTransform | PixmapTransform | PainterPaths | AlphaBlend),
          m_device(device),
          m_file(fileName)
    {
    }

    // These four are read once, when Open() writes the header and prolog; a change after that does
    // not reach the file.
    QString title;
    QString creator;
    QString prologName;
    QByteArray prolog;

    // A second painter on the same device finds the file open and adds a page after the earlier
    // ones. After a successful Finish() the file is closed, Open() answers false and painting does
    // not begin.
    bool begin(QPaintDevice*) override
    {
        if (!Open())
            return false;
        BeginPage();
        return true;
    }

    // The file stays open, for a further painter or for Finish(). Write errors so far are reported
    // here.
    bool end() override
    {
        EndPage();
        return m_file.error() == QFileDevice::NoError;
    }

    Type type() const override { return Type(User + 7); }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        // The clip is only marked here and written by Ready() with the next primitive, so several
        // changes in a row cost one clip in the file.
        if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
            m_clipDirty = true;
    }

    void drawPath(const QPainterPath& path) override { Draw(path, true, path.fillRule() == Qt::OddEvenFill); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // Two points are enough, as they make a line.
        if (count < 2)
            return;
        QPainterPath path(points[0]);
        for (int k = 1; k < count; ++k)
            path.lineTo(points[k]);
        // A polyline stays open and unfilled; the other modes are closed and filled, by the
        // even-odd rule for OddEvenMode and by the winding rule otherwise.
        if (mode != PolylineMode)
            path.closeSubpath();
        Draw(path, mode != PolylineMode, mode == OddEvenMode);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override
    {
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        const QRect source = sr.toAlignedRect().intersected(image.rect());
        // Ready() comes last because it may write a new clip, which is wasted when there is
        // nothing to paint.
        if (source.isEmpty() || r.isEmpty() || !Ready())
            return;
        // Over white: PostScript has no transparency.
        QImage rgb(source.size(), QImage::Format_RGB888);
        if (image.hasAlphaChannel()) {
            rgb.fill(Qt::white);
            // This painter lives in the inner block so that it has finished with the image before
            // the samples are read.
            QPainter over(&rgb);
            over.drawImage(QPoint(0, 0), image, source);
        } else {
            rgb = image.copy(source).convertToFormat(QImage::Format_RGB888);
        }
        QByteArray out("gsave\n");
        if (!m_transform.isIdentity())
            out += Matrix(m_transform);
        // HmImage paints over the unit square, which is moved and stretched onto the target: a
        // rectangle at 100, 200 of 300 by 150 gives "100 200 translate 300 150 scale". The first
        // row of samples lies at y = 0, which is the top, since the page's y runs downwards.
        out += Num(r.x()) + ' ' + Num(r.y()) + " translate " + Num(r.width()) + ' ' + Num(r.height()) + " scale\n";
        out += QByteArray::number(rgb.width()) + ' ' + QByteArray::number(rgb.height()) + " HmImage\n";
        Write(out);
        // The data has to follow the HmImage line directly, since the procedure reads it from the
        // file at its current position and then skips to the end mark.
        Write(ImageData(rgb));
        Write("grestore\n");
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Unseen text is left unseen.
        if (m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0 || item.text().isEmpty() || !Ready())
            return;
        const QFont font = item.font();
        // One character outside Latin-1 turns the whole item into outlines. Draw() fills them with
        // a brush in the pen's colour and no pen; both are put back afterwards, because
        // updateState() takes over only what has changed and would not restore them.
        if (!IsLatin1(item.text())) {
            QPainterPath outline;
            outline.addText(p, font, item.text());
            const QBrush brush = m_brush;
            const QPen pen = m_pen;
            m_brush = QBrush(m_pen.color());
            m_pen = QPen(Qt::NoPen);
            Draw(outline, true, false);
            m_brush = brush;
            m_pen = pen;
            return;
        }
        // A font set in points has no pixel size, so its size is converted to device dots: 10
        // points at 600 dots per inch are 83.333.
        const double size = font.pixelSize() > 0 ? font.pixelSize()
                                                 : font.pointSizeF() * m_device.Resolution() / kPointsPerInch;
        QByteArray out("gsave\n");
        if (!m_transform.isIdentity())
            out += Matrix(m_transform);
        out += Colour(m_pen.color());
        // The page's y runs downwards, so the glyphs are turned over to stand upright on their
        // baseline at p.
        out += Num(p.x()) + ' ' + Num(p.y()) + " translate 1 -1 scale\n";
        // HmText stretches the string to the item's width: if Helvetica sets it 400 wide and the
        // item is 500, it is scaled by 1.25 across.
        out += String(item.text()) + ' ' + Num(item.width()) + ' ' + Num(size) + " HmText grestore\n";
        Write(out);
    }

    // The paper size is read when the new page begins, so SetPageSize() has to come before this
    // call.
    bool NewPage()
    {
        if (!isActive())
            return false;
        EndPage();
        BeginPage();
        return true;
    }

    bool Finish(QString& error)
    {
        // Closes a page still open; after end() it does nothing. Open() then writes the header if
        // nothing was painted, so the file is a document of no pages.
        EndPage();
        if (!Open()) {
            error = QStringLiteral("The file %1 cannot be written.").arg(m_file.fileName());
            return false;
        }
        double widest = 0.0;
        double highest = 0.0;
        QByteArray media;
        for (size_t k = 0; k < m_pages.size(); ++k) {
            // The document's box has to hold the largest page in each direction, and the two
            // maxima may come from different pages.
            widest = std::max(widest, m_pages[k].width());
            highest = std::max(highest, m_pages[k].height());
            media += (k == 0 ? "%%DocumentMedia: " : "%%+ ") + MediaName(int(k)) + ' ' + Num(m_pages[k].width()) + ' '
                     + Num(m_pages[k].height()) + " 0 () ()\n";
        }
        Write("%%Trailer\n");
        // Whole numbers are rounded up so that the box covers the page: A4 is 595.276 by 841.89
        // points and gives 596 by 842.
        Write("%%BoundingBox: 0 0 " + QByteArray::number(int(std::ceil(widest))) + ' '
              + QByteArray::number(int(std::ceil(highest))) + '\n');
        Write("%%HiResBoundingBox: 0 0 " + Num(widest) + ' ' + Num(highest) + '\n');
        Write(media);
        Write("%%Pages: " + QByteArray::number(qlonglong(m_pages.size())) + '\n');
        Write("%%EOF\n");
        // The commit also fails when an earlier write did, so Write() need not report errors
        // itself.
        if (!m_file.commit()) {
            error = QStringLiteral("The file %1 cannot be written.").arg(m_file.fileName());
            return false;
        }
        return true;
    }

private:
    static QByteArray MediaName(int page) { return "Sheet" + QByteArray::number(page + 1); }

    bool Open()
    {
        if (m_opened)
            return m_file.isOpen();
        // Set before the attempt, so that a failed opening is not tried again and the header is
        // not written twice.
        m_opened = true;
        if (!m_file.open(QIODevice::WriteOnly))
            return false;
        Write("%!PS-Adobe-3.0\n");
        Write("%%Title: " + String(title) + '\n');
        Write("%%Creator: " + String(creator) + '\n');
        Write("%%CreationDate: " + String(QDateTime::currentDateTime().toString(Qt::ISODate)) + '\n');
        Write("%%LanguageLevel: 3\n");
        Write("%%DocumentData: " + DocumentData(prolog) + '\n');
        // The page count, box and media are known only at the end; Finish() writes them in the
        // trailer.
        Write("%%Pages: (atend)\n");
        Write("%%BoundingBox: (atend)\n");
        Write("%%DocumentMedia: (atend)\n");
        Write("%%DocumentNeededResources: font Helvetica\n");
        Write("%%EndComments\n");
        Write("%%BeginProlog\n");
        Write(kProlog);
        Write(UserProlog(prologName, prolog));
        Write("%%EndProlog\n");
        Write("%%BeginSetup\n");
        // The font is defined before the first page's save, so the restore that ends a page does
        // not remove it.
        Write("%%IncludeResource: font Helvetica\n");
        // Helvetica with the Latin-1 characters where the page's texts
        // reach them.
        Write("/Helvetica findfont dup length dict begin\n"
              "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
              "  /Encoding ISOLatin1Encoding def currentdict end /HmSans exch definefont pop\n");
        Write("%%EndSetup\n");
        return true;
    }

    void BeginPage()
    {
        const QSizeF millimetres = m_device.PageSize();
        const QSizeF points(millimetres.width() / kMillimetresPerInch * kPointsPerInch,
                            millimetres.height() / kMillimetresPerInch * kPointsPerInch);
        // Stored first, so that the count is this page's number, starting at 1. MediaName() counts
        // from 0, hence the - 1 below.
        m_pages.push_back(points);
        const QByteArray number = QByteArray::number(qlonglong(m_pages.size()));
        Write("%%Page: " + number + ' ' + number + '\n');
        Write("%%PageMedia: " + MediaName(int(m_pages.size()) - 1) + '\n');
        Write("%%PageBoundingBox: 0 0 " + QByteArray::number(int(std::ceil(points.width()))) + ' '
              + QByteArray::number(int(std::ceil(points.height()))) + '\n');
        Write("%%BeginPageSetup\n");
        // Set before the page's save, as the restore in EndPage() would otherwise bring back the
        // former paper ahead of showpage. A device that refuses the size does not stop the job:
        // stopped catches the error and cleartomark drops what is left on the stack.
        Write("mark { << /PageSize [" + Num(points.width()) + ' ' + Num(points.height())
              + "] >> setpagedevice } stopped cleartomark\n");
        // The painter's dots, downwards from the paper's top left corner.
        const double scale = kPointsPerInch / m_device.Resolution();
        // The page's procedures are found first while it is painted.
        Write("save /HmPageSave exch def HmDict begin\n");
        // At 600 dots per inch the scale is 0.12. The painter's 0, 0 lands on the paper's top
        // edge, and dot 1000 lies 120 points below it.
        Write("0 " + Num(points.height()) + " translate " + Num(scale) + ' ' + Num(-scale) + " scale\n");
        // Kept for cosmetic pens, which go back to this matrix in Stroke().
        Write("/HmBase matrix currentmatrix def\n");
        Write("%%EndPageSetup\n");
        // Opens the level that holds the clip; Ready() replaces it and EndPage() closes it.
        Write("gsave\n");
        m_inPage = true;
        m_clipDirty = true;
    }

    void EndPage()
    {
        // Both end() and Finish() come here, and the page must be closed once.
        if (!m_inPage)
            return;
        m_inPage = false;
        // The order matters: the clip's level is closed, then HmDict, since HmPageSave was defined
        // before that dictionary was opened, and the page is shown after the restore.
        Write("grestore\nend HmPageSave restore\nshowpage\n");
    }

    // The page is open, and its clip is the painter's.
    bool Ready()
    {
        if (!m_inPage)
            return false;
        if (m_clipDirty) {
            m_clipDirty = false;
            // A clip can only be narrowed within its level, so the old level is dropped and a
            // fresh one begun without a clip.
            Write("grestore gsave\n");
            QPainter* painter = this->painter();
            if (painter && painter->hasClipping()) {
                // The clip is taken to device dots here, because m_transform is concatenated per
                // primitive and is not in force at this point.
                const QPainterPath clip = painter->combinedTransform().map(painter->clipPath());
                Write("newpath\n" + Path(clip) + (clip.fillRule() == Qt::OddEvenFill ? "eoclip" : "clip")
                      + " newpath\n");
            }
        }
        return true;
    }

    void Draw(const QPainterPath& path, bool fill, bool evenOdd)
    {
        const bool filled = fill && m_brush.style() != Qt::NoBrush && m_brush.color().alpha() > 0;
        const bool stroked = m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0;
        if ((!filled && !stroked) || path.isEmpty() || !Ready())
            return;
        QByteArray out("gsave\n");
        if (!m_transform.isIdentity())
            out += Matrix(m_transform);
        out += "newpath\n" + Path(path);
        // Filling uses up the path, so it is done within its own gsave, which leaves the path for
        // the stroke.
        if (filled)
            out += "gsave " + Colour(m_brush.color()) + (evenOdd ? "eofill" : "fill") + " grestore\n";
        if (stroked)
            out += Stroke();
        out += "grestore\n";
        Write(out);
    }

    QByteArray Stroke() const
    {
        // The path is already built when this runs, so changing the matrix below alters the line's
        // width and dashes but not its course.
        const bool cosmetic = m_pen.isCosmetic();
        const double width = m_pen.widthF();
        QByteArray out = Colour(m_pen.color());
        // A cosmetic pen's width is the device's, whatever the transform.
        if (cosmetic && !m_transform.isIdentity())
            out += "HmBase setmatrix\n";
        out += Num(width) + " setlinewidth ";
        const int cap = m_pen.capStyle() == Qt::RoundCap ? 1 : m_pen.capStyle() == Qt::SquareCap ? 2 : 0;
        const int join = m_pen.joinStyle() == Qt::RoundJoin ? 1 : m_pen.joinStyle() == Qt::BevelJoin ? 2 : 0;
        // Qt measures the miter limit from the join in pen widths, PostScript by the miter's whole
        // length, hence the doubling: Qt's default 2 becomes 4. PostScript accepts no limit below
        // 1.
        out += QByteArray::number(cap) + " setlinecap " + QByteArray::number(join) + " setlinejoin "
               + Num(std::max(1.0, 2.0 * m_pen.miterLimit())) + " setmiterlimit\n";
        if (m_pen.style() != Qt::SolidLine) {
            // Qt gives dashes in pen widths, PostScript in units of length: a dash of 4 with a pen
            // 5 wide is written as 20. A pen of width 0 counts as 1, or its dashes would all have
            // no length.
            const double unit = width > 0.0 ? width : 1.0;
            QByteArray dashes("[");
            for (const qreal length : m_pen.dashPattern())
                dashes += Num(length * unit) + ' ';
            out += dashes.trimmed() + "] " + Num(m_pen.dashOffset() * unit) + " setdash\n";
        }
        out += "stroke\n";
        return out;
    }

    void Write(const QByteArray& bytes)
    {
        if (m_file.isOpen())
            m_file.write(bytes);
    }

    CHmPlPostScriptWriter& m_device;
    QSaveFile m_file;
    // Whether opening was tried, not whether it succeeded; m_file tells that.
    bool m_opened = false;
    bool m_inPage = false;
    bool m_clipDirty = true;
    // Each page's paper in points.
    std::vector<QSizeF> m_pages;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

// The creator set here stands until SetCreator() replaces it.
CHmPlPostScriptWriter::CHmPlPostScriptWriter(const QString& fileName)
    : m_engine(std::make_unique<CHmPlPostScriptEngine>(*this, fileName))
{
    m_engine->creator = QStringLiteral("Orlix");
}

// The save file is dropped unwritten unless Finish() committed it.
CHmPlPostScriptWriter::~CHmPlPostScriptWriter() = default;

void CHmPlPostScriptWriter::SetTitle(const QString& title)
{
    m_engine->title = title;
}

void CHmPlPostScriptWriter::SetCreator(const QString& creator)
{
    m_engine->creator = creator;
}

void CHmPlPostScriptWriter::SetUserProlog(const QString& name, const QByteArray& code)
{
    m_engine->prologName = name;
    m_engine->prolog = code;
}

// A value of zero or less keeps the former resolution, so BeginPage() can divide by it.
void CHmPlPostScriptWriter::SetResolution(int dotsPerInch)
{
    if (dotsPerInch > 0)
        m_resolution = dotsPerInch;
}

// A size that is not positive and finite keeps the former one; NaN fails the comparisons, infinity
// the later tests. The page being painted keeps its paper, but metric() answers with the new size
// at once.
void CHmPlPostScriptWriter::SetPageSize(const QSizeF& millimetres)
{
    if (millimetres.width() > 0.0 && millimetres.height() > 0.0 && std::isfinite(millimetres.width())
        && std::isfinite(millimetres.height()))
        m_pageSize = millimetres;
}

bool CHmPlPostScriptWriter::NewPage()
{
    return m_engine->NewPage();
}

bool CHmPlPostScriptWriter::Finish()
{
    m_error.clear();
    return m_engine->Finish(m_error);
}

QString CHmPlPostScriptWriter::Error() const
{
    return m_error;
}

QPaintEngine* CHmPlPostScriptWriter::paintEngine() const
{
    return m_engine.get();
}

// The size in dots follows paper and resolution: A4 at 600 dots per inch is 4961 by 7016. At least
// one dot is reported, so that a tiny paper does not give an empty device.
int CHmPlPostScriptWriter::metric(PaintDeviceMetric metric) const
{
    const double inchesAcross = m_pageSize.width() / kMillimetresPerInch;
    const double inchesDown = m_pageSize.height() / kMillimetresPerInch;
    switch (metric) {
    case PdmWidth:
        return std::max(1, int(std::lround(inchesAcross * m_resolution)));
    case PdmHeight:
        return std::max(1, int(std::lround(inchesDown * m_resolution)));
    case PdmWidthMM:
        return int(std::lround(m_pageSize.width()));
    case PdmHeightMM:
        return int(std::lround(m_pageSize.height()));
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_resolution;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects this ratio as a fixed-point number, so a ratio of 1 is the scale factor
        // itself.
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
