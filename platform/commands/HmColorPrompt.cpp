/*
 * Asks for a colour as text until the answer gives an index that the caller allows, and changes
 * the caller's colour only then.
 */
#include "commands/HmColorPrompt.h"

#include "commands/HmCommandSite.h"

#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"

void HmGetColor(OdEdUserIO& io, OdCmColor& color, const OdString& prompt, bool byLayer, bool byBlock,
                bool keepOnEnter, const OdString& keywords)
{
    const OdString shown = keepOnEnter ? OdString(HmColorText(color.colorIndex())) : OdString();
    for (;;) {
        const QString text = io.getString(prompt, keepOnEnter ? OdEd::kInpDefault : OdEd::kInpRefuseEmpty,
                                          shown, keywords)
                                 .qString()
                                 .trimmed();
        if (text.isEmpty() && keepOnEnter)
            return;
        const std::optional<OdInt16> index = HmParseColor(text);
        // 256 stands for BYLAYER and 0 for BYBLOCK. With both barred, 7 passes but 0 and 256 get
        // the same message as an unknown name.
        if (index && (byLayer || *index != 256) && (byBlock || *index != 0)) {
            color.setColorIndex(*index);
            return;
        }
        HmCommandPut(&io, HmCommandText("Invalid color."));
    }
}
