// SaveAs, Save, Close and Wblock of the Document. A save that is refused or
// fails answers E_FAIL with the refusal's words, shows no message box (the
// caller is another program) and never closes the drawing.

#include "automation/CHmCadDocumentDrawing.h"

#include "automation/CHmCadDocument.h"
#include "automation/CHmSecurityParams.h"
#include "commands/HmEntityCopier.h"
#include "document/CHmDatabaseImpl.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmSystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString kDwgRefused = QStringLiteral(
    "DWG files cannot be written here: drawings are saved as DXF. Choose a DXF save type.");

// The optional argument as a value of the type, or absent.
HRESULT Optional(const CHmDispVariant& given, uint16_t type, CHmDispVariant& out, bool& present)
{
    present = !given.IsAbsent();
    if (!present)
        return S_OK;
    return given.ChangeType(out, type);
}

CHmSaveResult Write(CHmDatabase& database, CHmFileData* target)
{
    if (auto* impl = dynamic_cast<CHmDatabaseImpl*>(&database))
        return impl->SaveWithBackupResult(target, true, false);
    CHmSaveResult result;
    if (database.SaveWithBackup(target, true))
        result.status = CHmSaveStatus::kSaved;
    return result;
}

HRESULT Failed(const CHmSaveResult& result, const QString& fileName)
{
    QString message = result.message.qstring();
    if (message.isEmpty())
        message = result.status == CHmSaveStatus::kReadOnly
                      ? QStringLiteral("The drawing is read-only; nothing was saved.")
                      : QStringLiteral("%1 could not be saved.").arg(fileName);
    HmSetErrorText(message);
    return E_FAIL;
}

} // namespace

CHmSaveAsFormat HmSaveAsFormat(int32_t saveAsType)
{
    switch (saveAsType) {
    case -5: return {false, OdDb::vAC1004};
    case -4: return {false, OdDb::vAC1006};
    case -3: return {true, OdDb::vAC1009};
    case 1: return {false, OdDb::vAC1009};
    case 4: return {true, OdDb::vAC1012};
    case 5: return {false, OdDb::vAC1012};
    case 8: return {true, OdDb::vAC1014};
    case 9: return {false, OdDb::vAC1014};
    case 12:
    case 14: return {true, OdDb::vAC1015};
    case 13: return {false, OdDb::vAC1015};
    case 24:
    case 26: return {true, OdDb::vAC1018};
    case 25: return {false, OdDb::vAC1018};
    case 36:
    case 38: return {true, OdDb::vAC1021};
    case 37: return {false, OdDb::vAC1021};
    default: return {true, 0};
    }
}

HRESULT CHmCadDocumentDrawing::WriteDrawing(CHmDatabase& database, const QString& fileName,
                                           const CHmSaveAsFormat& format, const OdSecurityParams* security)
{
    if (format.dwg) {
        HmSetErrorText(kDwgRefused);
        return E_FAIL;
    }
    // A DXF file carries neither a password nor a signature: saving one
    // unprotected when protection was asked for would mislead.
    if (security && (security->flags & (kHmSecurityEncryptData | kHmSecurityEncryptProps | kHmSecuritySignData))) {
        HmSetErrorText(QStringLiteral("DXF files cannot be protected with a password or signed; nothing was saved."));
        return E_FAIL;
    }
    Fire(kDocEventBeginSave, fileName);
    CHmFileData target;
    target.SetFileName(OdString(fileName));
    target.SetFileType(CHmFileData::kDxf);
    target.SetFileVersion(format.version ? OdDb::DwgVersion(format.version) : database.originalFileVersion());
    const CHmSaveResult result = Write(database, &target);
    // Listeners take EndSave for a file that was written.
    if (!result.Saved())
        return Failed(result, fileName);
    Fire(kDocEventEndSave, fileName);
    return S_OK;
}

HRESULT CHmCadDocumentDrawing::SaveAs(const QString& fileName, const CHmDispVariant& saveAsType,
                                      const CHmDispVariant& security)
{
    return Guard([&](CHmDatabase& database) {
        CHmDispVariant type;
        bool present = false;
        HRESULT hr = Optional(saveAsType, VT_I4, type, present);
        if (HmFailed(hr))
            return hr;
        std::unique_ptr<OdSecurityParams> record;
        if (!security.IsAbsent()) {
            const CHmDispVariant& value = security.Type() & VT_BYREF ? *security.Target() : security;
            auto* params = value.Type() == VT_DISPATCH ? dynamic_cast<CHmSecurityParams*>(value.ObjectValue())
                                                       : nullptr;
            if (!params)
                return E_INVALIDARG;
            record = std::make_unique<OdSecurityParams>(params->TakeRecord());
        }
        // Without a type the drawing is saved as it is kept: DXF, in the
        // version it was read in; a DWG name is still refused.
        const bool dwgName = fileName.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive);
        const CHmSaveAsFormat format =
            present ? HmSaveAsFormat(int32_t(type.Integer())) : CHmSaveAsFormat{dwgName, 0};
        hr = WriteDrawing(database, fileName, format, record.get());
        // The password is held only for the save.
        if (record)
            record->password = OdString();
        return hr;
    });
}

HRESULT CHmCadDocumentDrawing::Save()
{
    return Guard([&](CHmDatabase& database) {
        const CHmSaveResult result = Write(database, nullptr);
        return result.Saved() ? S_OK : Failed(result, QString());
    });
}

HRESULT CHmCadDocumentDrawing::Close(const CHmDispVariant& saveChanges, const CHmDispVariant& fileName)
{
    return Guard([&](CHmDatabase& database) {
        CHmDispVariant wanted;
        bool present = false;
        HRESULT hr = Optional(saveChanges, VT_BOOL, wanted, present);
        if (HmFailed(hr))
            return hr;
        CHmDispVariant name;
        bool named = false;
        hr = Optional(fileName, VT_BSTR, name, named);
        if (HmFailed(hr))
            return hr;
        if (present && wanted.BoolValue() && database.getDBMOD() != 0) {
            // Under a new name the drawing keeps its kind: DXF in the
            // version it was read in.
            const CHmSaveAsFormat own{false, 0};
            hr = named ? WriteDrawing(database, name.Text(), own, nullptr) : Save();
            // A save that did not happen keeps the drawing open with its
            // changes.
            if (HmFailed(hr))
                return hr;
        }
        CHmSystemServices* services = GetHmSystemServices();
        CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
        if (!manager)
            return E_FAIL;
        // The collection releases this Document while the document closes.
        CHmRefPtr<CHmCadDocument> keep(&m_owner);
        manager->CloseDocument(m_document);
        m_owner.SetDocument(nullptr);
        return S_OK;
    });
}

HRESULT CHmCadDocumentDrawing::Wblock(const QString& fileName, const CHmDispVariant& selectionSet)
{
    return Guard([&](CHmDatabase& database) {
        const CHmDispVariant& value = selectionSet.Type() & VT_BYREF ? *selectionSet.Target() : selectionSet;
        CHmDispatch* set = value.Type() == VT_DISPATCH ? value.ObjectValue() : nullptr;
        if (!set || fileName.isEmpty())
            return E_INVALIDARG;
        if (!fileName.endsWith(QLatin1String("dxf"), Qt::CaseInsensitive)) {
            HmSetErrorText(kDwgRefused);
            return E_FAIL;
        }
        // The objects of the set, by the handles they name.
        int32_t countId = 0, itemId = 0, handleId = 0;
        HRESULT hr = set->GetIDOfName(QStringLiteral("Count"), countId);
        if (HmSucceeded(hr))
            hr = set->GetIDOfName(QStringLiteral("Item"), itemId);
        if (HmFailed(hr))
            return hr;
        CHmDispVariant count;
        hr = set->Invoke(countId, kHmInvokeGet, {}, count);
        if (HmFailed(hr))
            return hr;
        OdDbObjectIdArray ids;
        for (int32_t i = 0; i < int32_t(count.Integer()); ++i) {
            CHmDispVariant item;
            hr = set->Invoke(itemId, kHmInvokeMethod, {CHmDispVariant::I4(i)}, item);
            CHmDispatch* object = HmSucceeded(hr) && item.Type() == VT_DISPATCH ? item.ObjectValue() : nullptr;
            if (HmFailed(hr))
                return hr;
            if (!object || HmFailed(object->GetIDOfName(QStringLiteral("Handle"), handleId)))
                return E_POINTER;
            CHmDispVariant handle;
            hr = object->Invoke(handleId, kHmInvokeGet, {}, handle);
            if (HmFailed(hr))
                return hr;
            const OdDbObjectId id = database.getOdDbObjectId(OdDbHandle(OdString(handle.Text())));
            if (id.isNull() || id.isErased())
                return E_FAIL;
            ids.push_back(id);
        }
        OdDbDatabasePtr drawing = oddbCreateDatabase();
        CHmEntityCopier(&database, drawing.get()).CopyEntities(ids, drawing->getModelSpaceId());
        return HmWriteDxfFile(*drawing, fileName, database.originalFileVersion());
    });
}

HRESULT HmWriteDxfFile(OdDbDatabase& drawing, const QString& fileName, int version)
{
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile()) {
        HmSetErrorText(QStringLiteral("%1 is not a file.").arg(fileName));
        return E_FAIL;
    }
    // Nothing is written that would silently lose part of the drawing.
    const QStringList leftOut = oddbDxfLeftOut(&drawing, OdDb::DwgVersion(version));
    if (!leftOut.isEmpty()) {
        HmSetErrorText(QStringLiteral("%1 was not written: a DXF file of version %2 has no place for %3.")
                           .arg(fileName, oddbVersionUserName(OdDb::DwgVersion(version)).qString(),
                                leftOut.join(QStringLiteral(", "))));
        return E_FAIL;
    }
    // The drawing goes to a file of its own first; only a complete file
    // takes the target's name, so a failure leaves the target as it was.
    QTemporaryFile temporary(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporary.open()) {
        HmSetErrorText(QStringLiteral("%1 cannot be written.").arg(fileName));
        return E_FAIL;
    }
    temporary.close();
    temporary.setPermissions(target.exists() ? QFile::permissions(target.absoluteFilePath())
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    drawing.writeFile(OdString(temporary.fileName()), OdDb::kDxf, OdDb::DwgVersion(version), 16);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        HmSetErrorText(QStringLiteral("%1 cannot be replaced.").arg(fileName));
        return E_FAIL;
    }
    temporary.setAutoRemove(false);
    return S_OK;
}
