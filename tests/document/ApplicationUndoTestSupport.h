#pragma once

// A real drawing whose partial-undo records go to the application's replay
// (as the database class will route them), with two per-drawing variables
// of its own that take a set path like the real ones; a site that notes
// what the replay asks of the rest of the program; a document that notes
// what a reference edit changes.

#include "document/CHmApplicationUndoEnvironment.h"
#include "document/CHmApplicationUndoRecord.h"
#include "document/CHmApplicationUndoReplay.h"
#include "document/CHmDatabaseHistoryImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbFiler.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ApplicationUndoTest {

class Drawing : public OdDbDatabase, public CHmApplicationUndoTarget
{
public:
    // When set, records go here instead of the replay.
    std::function<void(OdDbDwgFiler*, OdRxClass*)> reader;
    // The filer positions of records handed back to the drawing library.
    std::vector<OdUInt64> handedOn;
    QStringList* log = nullptr;

    double circleRad = 1.0;
    OdString hpName = OdString(u"ANSI31");
    OdGePoint3d ucsOrigin;
    OdString lastCommandName = OdString(u"LINE");
    std::unique_ptr<CHmDatabaseHistoryImpl> history;

    static OdSmartPtr<Drawing> Create()
    {
        OdSmartPtr<Drawing> drawing(new Drawing, kOdRxObjAttach);
        drawing->initialize();
        drawing->history = std::make_unique<CHmDatabaseHistoryImpl>(drawing.get());
        return drawing;
    }
    ~Drawing() override { history.reset(); }

    // The per-drawing set path, as far as undo goes.
    void setCIRCLERAD(double value)
    {
        if (value == circleRad)
            return;
        ApplicationUndoRecord::WriteVariable(this, HmSysVar_CIRCLERAD, CHmResBufVariant(circleRad));
        circleRad = value;
    }
    void setHPNAME(const OdString& value)
    {
        if (value == hpName)
            return;
        ApplicationUndoRecord::WriteVariable(this, HmSysVar_HPNAME, CHmResBufVariant(hpName));
        hpName = value;
    }
    // A header setter: records every call.
    void setUCSORG(const OdGePoint3d& value)
    {
        WriteHeaderVarUndoRecord(this, HmSysVarUndo_UCSORG, ucsOrigin);
        ucsOrigin = value;
    }

    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* objectClass) override
    {
        if (reader)
            return reader(filer, objectClass);
        const OdUInt64 at = filer->tell();
        if (CHmApplicationUndoReplay(*this).Apply(filer, objectClass))
            return;
        handedOn.push_back(filer->tell());
        EXPECT_EQ(at, filer->tell());
        OdDbDatabase::applyPartialUndo(filer, objectClass);
    }

    // CHmApplicationUndoTarget.
    OdDbDatabase* GetUndoDatabase() override { return this; }
    bool RestoreSysVar(HmSysVarId id, const CHmResBufVariant& value) override
    {
        if (log)
            *log << QStringLiteral("restore %1").arg(int(id));
        switch (id) {
        case HmSysVar_CIRCLERAD:
            setCIRCLERAD(value.GetDouble());
            return true;
        case HmSysVar_HPNAME:
            setHPNAME(value.GetString());
            return true;
        case HmSysVarUndo_UCSORG:
            setUCSORG(value.GetPoint3d());
            return true;
        default:
            return false;
        }
    }
    void ClearLastCommandName() override { lastCommandName = OdString(); }
    CHmDatabaseHistory* GetUndoHistory() override { return history.get(); }

private:
    Drawing() = default;
};
typedef OdSmartPtr<Drawing> DrawingPtr;

class Document : public CHmRefEditUndoDocument
{
public:
    QStringList calls;

    void SetWorkingSet(const OdDbObjectIdArray& ids) override
    {
        calls << QStringLiteral("working set %1").arg(ids.size());
    }
    void ClearWorkingSet() override { calls << QStringLiteral("clear working set"); }
    void SetBackground(Background background) override
    {
        const char* names[] = {"model", "layout", "refedit"};
        calls << QStringLiteral("background %1").arg(QLatin1String(names[int(background)]));
    }
    void RedrawEntities(const OdDbObjectIdArray& ids, int first, int second) override
    {
        calls << QStringLiteral("redraw %1 %2 %3")
                     .arg(ids.size() == 1 && !ids[0].isNull() ? QStringLiteral("block") : QStringLiteral("null"))
                     .arg(first)
                     .arg(second);
    }
};

class Site : public CHmApplicationUndoSite
{
public:
    QStringList printed;
    QStringList* log = nullptr;
    std::vector<std::pair<HmSysVarId, CHmSysVarValue>> appSets;
    // Application variables go on to the host services' setters.
    bool forward = false;
    Document* document = nullptr;

    void Print(const CHmString& text) override
    {
        printed << text.qstring();
        if (log)
            *log << QStringLiteral("print");
    }
    void SetAppSysVar(HmSysVarId id, const CHmSysVarValue& value) override
    {
        appSets.emplace_back(id, value);
        if (log)
            *log << QStringLiteral("app %1").arg(int(id));
        if (forward)
            CHmApplicationUndoSite::SetAppSysVar(id, value);
    }
    CHmRefEditUndoDocument* FindDocument(OdDbDatabase*) override { return document; }
};

// The application set path's records go into this drawing, as into the
// current document's.
class Environment : public CHmApplicationUndoEnvironment
{
public:
    OdDbDatabase* drawing = nullptr;
    void FireSysVarWillChange(const OdString&) override {}
    void FireSysVarChanged(const OdString&) override {}

protected:
    OdDbDatabase* ActiveDrawing() override { return drawing; }
};

} // namespace ApplicationUndoTest
