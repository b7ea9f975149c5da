// The base definitions every dialog file sees: the standard buttons, the
// OK/Cancel rows and the error tile.

#include "CHmDclReader.h"

namespace HmDcl {

// The text is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const QString& BaseDefinitions()
{
    // The keys "accept" and "cancel" are those on which CHmDclDialog::Fire ends a dialog with 1 or
    // 0 when the tile has no action, so renaming them here would break that.
    static const QString text = QStringLiteral(R"(
ok_button : button { label = "OK"; key = "accept"; is_default = true; fixed_width = true; width = 10; }
cancel_button : button { label = "Cancel"; key = "cancel"; is_cancel = true; fixed_width = true; width = 10; }
help_button : button { label = "&Help"; key = "help"; is_help = true; fixed_width = true; width = 10; }
retirement_button : button { fixed_width = true; width = 10; }
default_button : button { is_default = true; }
errtile : text { key = "error"; label = ""; is_error_tile = true; }
ok_only : row { fixed_width = true; alignment = centered; ok_button; }
ok_cancel : row { fixed_width = true; alignment = centered; ok_button; cancel_button; }
ok_cancel_help : row { fixed_width = true; alignment = centered; ok_button; cancel_button; help_button; }
ok_cancel_help_errtile : column { ok_cancel_help; errtile; }
)");
    return text;
}

} // namespace HmDcl
