// The content of a new drawing.

#include "drawing/OdDbDatabase.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbHeaderVars.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

namespace {

// Takes the integer kind from the group code, so callers don't have to name it.
OdDxfGroup int16(int code, OdInt64 value)
{
    return OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value);
}

template <class T>
OdSmartPtr<T> make()
{
    return T::createObject();
}

// Appends an object with the groups its class composes, returns its id.
OdDbObjectId append(OdDbDatabase* db, OdDbObject* object, OdDbObjectId owner)
{
    return db->addOdDbObject(object, owner);
}

// An object of a class this library keeps generically, with its groups.
OdDbObjectId appendGeneric(OdDbDatabase* db, const char* dxfName, OdDxfGroupList groups, OdDbObjectId owner)
{
    OdDbProxyObjectPtr object = OdDbProxyObject::createObject();
    object->setOriginalDxfName(QString::fromLatin1(dxfName));
    OdDxfGroupList all;
    // The handle and the owner lead the list with null handles, as
    // OdDbObject::composeDefaultGroups() writes them. setGroups() takes the leading 5 out again
    // and remembers it as a flag.
    all.push_back(OdDxfGroup::fromHandle(5, 0));
    all.push_back(OdDxfGroup::fromHandle(330, 0));
    for (OdDxfGroup& g : groups)
        all.push_back(std::move(g));
    object->setGroups(std::move(all));
    return db->addOdDbObject(object, owner);
}

// Two elements at 0.5 and -0.5, the pair OdDbMline::elementOffsets() assumes. Each element is a
// run of 49, 62 and 6, and group 71 has to give the number of runs.
OdDxfGroupList standardMlineStyle()
{
    return {
        OdDxfGroup::fromString(100, QStringLiteral("AcDbMlineStyle")),
        OdDxfGroup::fromString(2, QStringLiteral("Standard")),
        int16(70, 0),
        OdDxfGroup::fromString(3, QString()),
        int16(62, 256),
        OdDxfGroup::fromDouble(51, 90.0),
        OdDxfGroup::fromDouble(52, 90.0),
        OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 2),
        OdDxfGroup::fromDouble(49, 0.5),
        int16(62, 256),
        OdDxfGroup::fromString(6, QStringLiteral("BYLAYER")),
        OdDxfGroup::fromDouble(49, -0.5),
        int16(62, 256),
        OdDxfGroup::fromString(6, QStringLiteral("BYLAYER")),
    };
}

} // namespace

// Builds the drawing from the bottom up: header, tables, dictionaries, records, then layouts.
// Later steps use ids and header values from earlier ones, so the order matters. Undo recording is
// off meanwhile, and at the end the objects are marked as if they had been read from a file.
void OdDbDatabase::initialize(OdDb::MeasurementValue measurement)
{
    OdDbDatabaseImpl* impl = m_pImpl.get();
    // Comes first because the steps below append to lists such as m_tableOrder instead of
    // replacing them.
    impl->clear();
    impl->setDefaultHeader(measurement);
    impl->m_originalVersion = OdDb::vAC1027;

    // Creation and update times, local and universal.
    OdDbDate local(OdDbDate::kInitLocalTime);
    OdDbDate universal(OdDbDate::kInitUniversalTime);
    // Creation and update take the same two instants, so a new drawing's times agree exactly.
    impl->setHeaderGroups(OdDbHv::hv_TDCREATE, {OdDxfGroup::fromDouble(40, local.julianFraction())});
    impl->setHeaderGroups(OdDbHv::hv_TDUCREATE, {OdDxfGroup::fromDouble(40, universal.julianFraction())});
    impl->setHeaderGroups(OdDbHv::hv_TDUPDATE, {OdDxfGroup::fromDouble(40, local.julianFraction())});
    impl->setHeaderGroups(OdDbHv::hv_TDUUPDATE, {OdDxfGroup::fromDouble(40, universal.julianFraction())});

    // Remembered and put back at the end, so that a caller who had recording switched off finds it
    // still off.
    const bool undoWasDisabled = isUndoRecordingDisabled();
    disableUndoRecording(true);

    // The tables, in the order a file lists them.
    struct TableSlot
    {
        // The index of the table in m_tables, which is independent of its position in the list
        // below.
        OdDbDatabaseImpl::Table slot;
        OdDbSymbolTablePtr table;
    };
    // The records below reach their tables by position here: 0 viewports, 1 linetypes, 2 layers, 3
    // text styles, 6 registered applications, 7 dimension styles, 8 blocks. Moving a row means
    // changing those numbers too. The view and UCS tables, 4 and 5, stay empty.
    TableSlot tables[] = {
        {OdDbDatabaseImpl::kViewportTable, make<OdDbViewportTable>()},
        {OdDbDatabaseImpl::kLinetypeTable, make<OdDbLinetypeTable>()},
        {OdDbDatabaseImpl::kLayerTable, make<OdDbLayerTable>()},
        {OdDbDatabaseImpl::kTextStyleTable, make<OdDbTextStyleTable>()},
        {OdDbDatabaseImpl::kViewTable, make<OdDbViewTable>()},
        {OdDbDatabaseImpl::kUCSTable, make<OdDbUCSTable>()},
        {OdDbDatabaseImpl::kRegAppTable, make<OdDbRegAppTable>()},
        {OdDbDatabaseImpl::kDimStyleTable, make<OdDbDimStyleTable>()},
        {OdDbDatabaseImpl::kBlockTable, make<OdDbBlockTable>()},
    };
    for (TableSlot& t : tables) {
        // The tables have no owner, hence the null id.
        impl->m_tables[t.slot] = append(this, t.table, OdDbObjectId()).stub();
        // m_tables is reached by slot, while m_tableOrder keeps the order of the list above.
        impl->m_tableOrder.push_back(impl->m_tables[t.slot]);
    }

    OdDbDictionaryPtr nod = OdDbDictionary::createObject();
    // Appended before its first entry is set, so the entries go into a dictionary that already
    // belongs to the database.
    impl->m_namedObjects = append(this, nod, OdDbObjectId()).stub();

    // Named-objects dictionary entries.
    auto newDictionary = [&](const char* name) {
        // The dictionary is handed back for callers that fill it; of those made below, only the
        // layouts and the multiline styles are.
        OdDbDictionaryPtr dict = OdDbDictionary::createObject();
        nod->setAt(OdString(name), dict);
        return dict;
    };
    newDictionary("ACAD_COLOR");
    newDictionary("ACAD_GROUP");
    OdDbDictionaryPtr layouts = newDictionary("ACAD_LAYOUT");
    newDictionary("ACAD_MATERIAL");
    OdDbDictionaryPtr mlineStyles = newDictionary("ACAD_MLINESTYLE");
    newDictionary("ACAD_PLOTSETTINGS");
    // Unlike its neighbours this dictionary carries a default entry, which is the Normal style
    // made next.
    OdDbDictionaryWithDefaultPtr plotStyles = OdDbDictionaryWithDefault::createObject();
    nod->setAt(OdString("ACAD_PLOTSTYLENAME"), plotStyles);
    newDictionary("ACAD_TABLESTYLE");

    OdDbPlaceHolderPtr normal = OdDbPlaceHolder::createObject();
    // The id is used twice: as the dictionary's default and as the plot style of layer 0.
    const OdDbObjectId normalId = plotStyles->setAt(OdString("Normal"), normal);
    plotStyles->setDefaultId(normalId);

    // The style is appended on its own with the dictionary as owner, and its entry is then written
    // by hand as a pair of groups, the name in 3 and the handle in 350.
    const OdDbObjectId mlineStandard = appendGeneric(this, "MLINESTYLE", standardMlineStyle(), mlineStyles->objectId());
    mlineStyles->assertWriteEnabled();
    {
        OdDxfGroupList& g = mlineStyles->groupsForWrite();
        g.push_back(OdDxfGroup::fromString(3, QStringLiteral("Standard")));
        g.push_back(OdDxfGroup::fromHandle(350, mlineStandard.getHandle().value()));
        // Hands the dictionary a copy of its changed list. Unlike writing through
        // groupsForWrite(), setGroups() also calls groupsReplaced(), where a class can bring what
        // it derives from the groups up to date.
        mlineStyles->setGroups(g);
    }

    // Records.
    OdDbSymbolTablePtr linetypes = tables[1].table;
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
        OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
        linetype->setName(OdString(name));
        // Of the three linetypes only this one gets a description.
        if (QLatin1String(name) == QLatin1String("Continuous"))
            linetype->setComments(OdString("Solid line"));
        linetypes->add(linetype);
    }

    OdDbLayerTableRecordPtr layer0 = OdDbLayerTableRecord::createObject();
    layer0->setName(OdString("0"));
    tables[2].table->add(layer0);
    // Set once the layer is in its table and so belongs to the database that holds the plot style.
    layer0->setPlotStyleName(normalId);

    OdDbTextStyleTableRecordPtr standard = OdDbTextStyleTableRecord::createObject();
    standard->setName(OdString("Standard"));
    // The height follows the units: 2.5 for a metric drawing, 0.2 otherwise.
    standard->setPriorSize(measurement == OdDb::kMetric ? 2.5 : 0.2);
    tables[3].table->add(standard);

    OdDbRegAppTableRecordPtr standardApp = OdDbRegAppTableRecord::createObject();
    standardApp->setName(OdString("ACAD"));
    tables[6].table->add(standardApp);

    OdDbDimStyleTableRecordPtr dimStandard = OdDbDimStyleTableRecord::createObject();
    {
        OdDxfGroupList g;
        // A dimension style keeps its handle in 105, not 5; setGroups() recognizes either at the
        // head of the list.
        g.push_back(OdDxfGroup::fromHandle(105, 0));
        g.push_back(OdDxfGroup::fromHandle(330, 0));
        g.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbSymbolTableRecord")));
        g.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbDimStyleTableRecord")));
        g.push_back(OdDxfGroup::fromString(2, QStringLiteral("Standard")));
        g.push_back(int16(70, 0));
        OdDbDimStyleTableRecord::composeStyleValues(g, measurement);
        // Null for now: the text style is set by setDimtxsty() below, after the record has joined
        // its table.
        g.push_back(OdDxfGroup::fromHandle(340, 0));
        dimStandard->setGroups(std::move(g));
    }
    tables[7].table->add(dimStandard);
    dimStandard->setDimtxsty(standard->objectId());

    OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::createObject();
    active->setName(OdString("*Active"));
    tables[0].table->add(active);

    // Model space and the two paper layouts.
    OdDbSymbolTablePtr blocks = tables[8].table;
    OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::createObject();
    modelSpace->setName(OdDbBlockTableRecord::modelSpaceStr());
    // Has to happen before the layout is tied to the block, because objectId() is null for an
    // object without a record in the database.
    blocks->add(modelSpace);

    OdDbLayoutPtr model = OdDbLayout::createObject();
    model->setLayoutName(OdString("Model"));
    // The layout gets its id here. Block and layout then name each other, which needs both to be
    // in the database.
    const OdDbObjectId modelLayoutId = layouts->setAt(OdString("Model"), model);
    model->setTabOrder(0);
    model->setModelType(true);
    model->setPlotType(OdDbPlotSettings::kExtents);
    model->setBlockTableRecordId(modelSpace->objectId());
    modelSpace->setLayoutId(modelLayoutId);
    // The limits come from the header that setDefaultHeader() filled above.
    model->setLimits(getLIMMIN(), getLIMMAX());

    OdDbObjectId block1;
    createLayout(OdString("Layout1"), &block1);
    OdDbObjectId block2;
    createLayout(OdString("Layout2"), &block2);
    // The paper layouts are found again by name and opened for write. Only an English drawing gets
    // the letter sheet and inches here; a metric one keeps what createLayout() chose.
    for (const OdDbObjectId& id : {findLayoutNamed(OdString("Layout1")), findLayoutNamed(OdString("Layout2"))}) {
        OdDbLayoutPtr layout = OdDbLayout::cast(id.openObject(OdDb::kForWrite));
        layout->setLimits(getPLIMMIN(), getPLIMMAX());
        if (measurement == OdDb::kEnglish) {
            layout->setCanonicalMediaName(OdString("ANSI_A_(8.50_x_11.00_Inches)"));
            layout->setPlotPaperUnits(OdDbPlotSettings::kInches);
        }
    }

    disableUndoRecording(undoWasDisabled);
    // Everything made here counts as read from a file: closed, not new.
    for (OdDbStub& stub : impl->m_stubs)
        if (OdDbObject* object = stub.madeObject())
            OdDbObjectAccess::markNotNew(object);
    // The database has no record of its own, so it is not among those in the loop.
    OdDbObjectAccess::markNotNew(this);
}
