#pragma once

// One customization file held in memory: a collection per kind of item, the
// list of partial files and the alias index of its menu items.

#include "ui/customization/CHmUIItems.h"
#include "ui/customization/CHmUITabletMenus.h"
#include "kernel/CHmUI.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>

class QXmlStreamWriter;
class CHmSettings;
class CHmUIImpl;

// Where the customization reports what the user must know (a file that does
// not parse, a file that cannot be written). The program installs a message
// box; the default writes a warning to the log.
using CHmUIReportFunction = std::function<void(const QString& title, const QString& text)>;
void SetCHmUIReporter(CHmUIReportFunction reporter);
void CHmUIReport(const QString& title, const QString& text);

// Saves XML through a temporary file renamed over the target, so a failed
// write leaves the old file; a target that is no regular file is refused and
// one that holds the same content already is not touched. The writer
// callback writes the document element.
// With `known` (what the program wrote of the file when it read it), what
// the file holds that the program does not understand is kept.
bool CHmUISaveXml(const QString& path, const std::function<void(QXmlStreamWriter&)>& write, QString* error,
                  const QByteArray* known = nullptr);
// The document CHmUISaveXml writes.
QByteArray CHmUIXmlContent(const std::function<void(QXmlStreamWriter&)>& write);

// Limits of a customization or workspace file: the shipped files are a few
// dozen kilobytes and nest six elements deep; a submenu adds one level.
constexpr qint64 kCHmUIMaxFileBytes = 64 * 1024 * 1024;
constexpr int kCHmUIMaxNesting = 32;

// Parses an XML file; false with the message "Xml error: ..." when it cannot.
bool CHmUIParseXml(const QString& path, class QDomDocument& document, QString* error);
// Why a parsed document is not of the kind its root names (expected), naming
// the file; empty when it is.
QString CHmUIRootRefusal(const QDomDocument& document, const QString& expected, const QString& path);
// The same, reporting the message under the title.
bool CHmUIParseXmlOrReport(const QString& path, QDomDocument& document, const QString& title);

class CHmUIGroupImpl : public CHmUIGroup
{
public:
    CHmUIGroupImpl();
    CHmUIGroupImpl(const QString& name, const QString& path);
    CHmUIGroupImpl(const CHmUIGroupImpl&) = delete;
    CHmUIGroupImpl& operator=(const CHmUIGroupImpl&) = delete;
    ~CHmUIGroupImpl() override;

    const QString& GetName() const override { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QString& GetId() const override { return m_id; }
    void SetId(const QString& id) { m_id = id; }
    const QString& GetFileName() const override { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const QString& path) { m_sourcePath = path; }
    bool IsMain() const override { return m_main; }
    void SetMain(bool value) { m_main = value; }
    bool IsTransient() const override { return m_transient; }
    void SetTransient(bool value) { m_transient = value; }
    // True after a load that did not read its file completely: such a group
    // is never written over the file it came from.
    bool HasLoadFailed() const { return m_loadFailed; }
    void SetLoadFailed(bool value) { m_loadFailed = value; }
    // The manager the group belongs to; null for a group of its own (the
    // profile upgrade's). Items are made through it, so its reactors hear of
    // them, and a text menu file naming a loaded group is refused.
    CHmUIImpl* GetManager() const { return m_manager; }
    void SetManager(CHmUIImpl* manager) { m_manager = manager; }
    // The settings that keep the Tool Matrix state of the root tool bars
    // (the current profile's); null when there is none.
    CHmSettings* GetToolMatrixSettings() const;
    // Whether the manager may write the group back to its file.
    bool CanSave() const { return !m_transient && !m_loadFailed && !m_targetTaken; }

    const QStringList& GetPartialFiles() const { return m_partialFiles; }
    QStringList& PartialFiles() { return m_partialFiles; }
    void AddPartialFile(const QString& name);
    void RemovePartialFile(const QString& name);

    CHmUIItemDefinitionCollectionImpl& GetDefinitions() { return m_definitions; }
    const CHmUIItemDefinitionCollectionImpl& GetDefinitions() const { return m_definitions; }
    CHmUIMenuItemCollectionImpl& GetMenus() { return m_menus; }
    CHmUIToolbarItemCollectionImpl& GetToolbars() { return m_toolbars; }
    CHmUIMenuItemCollectionImpl& GetContextMenus() { return m_contextMenus; }
    CHmUIDoubleClickActionsCollectionImpl& GetDoubleClickActions() { return m_doubleClickActions; }
    CHmUIAcceleratorsCollectionImpl& GetAccelerators() { return m_accelerators; }
    // Mouse (0..3) and tablet (4..7) clicks: plain, Shift, Ctrl, Ctrl+Shift.
    CHmUIButtonsCollectionImpl& GetClicks(int index) { return m_clicks.at(static_cast<size_t>(index)); }
    CHmUIButtonsCollectionImpl& GetMouseClicks() { return m_clicks[0]; }
    CHmUITabletMenusCollectionImpl& GetTabletMenus() override { return m_tabletMenus; }
    CHmUITempOverrideKeysCollectionImpl& GetTempOverrideKeys() { return m_tempOverrideKeys; }
    const CHmUIDefinitionRef& GetMiddleButtonDoubleClickAction() const { return m_middleButton; }
    void SetMiddleButtonDoubleClickAction(const CHmUIDefinitionPtr& definition) { m_middleButton = definition; }

    void RegisterAlias(const QString& alias, const std::shared_ptr<CHmUIMenuItemImpl>& item);
    std::shared_ptr<CHmUIMenuItemImpl> FindMenuByAlias(const QString& name) const;

    // The next value of a kind's id counter.
    int NextCounter(CHmUIUidKind kind);

    bool ReadXml(const QDomElement& root);
    void WriteXml(QXmlStreamWriter& writer) const;
    // Reads an item element of the file format (also used by patches).
    std::shared_ptr<CHmUIMenuItemImpl> ReadMenuItem(const QDomElement& element);
    std::shared_ptr<CHmUIToolbarItemImpl> ReadToolbarItem(const QDomElement& element, bool topLevel);
    CHmUIDefinitionPtr ReadDefinition(const QDomElement& element) const;
    static void WriteMenuItem(QXmlStreamWriter& writer, const CHmUIMenuItemImpl& item);
    static void WriteToolbarItem(QXmlStreamWriter& writer, const CHmUIToolbarItemImpl& item, bool topLevel);
    static void WriteDefinition(QXmlStreamWriter& writer, const CHmUIItemDefinitionImpl& definition);

    // Writes the group as a customization file; false with a message in
    // *error when it cannot (the old file is then as it was).
    bool SaveToFile(const QString& path, QString* error = nullptr) const;
    // The file's content as SaveToFile writes it.
    QByteArray Content() const;
    // True when the group would write what it read: its file is then left as
    // it stands, with the comments and elements the group does not keep.
    bool IsUnchangedSinceLoad() const { return !m_loadedContent.isEmpty() && Content() == m_loadedContent; }
    // Notes the group as written: unchanged from now on.
    void NoteWritten() { m_loadedContent = Content(); }
    // Parses and reads a customization file; a parse error is reported and
    // marks the group as failed.
    bool LoadXmlFile(const QString& path);
    // Loads a file by its suffix (xml; the older formats are imported).
    bool LoadFile(const QString& path);

    // The main customization file's name and the profile's data folder, for
    // the ".bak" copy made when the main file is first loaded.
    static void SetMainFileIdentity(const QString& fileName, const QString& userDataFolder);
    static bool IsMainCustomizationFile(const QString& path);

    // Patch files: what this (the user's) group changed against the backup
    // of the file it came from, and applying that to a newer file's group.
    // WritePatch answers false with a message when the file cannot be written.
    bool WritePatch(const CHmUIGroupImpl& backup, const QString& path, QString* error = nullptr) const;
    bool ApplyPatchFile(const QString& path);

    // The imports of the older formats (read into this group).
    bool ImportCuiFile(const QString& path);
    bool ImportMenuFile(const QString& path);
    bool ImportPaletteFile(const QString& path);

private:
    void InitCollections();
    void ReadDefinitions(const QDomElement& section);
    void ReadMenus(const QDomElement& section, CHmUIMenuItemCollectionImpl& target);
    void ReadToolbars(const QDomElement& section);
    void ReadSimpleSections(const QDomElement& group);
    CHmUIDefinitionPtr Resolve(const QString& id) const { return m_definitions.Find(id); }

    QString m_name;
    QString m_id;
    QString m_fileName;
    QString m_sourcePath;
    bool m_main = false;
    bool m_transient = false;
    bool m_loadFailed = false;
    // What the group wrote of its file when it was loaded or last saved
    // (empty before): what it understands of the file, so that nothing it
    // wrote itself and then removed comes back as the user's.
    mutable QByteArray m_loadedContent;
    bool m_targetTaken = false; // an import whose .xml name another file holds
    CHmUIImpl* m_manager = nullptr;
    QStringList m_partialFiles;
    CHmUIItemDefinitionCollectionImpl m_definitions;
    CHmUIMenuItemCollectionImpl m_menus;
    CHmUIToolbarItemCollectionImpl m_toolbars;
    CHmUIMenuItemCollectionImpl m_contextMenus;
    CHmUIDoubleClickActionsCollectionImpl m_doubleClickActions;
    CHmUIAcceleratorsCollectionImpl m_accelerators;
    std::array<CHmUIButtonsCollectionImpl, 8> m_clicks;
    CHmUITabletMenusCollectionImpl m_tabletMenus;
    CHmUITempOverrideKeysCollectionImpl m_tempOverrideKeys;
    CHmUIDefinitionRef m_middleButton;
    std::map<QString, std::weak_ptr<CHmUIMenuItemImpl>> m_aliases;
    std::array<int, 7> m_counters {1, 1, 1, 1, 1, 1, 1};
};

// New items of the kinds the manager's reactors hear of: made through the
// group's manager, or plainly for a group without one.
CHmUIDefinitionPtr CHmUINewDefinition(const CHmUIGroupImpl* group, const QString& id = QString());
std::shared_ptr<CHmUIMenuItemImpl> CHmUINewMenuItem(const CHmUIGroupImpl* group);
std::shared_ptr<CHmUIToolbarItemImpl> CHmUINewToolbarItem(const CHmUIGroupImpl* group);
// Keys, buttons, double-click actions, tablet menus and override keys, made
// by the group's manager (plainly for a group without one).
template <class Item>
std::shared_ptr<Item> CHmUINewItem(const CHmUIGroupImpl* group);
template <>
std::shared_ptr<CHmUIAcceleratorImpl> CHmUINewItem<CHmUIAcceleratorImpl>(const CHmUIGroupImpl* group);
template <>
std::shared_ptr<CHmUIButtonImpl> CHmUINewItem<CHmUIButtonImpl>(const CHmUIGroupImpl* group);
template <>
std::shared_ptr<CHmUIDoubleClickActionImpl> CHmUINewItem<CHmUIDoubleClickActionImpl>(const CHmUIGroupImpl* group);
template <>
std::shared_ptr<CHmUITabletMenuImpl> CHmUINewItem<CHmUITabletMenuImpl>(const CHmUIGroupImpl* group);
template <>
std::shared_ptr<CHmUITempOverrideKeyImpl> CHmUINewItem<CHmUITempOverrideKeyImpl>(const CHmUIGroupImpl* group);

// The section names of the click collections, in the group's order.
extern const char* const kCHmUIClickSections[8];
