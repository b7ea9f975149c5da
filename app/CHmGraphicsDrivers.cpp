/*
 * Identifies the OpenGL driver, matches it against a blacklist text and applies the start-up
 * measures that follow from the matches. QueryGraphicsDriverInfo supplies the description, the
 * CHmDriverBlacklist constructor turns it and the text into three flags, and
 * RunGraphicsDriverCheck acts on those flags through the site interface. The blacklist does not
 * change after construction, so the check and the information file report the same result.
 */
#include "app/CHmGraphicsDrivers.h"

#include "drawing/HmRegularFile.h"
#include "drawing/HmUserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The context name is the key under which the translations are looked up; with another name the
// texts would stay untranslated.
QString Translate(const char* text)
{
    return QCoreApplication::translate("CHmOverallWindowGL", text);
}

// Needs a current context. The text belongs to OpenGL, so it is copied; a null answer becomes an
// empty string.
QString GlString(QOpenGLFunctions* gl, GLenum name)
{
    const GLubyte* text = gl->glGetString(name);
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString();
}

// DISPLAYOPTIONS: bit 1 single buffering, bit 2 double buffering.
const int32_t kSingleBuffer = 1;
const int32_t kDoubleBuffer = 2;
// DEVOPTIONS: the Intel drawing work-round.
const int32_t kIntelWorkRound = 8;

// * and ? over the whole text; every other character stands for itself
// (driver texts hold slashes and brackets).
QString WildcardExpression(const QString& pattern)
{
    QString expression;
    for (QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchored at both ends, so a pattern must cover the whole description: "*mesa*" finds a
    // driver with mesa somewhere in its text, plain "mesa" does not.
    return QRegularExpression::anchoredPattern(expression);
}

} // namespace

QString CHmGraphicsDriverInfo::Text() const
{
    // All three texts go in with one arg call, so a "%2" inside the vendor text is not taken for a
    // placeholder.
    return QStringLiteral("%1; %2; %3").arg(vendor, renderer, version);
}

CHmGraphicsDriverInfo QueryGraphicsDriverInfo()
{
    CHmGraphicsDriverInfo info;
    QOpenGLContext context;
    if (!context.create())
        return info;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, since makeCurrent needs the two to be
    // compatible. Each failure on the way returns the still empty info.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return info;
    QOpenGLFunctions* gl = context.functions();
    info.vendor = GlString(gl, GL_VENDOR);
    info.renderer = GlString(gl, GL_RENDERER);
    info.version = GlString(gl, GL_VERSION);
    context.doneCurrent();
    return info;
}

CHmDriverBlacklist::CHmDriverBlacklist(CHmGraphicsDriverInfo driver, const QString& blacklistText)
    : m_driver(std::move(driver))
{
    const QString text = m_driver.Text();
    const QStringList lines = blacklistText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        // Without a blank the index is -1 and left returns the whole line, so a lone "unstable" is
        // a known kind with an empty pattern and ends up among the errors.
        const QString kind = line.left(blank).toLower();
        const QString pattern = blank < 0 ? QString() : line.mid(blank).trimmed();
        bool* flag = nullptr;
        if (kind == QLatin1String("unstable"))
            flag = &m_unstable;
        else if (kind == QLatin1String("backbuffer"))
            flag = &m_backBuffer;
        else if (kind == QLatin1String("intel"))
            flag = &m_intel;
        if (!flag || pattern.isEmpty()) {
            m_errors << QStringLiteral("line %1: %2").arg(i + 1).arg(line);
            continue;
        }
        // An unknown driver would still give the text "; ; ", which the pattern "*" matches. The
        // test comes after the syntax check so that bad lines are reported even then.
        if (m_driver.IsEmpty())
            continue;
        // A match only ever sets a flag, so the order of the entries does not matter and one match
        // of a kind is enough.
        const QRegularExpression whole(WildcardExpression(pattern), QRegularExpression::CaseInsensitiveOption);
        if (whole.match(text).hasMatch())
            *flag = true;
    }
}

QString CHmDriverBlacklist::DefaultBlacklistPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("driver_blacklist.txt"));
}

QString CHmDriverBlacklist::ReadBlacklist(const QString& path)
{
    QFile file;
    if (!HmRegularFile::Open(file, path, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool CHmDriverBlacklist::WriteGLInfoFile(const QString& path) const
{
    if (m_driver.IsEmpty() || path.isEmpty())
        return false;
    QSaveFile file;
    if (!HmUserFile::OpenForSave(file, path))
        return false;
    const QString text = QStringLiteral("Vendor: %1\nRenderer: %2\nVersion: %3\nUnstable: %4\nBack buffer: %5\n"
                                        "Intel: %6\n")
                             .arg(m_driver.vendor, m_driver.renderer, m_driver.version)
                             .arg(m_unstable ? 1 : 0)
                             .arg(m_backBuffer ? 1 : 0)
                             .arg(m_intel ? 1 : 0);
    file.write(text.toUtf8());
    // QSaveFile puts the new content in place only on commit, which also returns false when the
    // write before it failed.
    return file.commit();
}

QString DriverWarningText(const QString& driverInfo, const QString& supportUrl)
{
    // The message is shown as rich text, so the driver text is escaped lest its characters be read
    // as markup.
    QString message = Translate("Your graphics driver version (%1) is known to be very unstable and can cause "
                                "unexpected graphics artifacts or even crashes. Please update your graphics driver.")
                          .arg(driverInfo.toHtmlEscaped());
    if (!supportUrl.isEmpty())
        message += Translate("<p>Visit for help: <a href=\"%1\">%1</a></p>").arg(supportUrl.toHtmlEscaped());
    return message;
}

void RunGraphicsDriverCheck(const CHmDriverBlacklist& blacklist, CHmDriverCheckSite& site, const QString& supportUrl)
{
    // Read once, before any step clears it: a driver that is both unstable and a back-buffer
    // problem still gets single buffering in the same run.
    const bool check = site.GetCheckFlag();
    if (blacklist.IsDriverBlackListed()) {
        bool aborted = false;
        if (check)
            aborted = site.AskAbort(Translate("Driver incompatibility"),
                                    DriverWarningText(blacklist.GetBlackListedDriverInfo(), supportUrl));
        // After an abort this step leaves the flag set, so the warning can come again at the next
        // start. The steps below still run, as RequestExit does not end this function.
        if (aborted)
            site.RequestExit();
        else
            site.ClearCheckFlag();
    }
    if (blacklist.IsBackBufferProblem() && check) {
        // Only the two buffering bits change: 6 becomes (6 & ~2) | 1 = 5.
        site.SetVariable("DISPLAYOPTIONS", (site.GetVariable("DISPLAYOPTIONS") & ~kDoubleBuffer) | kSingleBuffer);
        site.ClearCheckFlag();
    }
    // This step does not depend on the check flag. The variable is written only when the bit is
    // missing, for example 3 becomes 11.
    const int32_t devOptions = site.GetVariable("DEVOPTIONS");
    if (blacklist.IsIntelProblem() && !(devOptions & kIntelWorkRound))
        site.SetVariable("DEVOPTIONS", devOptions | kIntelWorkRound);
}
