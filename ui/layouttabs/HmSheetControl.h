#pragma once

// What the layout tabs, their menu and the sheet dialogs share: the one
// request form they send to the sheet-control command, the layouts of a
// drawing in tab order, and the name a new sheet gets.

#include "drawing/OdDbObjectId.h"

#include <QString>
#include <QStringList>

#include <vector>

class CHmDocument;
class OdDbDatabase;

namespace HmSheetControl {

OdDbDatabase* DatabaseOf(CHmDocument* document);

// Sends "_.SHEET_CONTROL" with the sub-option and its arguments to the
// document, behind two cancels; blanks inside a name stay inside it.
void Send(CHmDocument* document, const QString& subOption, const QStringList& arguments);
// Sends a menu macro ("^P_.PREVIEW", ...) to the document.
void SendMacro(CHmDocument* document, const QString& macro);

// The layouts in the order their tabs show them: the model layout first,
// then the paper layouts by tab order (0 counts as 1; a taken order goes to
// the next free one, the layout first in name order keeping it).
std::vector<OdDbObjectId> LayoutsInTabOrder(OdDbDatabase* db);
bool IsModelLayout(OdDbDatabase* db, const OdDbObjectId& layoutId);
// The stored name of the layout; empty when it cannot be opened.
QString LayoutName(const OdDbObjectId& layoutId);
// The layout the handle names in db; null when it names none (any more).
OdDbObjectId LayoutOfHandle(OdDbDatabase* db, quint64 handle);

// "Layout<n+1>" after the highest "Layout" number when that beats the highest
// "Sheet" number, else "Sheet<n+1>" (a tie goes to "Sheet").
QString NextLayoutName(const QStringList& layoutNames);
// The texts of the tabs for those names: a name of 31 characters or more is
// cut to 31 and given "...", and a text already used gets a blank appended
// until it is unique.
QStringList TabTexts(const QStringList& layoutNames);

} // namespace HmSheetControl
