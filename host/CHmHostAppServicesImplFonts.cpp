// Support files and fonts for the drawing library: the font to use for a
// name, the substitute for a font that is nowhere (the alternate-font
// variables, then the user), and the substitutions remembered until shutdown
// so that each font name is settled once.

#include "host/CHmHostAppServicesImpl.h"
#include "host/CHmTTFDatabase.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Face names longer than this do not take part in the installed-face test.
const int kFaceNameLength = 31;

bool IsTrueTypeSuffix(const QString& suffix)
{
    return suffix.compare(QLatin1String("ttf"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("ttc"), Qt::CaseInsensitive) == 0;
}

bool IsInstalledFace(const QStringList& families, const QString& name)
{
    const QString face = name.left(kFaceNameLength);
    if (face.isEmpty())
        return !families.isEmpty();
    for (const QString& family : families) {
        if (family.compare(face, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The installed family a font name stands for ("Arial", "arial.ttf" ->
// "Arial"); false when none.
bool ResolveFontName(const QStringList& families, const QString& name, QString& resolved)
{
    const QString baseName = QFileInfo(name).completeBaseName();
    for (const QString& family : families) {
        if (family.compare(name, Qt::CaseInsensitive) == 0 || family.compare(baseName, Qt::CaseInsensitive) == 0) {
            resolved = family;
            return true;
        }
    }
    return false;
}

// The view draws the text of every shape font in its own face. The two shape
// fonts that a new text style and FONTALT name by default are built in: they
// need no file, so an ordinary drawing opens without a question.
bool IsBuiltInShapeFont(const QString& name)
{
    const QFileInfo info(name);
    if (!info.path().isEmpty() && info.path() != QLatin1String("."))
        return false;
    const QString suffix = info.suffix();
    if (!suffix.isEmpty() && suffix.compare(QLatin1String("shx"), Qt::CaseInsensitive) != 0)
        return false;
    const QString base = info.completeBaseName();
    return base.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
        || base.compare(QLatin1String("simplex"), Qt::CaseInsensitive) == 0;
}

// 0 when the path is acceptable as a font of the type: a shape-font file for
// shape fonts, shape files and big fonts; a TrueType file or an installed
// family for TrueType. Nonzero otherwise.
int ValidateFontType(int fontType, const QString& path, const QStringList& families)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    switch (fontType) {
    case kFontTypeTrueType:
        if (info.isFile())
            return IsTrueTypeSuffix(suffix) || suffix.compare(QLatin1String("otf"), Qt::CaseInsensitive) == 0 ? 0 : 2;
        return IsInstalledFace(families, path) && !path.isEmpty() ? 0 : 1;
    case kFontTypeShx:
        if (IsBuiltInShapeFont(path))
            return 0;
        [[fallthrough]];
    case kFontTypeShape:
    case kFontTypeBig:
        if (!info.isFile())
            return 1;
        return suffix.compare(QLatin1String("shx"), Qt::CaseInsensitive) == 0 ? 0 : 2;
    default:
        return info.isFile() ? 0 : 1;
    }
}

} // namespace

OdString CHmHostAppServicesImpl::FindFileQuietly(const OdString& fileName, FindFileHint hint)
{
    return findFileQuietly(fileName, nullptr, hint);
}

OdString CHmHostAppServicesImpl::findFileQuietly(const OdString& fileName, OdRxObject* database, FindFileHint hint)
{
    OdString found;
    if (GetSite().FindFileQuietly(found, fileName, database, int(hint)))
        return found;
    return OdDbHostAppServices2::findFile(fileName, database, hint);
}

bool CHmHostAppServicesImpl::ttfFileNameByDescriptor(const OdTtfDescriptor& description, OdString& fileName)
{
    // A face whose file is known answers first; one Qt knows only by family
    // has no file to give.
    if (CHmTTFDatabase* faces = CHmTTFDatabase::instance()) {
        const CHmTTFStyle* style = faces->findByDescriptor(description, false);
        if (style && !style->fontFilePath.isEmpty()) {
            fileName = OdString(style->fileNameForDescriptor());
            return true;
        }
    }
    if (description.fileName().isEmpty())
        return false;
    const OdString found = FindFileQuietly(description.fileName(), kTrueTypeFontFile);
    if (found.isEmpty())
        return false;
    fileName = OdString(QFileInfo(found.qString()).fileName());
    return true;
}

OdString CHmHostAppServicesImpl::getAlternateFontName() const
{
    return getFONTALT();
}

OdString CHmHostAppServicesImpl::getFontMapFileName() const
{
    const OdString map = getFONTMAP();
    if (map.isEmpty())
        return OdString();
    return const_cast<CHmHostAppServicesImpl*>(this)->findFile(map, nullptr, kFontMapFile);
}

OdString CHmHostAppServicesImpl::getPreferableFont(const OdString& fontName, OdFontType fontType)
{
    if (fontName.isEmpty())
        return getSubstituteFont(fontName, fontType);
    CHmString cached;
    if (getSubstituteFontCached(CHmString(fontName), cached, false))
        return cached.toOdString();
    if (fontType == kFontTypeTrueType)
        return OdString();

    const QFileInfo requested(fontName.qString());
    const QString suffix = requested.suffix();
    const OdString filePart(requested.fileName());

    // The quiet search ends with the drawing library's own, so what the
    // library would answer by default has been looked for already.
    OdString found = FindFileQuietly(filePart, kFontFile);
    if (!found.isEmpty() && fontType == kFontTypeShx && IsTrueTypeSuffix(suffix)) {
        // A TrueType file never serves as a shape font.
        found = OdString();
    }

    if (found.isEmpty() && fontType == kFontTypeShx && IsBuiltInShapeFont(filePart.qString()))
        found = filePart;
    if (found.isEmpty())
        return IsTrueTypeSuffix(suffix) ? OdString() : getSubstituteFont(fontName, fontType);
    return OdString(QFileInfo(found.qString()).fileName());
}

OdString CHmHostAppServicesImpl::getSubstituteFont(const OdString& fontName, OdFontType fontType)
{
    CHmString cached;
    if (getSubstituteFontCached(CHmString(fontName), cached, false))
        return cached.toOdString();

    CHmHostAppServicesSite& site = GetSite();
    const QStringList families = site.GetInstalledFontFamilies();
    // An installed face is shown as it is; nothing is remembered, so the
    // test is made again the next time.
    if (IsInstalledFace(families, fontName.qString()))
        return OdString();

    const QString name = fontName.qString();
    if (fontType == kFontTypeShx
        && (name.compare(QLatin1String("gdt"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("gdt.shx"), Qt::CaseInsensitive) == 0))
        return OdString();

    OdString alternate;
    switch (fontType) {
    case kFontTypeShx:
    case kFontTypeTrueType:
        alternate = getFONTALT();
        break;
    case kFontTypeShape:
        alternate = getSHAPEALT();
        break;
    case kFontTypeBig:
        alternate = getBIGFONTALT();
        break;
    default:
        break;
    }
    if (!alternate.isEmpty()) {
        QString path = FindFileQuietly(alternate, kFontFile).qString();
        if (path.isEmpty() && fontType == kFontTypeShx && IsBuiltInShapeFont(alternate.qString()))
            path = alternate.qString();
        if (path.isEmpty() && (fontType == kFontTypeShx || fontType == kFontTypeTrueType)) {
            QString resolved;
            if (ResolveFontName(families, alternate.qString(), resolved)) {
                alternate = OdString(resolved);
                path = resolved;
            }
        }
        if (!path.isEmpty() && ValidateFontType(fontType, path, families) == 0)
            return RecordFontSubstitution(CHmString(fontName), CHmString(alternate));
    }

    if (fontType == kFontTypeUnknown)
        return OdString();

    if (!site.IsStartHidden()) {
        // Before the main window exists there is nothing to ask over: the
        // answer is no substitute, and the question comes again later.
        if (!site.HasMainWindow())
            return OdString();
        OdString selected;
        if (site.ChooseFontFile(int(fontType), fontName, selected) && !selected.isEmpty())
            return RecordFontSubstitution(CHmString(fontName), CHmString(selected));
    }
    // Refused or not asked: remembered, so the name is not asked about again.
    return RecordFontSubstitution(CHmString(fontName), CHmString());
}

OdString CHmHostAppServicesImpl::recordedFontSubstitute(const OdString& fontName) const
{
    CHmString key(fontName);
    key.makeUpper();
    std::lock_guard<std::mutex> lock(m_fontSubstitutionsMutex);
    const auto entry = m_fontSubstitutions.find(key);
    return entry == m_fontSubstitutions.end() ? OdString() : entry->second.toOdString();
}

bool CHmHostAppServicesImpl::getSubstituteFontCached(const CHmString& fontName, CHmString& substitute, bool search)
{
    if (fontName.isEmpty())
        return false;
    CHmString key(fontName);
    key.makeUpper();
    {
        std::lock_guard<std::mutex> lock(m_fontSubstitutionsMutex);
        const auto entry = m_fontSubstitutions.find(key);
        if (entry != m_fontSubstitutions.end()) {
            substitute = entry->second;
            return true;
        }
    }
    if (!search)
        return false;
    // The library's default answers for a TrueType font, a shape font and a
    // big font, searched without a report.
    for (FindFileHint hint : {kTrueTypeFontFile, kFontFile, kFontFile}) {
        const OdString found = FindFileQuietly(fontName.toOdString(), hint);
        if (!found.isEmpty()) {
            substitute = CHmString(found);
            return true;
        }
    }
    return false;
}

OdString CHmHostAppServicesImpl::RecordFontSubstitution(const CHmString& fontName, const CHmString& substitute)
{
    CHmString key(fontName);
    key.makeUpper();
    {
        std::lock_guard<std::mutex> lock(m_fontSubstitutionsMutex);
        m_fontSubstitutions[key] = substitute;
    }
    if (!substitute.isEmpty()) {
        const QString text = QCoreApplication::translate("CHmHostAppServices", "Substituting [%1] for [%2]")
                                 .arg(QString(substitute).toHtmlEscaped(), QString(fontName).toHtmlEscaped());
        GetSite().PrintLine(OdString(text));
    }
    return substitute.toOdString();
}

void CHmHostAppServicesImpl::SettleStyleFonts(OdDbDatabase* database)
{
    if (!database)
        return;
    // Names first: a question asked while the table is open would hold it.
    std::vector<std::pair<OdString, OdFontType>> fonts;
    OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(database->getTextStyleTableId().openObject().get());
    if (styles.isNull())
        return;
    for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(it->getRecord().get());
        if (style.isNull())
            continue;
        const OdString file = style->fileName();
        // A TrueType file is shown by its face; only shape fonts are looked for.
        if (!file.isEmpty() && !IsTrueTypeSuffix(QFileInfo(file.qString()).suffix()))
            fonts.emplace_back(file, style->isShapeFile() ? kFontTypeShape : kFontTypeShx);
        if (!style->bigFontFileName().isEmpty())
            fonts.emplace_back(style->bigFontFileName(), kFontTypeBig);
    }
    for (const auto& [name, type] : fonts) {
        // A font beside the drawing is found there when its texts are
        // drawn: nothing stands in for it. (The drawing is not yet the
        // current one, whose folder the search without it would try.)
        if (!findFileQuietly(name, database, kFontFile).isEmpty())
            continue;
        getPreferableFont(name, type);
    }
}
