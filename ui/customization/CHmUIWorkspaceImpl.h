#pragma once

// A workspace: which root menus and tool bars of the loaded groups are shown,
// the state of the dockable palettes and whether the status bar is visible.
// It lives in a workspace file of its own.

#include "ui/customization/CHmUIItems.h"
#include "kernel/CHmUI.h"

#include <QDomElement>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QXmlStreamWriter;
class CHmUIGroupImpl;

// One palette's remembered state, tied to the palette by its object name.
struct CHmUIDockableWindowImpl
{
    QString objectName;
    QString name;
    int availableOrientations = 31;
    int orientation = 16;
    bool dockable = true;
    bool visible = true;

    bool operator==(const CHmUIDockableWindowImpl& other) const
    {
        return objectName == other.objectName && name == other.name
               && availableOrientations == other.availableOrientations && orientation == other.orientation
               && dockable == other.dockable && visible == other.visible;
    }
};

class CHmUIDockableWindowCollectionImpl
{
public:
    void WriteXml(QXmlStreamWriter& writer) const;
    bool ReadXml(const QDomElement& element);
    // One "window" element of a workspace file: a missing "dockable" or
    // "visible" is clear.
    void ReadWindow(CHmUIDockableWindowImpl& record, const QDomElement& element) const;
    // A patch's "changed" record: only the attributes it holds change.
    static void ApplyChange(CHmUIDockableWindowImpl& record, const QDomElement& change);
    CHmUIDockableWindowImpl* FindByObjectName(const QString& name);
    std::vector<CHmUIDockableWindowImpl>& Records() { return m_records; }
    const std::vector<CHmUIDockableWindowImpl>& Records() const { return m_records; }

private:
    std::vector<CHmUIDockableWindowImpl> m_records;
};

class CHmUIWorkspaceImpl : public CHmUIWorkspace
{
public:
    using Reference = std::pair<QString, QString>; // group id, uid
    // Finds a group of the manager by id (the start-up group is not searched).
    using GroupLookup = std::function<CHmUIGroupImpl*(const QString& id)>;
    using GroupList = std::function<std::vector<CHmUIGroupImpl*>()>;

    CHmUIWorkspaceImpl() = default;
    CHmUIWorkspaceImpl(const QString& name, const QString& path) : m_name(name), m_filePath(path) {}

    const QString& GetName() const override { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QString& GetDescription() const { return m_description; }
    void SetDescription(const QString& text) { m_description = text; }
    const QString& GetFilePath() const override { return m_filePath; }
    bool IsStatusBarVisible() const { return m_statusBarVisible; }
    void SetStatusBarVisible(bool value) { m_statusBarVisible = value; }
    const std::vector<Reference>& GetMenuReferences() const { return m_menuRefs; }
    const std::vector<Reference>& GetToolbarReferences() const { return m_toolbarRefs; }
    // The live root lists; the items belong to their groups.
    std::vector<std::weak_ptr<CHmUIMenuItemImpl>>& GetRootMenuItems() { return m_rootMenus; }
    std::vector<std::weak_ptr<CHmUIToolbarItemImpl>>& GetRootToolbarItems() { return m_rootToolbars; }
    CHmUIDockableWindowCollectionImpl& GetDockableWindows() { return m_windows; }
    const CHmUIDockableWindowCollectionImpl& GetDockableWindows() const { return m_windows; }
    std::vector<Reference>& MenuReferences() { return m_menuRefs; }
    std::vector<Reference>& ToolbarReferences() { return m_toolbarRefs; }
    // True after a load that could not read the file: never saved over it.
    bool HasLoadFailed() const { return m_loadFailed; }

    bool LoadFile(const QString& path);
    // Reads the workspace's own file and resolves its references; a file
    // that does not parse is reported.
    bool LoadAndResolve(const GroupLookup& findGroup);
    void Resolve(const GroupLookup& findGroup);
    // Reads another file (the shipped workspace) in place of this
    // workspace's own, which stays as it is and is never saved over.
    bool LoadInstead(const QString& path, const GroupLookup& findGroup);
    bool ReadXml(const QDomElement& element);
    void WriteXml(QXmlStreamWriter& writer) const;
    bool SaveToFile(const QString& path, QString* error = nullptr) const;
    QByteArray Content() const;
    // Brings the references up to date from the live lists and writes the
    // workspace's own file; a workspace whose load failed is not written.
    bool Save(const GroupList& groups, QString* error = nullptr);
    void DeleteFile() const;
    // The same menus, tool bars, palettes and status bar under another name
    // and file, to be written in full.
    std::unique_ptr<CHmUIWorkspaceImpl> CopyAs(const QString& name, const QString& path) const;

private:
    bool Parse(const QString& path, bool report);

    QString m_name;
    QString m_filePath;
    QString m_description;
    bool m_statusBarVisible = true;
    bool m_loadFailed = false;
    // What the workspace wrote when its file was read: a workspace that
    // would write the same leaves its file as the user keeps it.
    QByteArray m_loadedContent;
    std::vector<Reference> m_menuRefs;
    std::vector<Reference> m_toolbarRefs;
    // References to the macro host's tool bar, which stays hidden here but
    // is kept in the file for the platforms that have one.
    std::vector<Reference> m_hiddenToolbarRefs;
    std::vector<std::weak_ptr<CHmUIMenuItemImpl>> m_rootMenus;
    std::vector<std::weak_ptr<CHmUIToolbarItemImpl>> m_rootToolbars;
    CHmUIDockableWindowCollectionImpl m_windows;
};

// The workspace patch file (root "ovverides") and the carrying of a user's
// workspace and customization changes to a newer shipped file.
bool CHmUIWriteWorkspacePatch(const CHmUIWorkspaceImpl& user, const CHmUIWorkspaceImpl& older, const QString& path,
                              QString* error = nullptr);
bool CHmUIApplyWorkspacePatch(CHmUIWorkspaceImpl& workspace, const QString& path);
// The profile upgrade: measures userFile against backupFile, writes the
// patch, applies it to targetFile and saves that. A patch that cannot be
// written, or a file that does not read, leaves targetFile as it was.
bool CHmUIMigrateCustomizationFile(const QString& userFile, const QString& backupFile, const QString& patchFile,
                                   const QString& targetFile);
bool CHmUIMigrateWorkspaceFile(const QString& userFile, const QString& backupFile, const QString& patchFile,
                               const QString& targetFile);
