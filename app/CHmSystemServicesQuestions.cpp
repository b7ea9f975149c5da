// The system services' questions to the user (password, file dialogs), the
// help file, the main window's widgets and the version and file facts they
// hand out.

#include "app/CHmSystemServicesImpl.h"

#include "app/CHmAppHostServicesSite.h"
#include "app/CHmDialogTypeAhead.h"
#include "app/CHmVersion.h"
#include "drawing/HmRegularFile.h"
#include "host/CHmRasterImage.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemFiles.h"
#include "ui/dialogs/CHmDlgPassword.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

// Callers tell the outcomes apart by these codes: the error code means the caller passed no place
// for the answer, the cancel code that nothing was chosen.
constexpr int kResultNormal = 5100;
constexpr int kResultError = -5001;
constexpr int kResultCancel = -5002;

// An empty subject drops the " of " as well, so a dialog without a title logs "no screen to ask
// for a file name; taken as cancelled".
void LogUnasked(const char* what, const QString& subject)
{
    std::fprintf(stderr, "Orlix: no screen to ask for %s%s%s; taken as cancelled\n", what,
                 subject.isEmpty() ? "" : " of ", subject.toUtf8().constData());
}

} // namespace

// On false, the caller's password is left as it was. True means the question was answered, even
// with an empty password.
bool CHmSystemServicesImpl::GetPassword(const CHmString& fileName, bool /*isXref*/, OdString& password)
{
    QString answer;
    bool given = false;
    // An installed presenter is asked first, even without a screen; only when there is none does
    // the headless check decide between logging and the dialog.
    if (m_passwordPresenter) {
        given = m_passwordPresenter(fileName.qstring(), answer);
    } else if (HmIsHeadless()) {
        LogUnasked("the password", fileName.qstring());
    } else {
        given = HmAskDrawingPassword(QDir::toNativeSeparators(fileName.qstring()), nullptr, answer);
    }
    // The copy has to be taken before the answer is overwritten below.
    if (given)
        password = OdString(answer);
    // The typed password lives on only in the drawing library's string.
    answer.fill(QChar(0));
    answer.clear();
    return given;
}

namespace {

// What GetDialogFolder asks of a save dialog: a proposed name with a folder
// of its own (a drawing saved before) opens there, any other in the folder
// last used.
class ProposedSaveName : public CHmDialogFileRequest
{
public:
    explicit ProposedSaveName(const CHmString& fileName) : m_fileName(fileName) {}
    // "/work/a.dwg" is absolute and gives false; "Drawing1.dwg" gives true, and so does an empty
    // name.
    bool UseLastFolder() const override { return !QFileInfo(m_fileName.qstring()).isAbsolute(); }
    CHmString GetFullFileName() const override { return m_fileName; }

private:
    CHmString m_fileName;
};

// Qt's dialog lists no file whose name is not UTF-8, and offered such a
// name it says only that no file has it. A name the program cannot use
// (such bytes, a named pipe) goes to the command, which says why.
class CHmCheckedFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    // Runs when the user confirms. Folders are exempt from the refusal test, so that confirming
    // one still gets Qt's usual handling.
    void accept() override
    {
        const QStringList files = selectedFiles();
        const bool refused = std::any_of(files.begin(), files.end(), [](const QString& file) {
            return HmRegularFile::KindOf(file) != HmRegularFile::Kind::kFolder
                   && !HmRegularFile::Refusal(file).isEmpty();
        });
        // The base dialog's accept closes with the names as they are, skipping Qt's existence and
        // overwrite checks. One refused name among several is enough to take this way.
        if (refused)
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

// An empty list means the user cancelled. The request is also an output: its filter index is
// updated, but only after an accepted dialog.
QStringList ShowFileDialog(CHmFileDialogRequest& request, bool multiple, QWidget* parent)
{
    // Qt's own dialog, the same on every desktop: its title, fields and
    // overwrite question are what the user and the scenarios see.
    CHmCheckedFileDialog dialog(parent, request.title.qstring());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving takes precedence over multiple, so a save dialog yields one name, which need not
    // exist yet.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                    : multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Splitting an empty string would give one empty entry rather than none, hence the separate
    // case. "Drawings (*.dwg);;All files (*)" gives two filters, with indexes 0 and 1.
    const QStringList filters = request.filter.isEmpty() ? QStringList()
                                                         : request.filter.qstring().split(QStringLiteral(";;"));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters[request.filterIndex]);
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix.qstring());
    const QString folder = request.folder.qstring();
    // The folder may also be a file's path or one that doesn't exist; then its parent is used, so
    // "/work/a.dwg" opens "/work".
    if (!folder.isEmpty())
        dialog.setDirectory(QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath());
    // Only the last part of the proposed name is passed, since a full path would move the dialog
    // away from the folder set above.
    if (!request.fileName.isEmpty())
        dialog.selectFile(QFileInfo(request.fileName.qstring()).fileName());
    // Named, so that it lives until the dialog has finished; it is destroyed before the dialog it
    // points to.
    const CHmDialogTypeAhead typeAhead(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    // A filter not found in the list, as when there are no filters, gives -1, which is raised to
    // 0.
    request.filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return dialog.selectedFiles();
}

} // namespace

// Both file name questions come through here, and an empty list stands for cancelled whichever way
// was taken.
QStringList CHmSystemServicesImpl::AskFileNames(CHmFileDialogRequest& request, bool multiple)
{
    if (m_fileDialogPresenter)
        return m_fileDialogPresenter(request, multiple);
    if (HmIsHeadless()) {
        LogUnasked(multiple ? "file names" : "a file name", request.title.qstring());
        return QStringList();
    }
    return ShowFileDialog(request, multiple, HmMainWindowWidget(this));
}

// The name is emptied before asking, so it stays empty on cancel. The request comes back with the
// folder filled in and the filter index of the dialog.
int CHmSystemServicesImpl::GetFileName(CHmString* fileName, CHmFileDialogRequest& request)
{
    if (!fileName)
        return kResultError;
    fileName->Empty();
    const int kind = request.folderKind;
    // Kinds outside this range neither read nor change a remembered folder.
    const bool remembers = kind >= kDialogOpen && kind <= kDialogSave;
    // A folder given by the caller wins over the remembered one, yet the choice made there is
    // still remembered below.
    if (remembers && request.folder.isEmpty()) {
        ProposedSaveName proposed(request.fileName);
        GetDialogFolder(kind, request.folder, &proposed);
    }
    const QStringList chosen = AskFileNames(request, false);
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return kResultCancel;
    *fileName = CHmString(QDir::toNativeSeparators(chosen.front()));
    // Reached only after a choice, so cancelling keeps the earlier folder.
    if (remembers)
        SetDialogFolder(kind, *fileName);
    return kResultNormal;
}

// Works on a copy of the request, so the filter the user picked does not reach the caller. Unlike
// the single-name question, it uses no remembered folder.
int CHmSystemServicesImpl::GetFileNames(std::vector<CHmString>* fileNames, const CHmFileDialogRequest& request)
{
    if (!fileNames)
        return kResultError;
    fileNames->clear();
    CHmFileDialogRequest asked = request;
    const QStringList chosen = AskFileNames(asked, true);
    for (const QString& file : chosen)
        fileNames->push_back(CHmString(QDir::toNativeSeparators(file)));
    return chosen.isEmpty() ? kResultCancel : kResultNormal;
}

// No profile, no system files, no name and no file found all leave the path empty and end in the
// same message.
void CHmSystemServicesImpl::OpenHelp()
{
    CHmProfile* profile = GetActiveProfile();
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    const CHmString name = files ? files->GetHelpFile() : CHmString();
    CHmString path;
    if (!name.isEmpty())
        FindFile(path, name, false, nullptr, kDefault);
    // A help file the profile names but that is not there is no help either:
    // the user is told that, not a path to look for.
    const QString caption = Translate("%1 Help").arg(QCoreApplication::applicationName());
    if (path.isEmpty()) {
        HmTellUser(Translate("No help is installed."), caption, kMbIconInformation);
        return;
    }
    const bool opened = m_helpOpener ? m_helpOpener(path.qstring())
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(path.qstring()));
    if (!opened)
        HmTellUser(Translate("The help file %1 could not be opened.").arg(QDir::toNativeSeparators(path.qstring())),
                   caption, kMbIconWarning);
}

// The frame gets the first try; only a name it doesn't handle is looked up by object name among
// all widgets below its window.
void CHmSystemServicesImpl::ShowMainFrameWidget(const CHmString& name, bool show)
{
    CHmMainFrame* frame = GetMainFrame();
    if (!frame || name.isEmpty() || frame->ShowWidget(name, show))
        return;
    QWidget* window = frame->GetWidget();
    QWidget* target = window ? window->findChild<QWidget*>(name.qstring()) : nullptr;
    if (!target)
        return;
    target->setVisible(show);
    // Showing alone would leave a widget hidden behind others, such as a dock in a tab group.
    if (show)
        target->raise();
}

OdSmartPtr<OdGiRasterImage> CHmSystemServicesImpl::GetRasterServices()
{
    return CHmRasterImage::createObject();
}

CHmString CHmSystemServicesImpl::GetProductVersion()
{
    return CHmString(CHmVersion::GetProductVersion());
}

bool CHmSystemServicesImpl::GetFileVersionString(int32_t* major, int32_t* minor, int32_t* build)
{
    return CHmVersion::GetFileVersionString(major, minor, build);
}

CHmString CHmSystemServicesImpl::GetDefaultDrawingExtension()
{
    // The variables and the site exist only between start-up and shutdown; outside that, index 0,
    // no legacy format and an empty extension are passed on.
    const int index = m_variables ? m_variables->GetInt("OPENFILTERINDEX") : 0;
    const bool legacy = m_hostServicesSite && m_hostServicesSite->DisplayLegacyFormat();
    const QString extension = m_hostServicesSite ? m_hostServicesSite->GetLegacyFormatExtension().qString() : QString();
    return CHmString(CHmVersion::GetDefaultDrawingExtension(index, legacy, extension));
}

bool CHmSystemServicesImpl::ActivateOleObject(const OdDbObjectId& frameId)
{
    // The callback receives the title first, while the message box takes the text first.
    return CHmVersion::ActivateOleObject(frameId, [this](const QString& title, const QString& text) {
        MessageBox(CHmString(text), CHmString(title), kMbOk | kMbIconWarning);
    });
}
