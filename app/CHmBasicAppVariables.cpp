#include "app/CHmBasicAppVariables.h"

#include "drawing/OdError.h"
#include "drawing/OdEditor.h"

namespace {

void FireWillChange(const OdString& name)
{
    if (OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get()))
        editor->FireSysVarWillChange(nullptr, name);
}

void FireChanged(const OdString& name)
{
    if (OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get()))
        editor->FireSysVarChanged(nullptr, name);
}

} // namespace

CHmBasicAppVariables::CHmBasicAppVariables()
{
    const auto number = [this](const char* name, Kind kind, OdInt32 value, OdInt32 minimum = INT32_MIN,
                               OdInt32 maximum = INT32_MAX) {
        Variable variable;
        variable.kind = kind;
        variable.number = value;
        variable.minimum = minimum;
        variable.maximum = maximum;
        m_variables[QString::fromLatin1(name)] = variable;
    };
    const auto text = [this](const char* name) { Variable variable;
        variable.kind = kText;
        m_variables[QString::fromLatin1(name)] = variable;
    };
    number("AUTONEW", kShort, 1, 0, 1);
    number("DEBUGMODE", kLong, 0);
    number("DEVOPTIONS", kLong, 0);
    number("DISPLAYOPTIONS", kLong, 0);
    number("LANGUAGE", kLong, 0, 0, 20);
    number("RASTERPREVIEW", kShort, 1, 0, 1);
    number("TABMODE", kShort, 0, 0, 1);
    text("LASTATTACHFOLDER");
    text("LASTINSERTFOLDER");
    text("LASTLISPFOLDER");
    text("LASTOPENFOLDER");
    text("LASTSCRIPTFOLDER");
    text("LASTSHAPEFOLDER");
    text("SAVENAME");
}

OdResBufPtr CHmBasicAppVariables::GetValue(const OdString& name) const
{
    auto found = m_variables.find(name.qString().toUpper());
    if (found == m_variables.end())
        return OdResBufPtr();
    const Variable& variable = found->second;
    switch (variable.kind) {
    case kShort: return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(variable.number));
    case kLong: return OdResBuf::newRb(OdResBuf::kRtInt32, variable.number);
    case kText: return OdResBuf::newRb(OdResBuf::kRtString, variable.text);
    }
    return OdResBufPtr();
}

void CHmBasicAppVariables::SetValue(const OdString& name, const OdResBuf* value)
{
    auto found = m_variables.find(name.qString().toUpper());
    if (found == m_variables.end() || !value)
        throw OdError_InvalidSysvarValue(name);
    Variable& variable = found->second;
    const bool isText = value->valueKind() == OdResBuf::kString;
    if ((variable.kind == kText) != isText)
        throw OdError_InvalidSysvarValue(name);
    if (variable.kind == kText) {
        const OdString text = value->getString();
        if (text == variable.text)
            return;
        FireWillChange(name);
        variable.text = text;
        FireChanged(name);
        return;
    }
    const OdInt64 number = value->getInt64();
    if (number < variable.minimum || number > variable.maximum)
        throw OdError_InvalidSysvarValue(name);
    if (number == variable.number)
        return;
    FireWillChange(name);
    variable.number = OdInt32(number);
    FireChanged(name);
}
