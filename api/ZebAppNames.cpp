// Application names registered by modules in the drawing (RegAppW), and
// application messages sent to the loaded modules (NotifyApps).
#include "api/ZebAppNames.h"

#include "api/CZEBModules.h"
#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebResBufs.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmString.h"

namespace ZebAppNames {

namespace {

constexpr int kErrnoNameTaken = 35;
constexpr int kErrnoNotAdded = 73;
constexpr int kErrnoBadName = 1;

} // namespace

int RegAppW(CZEBWrapper& wrapper, const char16_t* name)
{
    wrapper.ResetCallState();
    CHmDatabase* db = wrapper.GetDatabase();
    const QString upper = name ? QString::fromUtf16(name).trimmed().toUpper() : QString();
    if (!db)
        return ZEB_RTERROR;
    if (upper.isEmpty()) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getRegAppTableId().openObject(OdDb::kForWrite).get());
    if (table.isNull())
        return ZEB_RTERROR;
    if (table->has(OdString(upper))) {
        wrapper.SetErrno(kErrnoNameTaken);
        return ZEB_RTERROR;
    }
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(table->recordClass()->create().get());
    if (record.isNull())
        return ZEB_RTNOMEM;
    try {
        record->setName(OdString(upper));
    } catch (const OdError&) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    try {
        wrapper.StartUndoRecord();
        table->add(record.get());
        return ZEB_RTNORM;
    } catch (const OdError&) {
        wrapper.SetErrno(kErrnoNotAdded);
        return ZEB_RTERROR;
    }
}

} // namespace ZebAppNames

int CZEBWrapper::NotifyAppsW(int message, const zeb_resbufW* list)
{
    // ERRNO is left as it is: the program sends its own messages after a
    // command or a change, and what the last call set must still be read.
    // The message goes after every object a change modifies: with no module
    // to hear it, the list is not converted.
    const std::vector<const CZEBModule*> modules = CZEBModules::LoadedInto(m_handle);
    if (modules.empty())
        return ZEB_RTNORM;
    const OdResBufPtr args = ZebResBufs::ToOdResBuf(list, 0.0);
    for (const CZEBModule* module : modules) {
        CallFrame frame{args.get(), OdResBufPtr()};
        m_calls.push_back(&frame);
        CZEBModules::Call(module, ZEB_MSG_APPLICATION, *this, message);
        m_calls.pop_back();
    }
    return ZEB_RTNORM;
}

void CZEBWrapper::NotifyApps(int message, const CHmString* text)
{
    if (message == kCommandEnded && m_requestsRunning > 0 && text && text->qstring().toInt() == ZEB_RTERROR)
        m_requestFailed = true;
    zeb_resbufW* list = nullptr;
    if (text) {
        const QString value = text->qstring();
        if (!ZebLists::AppendW(list, ZEB_RTSTR, value.utf16()))
            return;
    }
    NotifyAppsW(message, list);
    ZebLists::RelRbW(list);
}
