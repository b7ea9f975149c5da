// The commands of "HMCommands" that the application needs to run at all.

#include "commands/HmCommandModules.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <limits>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmCoreCommands", text);
}

// Ends the run: the event loop stops and start-up's teardown follows.
void Exit(OdEdCommandContext*)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Exit(0);
}

// Hands a script file to the active document's script engine; the command
// processing runs its lines once this command has ended.
void LoadScript(OdEdCommandContext* context)
{
    OdEdUserIO* io = context->userIO();
    if (!io)
        return;
    const OdString fileName = io->getString(OdString(Tr("Script file: ")), OdEd::kInpArbitraryText);
    CHmDocument* document = HmActiveDocument();
    CHmScriptEngine* engine = document ? document->GetHmScriptEngine() : nullptr;
    if (!engine)
        return;
    if (!engine->RunScript(CHmString(fileName)))
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(Tr("Cannot open script %1.").arg(fileName.qString()), document);
}

// ---- _SETVAR ----

void Print(const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(text, HmActiveDocument());
}

// The value as users see it.
QString Shown(const OdResBuf* value)
{
    if (!value)
        return QString();
    switch (value->valueKind()) {
    case OdResBuf::kString: return value->getString().qString();
    case OdResBuf::kDouble: return QString::number(value->getDouble(), 'g', 12);
    case OdResBuf::kPoint2d: {
        const OdGePoint2d p = value->getPoint2d();
        return QStringLiteral("%1,%2").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12);
    }
    case OdResBuf::kPoint3d:
    case OdResBuf::kVector3d: {
        const OdGePoint3d p = value->getPoint3d();
        return QStringLiteral("%1,%2,%3").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12).arg(p.z, 0, 'g', 12);
    }
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64: return QString::number(value->getInt64());
    default: return QString();
    }
}

// The typed text as a value of the same kind as the current one; null when
// it is none. Integers travel as 32-bit values, so that the variable's own
// setter judges the range instead of a narrowing here.
OdResBufPtr Typed(const OdResBuf* current, const QString& text)
{
    bool ok = false;
    switch (current->valueKind()) {
    case OdResBuf::kString: return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
    case OdResBuf::kDouble: {
        const double number = text.toDouble(&ok);
        return ok ? OdResBuf::newRb(OdResBuf::kRtDouble, number) : OdResBufPtr();
    }
    case OdResBuf::kPoint2d:
    case OdResBuf::kPoint3d:
    case OdResBuf::kVector3d: {
        const QStringList parts = text.split(QLatin1Char(','));
        double xyz[3] = {0.0, 0.0, 0.0};
        if (parts.size() < 2 || parts.size() > 3)
            return OdResBufPtr();
        for (int i = 0; i < parts.size(); ++i) {
            xyz[i] = parts[i].trimmed().toDouble(&ok);
            if (!ok)
                return OdResBufPtr();
        }
        if (current->valueKind() == OdResBuf::kPoint2d) {
            OdResBufPtr point = OdResBuf::newRb(OdResBuf::kRtPoint2d);
            point->setPoint2d(OdGePoint2d(xyz[0], xyz[1]));
            return point;
        }
        return OdResBuf::newRb(current->restype(), OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    }
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64: {
        const qlonglong number = text.toLongLong(&ok, 10);
        if (!ok || number < std::numeric_limits<OdInt32>::min() || number > std::numeric_limits<OdInt32>::max())
            return OdResBufPtr();
        return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(number));
    }
    default: return OdResBufPtr();
    }
}

// Sets a system variable of the active drawing by name, through the
// drawing library's variable dictionary, as scripts and typed input do.
void SetVar(OdEdCommandContext* context)
{
    OdEdUserIO* io = context->userIO();
    CHmDocument* document = HmActiveDocument();
    OdDbDatabasePtr database = document ? OdDbDatabase::cast(document->GetHmDatabase()) : OdDbDatabasePtr();
    if (!io || database.isNull())
        return;
    const OdString name = io->getString(OdString(Tr("Enter variable name: ")), OdEd::kInpDefault);
    OdSysVarInfoPtr info = oddbSysVarInfo(name);
    if (info.isNull() || !info->m_getFunc) {
        Print(Tr("Unknown variable name."));
        return;
    }
    OdResBufPtr current = database->getSysVar(name);
    if (info->m_mapFunc)
        info->m_mapFunc(database.get(), current.get(), OdSysVarInfo::kToUser);
    const QString upper = name.qString().toUpper();
    if (info->isReadOnly()) {
        Print(Tr("%1 = %2 (read only)").arg(upper, Shown(current.get())));
        return;
    }
    const OdString text = io->getString(
        OdString(Tr("Enter new value for %1 <%2>: ").arg(upper, Shown(current.get()))), OdEd::kInpArbitraryText);
    if (text.isEmpty())
        return;
    OdResBufPtr value = Typed(current.get(), text.qString().trimmed());
    if (value.isNull()) {
        Print(Tr("Invalid value."));
        return;
    }
    try {
        if (info->m_mapFunc)
            info->m_mapFunc(database.get(), value.get(), OdSysVarInfo::kToKept);
        database->setSysVar(name, value.get());
    } catch (const OdError& error) {
        Print(Tr("Invalid value: %1").arg(error.description().qString()));
    }
}

} // namespace

void RegisterHmCoreCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_EXIT"), OdString(u"EXIT"),
                                                        OdEdCommand::kNoDocument | OdEdCommand::kNoHistory,
                                                        &Exit)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_LOADSCRIPT"),
                                                        OdString(u"LOADSCRIPT"), OdEdCommand::kNoHistory,
                                                        &LoadScript)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_SETVAR"), OdString(u"SETVAR"),
                                                        OdEdCommand::kTransparent, &SetVar)
                          .get());
}
