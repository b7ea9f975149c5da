#pragma once

// The reader of dialog-language (.dcl) files: tile definitions with their
// attributes and children, prototypes that other tiles build on, comments and
// @include lines. Every file sees the shipped base definitions (the OK and
// Cancel rows, errtile, the standard buttons). A file that cannot be read is
// reported with its name, line and cause; nothing in a file can make the
// reader loop or nest without bound.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// One tile with its prototypes resolved: `type` is one of the built-in kinds
// (dialog, row, button, ...), attributes hold the values as written (strings
// without their quotes), inherited ones first overridden by the tile's own.
struct CHmDclTile
{
    QString type;
    QString name; // the definition's name, for a top-level tile
    QList<QPair<QString, QString>> attributes;
    std::vector<CHmDclTile> children;
    int line = 0;

    QString Attribute(const QString& name, const QString& fallback = QString()) const;
    bool HasAttribute(const QString& name) const;
    // A true/false attribute: "true" in any letter case.
    bool Flag(const QString& name) const;
    double Number(const QString& name, double fallback) const;
    void SetAttribute(const QString& name, const QString& value);
};

struct CHmDclError
{
    QString file;
    int line = 0;
    QString cause;
    // How the command line shows it: the file, the line and the cause.
    QString Text() const;
};

// What a file defines: its tiles by name, resolved. The base definitions are
// among them unless the file redefines a name.
struct CHmDclFile
{
    QString path;
    QMap<QString, CHmDclTile> definitions;
};

namespace HmDcl {

// The built-in tile kinds.
bool IsBuiltinType(const QString& type);
// The shipped base definitions, as dialog-language text.
const QString& BaseDefinitions();

bool ReadFile(const QString& path, CHmDclFile& file, CHmDclError& error);
// The same from text; includes are looked up beside `path`.
bool ReadText(const QString& text, const QString& path, CHmDclFile& file, CHmDclError& error);

} // namespace HmDcl
