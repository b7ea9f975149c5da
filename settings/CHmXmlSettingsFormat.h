#pragma once

// The settings file format "xml": a root element "settings" holding "group"
// elements for path segments and "setting" elements for keys, each with a
// "name"; a setting carries its variant "type" and its text "value" (byte
// arrays in Base64, lists as child settings "list_element_0", ...). Written
// UTF-8, indented by 4 spaces, attributes in the order name, type, value.
//
// A file that does not parse is reported once and never written over: the
// store that opened it sees no keys from it and keeps its own changes in
// memory until the file is mended.

#include <QSettings>

class QIODevice;

// Registers the format with QSettings (once; later calls return the same
// identifier). Must run before the first store is opened.
QSettings::Format RegisterXmlSettingsFormat();
// The registered identifier; QSettings::NativeFormat before registration.
QSettings::Format GetXmlSettingsFormat();

// Fills the map (full key path to value) from the device. False when the
// content does not parse or has no root element; the map is then untouched.
bool ReadXmlSettingsFile(QIODevice& device, QSettings::SettingsMap& map);
// Writes the map as a whole file. False only when the device is a file that
// failed to parse before (it is kept as it is) or the write fails.
bool WriteXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map);

// An empty settings file holds nothing to read (the store does not even
// hand it to the reader): the settings it held are lost. Says so once, with
// a copy kept beside it before anything is written in its place.
void ReportEmptySettingsFile(const QString& path);

// Reports once per run that the settings file cannot be used (it is no
// regular file, or a link to something else) and is left as it is.
void ReportUnusableSettingsFile(const QString& path, const QString& reason);

// True while the file (absolute path) is known not to parse.
bool IsUnreadableSettingsFile(const QString& path);
