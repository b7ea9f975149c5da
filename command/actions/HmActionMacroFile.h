#pragma once

// The action-macro file: one XML file "<name>.am" per macro in the macro
// folder, holding the macro's name and its tree of saveable records
// (command, input, selection, property change; other kinds are left out).
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <macro name="DRAWLINE">
//       <action type="command" name="_LINE">
//           <action type="input" mode="0" return_status="5100" result="..."/>
//       </action>
//   </macro>
//
// A macro's name is also its command name and the name of its file, so it
// must stay a plain file name: names that are empty, hold a path separator,
// "..", or a control character are refused, on saving and on reading.

#include "kernel/CHmActionRecord.h"

#include <QDomElement>

// True for a name that can name a macro file inside its folder.
bool HmIsValidActionMacroName(const CHmString& name);

// The macro's file in the folder; false (path empty) for a name that is not
// valid.
bool HmActionMacroFilePath(const CHmString& folder, const CHmString& name, CHmString& path);

// Writes the macro: the folder is made when missing, the file is written
// under a temporary name and renamed over the old one only when complete.
// False, with the reason in problem, when the name is not valid, a record
// holds a value the file cannot keep, or the folder or file cannot be
// written; the old file is then left as it was.
bool HmSaveActionMacroFile(const CHmString& path, const CHmString& name, const CHmActionRecordArray& records,
                           CHmString& problem);

// The content HmSaveActionMacroFile writes for the macro. False, with the
// reason in problem, as there.
bool HmActionMacroFileContent(const CHmString& name, const CHmActionRecordArray& records, QByteArray& content,
                              CHmString& problem);

// Writes content made by HmActionMacroFileContent to path (the folder is made
// when missing) unless the file holds it already. False, with the reason in
// problem, when the file cannot be written or is no regular file.
// What the user added to the file (keepFrom, when the macro moves to a new
// file) that the program did not take in is kept; known is what the program
// made of that file when it read it.
bool HmWriteActionMacroFile(const CHmString& path, const QByteArray& content, CHmString& problem,
                            const QByteArray& known = QByteArray(), const CHmString& keepFrom = CHmString());

// Reads a macro file. False, with the reason in problem, when the file cannot
// be read or parsed, when its name is not valid, or when its actions nest
// deeper than commands can. Unknown action types and attributes are ignored.
bool HmLoadActionMacroFile(const CHmString& path, CHmString& name, CHmActionRecordArray& records,
                           CHmString& problem);

// The "action" elements of records under a parent element (the macro's root
// or a command's element), and back. Records that are not saved are skipped.
bool HmWriteActionElements(QDomElement& parent, const CHmActionRecordArray& records, CHmString& problem);
CHmActionRecordArray HmReadActionElements(const QDomElement& parent);
