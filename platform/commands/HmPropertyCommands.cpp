/*
 * Runs three command-line commands: one changes properties of selected objects, one edits the
 * layer table, one sets an application variable. The first two share ForEachOption, which hands
 * the number of the chosen keyword to a switch, so the enums and the keyword strings must keep the
 * same order. A value is asked for and checked before the objects it goes to are opened for write.
 * Layers are looked up by name in the database for each option, and the current layer is read from
 * and written to the system variable CLAYER, so nothing is cached between options.
 */
#include "commands/HmPropertyCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdCmColor.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

namespace {

// ---- values typed for properties --------------------------------------------------------------

// Millimetres to the nearest line weight; BYLAYER, BYBLOCK, DEFAULT.
std::optional<OdDb::LineWeight> ParseLineWeight(const QString& given)
{
    const QString text = given.trimmed().toUpper();
    if (text == QLatin1String("BYLAYER"))
        return OdDb::LineWeight(-1);
    if (text == QLatin1String("BYBLOCK"))
        return OdDb::LineWeight(-2);
    if (text == QLatin1String("DEFAULT"))
        return OdDb::LineWeight(-3);
    bool ok = false;
    const double millimetres = text.toDouble(&ok);
    // The upper limit is the widest weight in the table below, 211 hundredths; the 1e-9 lets 2.11
    // through whatever its rounding. Text that is no number and values outside the range give no
    // weight, which the caller reports.
    if (!ok || !std::isfinite(millimetres) || millimetres < 0.0 || millimetres > 2.11 + 1e-9)
        return std::nullopt;
    static const std::array<int, 24> weights = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    // Weights are whole hundredths of a millimetre: 0.27 becomes 27, which is 2 from 25 and 3 from
    // 30, so 25 is chosen. The strict comparison keeps the smaller weight on a tie: 0.45 lies
    // midway between 40 and 50 and gives 40.
    const double hundredths = millimetres * 100.0;
    int best = weights[0];
    for (int weight : weights)
        if (std::fabs(weight - hundredths) < std::fabs(best - hundredths))
            best = weight;
    return OdDb::LineWeight(best);
}

// ---- tables -----------------------------------------------------------------------------------

OdDbObjectId RecordId(const OdDbObjectId& tableId, const QString& name)
{
    OdDbSymbolTablePtr table = tableId.safeOpenObject();
    return table->getAt(OdString(name));
}

// Gives a null pointer when the object is no layer record, so callers test the result before they
// use it.
OdDbLayerTableRecordPtr OpenLayer(const OdDbObjectId& id)
{
    return OdDbLayerTableRecord::cast(id.openObject(OdDb::kForWrite).get());
}

QString CurrentLayer(OdDbDatabase* database)
{
    OdResBufPtr value = database->getSysVar(OdString(u"CLAYER"));
    return value ? value->getString().qString() : QString();
}

void SetCurrentLayer(OdDbDatabase* database, const QString& name)
{
    OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtString, OdString(name));
    database->setSysVar(OdString(u"CLAYER"), value.get());
}

// A valid new layer name: not empty, none of the characters names may not hold.
bool IsValidName(const QString& name)
{
    // Comma, * and ? are among the refused characters; other options read them as separator and
    // wildcards, so a name that held one could not be given there plainly.
    static const QRegularExpression forbidden(QStringLiteral("[<>/\\\\\":;?*|,=`]"));
    return !name.trimmed().isEmpty() && name.size() <= 255 && !forbidden.match(name).hasMatch();
}

// Calling this for a name that exists changes nothing and returns the record found, so Make can be
// used on an existing layer. A new record gets its name before it is added, since the table files
// records by name.
OdDbObjectId MakeLayer(OdDbDatabase* database, const QString& name)
{
    const OdDbObjectId existing = RecordId(database->getLayerTableId(), name);
    if (!existing.isNull())
        return existing;
    OdDbSymbolTablePtr layers = database->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(name));
    return layers->add(layer.get());
}

// The records whose names match one of the comma-separated wildcard patterns.
std::vector<OdDbObjectId> MatchingLayers(OdDbDatabase* database, const QString& patterns)
{
    // The converted patterns are anchored, so a pattern must fit the whole name: "wall*,door"
    // finds Wall-1 and DOOR but not DOOR2. Empty pieces are dropped, and an empty text finds no
    // layer.
    std::vector<QRegularExpression> expressions;
    for (const QString& pattern : patterns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        expressions.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                 QRegularExpression::CaseInsensitiveOption);
    std::vector<OdDbObjectId> found;
    OdDbSymbolTablePtr layers = database->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr record = it->getRecord();
        const QString name = record->getName().qString();
        for (const QRegularExpression& expression : expressions)
            if (expression.match(name).hasMatch()) {
                found.push_back(it->getRecordId());
                // One match is enough; going on would list the layer twice when two patterns fit
                // it, as "A*,*1" does for A1.
                break;
            }
    }
    return found;
}

// Asks for an option until Enter and runs each.
template <class Run>
void ForEachOption(const CHmCommandSite& site, const char* prompt, const OdString& keywords, Run run)
{
    for (;;) {
        int option = 0;
        // Enter reaches this loop as OdEdEmptyInput and ends it normally; exceptions of other
        // kinds pass through to the caller. run stands outside the try, so an empty-input
        // exception from a prompt inside an option is not taken for the end of the loop but leaves
        // the command function too.
        try {
            option = site.io->getKeyword(HmCommandText(prompt), keywords, -1);
        } catch (const OdEdEmptyInput&) {
            return;
        }
        run(option);
    }
}

// ---- _CHPROP ----------------------------------------------------------------------------------

OdDbObjectIdArray SelectForChange(const CHmCommandSite& site)
{
    // A pick-first set that is missing or empty leads on to the prompt. The ids are copied before
    // the set is cleared, because they are read from it. When the prompt yields no selection
    // either, the result is an empty array and the command ends without asking for a property.
    if (OdSelectionSetPtr first = site.io->pickfirst(); first && first->numEntities() > 0) {
        OdDbObjectIdArray ids;
        for (OdSelectionSetIteratorPtr it = first->newIterator(); !it->done(); it->next())
            ids.push_back(it->objectId());
        site.io->setPickfirst(nullptr);
        return ids;
    }
    OdDbSelectionSetPtr selection = site.io->select(HmCommandText("Select objects: "));
    return selection ? selection->objectIdArray() : OdDbObjectIdArray();
}

template <class Change>
void ChangeEach(const OdDbObjectIdArray& ids, Change change)
{
    // Objects are opened for write one after another, each released before the next. Ids that give
    // no entity are passed over without a message, so the change need not test for null.
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        if (!entity.isNull())
            change(*entity);
    }
}

// The values are places in the keyword string of ChangeProperties: LType is the third word there
// and kLinetype is 2. A new property needs its word at the same place in both halves of that
// string, before and after the underscore.
enum Property { kColor, kLayer, kLinetype, kLinetypeScale, kLineWeight, kLineWeightLong };

void ChangeProperty(const CHmCommandSite& site, const OdDbObjectIdArray& ids, int property)
{
    switch (property) {
    case kColor: {
        // The colour request of the user input: Enter keeps by layer.
        OdCmColor byLayer;
        // Index 256 stands for by layer. It is the default given to the request and also the
        // fallback when the request returns no colour.
        byLayer.setColorIndex(256);
        const std::shared_ptr<OdCmColor> color =
            site.io->getCmColor(HmCommandText("Enter new color <ByLayer>: "), OdEd::kInpDefault, &byLayer);
        const OdInt16 index = color ? color->colorIndex() : OdInt16(256);
        ChangeEach(ids, [&](OdDbEntity& entity) { entity.setColorIndex(index); });
        return;
    }
    case kLayer: {
        const QString name = site.io->getString(HmCommandText("Enter new layer name: "))
                                 .qString()
                                 .trimmed();
        if (name.isEmpty())
            return;
        // The name is resolved once, before an object is opened, so an unknown layer leaves the
        // whole selection as it was.
        const OdDbObjectId layer = RecordId(site.database->getLayerTableId(), name);
        if (layer.isNull()) {
            HmCommandPut(site.io, OdString(HmCommandText("Layer \"%1\" not found.").qString().arg(name)));
            return;
        }
        ChangeEach(ids, [&](OdDbEntity& entity) { entity.setLayer(layer); });
        return;
    }
    case kLinetype: {
        const QString name = site.io->getString(HmCommandText("Enter new linetype name <ByLayer>: "))
                                 .qString()
                                 .trimmed();
        const OdDbObjectId linetype = RecordId(site.database->getLinetypeTableId(),
                                               name.isEmpty() ? QStringLiteral("ByLayer") : name);
        if (linetype.isNull()) {
            HmCommandPut(site.io, OdString(HmCommandText("Linetype \"%1\" not found.").qString().arg(name)));
            return;
        }
        ChangeEach(ids, [&](OdDbEntity& entity) { entity.setLinetype(linetype); });
        return;
    }
    case kLinetypeScale: {
        const double scale = site.io->getReal(HmCommandText("Specify new linetype scale <1.0>: "),
                                              OdEd::kInpRefuseZero | OdEd::kInpRefuseNegative, 1.0);
        ChangeEach(ids, [&](OdDbEntity& entity) { entity.setLinetypeScale(scale); });
        return;
    }
    // Takes both kLineWeight and kLineWeightLong, the short and the long keyword. A blank answer
    // means by layer (-1) and must be caught first, because ParseLineWeight refuses empty text.
    default: {
        const QString text = site.io->getString(HmCommandText("Enter new lineweight <ByLayer>: ")).qString();
        const std::optional<OdDb::LineWeight> weight =
            text.trimmed().isEmpty() ? OdDb::LineWeight(-1) : ParseLineWeight(text);
        if (!weight) {
            HmCommandPut(site.io, HmCommandText("Invalid lineweight."));
            return;
        }
        ChangeEach(ids, [&](OdDbEntity& entity) { entity.setLineWeight(*weight); });
        return;
    }
    }
}

void ChangeProperties(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    // The objects are chosen once and serve every property asked for until Enter.
    const OdDbObjectIdArray ids = SelectForChange(site);
    if (ids.empty())
        return;
    ForEachOption(site, "Enter property to change [Color/LAyer/LType/ltScale/LWeight]: ",
                  OdString(u"Color LAyer LType ltScale LWeight LINEWEIGHT _COLOR LAYER LTYPE LTSCALE LWEIGHT "
                           u"LINEWEIGHT"),
                  [&](int property) { ChangeProperty(site, ids, property); });
}

// ---- _-LAYER ----------------------------------------------------------------------------------

enum LayerOption { kList, kMake, kSet, kNew, kOn, kOff, kLayerColor, kLtype, kFreeze, kThaw, kLock, kUnlock };

QString AskNames(const CHmCommandSite& site, const char* prompt)
{
    return site.io->getString(HmCommandText(prompt)).qString().trimmed();
}

void ListLayers(const CHmCommandSite& site)
{
    const QString current = CurrentLayer(site.database);
    OdDbSymbolTablePtr layers = site.database->getLayerTableId().safeOpenObject();
    HmCommandPut(site.io, HmCommandText("Layer name          State        Color   Linetype"));
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecord().get());
        if (layer.isNull())
            continue;
        QString linetype;
        if (OdDbSymbolTableRecordPtr type = OdDbSymbolTableRecord::cast(layer->linetypeObjectId().openObject().get()))
            linetype = type->getName().qString();
        const QString state = QStringLiteral("%1 %2 %3")
                                  .arg(layer->isOff() ? QStringLiteral("Off") : QStringLiteral("On "),
                                       layer->isFrozen() ? QStringLiteral("F") : QStringLiteral("."),
                                       layer->isLocked() ? QStringLiteral("L") : QStringLiteral("."));
        const QString name = layer->getName().qString();
        // A negative width pads on the right, so names and states line up at the left. The sign of
        // the colour index is dropped because a layer that is off can carry a negative one; the
        // state column shows that already.
        HmCommandPut(site.io, OdString(QStringLiteral("%1%2 %3 %4 %5")
                                        .arg(name == current ? QStringLiteral("*") : QStringLiteral(" "))
                                        .arg(name, -18)
                                        .arg(state, -12)
                                        .arg(std::abs(layer->colorIndex()), 7)
                                        .arg(linetype)));
    }
}

// Applies a change to every layer the patterns name; false when none matched.
template <class Change>
bool ChangeLayers(const CHmCommandSite& site, const QString& patterns, Change change)
{
    // The ids are collected before the first record is opened for write, so the walk through the
    // table has ended when the changes begin. The change is told whether its layer is the current
    // one, compared without regard to case.
    const std::vector<OdDbObjectId> ids = MatchingLayers(site.database, patterns);
    if (ids.empty()) {
        HmCommandPut(site.io, OdString(HmCommandText("No matching layer names found.").qString()));
        return false;
    }
    const QString current = CurrentLayer(site.database);
    for (const OdDbObjectId& id : ids)
        if (OdDbLayerTableRecordPtr layer = OpenLayer(id))
            change(*layer, layer->getName().qString().compare(current, Qt::CaseInsensitive) == 0);
    return true;
}

void LayerOptionRun(const CHmCommandSite& site, int option)
{
    switch (option) {
    case kList:
        ListLayers(site);
        return;
    case kMake:
    case kSet: {
        const QString name = AskNames(site, option == kMake ? "Enter name for new layer (becomes the current layer): "
                                                            : "Enter layer name to make current: ");
        if (name.isEmpty())
            return;
        // Make creates the layer if needed and then goes on as Set does, through the same lookup
        // and the same frozen test. Make on an existing frozen layer is thus refused as well.
        if (option == kMake) {
            if (!IsValidName(name)) {
                HmCommandPut(site.io, OdString(HmCommandText("Invalid layer name \"%1\".").qString().arg(name)));
                return;
            }
            MakeLayer(site.database, name);
        }
        const OdDbObjectId id = RecordId(site.database->getLayerTableId(), name);
        OdDbLayerTableRecordPtr layer = id.isNull() ? OdDbLayerTableRecordPtr() : OpenLayer(id);
        if (layer.isNull()) {
            HmCommandPut(site.io, OdString(HmCommandText("Layer \"%1\" not found.").qString().arg(name)));
            return;
        }
        if (layer->isFrozen()) {
            HmCommandPut(site.io, OdString(HmCommandText("Cannot set frozen layer \"%1\" current.").qString().arg(name)));
            return;
        }
        SetCurrentLayer(site.database, layer->getName().qString());
        return;
    }
    case kNew: {
        // Names are treated one by one, so a bad one does not stop the rest: "A,,B*,C" makes A and
        // C, skips the blank and reports B*.
        for (const QString& name : AskNames(site, "Enter name list for new layer(s): ").split(QLatin1Char(','))) {
            const QString trimmed = name.trimmed();
            if (trimmed.isEmpty())
                continue;
            if (!IsValidName(trimmed))
                HmCommandPut(site.io, OdString(HmCommandText("Invalid layer name \"%1\".").qString().arg(trimmed)));
            else
                MakeLayer(site.database, trimmed);
        }
        return;
    }
    case kLayerColor: {
        const std::shared_ptr<OdCmColor> chosen =
            site.io->getCmColor(HmCommandText("Enter color name or number (1-255): "), OdEd::kInpRefuseEmpty);
        const std::optional<OdInt16> color = chosen ? std::optional<OdInt16>(chosen->colorIndex()) : std::nullopt;
        // 0 and 256, by block and by layer, are refused here although _CHPROP can set them on
        // objects: a layer needs a colour of its own.
        if (!color || *color < 1 || *color > 255) {
            HmCommandPut(site.io, HmCommandText("Invalid color."));
            return;
        }
        ChangeLayers(site, AskNames(site, "Enter name list of layer(s) for color: "),
                     [&](OdDbLayerTableRecord& layer, bool) {
                         // A drawing can keep the off state in the sign of the colour index, so
                         // setting a positive colour could turn the layer on. The state is read
                         // first and put back afterwards.
                         const bool off = layer.isOff();
                         layer.setColorIndex(*color);
                         layer.setIsOff(off);
                     });
        return;
    }
    case kLtype: {
        const QString name = site.io->getString(HmCommandText("Enter a loaded linetype name: ")).qString().trimmed();
        const OdDbObjectId linetype = RecordId(site.database->getLinetypeTableId(), name);
        if (name.isEmpty() || linetype.isNull()) {
            HmCommandPut(site.io, OdString(HmCommandText("Linetype \"%1\" not found.").qString().arg(name)));
            return;
        }
        ChangeLayers(site, AskNames(site, "Enter name list of layer(s) for linetype: "),
                     [&](OdDbLayerTableRecord& layer, bool) { layer.setLinetypeObjectId(linetype); });
        return;
    }
    default:
        break;
    }
    static const std::array<const char*, 6> prompts = {
        "Enter name list of layer(s) to turn On: ", "Enter name list of layer(s) to turn Off: ",
        "Enter name list of layer(s) to freeze: ",  "Enter name list of layer(s) to thaw: ",
        "Enter name list of layer(s) to lock: ",    "Enter name list of layer(s) to unlock: "};
    // Maps the six remaining options to their prompts: kOn and kOff to 0 and 1, kFreeze (8) to 8 -
    // 8 + 2 = 2, and so on up to kUnlock (11) to 5. It relies on kFreeze to kUnlock being
    // consecutive and in the order of the prompts; no other option may come this far.
    const int index = option == kOn ? 0 : option == kOff ? 1 : option - kFreeze + 2;
    ChangeLayers(site, AskNames(site, prompts[size_t(index)]), [&](OdDbLayerTableRecord& layer, bool current) {
        switch (option) {
        case kOn:
            layer.setIsOff(false);
            break;
        case kOff:
            // Just the current layer is spared: with the pattern * the others are still turned
            // off.
            if (current)
                HmCommandPut(site.io, HmCommandText("Cannot turn off the current layer."));
            else
                layer.setIsOff(true);
            break;
        case kFreeze:
            if (current)
                HmCommandPut(site.io, HmCommandText("Cannot freeze the current layer."));
            else
                layer.setIsFrozen(true);
            break;
        case kThaw:
            layer.setIsFrozen(false);
            break;
        case kLock:
            layer.setIsLocked(true);
            break;
        default:
            layer.setIsLocked(false);
            break;
        }
    });
}

void Layer(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    // The twelve words stand in the order of LayerOption in both halves of the string: ? is 0 and
    // Unlock is 11.
    ForEachOption(site, "Enter an option [?/Make/Set/New/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock]: ",
                  OdString(u"? Make Set New ON OFF Color Ltype Freeze Thaw LOck Unlock _? MAKE SET NEW ON OFF COLOR "
                           u"LTYPE FREEZE THAW LOCK UNLOCK"),
                  [&](int option) { LayerOptionRun(site, option); });
}

// ---- _LOCKUI ----------------------------------------------------------------------------------

void LockUserInterface(OdEdCommandContext* context)
{
    // Works with the user input and the application variables alone and touches no drawing, which
    // is what lets it be registered with kNoDocument.
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    if (!io || !variables)
        throw OdError(eNotInitializedYet);
    const int current = variables->GetInt(OdString(u"LOCKUI"));
    const int value = io->getInt(OdString(HmCommandText("Enter new value for LOCKUI <%1>: ").qString().arg(current)),
                                 OdEd::kInpDefault, current);
    try {
        // A value the variable refuses comes back as an OdError; caught here, it becomes a message
        // and the command ends normally.
        variables->SetInt(OdString(u"LOCKUI"), value);
    } catch (const OdError&) {
        HmCommandPut(io, OdString(HmCommandText("Invalid value for LOCKUI.").qString()));
    }
}

} // namespace

void RegisterHmPropertyCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_CHPROP"), OdString(u"CHPROP"),
                                                        OdEdCommand::kUsesPickfirst, &ChangeProperties)
                          .get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_-LAYER"), OdString(u"-LAYER"), 0, &Layer).get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_LOCKUI"), OdString(u"LOCKUI"),
                                                        OdEdCommand::kTransparent | OdEdCommand::kNoDocument
                                                            | OdEdCommand::kNoUndoMarker,
                                                        &LockUserInterface)
                          .get());
}
