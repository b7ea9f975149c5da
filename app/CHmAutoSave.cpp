/*
 * Writes timed recovery copies of changed drawings. A timer drives Tick, which attaches one shared
 * listener to each open database it finds and keeps a Watch for it. The listener stamps the first
 * change in that Watch, and once the stamp is older than the SAVETIME interval, Tick calls Save,
 * provided the drawing is idle. Save then clears the stamp after success or moves it to the
 * present after failure, which decides when the next attempt is due.
 */
#include "app/CHmAutoSave.h"

#include "drawing/HmFileName.h"

#include "app/CHmCrashRecovery.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Often enough that a copy is at most a few seconds late; each look costs
// a few variable reads per drawing.
constexpr int kTickMs = 2000;

// The class has no Q_OBJECT macro, so the inherited tr() would look texts up under QObject; the
// context is named here instead.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAutoSave", text);
}

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

CHmAutoSave::CHmAutoSave(CHmSystemServices& services) : m_services(services), m_listener(*this)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer.start();
}

CHmAutoSave::~CHmAutoSave()
{
    // The databases refer to m_listener, which is a member, so it must be detached before the
    // members are destroyed. The services passed to the constructor must still exist at this
    // point.
    m_timer.stop();
    DetachAll();
}

void CHmAutoSave::DetachAll()
{
    CHmDocumentManager* documents = m_services.GetDocumentManager();
    for (uint16_t i = 0; documents && i < documents->GetDocumentCount(); ++i) {
        CHmDocument* document = documents->GetDocumentAt(i);
        auto* database = document ? OdDbDatabase::cast(document->GetHmDatabase()).get() : nullptr;
        // Only databases reached through an open document are used; the keys of m_watched are
        // never dereferenced. A database that goes away removes its own entry through goodbye.
        if (database && m_watched.count(database))
            database->removeReactor(&m_listener);
    }
    m_watched.clear();
}

// For "plan.v2.dwg", process 4711 and document 3 the result is "plan.v2_4711_3.dxf"; a drawing
// without a name gives "Drawing_4711_3.dxf". The process id keeps two running sessions from
// sharing a file.
QString CHmAutoSave::AutoSaveFileName(const QString& folder, const QString& drawingFile, int documentNumber)
{
    // Named as the drawing's name shows: bytes of it that are not UTF-8 as
    // the replacement character (the copy is a file of its own).
    QString base = HmFileName::Shown(QFileInfo(drawingFile).completeBaseName());
    if (base.isEmpty())
        base = QStringLiteral("Drawing");
    return QDir(folder).filePath(QStringLiteral("%1_%2_%3.dxf")
                                     .arg(base)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(documentNumber));
}

void CHmAutoSave::Changed(const OdDbDatabase* database)
{
    // Notifications raised while a copy is being written are not the user's changes and must not
    // start a new interval.
    if (m_saving)
        return;
    auto found = m_watched.find(database);
    // Later changes leave the stamp alone. If each one moved it, steady work would put the save
    // off for ever.
    if (found != m_watched.end() && found->second.firstChange == 0)
        found->second.firstChange = Now();
}

void CHmAutoSave::Tick()
{
    CHmAppVariables* variables = m_services.GetAppVariables();
    CHmDocumentManager* documents = m_services.GetDocumentManager();
    if (!variables || !documents || m_saving)
        return;
    // Widened before multiplying, so a large setting cannot overflow an int. SAVETIME 10 gives
    // 600000 ms. With zero or less nothing is saved, but changes are still stamped, so switching
    // it on later counts from the real first change.
    const qint64 interval = qint64(variables->GetInt(OdString(u"SAVETIME"))) * 60 * 1000;
    for (uint16_t i = 0; i < documents->GetDocumentCount(); ++i) {
        CHmDocument* document = documents->GetDocumentAt(i);
        auto* database = document ? OdDbDatabase::cast(document->GetHmDatabase()).get() : nullptr;
        if (!database)
            continue;
        const bool modified = CHmCrashRecovery::IsDrawingModified(database);
        auto found = m_watched.find(database);
        if (found == m_watched.end()) {
            database->addReactor(&m_listener);
            found = m_watched.emplace(database, Watch()).first;
            // Changed before it was watched: counted from now.
            if (modified)
                found->second.firstChange = Now();
        }
        Watch& watch = found->second;
        // Saved by the user: the next change starts the time again.
        if (!modified) {
            watch.firstChange = 0;
            continue;
        }
        // A modified drawing with a zero stamp already has an up-to-date copy. With SAVETIME 10
        // and a first change at 12:00:00, the first tick from 12:10:00 on goes past this line.
        if (interval <= 0 || watch.firstChange == 0 || Now() - watch.firstChange < interval)
            continue;
        CHmCommandContext* context = document->GetHmCommandContext();
        // The stamp is kept, so a busy drawing is looked at again on the next tick and saved soon
        // after its command ends.
        if (context && !context->IsIdle())
            continue;
        Save(*document, *database, watch);
    }
}

void CHmAutoSave::Save(CHmDocument& document, OdDbDatabase& database, Watch& watch)
{
    CHmProfileManager* profiles = m_services.GetProfileManager();
    CHmProfile* profile = profiles ? profiles->GetActiveProfile() : nullptr;
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    // A missing manager, profile or file settings object is treated like an unset folder and
    // reported the same way.
    const QString folder = files ? files->GetAutoSavePath().qstring() : QString();
    QString error;
    QString target;
    if (folder.isEmpty()) {
        error = Tr("no automatic-save folder is set (SAVEFILEPATH)");
    } else if (!QDir().mkpath(folder)) {
        error = Tr("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
    } else {
        target = AutoSaveFileName(folder, document.GetFileName().qstring(), document.GetHmNumber());
        // Never the user's own file, whatever the folder and names are.
        const QFileInfo own(document.GetFileName().qstring());
        // Compared as absolute paths, so a relative name still matches. A drawing that has no file
        // yet cannot collide.
        if (own.exists() && QFileInfo(target).absoluteFilePath() == own.absoluteFilePath())
            error = Tr("it would replace the drawing's own file");
        else if (QFileInfo(target).isSymLink())
            error = Tr("%1 is a link, which is left as it is").arg(QDir::toNativeSeparators(target));
    }
    m_saving = true;
    // The write is skipped when a check above has set an error, since target may then be empty or
    // forbidden.
    const bool written = error.isEmpty() && CHmCrashRecovery::WriteRecoveryCopy(&database, target, error, true);
    m_saving = false;
    // The next copy comes an interval after the next change, or, after a
    // failure, an interval later.
    watch.firstChange = written ? 0 : Now();
    if (written) {
        // Cleared so that a new failure after this success is reported again.
        watch.reported = false;
        m_services.PrintLine(CHmString(Tr("Automatic save to %1").arg(QDir::toNativeSeparators(target))),
                             &document);
        return;
    }
    if (watch.reported)
        return;
    watch.reported = true;
    const QString message = Tr("The automatic save of %1 failed: %2. It is tried again every %3 minutes.")
                                .arg(QFileInfo(document.GetFileName().qstring()).fileName(), error)
                                .arg(m_services.GetAppVariables()->GetInt(OdString(u"SAVETIME")));
    m_services.PrintLine(CHmString(message), &document);
    // Also for the log of a session nobody watches.
    std::fprintf(stderr, "Orlix: %s\n", qUtf8Printable(message));
}
