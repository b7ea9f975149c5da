/*
 * Loads a workspace, ties it to the live menus and tool bars, and writes it back when it has
 * changed. Parsing fills lists of references, each a group id and a uid; Resolve looks these up
 * and holds the items weakly; Save turns the live items back into references before writing.
 * m_loadFailed blocks saving, so a file that could not be read is not overwritten, and
 * m_loadedContent is the state that Save compares against. Records of dockable windows are read
 * and written along with the rest.
 */
#include "ui/customization/CHmUIWorkspaceImpl.h"

#include "ui/customization/CHmUIGroupImpl.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {

// Searches all descendants, not just direct children, which ReadXml needs because the saved file
// nests one workspace element inside another. When nothing matches, the result is a null element
// with empty attributes.
QDomElement FirstBelow(const QDomElement& parent, const QString& name)
{
    return parent.elementsByTagName(name).item(0).toElement();
}

// A flag is set exactly when its value is 1; a missing one is clear.
bool ReadFlag(const QDomElement& element, const QString& name)
{
    return element.attribute(name).toInt() == 1;
}

} // namespace

// ---- dockable windows -----------------------------------------------------------------------

void CHmUIDockableWindowCollectionImpl::WriteXml(QXmlStreamWriter& writer) const
{
    for (const CHmUIDockableWindowImpl& record : m_records) {
        writer.writeStartElement(QStringLiteral("window"));
        writer.writeAttribute(QStringLiteral("object_name"), record.objectName);
        writer.writeAttribute(QStringLiteral("name"), record.name);
        writer.writeAttribute(QStringLiteral("available_orientations"), QString::number(record.availableOrientations));
        writer.writeAttribute(QStringLiteral("orientation"), QString::number(record.orientation));
        writer.writeAttribute(QStringLiteral("dockable"), record.dockable ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeAttribute(QStringLiteral("visible"), record.visible ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeEndElement();
    }
}

// An absent name, orientation or set of orientations leaves the record's value alone, whereas an
// absent flag clears it.
void CHmUIDockableWindowCollectionImpl::ReadWindow(CHmUIDockableWindowImpl& record, const QDomElement& element) const
{
    if (element.hasAttribute(QStringLiteral("name")))
        record.name = element.attribute(QStringLiteral("name"));
    if (element.hasAttribute(QStringLiteral("available_orientations")))
        record.availableOrientations = element.attribute(QStringLiteral("available_orientations")).toInt();
    // A place outside the areas the palette may dock in is ignored.
    if (element.hasAttribute(QStringLiteral("orientation"))) {
        const int orientation = element.attribute(QStringLiteral("orientation")).toInt();
        // The values are bit masks, so the available orientations have to be read first. With 3
        // available, an orientation of 2 is taken, while 4 shares no bit with 3 and the old value
        // stays.
        if (orientation & record.availableOrientations)
            record.orientation = orientation;
    }
    record.dockable = ReadFlag(element, QStringLiteral("dockable"));
    record.visible = ReadFlag(element, QStringLiteral("visible"));
}

// Touches just what the change mentions: a flag missing here keeps its value, where ReadWindow
// would clear it.
void CHmUIDockableWindowCollectionImpl::ApplyChange(CHmUIDockableWindowImpl& record, const QDomElement& change)
{
    const auto has = [&change](const char* name) { return change.hasAttribute(QLatin1String(name)); };
    const auto number = [&change](const char* name) { return change.attribute(QLatin1String(name)).toInt(); };
    if (has("name"))
        record.name = change.attribute(QStringLiteral("name"));
    if (has("available_orientations"))
        record.availableOrientations = number("available_orientations");
    if (has("orientation"))
        record.orientation = number("orientation");
    if (has("dockable"))
        record.dockable = number("dockable") == 1;
    if (has("visible"))
        record.visible = number("visible") == 1;
}

// Records are appended to those already there, so a caller that wants a fresh list clears it
// first. A null element, from a file without the section, adds nothing.
bool CHmUIDockableWindowCollectionImpl::ReadXml(const QDomElement& element)
{
    for (QDomElement window = element.firstChildElement(QStringLiteral("window")); !window.isNull();
         window = window.nextSiblingElement(QStringLiteral("window"))) {
        CHmUIDockableWindowImpl record;
        record.objectName = window.attribute(QStringLiteral("object_name"));
        ReadWindow(record, window);
        m_records.push_back(record);
    }
    return true;
}

// Gives the first match if several records share the name. The pointer leads into m_records and
// must not be used once the record is gone.
CHmUIDockableWindowImpl* CHmUIDockableWindowCollectionImpl::FindByObjectName(const QString& name)
{
    for (CHmUIDockableWindowImpl& record : m_records)
        if (record.objectName == name)
            return &record;
    return nullptr;
}

// ---- workspace ------------------------------------------------------------------------------

bool CHmUIWorkspaceImpl::ReadXml(const QDomElement& element)
{
    m_name = FirstBelow(element, QStringLiteral("name")).attribute(QStringLiteral("workspace_name"));
    m_description = FirstBelow(element, QStringLiteral("description")).attribute(QStringLiteral("description"));
    const QDomElement status = FirstBelow(element, QStringLiteral("status_bar_visible"));
    // Unlike the window flags, a missing value means visible, and so does any number other than 0.
    // Text that is no number converts to 0 and hides the bar.
    m_statusBarVisible = !status.hasAttribute(QStringLiteral("status_bar_visible"))
                         || status.attribute(QStringLiteral("status_bar_visible")).toInt() != 0;
    const QDomElement menus = FirstBelow(element, QStringLiteral("root_menu_items"));
    // References are appended here and for the tool bars below, which is why LoadInstead empties
    // both lists before it parses another file.
    for (QDomElement menu = menus.firstChildElement(QStringLiteral("menu")); !menu.isNull();
         menu = menu.nextSiblingElement(QStringLiteral("menu")))
        m_menuRefs.emplace_back(menu.attribute(QStringLiteral("group_id")), menu.attribute(QStringLiteral("uid")));
    const QDomElement toolbars = FirstBelow(element, QStringLiteral("root_toolbar_items"));
    for (QDomElement toolbar = toolbars.firstChildElement(QStringLiteral("toolbar")); !toolbar.isNull();
         toolbar = toolbar.nextSiblingElement(QStringLiteral("toolbar")))
        m_toolbarRefs.emplace_back(toolbar.attribute(QStringLiteral("group_id")),
                                   toolbar.attribute(QStringLiteral("uid")));
    m_windows.ReadXml(FirstBelow(element, QStringLiteral("dockable_windows")));

    // The state first read is what the profile upgrade measures changes against.
    if (!m_filePath.isEmpty() && !m_loadFailed) {
        const QFileInfo info(m_filePath);
        // Only the last suffix is replaced, and the backup sits beside the file: "main.user.xml"
        // gives "main.user.bak". An existing backup is left alone, so later loads do not move the
        // baseline.
        const QString backup = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bak");
        if (!QFileInfo::exists(backup))
            SaveToFile(backup);
    }
    return true;
}

void CHmUIWorkspaceImpl::WriteXml(QXmlStreamWriter& writer) const
{
    const auto empty = [&writer](const char* name, const char* attribute, const QString& value) {
        writer.writeStartElement(QLatin1String(name));
        writer.writeAttribute(QLatin1String(attribute), value);
        writer.writeEndElement();
    };
    writer.writeStartElement(QStringLiteral("workspace"));
    empty("name", "workspace_name", m_name);
    empty("description", "description", m_description);
    empty("status_bar_visible", "status_bar_visible", m_statusBarVisible ? QStringLiteral("1") : QStringLiteral("0"));
    // Written without content; ReadXml does not look at it.
    writer.writeEmptyElement(QStringLiteral("groups"));
    const auto references = [&writer](const char* section, const char* tag, const std::vector<Reference>& list) {
        writer.writeStartElement(QLatin1String(section));
        for (const Reference& reference : list) {
            writer.writeStartElement(QLatin1String(tag));
            writer.writeAttribute(QStringLiteral("group_id"), reference.first);
            writer.writeAttribute(QStringLiteral("uid"), reference.second);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    };
    // What is written are the stored references, not the live items, so Save has to rebuild both
    // lists before it calls for the content.
    references("root_menu_items", "menu", m_menuRefs);
    references("root_toolbar_items", "toolbar", m_toolbarRefs);
    writer.writeStartElement(QStringLiteral("dockable_windows"));
    m_windows.WriteXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

namespace {

// The function returned refers to the workspace without copying it, so it must be run while the
// workspace still exists.
std::function<void(QXmlStreamWriter&)> WorkspaceDocument(const CHmUIWorkspaceImpl& workspace)
{
    return [&workspace](QXmlStreamWriter& writer) {
        // This is the root element, and WriteXml opens a second workspace element inside it.
        // Reading copes with both levels because FirstBelow searches at any depth.
        writer.writeStartElement(QStringLiteral("workspace"));
        workspace.WriteXml(writer);
        writer.writeEndElement();
    };
}

} // namespace

bool CHmUIWorkspaceImpl::SaveToFile(const QString& path, QString* error) const
{
    // What the user added to the file that a workspace does not hold stays.
    return CHmUISaveXml(path, WorkspaceDocument(*this), error, &m_loadedContent);
}

QByteArray CHmUIWorkspaceImpl::Content() const
{
    return CHmUIXmlContent(WorkspaceDocument(*this));
}

bool CHmUIWorkspaceImpl::Parse(const QString& path, bool report)
{
    QDomDocument document;
    QString error;
    // The root is examined only once parsing has succeeded, and either failure leaves its message
    // in error for the shared branch below.
    if (!CHmUIParseXml(path, document, &error)
        || !(error = CHmUIRootRefusal(document, QStringLiteral("workspace"), path)).isEmpty()) {
        m_loadFailed = true;
        if (report)
            CHmUIReport(QCoreApplication::translate("CHmUIWorkspaceImpl", "Loading workspace"), error);
        return false;
    }
    if (!ReadXml(document.documentElement()))
        return false;
    // The comparison state is the workspace written out again, not the bytes of the file, so
    // differences in layout do not count as a change. It is taken for the workspace's own file,
    // not for one loaded in its place.
    if (path == m_filePath)
        m_loadedContent = Content();
    return true;
}

bool CHmUIWorkspaceImpl::LoadFile(const QString& path)
{
    // Set before parsing, because ReadXml derives the backup's path from it and Parse compares
    // against it.
    m_filePath = path;
    return Parse(path, false);
}

// A file that does not exist fails without setting m_loadFailed, so a later Save may still create
// it. One that exists but cannot be parsed is reported and blocks saving.
bool CHmUIWorkspaceImpl::LoadAndResolve(const GroupLookup& findGroup)
{
    if (!QFileInfo::exists(m_filePath) || !Parse(m_filePath, true))
        return false;
    Resolve(findGroup);
    return true;
}

bool CHmUIWorkspaceImpl::LoadInstead(const QString& path, const GroupLookup& findGroup)
{
    // Set up front and left set even on success: the content comes from another file, so Save must
    // not write it over m_filePath, and ReadXml makes no backup of it.
    m_loadFailed = true;
    m_menuRefs.clear();
    m_toolbarRefs.clear();
    m_windows.Records().clear();
    if (!Parse(path, true))
        return false;
    Resolve(findGroup);
    return true;
}

// A reference whose group or item is not found adds no live item. As Save rebuilds its lists from
// the live items, such a reference is no longer written afterwards.
void CHmUIWorkspaceImpl::Resolve(const GroupLookup& findGroup)
{
    m_hiddenToolbarRefs.clear();
    for (const Reference& reference : m_menuRefs)
        if (CHmUIGroupImpl* group = findGroup(reference.first))
            if (auto item = group->GetMenus().FindByUid(reference.second))
                m_rootMenus.push_back(item);
    for (const Reference& reference : m_toolbarRefs) {
        // No macro host here reports an integration: its tool bar stays hidden.
        if (reference.second.compare(QLatin1String("ID_TbVSTA"), Qt::CaseInsensitive) == 0) {
            // Set aside so that Save can write the reference back although no live item stands for
            // it.
            m_hiddenToolbarRefs.push_back(reference);
            continue;
        }
        if (CHmUIGroupImpl* group = findGroup(reference.first))
            if (auto item = group->GetToolbars().FindByUid(reference.second))
                m_rootToolbars.push_back(item);
    }
}

bool CHmUIWorkspaceImpl::Save(const GroupList& groups, QString* error)
{
    // Having nothing that may be written counts as success, so the caller sees no error.
    if (m_loadFailed || m_filePath.isEmpty())
        return true;
    const std::vector<CHmUIGroupImpl*> all = groups();
    // An item is matched by identity, not by uid alone: if two groups both use a uid, the
    // reference names the group whose lookup returns this very item. Items that have since been
    // destroyed fail to lock and drop out.
    m_menuRefs.clear();
    // Items made at run time are written nowhere, so nothing refers to them.
    for (const auto& weak : m_rootMenus)
        if (auto item = weak.lock(); item && !item->IsTransient())
            for (CHmUIGroupImpl* group : all)
                if (group->GetMenus().FindByUid(item->GetUid()) == item)
                    m_menuRefs.emplace_back(group->GetId(), item->GetUid());
    m_toolbarRefs.clear();
    for (const auto& weak : m_rootToolbars)
        if (auto item = weak.lock(); item && !item->IsTransient())
            for (CHmUIGroupImpl* group : all)
                if (group->GetToolbars().FindByUid(item->GetUid()) == item)
                    m_toolbarRefs.emplace_back(group->GetId(), item->GetUid());
    // Hidden references go after the live ones, whatever place they had in the file. This has to
    // precede Content, which writes from these lists.
    m_toolbarRefs.insert(m_toolbarRefs.end(), m_hiddenToolbarRefs.begin(), m_hiddenToolbarRefs.end());
    const QByteArray content = Content();
    // An empty m_loadedContent means there is no state to compare with, as after CopyAs, and the
    // file is then written in any case.
    if (!m_loadedContent.isEmpty() && content == m_loadedContent)
        return true;
    if (!SaveToFile(m_filePath, error))
        return false;
    // Updated only after a successful write. After a failure the old state remains, so the next
    // Save still sees the change and tries again.
    m_loadedContent = content;
    return true;
}

void CHmUIWorkspaceImpl::DeleteFile() const
{
    if (!m_filePath.isEmpty() && QFileInfo::exists(m_filePath))
        QFile::remove(m_filePath);
}

// The copy starts with the same live items, references and windows. Clearing the failure flag lets
// it be saved even if this workspace may not be, and clearing the loaded content makes its first
// Save write the file.
std::unique_ptr<CHmUIWorkspaceImpl> CHmUIWorkspaceImpl::CopyAs(const QString& name, const QString& path) const
{
    auto copy = std::make_unique<CHmUIWorkspaceImpl>(*this);
    copy->m_name = name;
    copy->m_filePath = path;
    copy->m_loadFailed = false;
    copy->m_loadedContent.clear();
    return copy;
}
