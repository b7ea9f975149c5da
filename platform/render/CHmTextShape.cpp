#include "render/CHmTextShape.h"

#include "drawing/OdCharMapper.h"
#include "drawing/OdDbHostAppServices.h"
#include "render/CHmShapeFont.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QRawFont>
#include <QtGui/QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

// The face is asked for at this pixel size; outlines and advances are
// scaled from it.
constexpr int kReferencePixels = 200;
// Characters below this code have their advances read once, up front.
constexpr int kTableSize = 0x300;
// Without a face: each character about this wide.
constexpr double kEstimatedAdvance = 0.9;
constexpr double kEstimatedDescent = 0.3;
// Characters not in the table reach this high (accents, tall scripts).
constexpr double kEstimatedAbove = 1.4;
// Outlines kept at once before the store starts again.
constexpr int kOutlineStore = 16384;

// What shapes may cost, in path elements (about 24 bytes each): a shape
// font's file is small, but one character of it can call others into
// hundreds of thousands of lines, and a text repeats it. Past these bounds
// a character is drawn as the box round its lines, or not at all, and the
// user is told which font it was.
// One character of a shape font: far more than any drawn by hand.
constexpr int kGlyphElements = 20000;
// The characters one shape font's face keeps.
constexpr qint64 kFaceElements = 4000000;
// The characters all shape fonts' faces keep.
constexpr qint64 kAllElements = 16000000;
// One text's outline: past this the rest of the text is one box.
constexpr qint64 kTextElements = 1000000;
// The outlines kept for all faces; past this the stores start again.
constexpr qint64 kAllOutlineElements = 8000000;

struct Face
{
    bool real = false;
    bool bold = false;
    QFont font;
    double unit = 1.0; // text heights per pixel of the reference size
    double descent = kEstimatedDescent;
    std::array<double, kTableSize> table {};
    // How far each character's ink reaches above and below the baseline.
    std::array<double, kTableSize> above {};
    std::array<double, kTableSize> below {};
    std::mutex mutex; // the metrics of characters outside the table
    QHash<uint, double> others;
    QHash<QString, QPainterPath> outlines;
    // Each character's outline in text heights, y up, from its own origin.
    QHash<uint, QPainterPath> glyphs;
    // A shape font's face: its characters are the font's strokes.
    std::shared_ptr<const CHmShapeFont> shapes;
    // And a big font's, for the characters the code page writes with two
    // bytes that the big font has. A font of one-byte codes numbers its
    // other characters by their bytes in the code page.
    std::shared_ptr<const CHmShapeFont> big;
    OdCodePageId codePage = CP_UNDEFINED;
    // The shape font's file, for what the user is told of it.
    QString file;
    // Elements the glyphs keep (shape fonts only), and the outlines.
    qint64 glyphElements = 0;
    qint64 outlineElements = 0;
};

// Elements all shape fonts' glyphs keep.
std::atomic<qint64> g_glyphElements {0};
// Elements all faces' outlines keep (only on the application's thread).
qint64 g_outlineElements = 0;

// The faces by number; each made once and kept while the program runs.
std::unique_ptr<Face> g_faces[CHmTextShape::kMostFaces];
std::mutex g_facesMutex;
uint16_t g_faceCount = 0;
QHash<QString, uint16_t> g_faceOf;
// The machine's font files by their names in lower case.
QHash<QString, QString> g_fontFiles;
bool g_fontFilesRead = false;

Face& face(uint16_t number = 0)
{
    Face* found = number < CHmTextShape::kMostFaces ? g_faces[number].get() : nullptr;
    return found ? *found : *g_faces[0];
}

std::once_flag prepared;

// The program's own family: sans faces with wide coverage first; the same
// choice on every start.
QString ownFamily()
{
    static const char* const kFaces[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans"};
    const QStringList families = QFontDatabase::families();
    for (const char* name : kFaces)
        if (families.contains(QLatin1String(name)))
            return QLatin1String(name);
    return QString();
}

QFont chooseFont(const QString& family, bool bold, bool italic)
{
    QFont font;
    if (!family.isEmpty())
        font = QFont(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kReferencePixels);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Reads the face's metrics: its advances and ink, by its capital height.
void prepareFace(Face& f, const QFont& font)
{
    f.table.fill(kEstimatedAdvance);
    f.above.fill(kEstimatedAbove);
    f.below.fill(kEstimatedDescent);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    f.font = font;
    f.bold = font.bold();
    const QFontMetricsF metrics(f.font);
    double cap = metrics.capHeight();
    if (!(cap > 0.0))
        cap = kReferencePixels * 0.7;
    f.unit = 1.0 / cap;
    f.descent = metrics.descent() * f.unit;
    for (int c = 0; c < kTableSize; ++c) {
        f.table[size_t(c)] = metrics.horizontalAdvance(QChar(c)) * f.unit;
        const QRectF ink = metrics.boundingRect(QChar(c));
        f.above[size_t(c)] = std::max(0.0, -ink.top() * f.unit);
        f.below[size_t(c)] = std::max(0.0, ink.bottom() * f.unit);
    }
    f.real = true;
}

void prepare()
{
    g_faces[0] = std::make_unique<Face>();
    g_faceCount = 1;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        prepareFace(*g_faces[0], chooseFont(ownFamily(), false, false));
    else
        prepareFace(*g_faces[0], QFont());
}

// The path of a font file of the machine's by its name (any case); empty
// where there is none. Under g_facesMutex.
QString fontFile(const QString& name)
{
    if (!g_fontFilesRead) {
        g_fontFilesRead = true;
        QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
        folders << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
        for (const QString& folder : folders) {
            QDirIterator files(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.ttc"), QStringLiteral("*.otf"),
                                        QStringLiteral("*.TTF"), QStringLiteral("*.TTC"), QStringLiteral("*.OTF")},
                               QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            while (files.hasNext()) {
                const QString path = files.next();
                const QString key = QFileInfo(path).fileName().toLower();
                if (!g_fontFiles.contains(key))
                    g_fontFiles.insert(key, path);
            }
        }
    }
    return g_fontFiles.value(name.toLower());
}

// The face numbered for a key, made by make() the first time; a key whose
// face make() refuses (returns false for) is face 0.
template <class Make>
uint16_t numbered(const QString& key, const Make& make)
{
    CHmTextShape::Prepare();
    std::lock_guard<std::mutex> lock(g_facesMutex);
    const auto found = g_faceOf.constFind(key);
    if (found != g_faceOf.constEnd())
        return found.value();
    if (g_faceCount >= CHmTextShape::kMostFaces)
        return 0;
    auto made = std::make_unique<Face>();
    if (!make(*made)) {
        g_faceOf.insert(key, 0);
        return 0;
    }
    const uint16_t number = g_faceCount++;
    g_faces[number] = std::move(made);
    g_faceOf.insert(key, number);
    return number;
}

bool isTrueTypeName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("ttf") || suffix == QLatin1String("ttc") || suffix == QLatin1String("otf");
}

// The file of a shape font: the name itself when it is a file, else where
// the program looks for fonts (".shx" understood); when it is nowhere, the
// file of the font that stands in for missing ones (FONTALT). Empty when
// neither is found. Each name is searched once for each stand-in.
QString shapeFontFile(const QString& name)
{
    static std::mutex searching;
    static QHash<QString, QString> searched;
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    const QString alternate = services ? services->getAlternateFontName().qString().trimmed() : QString();
    // What was settled on for the name when its drawing was opened: the
    // alternate font, or the font the user chose when asked.
    const QString settled = services ? services->recordedFontSubstitute(OdString(name)).qString().trimmed() : QString();
    const QString key = name.toLower() + QLatin1Char('|') + settled.toLower() + QLatin1Char('|') + alternate.toLower();
    std::lock_guard<std::mutex> lock(searching);
    const auto found = searched.constFind(key);
    if (found != searched.constEnd())
        return found.value();
    const QFileInfo info(name);
    QString path = info.isAbsolute() && info.isFile() ? name : CHmTextShape::FindFontFile(name);
    if (path.isEmpty() && !settled.isEmpty() && !isTrueTypeName(settled)) {
        const QFileInfo chosen(settled);
        path = chosen.isAbsolute() && chosen.isFile() ? settled : CHmTextShape::FindFontFile(settled);
    }
    if (path.isEmpty() && !alternate.isEmpty() && !isTrueTypeName(alternate))
        path = CHmTextShape::FindFontFile(alternate);
    searched.insert(key, path);
    return path;
}

// Shape fonts draw a few symbols at codes of their own.
uint32_t symbolCode(uint code)
{
    switch (code) {
    case 0xB0: // degree
        return 127;
    case 0xB1: // plus-minus
        return 128;
    case 0x2300: // diameter
        return 129;
    default:
        return 0;
    }
}

// A space a font lacks is this wide, in text heights.
constexpr double kShapeSpace = 0.6;

// A character of a shape font with the advance and ink that go with it,
// in text heights.
struct ShapeGlyph
{
    QPainterPath strokes;
    double advance = 0.0;
    double above = 0.0;
    double below = 0.0;
    // More lines than were kept: strokes is the box round them, or nothing.
    bool boxed = false;
};

// What the user is told, once for each font and kind, on the application's
// thread after the drawing that found it (this may run on any thread, or
// while a view paints).
enum class Told { kBoxedCharacters, kLongText };

void tellOnce(const QString& file, Told kind)
{
    static std::mutex telling;
    static std::set<std::pair<QString, int>> told;
    {
        std::lock_guard<std::mutex> lock(telling);
        if (!told.insert({file, int(kind)}).second)
            return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    const QString shown = QFileInfo(file).fileName();
    const QString message = kind == Told::kBoxedCharacters
        ? QCoreApplication::translate("CHmTextShape",
                                      "The shape font %1 has characters of more lines than the view keeps: "
                                      "they are drawn as boxes.")
              .arg(shown)
        : QCoreApplication::translate("CHmTextShape",
                                      "A text in %1 has more lines than the view draws for one text: "
                                      "the rest of it is drawn as a box.")
              .arg(shown);
    QMetaObject::invokeMethod(
        application,
        [message] {
            if (OdDbHostAppServices* services = oddbCurrentHostAppServices())
                services->warning(OdString(message));
        },
        Qt::QueuedConnection);
}

// A shape drawn into text heights, in at most mostElements elements (the
// box round it past them).
ShapeGlyph drawnGlyph(const CHmShapeFont& font, double unit, uint32_t shape, int mostElements)
{
    ShapeGlyph glyph;
    const CHmShapeFont::Shape drawn = font.Draw(shape, mostElements);
    if (!drawn.found)
        return glyph;
    glyph.boxed = drawn.boxed;
    glyph.strokes = QTransform::fromScale(unit, unit).map(drawn.strokes);
    glyph.advance = drawn.end.x() * unit;
    if (!glyph.strokes.isEmpty()) {
        const QRectF ink = glyph.strokes.boundingRect();
        glyph.above = std::max(0.0, ink.bottom());
        glyph.below = std::max(0.0, -ink.top());
    }
    return glyph;
}

// The big font's shape of a character, its own height one text height;
// none where the code page writes it in one byte or the big font lacks it.
bool bigGlyph(const Face& f, uint code, ShapeGlyph& glyph, int mostElements)
{
    if (!f.big || code < 0x80)
        return false;
    uint32_t twoBytes = 0;
    if (OdCharMapper::unicodeToCodepage(char32_t(code), f.codePage, twoBytes) != eOk || twoBytes < 0x100)
        return false;
    bool escaped = false;
    for (const auto& [first, last] : f.big->EscapeRanges())
        escaped = escaped || ((twoBytes >> 8) >= first && (twoBytes >> 8) <= last);
    if (!escaped || !f.big->Has(twoBytes))
        return false;
    glyph = drawnGlyph(*f.big, f.big->Above() > 0 ? 1.0 / f.big->Above() : f.unit, twoBytes, mostElements);
    return true;
}

// A character of a shape font's face: the big font's shape for it, else
// the font's (or the font's own code for the symbol), else a question mark,
// else nothing; in at most mostElements elements (0: only its advance and
// box are wanted).
ShapeGlyph shapeGlyph(const Face& f, uint code, int mostElements)
{
    ShapeGlyph glyph;
    if (bigGlyph(f, code, glyph, mostElements))
        return glyph;
    const CHmShapeFont& font = *f.shapes;
    uint32_t shape = code;
    uint32_t byte = 0;
    if (code >= 0x80 && font.kind() == CHmShapeFont::Kind::kShapes && f.codePage != CP_UNDEFINED
        && OdCharMapper::unicodeToCodepage(char32_t(code), f.codePage, byte) == eOk && byte < 0x100
        && font.Has(byte))
        shape = byte;
    if (!font.Has(shape))
        shape = font.Has(symbolCode(code)) ? symbolCode(code) : 0;
    if (shape == 0 && code == uint(' ')) {
        glyph.advance = kShapeSpace;
        return glyph;
    }
    if (shape == 0 && code > uint(' ') && font.Has(uint('?')))
        shape = uint('?');
    return drawnGlyph(font, f.unit, shape, mostElements);
}

// A character of a shape font's face to keep among its glyphs: within what
// one character, the face and all faces may still keep, and counted there.
ShapeGlyph keptShapeGlyph(Face& f, uint code)
{
    const qint64 room = std::min({qint64(kGlyphElements), kFaceElements - f.glyphElements,
                                  kAllElements - g_glyphElements.load()});
    ShapeGlyph glyph = shapeGlyph(f, code, int(std::max<qint64>(0, room)));
    if (glyph.boxed)
        tellOnce(f.file, Told::kBoxedCharacters);
    const qint64 kept = glyph.strokes.elementCount();
    f.glyphElements += kept;
    g_glyphElements += kept;
    return glyph;
}

// A shape font's face (with a big font's, when given): the advances and
// ink of the table's characters read from their shapes, capitals as high as
// the font says they reach.
bool prepareShapeFace(Face& f, const QString& file, std::shared_ptr<const CHmShapeFont> font,
                      std::shared_ptr<const CHmShapeFont> big = nullptr, OdCodePageId codePage = CP_UNDEFINED)
{
    if (!font || font->Above() <= 0 || font->kind() == CHmShapeFont::Kind::kBig)
        return false;
    f.file = file;
    f.shapes = std::move(font);
    f.codePage = codePage;
    if (big && big->kind() == CHmShapeFont::Kind::kBig && OdCharMapper::isDoubleByte(codePage))
        f.big = std::move(big);
    f.unit = 1.0 / f.shapes->Above();
    f.descent = f.shapes->Below() * f.unit;
    for (int c = 0; c < kTableSize; ++c) {
        const ShapeGlyph glyph = keptShapeGlyph(f, uint(c));
        f.table[size_t(c)] = glyph.advance;
        f.above[size_t(c)] = glyph.above;
        f.below[size_t(c)] = glyph.below;
        f.glyphs.insert(uint(c), glyph.strokes);
    }
    f.real = true;
    return true;
}

QString styleKey(bool bold, bool italic)
{
    return QLatin1String(bold ? "|b1" : "|b0") + QLatin1String(italic ? "|i1" : "|i0");
}

// Calls back with each character of the text (a surrogate pair as one):
// its code, where it starts and how many code units it takes. A visitor
// that needs the character as a string of its own makes it (most do not:
// a string made for every character of every text of a large drawing was
// much of the time its texts took to measure).
template <typename Visit>
void eachCharacter(const QString& text, Visit visit)
{
    const QChar* const chars = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = chars[i];
        if (c.isHighSurrogate() && i + 1 < n && chars[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, chars[i + 1]), i, 2);
            ++i;
            continue;
        }
        visit(uint(c.unicode()), i, 1);
    }
}

// The advance of the character of text at [at, at + length) with that code.
double advanceOf(Face& f, uint code, const QString& text, qsizetype at, qsizetype length)
{
    if (code < uint(kTableSize))
        return f.table[code];
    if (!f.real)
        return kEstimatedAdvance;
    std::lock_guard<std::mutex> lock(f.mutex);
    const auto found = f.others.constFind(code);
    if (found != f.others.constEnd())
        return found.value();
    const double advance = f.shapes ? shapeGlyph(f, code, 0).advance
                                    : QFontMetricsF(f.font).horizontalAdvance(text.mid(at, length)) * f.unit;
    f.others.insert(code, advance);
    return advance;
}

// How far a character's ink reaches above and below the baseline.
void reachOf(const Face& f, uint code, double& low, double& high)
{
    const bool known = code < uint(kTableSize);
    high = std::max(high, known ? f.above[code] : kEstimatedAbove);
    low = std::min(low, -(known ? f.below[code] : f.descent));
}

} // namespace

void CHmTextShape::Prepare()
{
    std::call_once(prepared, prepare);
}

QString CHmTextShape::FindFontFile(const QString& name, OdRxObject* database)
{
    static std::mutex searching;
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    if (!services || name.isEmpty())
        return QString();
    std::lock_guard<std::mutex> lock(searching);
    return services
        ->findFileQuietly(OdString(name), database,
                          isTrueTypeName(name) ? OdDbBaseHostAppServices::kTrueTypeFontFile
                                               : OdDbBaseHostAppServices::kFontFile)
        .qString();
}

uint16_t CHmTextShape::FaceOfFile(const QString& file, bool bold, bool italic)
{
    const QString name = file.trimmed();
    if (name.isEmpty() && !bold && !italic)
        return 0;
    const QFileInfo info(name);
    if (!isTrueTypeName(name)) {
        // A shape font drawn from its file where that is found and read,
        // else in face 0's family.
        const QString path = name.isEmpty() ? QString() : shapeFontFile(name);
        const uint16_t shapes = path.isEmpty() ? 0 : numbered(QStringLiteral("shapes:") + path.toLower(), [&](Face& f) {
            return prepareShapeFace(f, path, CHmShapeFont::ReadFile(path));
        });
        return shapes ? shapes : FaceOfFamily(QString(), bold, italic);
    }
    return numbered(QStringLiteral("file:") + name.toLower() + styleKey(bold, italic), [&](Face& f) {
        QString path = info.isAbsolute() && info.isFile() ? name : fontFile(info.fileName());
        QString family;
        bool fileBold = false;
        bool fileItalic = false;
        if (!path.isEmpty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            // The family and style the file itself holds; a file the
            // machine's fonts do not list is added to them.
            const QRawFont raw(path, kReferencePixels);
            if (raw.isValid()) {
                family = raw.familyName();
                fileBold = raw.weight() >= QFont::DemiBold;
                fileItalic = raw.style() != QFont::StyleNormal;
                if (!QFontDatabase::families().contains(family)) {
                    const QStringList added
                        = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
                    if (!added.isEmpty())
                        family = added.first();
                }
            }
        }
        // Not on the machine: the family the file is named after, or the
        // one the font configuration puts in its place.
        if (family.isEmpty())
            family = info.completeBaseName();
        prepareFace(f, chooseFont(family, bold || fileBold, italic || fileItalic));
        return true;
    });
}

uint16_t CHmTextShape::FaceOfFamily(const QString& family, bool bold, bool italic)
{
    const QString name = family.trimmed();
    if (name.isEmpty() && !bold && !italic)
        return 0;
    return numbered(QStringLiteral("family:") + name.toLower() + styleKey(bold, italic), [&](Face& f) {
        prepareFace(f, chooseFont(name.isEmpty() ? ownFamily() : name, bold, italic));
        return true;
    });
}

QString CHmTextShape::FamilyOf(uint16_t number)
{
    Prepare();
    return QFontInfo(face(number).font).family();
}

bool CHmTextShape::IsBold(uint16_t number)
{
    Prepare();
    return face(number).bold;
}

uint16_t CHmTextShape::FaceInCodePage(uint16_t number, int codePage, const QString& bigFont)
{
    Prepare();
    const OdCodePageId id = OdCodePageId(codePage);
    if (!IsStroked(number) || id == CP_UNDEFINED || !OdCharMapper::isSupported(id))
        return number;
    const Face& base = face(number);
    const bool withBig = !bigFont.isEmpty() && OdCharMapper::isDoubleByte(id);
    const uint16_t combined = numbered(
        QStringLiteral("codepage:%1|%2|%3").arg(number).arg(codePage).arg(withBig ? bigFont.toLower() : QString()),
        [&](Face& f) {
            const auto big = withBig ? CHmShapeFont::ReadFile(bigFont) : nullptr;
            if (withBig && !(big && big->kind() == CHmShapeFont::Kind::kBig))
                return false;
            return prepareShapeFace(f, base.file, base.shapes, big, id);
        });
    return combined ? combined : number;
}

bool CHmTextShape::IsStroked(uint16_t number)
{
    Prepare();
    return face(number).shapes != nullptr;
}

double CHmTextShape::Advance(const QString& text, uint16_t number)
{
    Prepare();
    Face& f = face(number);
    double total = 0.0;
    eachCharacter(text, [&](uint code, qsizetype at, qsizetype length) { total += advanceOf(f, code, text, at, length); });
    return total;
}

void CHmTextShape::InkHeight(const QString& text, double& low, double& high, uint16_t number)
{
    Prepare();
    const Face& f = face(number);
    low = 0.0;
    high = 0.0;
    eachCharacter(text, [&](uint code, qsizetype, qsizetype) { reachOf(f, code, low, high); });
}

void CHmTextShape::Measure(const QString& text, double& advance, double& low, double& high, uint16_t number)
{
    Prepare();
    Face& f = face(number);
    advance = 0.0;
    low = 0.0;
    high = 0.0;
    eachCharacter(text, [&](uint code, qsizetype at, qsizetype length) {
        advance += advanceOf(f, code, text, at, length);
        reachOf(f, code, low, high);
    });
}

double CHmTextShape::Descent(uint16_t number)
{
    Prepare();
    return face(number).descent;
}

namespace {

// Makes room for an outline of that many elements among those kept: when
// all faces' outlines would hold too many, every store starts again.
// Only on the application's thread, as Outline.
void roomForOutline(Face& f, qint64 elements)
{
    if (f.outlines.size() >= kOutlineStore) {
        g_outlineElements -= f.outlineElements;
        f.outlines.clear();
        f.outlineElements = 0;
    }
    if (g_outlineElements + elements <= kAllOutlineElements)
        return;
    uint16_t count = 0;
    {
        std::lock_guard<std::mutex> lock(g_facesMutex);
        count = g_faceCount;
    }
    for (uint16_t i = 0; i < count; ++i)
        if (Face* other = g_faces[i].get()) {
            other->outlines.clear();
            other->outlineElements = 0;
        }
    g_outlineElements = 0;
}

} // namespace

const QPainterPath& CHmTextShape::Outline(const QString& text, uint16_t number)
{
    Prepare();
    Face& f = face(number);
    const auto found = f.outlines.constFind(text);
    if (found != f.outlines.constEnd())
        return found.value();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (f.real) {
        // Characters are shaped once each and placed side by side.
        // Copies, which share the glyphs' elements: adding a glyph to the
        // store may move the others.
        std::vector<std::pair<QPainterPath, double>> placed;
        qint64 elements = 0;
        double x = 0.0;
        // Where the characters past what one text may hold begin: from
        // there the text is one box.
        double pastFrom = -1.0;
        eachCharacter(text, [&](uint code, qsizetype at, qsizetype length) {
            if (pastFrom < 0.0) {
                auto glyph = f.glyphs.constFind(code);
                if (glyph == f.glyphs.constEnd() && f.shapes) {
                    glyph = f.glyphs.insert(code, keptShapeGlyph(f, code).strokes);
                } else if (glyph == f.glyphs.constEnd()) {
                    QPainterPath shape;
                    shape.addText(QPointF(0.0, 0.0), f.font, text.mid(at, length));
                    // Pixels of the reference size, y down, into text heights, y up.
                    glyph = f.glyphs.insert(code, QTransform(f.unit, 0.0, 0.0, -f.unit, 0.0, 0.0).map(shape));
                }
                // A path of only a move is empty: adding it adds nothing.
                const qint64 count = glyph.value().isEmpty() ? 0 : glyph.value().elementCount();
                if (elements + count > kTextElements) {
                    pastFrom = x;
                } else if (count > 0) {
                    placed.emplace_back(glyph.value(), x);
                    elements += count;
                }
            }
            x += advanceOf(f, code, text, at, length);
        });
        // Room for every character at once, and each moved along where it
        // lies in the path: the same points as adding a moved copy of each,
        // without a copy of each and the path's memory growing by steps.
        path.reserve(int(elements));
        for (const auto& [glyph, along] : placed) {
            path.addPath(glyph);
            if (along == 0.0)
                continue;
            const int count = int(glyph.elementCount());
            const int end = int(path.elementCount());
            for (int i = end - count; i < end; ++i) {
                const QPainterPath::Element element = path.elementAt(i);
                path.setElementPositionAt(i, element.x + along, element.y + 0.0);
            }
        }
        if (pastFrom >= 0.0) {
            path.addRect(QRectF(QPointF(pastFrom, 0.0), QPointF(std::max(x, pastFrom), 1.0)));
            tellOnce(f.shapes ? f.file : f.font.family(), Told::kLongText);
        }
    }
    roomForOutline(f, path.elementCount());
    f.outlineElements += path.elementCount();
    g_outlineElements += path.elementCount();
    return f.outlines.insert(text, path).value();
}
