// The Utility's typed arrays, entity picks, URL members and file browser.

#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadUtility.h"
#include "automation/HmUserRequest.h"
#include "dispatch/HmPointConversion.h"
#include "drawing/OdDbDatabase.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCadUtility", text);
}

constexpr int kPicked = 5100;
constexpr int kCancelled = -5002;

// PICKAUTO is 0 while the pick waits: a click beside every entity misses
// instead of starting a window. Its value comes back on every way out.
struct NoAutoWindow
{
    int saved = HmInputAppInt(u"PICKAUTO", 1);
    NoAutoWindow() { HmInputSetAppInt(u"PICKAUTO", 0); }
    ~NoAutoWindow() { HmInputSetAppInt(u"PICKAUTO", saved); }
};

CHmDispVariant Variants(const std::vector<CHmDispVariant>& values)
{
    auto array = CHmSafeArray::Vector(VT_VARIANT, uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->PutElement(int32_t(i), values[i]);
    return CHmDispVariant::Array(array);
}

// ---- URLs ---------------------------------------------------------------------------------

// A URL has a scheme of two letters or more and "://": "C:/x" is a path.
bool LooksLikeUrl(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return form.match(text.trimmed()).hasMatch() && QUrl(text.trimmed()).isValid();
}

// The local path of a "file:" URL; refused with words for any other URL.
HRESULT LocalPathOf(const QString& text, QString& path)
{
    if (!LooksLikeUrl(text))
        return HmCadRefuse(E_INVALIDARG, Tr("\"%1\" is no URL.").arg(text));
    const QUrl url(text.trimmed());
    if (!url.isLocalFile())
        return HmCadRefuse(E_FAIL, Tr("Files are not fetched from or sent to the network: \"%1\" is refused.")
                                       .arg(text));
    path = url.toLocalFile();
    return S_OK;
}

// The files GetRemoteFile made in this run and the URL of each; they live in
// a folder of the run, gone when the program ends.
struct Fetched
{
    QTemporaryDir folder;
    QMap<QString, QString> urls; // canonical local path -> URL
};

Fetched& FetchedFiles()
{
    static Fetched fetched;
    return fetched;
}

// Whether a dialog can be answered: a screen and the program's window shown.
bool SomeoneCanAnswer()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* main = frame ? frame->GetWidget() : nullptr;
    return main && main->isVisible();
}

} // namespace

// ---- typed arrays -------------------------------------------------------------------------

HRESULT CHmCadUtility::CreateTypedArray(int32_t type, const CHmDispArgs& values, CHmDispVariant* array)
{
    return Bound([&](OdDbDatabase&) {
        if (!array || values.empty())
            return HmCadRefuse(E_INVALIDARG, Tr("CreateTypedArray needs the values of the array."));
        // Single-precision reals have no variant of their own here.
        if (type != VT_I2 && type != VT_BOOL && type != VT_I4 && type != VT_R8)
            return HmCadRefuse(E_INVALIDARG,
                               Tr("%1 is no array type (2 short, 3 long, 5 double, 11 Boolean).").arg(type));
        // One array given stands for its elements.
        std::vector<CHmDispVariant> elements = values;
        if (values.size() == 1 && (values[0].Type() & VT_ARRAY) && values[0].ArrayValue())
            elements = values[0].ArrayValue()->Elements();
        auto typed = CHmSafeArray::Vector(uint16_t(type), uint32_t(elements.size()));
        for (size_t i = 0; i < elements.size(); ++i) {
            const HRESULT hr = typed->PutElement(int32_t(i), elements[i]);
            if (HmFailed(hr))
                return HmCadRefuse(hr, Tr("Value %1 of the array does not fit its type %2.").arg(i).arg(type));
        }
        *array = CHmDispVariant::Array(typed);
        return S_OK;
    });
}

// ---- picks --------------------------------------------------------------------------------

HRESULT CHmCadUtility::GetEntity(const CHmDispVariant& prompt, bool nested, CHmDispVariant* picked)
{
    return Bound([&](OdDbDatabase& database) {
        if (!prompt.IsAbsent() && prompt.Type() != VT_BSTR)
            return E_INVALIDARG;
        CHmUserIO* input = m_document->GetHmUserIO();
        if (!input)
            return E_FAIL;
        const QString text = prompt.Type() == VT_BSTR ? prompt.Text() : Tr("Select object: ");
        CHmUserIO::PickedEntity entity;
        const int code = HmRunUserRequest(m_document, [&] {
            NoAutoWindow noWindow;
            return input->PickEntity(CHmString(text), nested, entity);
        });
        if (code == kCancelled)
            return HmCadRefuse(E_ABORT, Tr("The input was cancelled."));
        if (code != kPicked || entity.id.isNull())
            return HmCadRefuse(E_FAIL, Tr("No object was picked."));
        CHmDispVariant point;
        Point3dToVariant(point, entity.point);
        std::vector<CHmDispVariant> answer{CHmDispVariant::Object(CHmCadDatabase::Of(&database)->ObjectFor(entity.id).get()),
                                           point};
        if (nested) {
            std::vector<double> matrix;
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    matrix.push_back(entity.transform(row, column));
            answer.push_back(CHmDispVariant::Reals(matrix));
            std::vector<CHmDispVariant> holders;
            for (int i = int(entity.containers.size()) - 1; i >= 0; --i)
                holders.push_back(
                    CHmDispVariant::Object(CHmCadDatabase::Of(&database)->ObjectFor(entity.containers[size_t(i)]).get()));
            answer.push_back(Variants(holders));
        }
        *picked = Variants(answer);
        return S_OK;
    });
}

// ---- URLs ---------------------------------------------------------------------------------

HRESULT CHmCadUtility::IsURL(const QString& text, bool* isUrl)
{
    return Bound([&](OdDbDatabase&) {
        *isUrl = LooksLikeUrl(text);
        return S_OK;
    });
}

HRESULT CHmCadUtility::GetRemoteFile(const QString& url, QString* localFile)
{
    return Bound([&](OdDbDatabase&) {
        QString source;
        HRESULT hr = LocalPathOf(url, source);
        if (HmFailed(hr))
            return hr;
        if (!QFileInfo(source).isFile())
            return HmCadRefuse(E_FAIL, Tr("There is no file at \"%1\".").arg(url));
        Fetched& fetched = FetchedFiles();
        if (!fetched.folder.isValid())
            return HmCadRefuse(E_FAIL, Tr("There is no folder for fetched files."));
        // A name of its own for every fetch: two URLs of one file name
        // never share a copy.
        const QString base = QFileInfo(source).fileName();
        QString target = QDir(fetched.folder.path()).filePath(base);
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = QDir(fetched.folder.path()).filePath(QStringLiteral("%1-%2").arg(n).arg(base));
        if (!QFile::copy(source, target))
            return HmCadRefuse(E_FAIL, Tr("\"%1\" could not be copied.").arg(url));
        fetched.urls.insert(QFileInfo(target).canonicalFilePath(), url.trimmed());
        *localFile = target;
        return S_OK;
    });
}

HRESULT CHmCadUtility::PutRemoteFile(const QString& url, const QString& localFile)
{
    return Bound([&](OdDbDatabase&) {
        QString target;
        const HRESULT hr = LocalPathOf(url, target);
        if (HmFailed(hr))
            return hr;
        QFile source(localFile);
        if (!QFileInfo(localFile).isFile() || !source.open(QIODevice::ReadOnly))
            return HmCadRefuse(E_INVALIDARG, Tr("The file \"%1\" cannot be read.").arg(localFile));
        // Written whole or not at all: a failed copy leaves the target as it was.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.commit())
            return HmCadRefuse(E_FAIL, Tr("\"%1\" could not be written.").arg(url));
        return S_OK;
    });
}

HRESULT CHmCadUtility::IsRemoteFile(const QString& localFile, QString* url)
{
    return Bound([&](OdDbDatabase&) {
        const QString key = QFileInfo(localFile).canonicalFilePath();
        *url = key.isEmpty() ? QString() : FetchedFiles().urls.value(key);
        return S_OK;
    });
}

HRESULT CHmCadUtility::LaunchBrowserDialog(const QString& title, const QString& openCaption, const QString& startPage,
                                           QString* selected)
{
    return Bound([&](OdDbDatabase&) {
        QString folder = QDir::homePath();
        if (!startPage.isEmpty()) {
            QString path;
            const HRESULT hr = LocalPathOf(startPage, path);
            if (HmFailed(hr))
                return hr;
            folder = QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath();
        }
        if (!SomeoneCanAnswer())
            return HmCadRefuse(E_ABORT, Tr("There is nobody to answer the dialog \"%1\"; it was cancelled.").arg(title));
        CHmSystemServices* services = GetHmSystemServices();
        CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
        QFileDialog dialog(frame ? frame->GetWidget() : nullptr, title, folder);
        // The program's own dialog, so the same dialog shows on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!openCaption.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, openCaption);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return HmCadRefuse(E_ABORT, Tr("The dialog was cancelled."));
        *selected = QUrl::fromLocalFile(dialog.selectedFiles().first()).toString(QUrl::FullyEncoded);
        return S_OK;
    });
}

// ---- the members --------------------------------------------------------------------------

void CHmCadUtility::AddMoreMembers(CHmMemberTable& members)
{
    typedef CHmCadUtility U;
    // The values of CreateTypedArray come one argument each; a client's
    // call holds at most this many.
    constexpr int kMostValues = 1024;
    CHmMemberTableBuilder<U> b(members);
    b.Method("CreateTypedArray", 19, 2, 1 + kMostValues, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        int32_t type = 0;
        const HRESULT hr = HmFromVariant(args[0], type);
        if (HmFailed(hr))
            return hr;
        // The arguments left out are padded in as missing ones.
        size_t given = args.size();
        while (given > 1 && args[given - 1].Type() == VT_ERROR)
            --given;
        return self.CreateTypedArray(type, CHmDispArgs(args.begin() + 1, args.begin() + long(given)), &result);
    });
    b.Method("GetEntity", 20, 0, 1, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        return self.GetEntity(args[0], false, &result);
    });
    b.Method("GetSubEntity", 22, 0, 1, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        return self.GetEntity(args[0], true, &result);
    });
    b.Method("IsURL", 23, 1, 1, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        QString text;
        bool isUrl = false;
        HRESULT hr = HmFromVariant(args[0], text);
        if (HmSucceeded(hr))
            hr = self.IsURL(text, &isUrl);
        if (HmSucceeded(hr))
            result = CHmDispVariant::Bool(isUrl);
        return hr;
    });
    const auto textToText = [](HRESULT (U::*member)(const QString&, QString*)) {
        return [member](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString in;
            QString out;
            HRESULT hr = HmFromVariant(args[0], in);
            if (HmSucceeded(hr))
                hr = (self.*member)(in, &out);
            if (HmSucceeded(hr))
                result = CHmDispVariant::String(out);
            return hr;
        };
    };
    // IgnoreCache: every fetch is a fresh copy.
    b.Method("GetRemoteFile", 24, 1, 2, textToText(&U::GetRemoteFile));
    b.Method("PutRemoteFile", 25, 2, 2, [](U& self, const CHmDispArgs& args, CHmDispVariant&) {
        QString url;
        QString local;
        HRESULT hr = HmFromVariant(args[0], url);
        if (HmSucceeded(hr))
            hr = HmFromVariant(args[1], local);
        return HmFailed(hr) ? hr : self.PutRemoteFile(url, local);
    });
    b.Method("IsRemoteFile", 26, 1, 1, textToText(&U::IsRemoteFile));
    // RegistryRootKey and OpenButtonAlwaysEnabled are taken and not used:
    // the dialog keeps nothing between runs and opens only what exists.
    b.Method("LaunchBrowserDialog", 27, 0, 5, [](U& self, const CHmDispArgs& args, CHmDispVariant& result) {
        QString texts[3];
        for (int i = 0; i < 3; ++i)
            if (!args[size_t(i)].IsAbsent()) {
                const HRESULT hr = HmFromVariant(args[size_t(i)], texts[i]);
                if (HmFailed(hr))
                    return hr;
            }
        QString selected;
        const HRESULT hr = self.LaunchBrowserDialog(texts[0], texts[1], texts[2], &selected);
        if (HmSucceeded(hr))
            result = CHmDispVariant::String(selected);
        return hr;
    });
}
