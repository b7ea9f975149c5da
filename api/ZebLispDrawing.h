#pragma once

// The drawing as the LISP engine's entity, selection, table and environment
// functions reach it: each answer comes from the add-on operation of the same
// name, its lists and names converted at the border. Selection sets made for
// LISP stay live while a LISP value holds them; the next set made lets go of
// those no value holds any more.

#include "api/include/orlix_addon.h"

#include "kernel/CHmLispDrawing.h"

#include <vector>

class CZEBSelectionSet;
class CZEBWrapper;

class CZEBLispDrawing : public CHmLispDrawing
{
public:
    explicit CZEBLispDrawing(CZEBWrapper& wrapper) : m_wrapper(wrapper) {}

    OdResBufPtr EntGet(const OdDbObjectId& id, const OdResBuf* applications) override;
    int EntMod(const OdResBuf* list) override;
    int EntMake(const OdResBuf* list, OdDbObjectId& made) override;
    int EntDel(const OdDbObjectId& id) override;
    int EntNext(const OdDbObjectId& id, OdDbObjectId& next) override;
    int EntLast(OdDbObjectId& last) override;
    int HandEnt(const QString& handle, OdDbObjectId& id) override;

    int SsGet(const QString& mode, const OdResBuf* points, const OdResBuf* filter, OdRxObjectPtr& set) override;
    int SsLength(const OdRxObject* set, int32_t& count) override;
    int SsName(const OdRxObject* set, int32_t index, OdDbObjectId& id) override;
    int SsAdd(const OdDbObjectId& id, const OdRxObject* set, OdRxObjectPtr& out) override;
    int SsDel(const OdDbObjectId& id, const OdRxObject* set) override;
    int SsMemb(const OdDbObjectId& id, const OdRxObject* set) override;
    int SsSetFirst(const OdRxObject* set) override;

    OdResBufPtr TblNext(const QString& table, bool rewind) override;
    OdResBufPtr TblSearch(const QString& table, const QString& name, bool next) override;

    int GetEnv(const QString& key, QString& value, QString& why) override;
    int SetEnv(const QString& key, const QString& value, QString& why) override;

    int RealToString(double value, int mode, int precision, QString& text) override;
    int AngleToString(double angle, int mode, int precision, QString& text) override;
    int StringToDistance(const QString& text, int mode, double& value) override;
    int StringToAngle(const QString& text, int mode, double& angle) override;

    int Trans(const OdGePoint3d& point, const OdResBuf* from, const OdResBuf* to, bool displacement,
              OdGePoint3d& out) override;
    int Osnap(const OdGePoint3d& point, const QString& modes, OdGePoint3d& out) override;

private:
    struct Held
    {
        CZEBSelectionSet* set;
        ZebName name; // a released set's name answers nothing, even when its memory is reused
        unsigned refs; // the references the set has when no LISP value holds it
    };
    // The set of a new name, kept for LISP.
    OdRxObjectPtr Hold(const ZebName& name);
    // Releases the sets no LISP value holds any more.
    void Sweep();

    CZEBWrapper& m_wrapper;
    std::vector<Held> m_held;
};
