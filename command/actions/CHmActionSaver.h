#pragma once

// The part of an action record that the action-macro file holds: one
// "action" element per record, and the binary form of the result items the
// records keep (Base64 in the file).
//
// Serialized item: Qt's data stream at its default version, big-endian: the
// 32-bit type code, then the value: a 64-bit real for 5001, 5004 and 5008, a
// data-stream string (UTF-16) for 5005, three reals for 5009, a 32-bit
// integer for 5010 and 5011, a 16-bit integer for 5003, the 64-bit handle for
// an object (5006 and the object-id codes 330 to 369); nothing for the
// value-less codes -5005, -5002, -5001 and 5000. Any other value is not
// written: the save is refused rather than losing it.

#include "drawing/OdResBuf.h"
#include "kernel/CHmString.h"

#include <QByteArray>
#include <QDomElement>

class CHmActionSaver
{
public:
    virtual ~CHmActionSaver();

    // Fills the element; false, with a message in problem, when the record
    // holds a value the file cannot keep.
    virtual bool SaveXml(QDomElement& element, CHmString& problem) const = 0;
    // Fills the record from the element; missing numbers read as 0, missing
    // texts as empty.
    virtual void LoadXml(const QDomElement& element) = 0;

    // False when the item's value has no form in the file. A null item is
    // written as nothing (empty bytes).
    static bool SerializeResultItem(const OdResBuf* item, QByteArray& bytes);
    // The item, or null for bytes that hold no item with a value form or a
    // value-less code.
    static OdResBufPtr DeserializeResultItem(const QByteArray& bytes);

    // A serialized item in an attribute, and back.
    static QString ToBase64(const QByteArray& bytes);
    static QByteArray FromBase64(const QString& text);
};
