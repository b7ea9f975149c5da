/*
 * Builds the requests and names that the layout tabs work with. Send chains its words into a
 * result-buffer list for the command, while SendMacro passes the macro on as one text. The layout
 * queries go through OpenLayout, which turns a null or erased id and a failed opening into a null
 * pointer, so their callers get an empty name, false or a null id. NextLayoutName and TabTexts
 * work on strings alone and touch no drawing.
 */
#include "ui/layouttabs/HmSheetControl.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/HmCommandExecution.h"

#include <QSet>


namespace HmSheetControl {

OdDbDatabase* DatabaseOf(CHmDocument* document)
{
    return document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
}

void Send(CHmDocument* document, const QString& subOption, const QStringList& arguments)
{
    if (!document)
        return;
    // Each setNext call hands back the new end of the chain, while head keeps hold of the whole
    // list. For "_DELETE" and "Sheet2" the list is cancel, cancel, "_.SHEET_CONTROL", "_DELETE",
    // "Sheet2".
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtCancel);
    OdResBuf* tail = head->setNext(OdResBuf::newRb(OdResBuf::kRtCancel).get());
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(u"_.SHEET_CONTROL")).get());
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(subOption)).get());
    for (const QString& argument : arguments)
        tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtString, OdString(argument)).get());
    CHmSystemServices::CHmExpressionParserData options;
    options.ignoreWhiteSpace = true;
    OdResBufPtr result;
    ExecuteResBufList(result, true, document, &options, head.get());
}

void SendMacro(CHmDocument* document, const QString& macro)
{
    if (!document)
        return;
    OdResBufPtr result;
    ExecuteCommandList(result, false, document, nullptr, OdResBuf::kRtText, OdString(macro).c_str(), OdResBuf::kRtNone);
}

namespace {

OdDbLayoutPtr OpenLayout(const OdDbObjectId& layoutId)
{
    if (layoutId.isNull() || layoutId.isErased())
        return OdDbLayoutPtr();
    try {
        // An object of another class casts to null, so callers need to test just the pointer.
        return OdDbLayout::cast(layoutId.openObject());
    } catch (const OdError&) {
        return OdDbLayoutPtr();
    }
}

} // namespace

std::vector<OdDbObjectId> LayoutsInTabOrder(OdDbDatabase* db)
{
    return oddbLayoutsInTabOrder(db);
}

bool IsModelLayout(OdDbDatabase* db, const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OpenLayout(layoutId);
    // The model layout is recognised by the block it owns, not by its name or its place among the
    // tabs.
    return db && !layout.isNull() && layout->getBlockTableRecordId() == db->getModelSpaceId();
}

QString LayoutName(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OpenLayout(layoutId);
    return layout.isNull() ? QString() : layout->getLayoutName().qString();
}

OdDbObjectId LayoutOfHandle(OdDbDatabase* db, quint64 handle)
{
    if (!db || !handle)
        return OdDbObjectId();
    const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(handle));
    // Opening it proves that the handle still names a layout, since the object may have been
    // erased or may be of another kind.
    return OpenLayout(id).isNull() ? OdDbObjectId() : id;
}

namespace {

// The decimal number at the start of text: blanks skipped, an optional sign,
// then digits; 0 without digits. Kept within 32 bits.
int32_t LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    // The limit is applied after each digit, so even a very long number cannot overflow the 64-bit
    // value. " 12b" gives 12, "-3" gives -3.
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - '0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

} // namespace

QString NextLayoutName(const QStringList& layoutNames)
{
    int32_t layoutNumber = -1;
    int32_t sheetNumber = -1;
    for (const QString& name : layoutNames) {
        // The prefix is matched with its case, and a name such as "Layout plan" counts as number
        // 0.
        if (name.startsWith(QLatin1String("Layout")))
            layoutNumber = qMax(layoutNumber, LeadingNumber(name.mid(6)));
        else if (name.startsWith(QLatin1String("Sheet")))
            sheetNumber = qMax(sheetNumber, LeadingNumber(name.mid(5)));
    }
    // A number at the top of the range names the next one by wrapping no further.
    const auto next = [](int32_t n) { return qint64(n) + 1; };
    // "Layout1", "Layout4" and "Sheet2" give 4 against 2 and so "Layout5"; "Layout2" and "Sheet2"
    // tie and give "Sheet3".
    if (layoutNumber > sheetNumber)
        return QStringLiteral("Layout%1").arg(next(layoutNumber));
    return QStringLiteral("Sheet%1").arg(next(sheetNumber));
}

QStringList TabTexts(const QStringList& layoutNames)
{
    QStringList texts;
    QSet<QString> used;
    for (const QString& name : layoutNames) {
        // Two long names that share their first 31 characters come out alike here; the loop then
        // gives the second one blank and a third one two.
        QString text = name.size() >= 31 ? name.left(31) + QStringLiteral("...") : name;
        while (used.contains(text))
            text += QLatin1Char(' ');
        used.insert(text);
        texts.append(text);
    }
    return texts;
}

} // namespace HmSheetControl
