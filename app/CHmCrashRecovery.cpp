#include "app/CHmCrashRecovery.h"

#include "drawing/HmFileName.h"
#include "drawing/HmUserFile.h"

#include "app/CHmSystemServicesImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmDocument.h"
#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

const QString kDxfSuffix = QStringLiteral("dxf");

QString WithSeparator(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    return QDir::toNativeSeparators(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

namespace CHmCrashRecovery {

QString RecoveryFileName(const QString& fileName, const QString& defaultName, const QString& fallbackFolder,
                         const QDate& date)
{
    const QFileInfo file(fileName.isEmpty() ? defaultName : fileName);
    QString folder;
    if (!fileName.isEmpty() && QFileInfo(file.absolutePath()).isDir())
        folder = WithSeparator(file.absolutePath());
    else if (!fallbackFolder.isEmpty())
        folder = WithSeparator(fallbackFolder);
    else
        // Never the working folder, which nobody would look into.
        folder = WithSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    // Only DXF is written here; a copy under another format's suffix would
    // lie about its content.
    const bool dxf = file.suffix().compare(kDxfSuffix, Qt::CaseInsensitive) == 0;
    const QString suffix = dxf ? file.suffix() : kDxfSuffix;
    // Bytes of the drawing's name that are not UTF-8 are named as shown: the
    // copy is a new file, and QTemporaryFile reaches only UTF-8 names.
    const QString base = HmFileName::Shown(file.completeBaseName());
    const QString day = date.toString(Qt::ISODate);

    QString target = folder + base + QStringLiteral("_recover_") + day + QLatin1Char('.') + suffix;
    for (int n = 0; QFileInfo::exists(target); ++n)
        target = folder + base + QStringLiteral("_recover_%1_").arg(n) + day + QLatin1Char('.') + suffix;
    return target;
}

bool IsDrawingModified(OdRxObject* database)
{
    OdDbDatabase* db = OdDbDatabase::cast(database).get();
    if (!db)
        return false;
    // Either record counts: DBMOD follows what the document saw change, the
    // database's own flag every write to the drawing.
    if (db->isModified())
        return true;
    try {
        OdResBufPtr value = db->getSysVar(OdString(u"DBMOD"));
        if (!value.isNull() && value->valueKind() != OdResBuf::kNoValue && value->valueKind() != OdResBuf::kString)
            return value->getInt64() != 0;
    } catch (const OdError&) {
        // A drawing without the variable keeps only the database's flag.
    }
    return false;
}

bool WriteRecoveryCopy(OdRxObject* database, const QString& target, QString& error, bool replace)
{
    OdDbDatabase* db = OdDbDatabase::cast(database).get();
    if (!db) {
        error = QStringLiteral("not a drawing database");
        return false;
    }
    const QString refusal = HmUserFile::WriteRefusal(target);
    if (!refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    const QFileInfo targetInfo(target);
    QTemporaryFile temporary(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        error = temporary.errorString();
        return false;
    }
    const QString temporaryName = temporary.fileName();
    temporary.close();
    try {
        db->writeFile(OdString(temporaryName), OdDb::kDxf);
    } catch (const OdError& failure) {
        error = failure.description().qString();
        return false;
    } catch (const std::exception& failure) {
        error = QString::fromLocal8Bit(failure.what());
        return false;
    }
    // The rename replaces a plain file in one step: a reader sees the old
    // copy or the new one, never half of one.
    if (replace) {
        if (std::rename(QFile::encodeName(temporaryName).constData(), QFile::encodeName(target).constData()) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(temporaryName);
            return false;
        }
        temporary.setAutoRemove(false);
        return true;
    }
    // Refuses to replace a file that appeared meanwhile.
    if (!QFile::rename(temporaryName, target)) {
        error = QStringLiteral("%1 exists already").arg(target);
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

} // namespace CHmCrashRecovery

// ---- the services' recovery save --------------------------------------------------------------

std::vector<QString> CHmSystemServicesImpl::CrashRecoverySave()
{
    // The documents belong to the main thread, which goes on running while
    // another thread dies: only the main thread may walk and write them.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return {};
    return SaveRecoveryCopies(true);
}

std::vector<QString> CHmSystemServicesImpl::CrashRecoverySaveUnattended()
{
    return SaveRecoveryCopies(false);
}

std::vector<QString> CHmSystemServicesImpl::SaveRecoveryCopies(bool mayAsk)
{
    std::vector<QString> saved;
    if (m_crashRecoveryDone.exchange(true))
        return saved;
    CHmDocumentManager* documents = m_documentManager.get();
    if (!documents)
        return saved;

    const QString program = m_hostServices ? m_hostServices->program().qString() : QCoreApplication::applicationName();
    const QString caption = Translate("%1 Alert").arg(program);
    CHmProfile* profile = GetActiveProfile();
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    const std::vector<CHmString> drawingsPaths = files ? files->GetDrawingsPaths() : std::vector<CHmString>();
    // A drawing never saved goes to the first drawings folder; when that is
    // missing, to the automatic-save folder, and at the least to the
    // temporary folder, which always takes a file.
    QString fallbackFolder = drawingsPaths.empty() ? QString() : drawingsPaths.front().qstring();
    if (!QFileInfo(fallbackFolder).isDir())
        fallbackFolder = files ? files->GetAutoSavePath().qstring() : QString();
    if (!QFileInfo(fallbackFolder).isDir())
        fallbackFolder = QDir::tempPath();
    // A user who can see the program is asked drawing by drawing; a program
    // without a visible window (hidden, embedded, a server) has nobody to
    // ask and saves the copies, which replace nothing.
    QWidget* window = mayAsk ? HmMainWindowWidget(this) : nullptr;
    const bool ask = window && window->isVisible();

    for (uint16_t i = 0; i < documents->GetDocumentCount(); ++i) {
        try {
            CHmDocument* document = documents->GetDocumentAt(i);
            OdRxObject* database = document ? document->GetHmDatabase() : nullptr;
            if (!database || !CHmCrashRecovery::IsDrawingModified(database))
                continue;
            // A drawing never saved has only the name it was given when made,
            // without a folder: it is recovered like one without a name.
            // It keeps the name its window shows.
            const CHmDatabase* own = HmDatabaseOf(database);
            const QString given = QFileInfo(document->GetFileName().qstring()).fileName();
            const QString fileName = own && !own->IsTitled() ? QString() : document->GetFileName().qstring();
            const QString target = CHmCrashRecovery::RecoveryFileName(
                fileName, given.isEmpty() ? QStringLiteral("Drawing%1.dxf").arg(document->GetHmNumber()) : given,
                fallbackFolder, QDate::currentDate());
            if (ask
                && MessageBox(Translate("The program must close. Before the program closes, you can try to save "
                                        "changes in:\n\n%1\n\nAny changes that are saved are those prior to the "
                                        "last command you used.\n\nDo you want to try to save changes?")
                                  .arg(target),
                              caption, kMbYesNo | kMbIconCritical)
                       != kIdYes)
                continue;
            QString error;
            if (CHmCrashRecovery::WriteRecoveryCopy(database, target, error)) {
                saved.push_back(target);
                std::fprintf(stderr, "Orlix: drawing recovered to %s\n", qUtf8Printable(target));
            } else {
                std::fprintf(stderr, "Orlix: drawing not recovered to %s: %s\n", qUtf8Printable(target),
                             qUtf8Printable(error));
            }
        } catch (...) {
            // The state is broken already; the next drawing may still save.
        }
    }
    if (ask && !saved.empty())
        MessageBox(Translate("Saving Completed. %1 will now create a crash report.").arg(program), caption,
                   kMbOk | kMbIconCritical);
    return saved;
}
