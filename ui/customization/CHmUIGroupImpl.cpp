/*
 * Turns a customization XML tree into a group's menus, tool bars, shortcuts, clicks and
 * definitions, and writes them back. LoadFile picks a reader by file suffix; XML files pass the
 * parse, nesting and root checks before ReadXml fills the collections. Definitions are read first,
 * because the other sections look up their references while they are read. SaveToFile and Content
 * run the same WriteXml, so the attribute names used for reading and writing must stay in step.
 * Tool Matrix placing lives in the profile settings instead of the XML. The reporter and the main
 * file identity are shared by the whole process.
 */
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include "drawing/OdResBuf.h"
#include "kernel/CHmSettings.h"
#include "drawing/HmUserFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QXmlStreamWriter>
#include <QtDebug>

// The position in this table is also the index into m_clicks for reading and writing. WriteXml
// puts the first four sections before the tablet menus and the last four after them, so a
// reordering would move clicks into another section.
const char* const kCHmUIClickSections[8] = {
    "mouse_clicks",  "mouse_shift_clicks",  "mouse_ctrl_clicks",  "mouse_ctrl_shift_clicks",
    "tablet_clicks", "tablet_shift_clicks", "tablet_ctrl_clicks", "tablet_ctrl_shift_clicks"};

namespace {

CHmUIReportFunction& Reporter()
{
    // A local static is created on first use, so a reporter can be set or called during static
    // initialization elsewhere.
    static CHmUIReportFunction reporter;
    return reporter;
}

// Both strings are empty until SetMainFileIdentity runs, and IsMainCustomizationFile accepts no
// file while either of them is.
struct MainFileIdentity
{
    QString fileName;
    QString userDataFolder;
};

MainFileIdentity& Identity()
{
    static MainFileIdentity identity;
    return identity;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmUIGroupImpl", text);
}

// The first element of a name anywhere below an element.
QDomElement FirstBelow(const QDomElement& parent, const QString& name)
{
    // Without a match, item(0) is a null node and the result a null element. Its attributes read
    // as empty and its child loops do not run, so an absent section is read like an empty one.
    return parent.elementsByTagName(name).item(0).toElement();
}

int ToInt(const QString& text, int fallback = 0)
{
    // The whole text has to be a number: "12" gives 12, while an empty text or "12px" gives the
    // fallback. A missing attribute therefore reads as the fallback too.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

bool IsObsolete(const QDomElement& element)
{
    // A missing attribute is an empty string here, so an element counts as current unless it says
    // "true" in some letter case.
    return element.attribute(QStringLiteral("obsolete")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

const char* Bool(bool value)
{
    return value ? "true" : "false";
}

// Written only when set, which matches IsObsolete taking a missing attribute as false. The stream
// writer accepts attributes only directly after a start tag, so this has to run before any child
// element is written.
void WriteObsolete(QXmlStreamWriter& writer, const CHmUIItemBase& item)
{
    if (item.IsObsolete())
        writer.writeAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
}

QString NewUid()
{
    // The text form includes the braces, as in "{xxxxxxxx-...}".
    return QUuid::createUuid().toString();
}

// The profile settings group that places a root tool bar in the Tool Matrix;
// empty for a uid that cannot name one group.
CHmString ToolMatrixGroup(const QString& uid)
{
    // The slash already separates the levels of the group path, so a uid with a separator would
    // reach into another group. A plain uid such as TTB_3 gives
    // "preferences_matrixtoolbar/toolbars/TTB_3".
    if (uid.isEmpty() || uid.contains(QLatin1Char('/')) || uid.contains(QLatin1Char('\\')))
        return CHmString();
    return CHmString(QStringLiteral("preferences_matrixtoolbar/toolbars/") + uid);
}

// The shipped customization names the tool bars that a new profile shows in
// the Tool Matrix ("matrix_default_index", their place). The profile takes
// each of them once; after that the user's placing holds, also a tool bar
// taken out.
void SeedToolMatrixState(CHmSettings* settings, const QDomElement& element, const QString& uid)
{
    // Tool bars without the attribute yield an empty text here; toInt then leaves number false and
    // nothing is seeded.
    const QString index = element.attribute(QStringLiteral("matrix_default_index"));
    const CHmString group = settings ? ToolMatrixGroup(uid) : CHmString();
    const CHmString seeded(QStringLiteral("preferences_matrixtoolbar/seeded"));
    bool number = false;
    const int place = index.toInt(&number);
    // The group is also empty when settings is null, so testing it first keeps the Contains call
    // at the end from running on a null pointer.
    if (group.isEmpty() || !number || place < 0 || settings->Contains(seeded, CHmString(uid)))
        return;
    // The mark is stored before the test for an existing group. A tool bar the user has placed
    // already is thus marked as well, and taking it out later does not bring the default back.
    settings->SetValue(seeded, CHmString(uid), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(1)));
    if (settings->GroupExists(group))
        return;
    // Storing these values creates the group, which is what ReadToolMatrixState takes as
    // membership. A matrix_default_index of "2" leaves the bar expanded at place 2.
    settings->SetValue(group, CHmString(QStringLiteral("expanded")), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(1)));
    settings->SetValue(group, CHmString(QStringLiteral("index")), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(place)));
}

void ReadToolMatrixState(CHmSettings* settings, CHmUIToolbarItemImpl& item)
{
    const CHmString group = settings ? ToolMatrixGroup(item.GetUid()) : CHmString();
    // The existence of the group is the membership flag; the values in it only tell how the tool
    // bar is shown.
    item.toolMatrix = !group.isEmpty() && settings->GroupExists(group);
    // Outside the Tool Matrix the bar counts as expanded, and toolMatrixIndex keeps the value it
    // had.
    if (!item.toolMatrix) {
        item.expanded = true;
        return;
    }
    const auto value = [settings, &group](const char* key) {
        OdResBufPtr buffer = settings->GetValue(group, CHmString(QLatin1String(key)), CHmSettings::kInt32);
        // A value missing from an existing group reads as 0, which means collapsed for "expanded"
        // and the first place for "index".
        return buffer.isNull() ? 0 : int(buffer->getInt32());
    };
    item.expanded = value("expanded") != 0;
    item.toolMatrixIndex = value("index");
}

// Stores a root tool bar's Tool Matrix state in the profile, or removes it
// for a tool bar that is not in the Tool Matrix. The item is left as it is.
void WriteToolMatrixState(const CHmUIToolbarItemImpl& item)
{
    // An item whose group is gone has a null owner (see Disown); there is no profile to write to
    // then, and the function returns below.
    const CHmUIGroupImpl* owner = item.GetGroup();
    CHmSettings* settings = owner ? owner->GetToolMatrixSettings() : nullptr;
    const CHmString group = ToolMatrixGroup(item.GetUid());
    if (!settings || group.isEmpty())
        return;
    // Membership is read back from the group's existence, so leaving the Tool Matrix has to remove
    // the entry; storing a zero would still count as being in it.
    if (!item.toolMatrix) {
        settings->RemoveKey(group, CHmString());
        return;
    }
    // The place comes from the manager at the time of writing, not from item.toolMatrixIndex,
    // which ReadToolMatrixState filled from the profile at load time.
    const int index = owner->GetManager()->GetToolMatrixIndex(item.GetUid());
    settings->SetValue(group, CHmString(QStringLiteral("expanded")),
                       OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(item.expanded ? 1 : 0)));
    settings->SetValue(group, CHmString(QStringLiteral("index")), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(index)));
}

} // namespace

// Replaces the reporter for the whole process. Passing an empty function goes back to the log
// output in CHmUIReport.
void SetCHmUIReporter(CHmUIReportFunction reporter)
{
    Reporter() = std::move(reporter);
}

void CHmUIReport(const QString& title, const QString& text)
{
    // Calling an empty std::function throws, so the test is needed until a reporter is set; up to
    // then messages go to the Qt log.
    if (Reporter())
        Reporter()(title, text);
    else
        qWarning().noquote() << title << ':' << text;
}

// Builds the complete document in memory, so a failure while writing cannot leave half a file on
// disk. An empty result means the writer met an error, and CHmUISaveXml treats it as a refusal.
QByteArray CHmUIXmlContent(const std::function<void(QXmlStreamWriter&)>& write)
{
    QByteArray content;
    // The buffer writes straight into content through the pointer, so content has to be declared
    // first and outlive it.
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    write(writer);
    writer.writeEndDocument();
    return writer.hasError() ? QByteArray() : content;
}

// Serializes, merges with the file on disk, creates the folder and only then saves; a failure in
// an earlier step leaves the file untouched. The text in error is optional, the return value is
// not: false means nothing was saved.
bool CHmUISaveXml(const QString& path, const std::function<void(QXmlStreamWriter&)>& write, QString* error,
                  const QByteArray* known)
{
    QByteArray content = CHmUIXmlContent(write);
    QByteArray previous;
    // The merge needs three things: the caller's last known own content, a new document, and a
    // readable file at the path. On a first save there is no such file, so the new content goes
    // out as it is and the failed read is not an error.
    if (known && !content.isEmpty() && HmUserFile::Read(path, kCHmUIMaxFileBytes, previous))
        content = HmUserFile::KeepForeignXml(content, previous, *known);
    // Tested after the merge, so an empty result from either the writer or the merge stops here
    // and does not empty the file.
    if (content.isEmpty()) {
        if (error)
            *error = Tr("Cannot write %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder exists already, so only a real failure is reported.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = Tr("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // A file that holds this content already is left untouched.
    return HmUserFile::Save(path, content, error) != HmUserFile::Saved::kRefused;
}

// Three different failures end here: the file cannot be read, it is nested too deep, or it is not
// well-formed. The first two pass on the message they got; only the third reaches the line and
// column text at the end.
bool CHmUIParseXml(const QString& path, QDomDocument& document, QString* error)
{
    QByteArray content;
    QString message;
    int line = 0;
    int column = 0;
    // Bounded before a tree is built: a file nested thousands deep would
    // take minutes to parse, and be written back many times its size.
    if (HmUserFile::Read(path, kCHmUIMaxFileBytes, content, &message)) {
        message = HmUserFile::XmlNestingRefusal(content, kCHmUIMaxNesting, path);
        if (!message.isEmpty()) {
            if (error)
                *error = message;
            return false;
        }
        message = Tr("cannot open the file");
        // The second argument turns on namespace processing. On failure the parser fills message,
        // line and column, which the error text below uses.
        if (document.setContent(content, true, &message, &line, &column))
            return true;
    } else {
        if (error)
            *error = message;
        return false;
    }
    if (error)
        *error = Tr("Xml error: %1, line = %2, column = %3 \nwhile loading %4")
                     .arg(message)
                     .arg(line)
                     .arg(column)
                     .arg(QDir::toNativeSeparators(path));
    return false;
}

// An empty result means the root is accepted. The comparison is exact, so "UI" is refused where
// "ui" is expected.
QString CHmUIRootRefusal(const QDomDocument& document, const QString& expected, const QString& path)
{
    const QString found = document.documentElement().tagName();
    if (found == expected)
        return QString();
    // The three texts go into one arg call, which replaces the markers in a single pass. A path
    // that itself contains "%2" therefore stays as it is.
    return Tr("The file %1 holds a \"%2\" element where \"%3\" belongs. It is not read, and it is left as it is.")
        .arg(QDir::toNativeSeparators(path), found, expected);
}

bool CHmUIParseXmlOrReport(const QString& path, QDomDocument& document, const QString& title)
{
    QString error;
    if (CHmUIParseXml(path, document, &error))
        return true;
    CHmUIReport(title, error);
    return false;
}

// ---- construction ---------------------------------------------------------------------------

CHmUIGroupImpl::CHmUIGroupImpl() : m_id(NewUid())
{
    InitCollections();
}

// The random id holds only until ReadXml replaces it with the one from the file. Both paths start
// out equal, and LoadFile moves them together when it converts an older format.
CHmUIGroupImpl::CHmUIGroupImpl(const QString& name, const QString& path)
    : m_name(name), m_id(NewUid()), m_fileName(path), m_sourcePath(path)
{
    InitCollections();
}

namespace {

// Items someone else still holds must not point at the group that is gone.
template <class Item>
void Disown(const CHmUIItemList<Item>& items, const CHmUIGroupImpl* group)
{
    // Walks the tree depth first and ends at empty sub lists. Only items that still name this
    // group are cleared, so one that was handed to another group keeps its new owner.
    for (const auto& item : items.Items()) {
        if (item->GetGroup() == group)
            item->SetGroup(nullptr);
        Disown(item->GetSubItems(), group);
        // A sub list keeps a group pointer of its own besides that of its item, so it needs
        // clearing separately.
        if (item->GetSubItems().GetGroup() == group)
            item->GetSubItems().SetGroup(nullptr, false);
    }
}

} // namespace

// The member lists still exist while the body runs, which lets it reach their items before the
// shared pointers are released. Definitions form a flat list and get a plain loop; the three item
// trees go through Disown.
CHmUIGroupImpl::~CHmUIGroupImpl()
{
    for (const CHmUIDefinitionPtr& definition : m_definitions.Items())
        if (definition->GetGroup() == this)
            definition->SetGroup(nullptr);
    Disown(m_menus, this);
    Disown(m_contextMenus, this);
    Disown(m_toolbars, this);
}

// Both constructors run this, so the lists know their group before ReadXml or an importer adds the
// first item.
void CHmUIGroupImpl::InitCollections()
{
    m_definitions.SetGroup(this);
    m_menus.SetGroup(this, true);
    m_toolbars.SetGroup(this, true);
    // Root context menus read without "UID" keep an empty one.
    m_contextMenus.SetGroup(this, false);
    m_doubleClickActions.SetGroup(this, true);
    m_accelerators.SetGroup(this, true);
    for (CHmUIButtonsCollectionImpl& clicks : m_clicks)
        clicks.SetGroup(this, true);
    m_tabletMenus.SetGroup(this);
    m_tempOverrideKeys.SetGroup(this, true);
}

int CHmUIGroupImpl::NextCounter(CHmUIUidKind kind)
{
    // Returns the value before the increment, and each kind counts on its own. The counters know
    // nothing of uids read from a file, which is why CHmUINextGeneratedUid asks whether a
    // candidate is taken.
    return m_counters.at(static_cast<size_t>(kind))++;
}

// Skips taken names and uses up the counter as it goes. With the counter for MB at 0 and MB_0 and
// MB_1 taken, it returns MB_2 and the counter stands at 3. The loop ends only when used returns
// false for some candidate.
QString CHmUINextGeneratedUid(CHmUIGroupImpl* group, CHmUIUidKind kind,
                              const std::function<bool(const QString&)>& used)
{
    // Indexed by the numeric value of CHmUIUidKind, so the order must follow that enumeration, and
    // a new kind needs its prefix here.
    static const char* const prefixes[] = {"PMI", "TTB", "MB", "TOK", "MA", "TMI", "DCA"};
    const QString prefix = QLatin1String(prefixes[static_cast<int>(kind)]);
    for (;;) {
        const QString candidate = prefix + QLatin1Char('_') + QString::number(group->NextCounter(kind));
        if (!used(candidate))
            return candidate;
    }
}

// Names are compared exactly, so the same file written with another letter case or path counts as
// a different entry.
void CHmUIGroupImpl::AddPartialFile(const QString& name)
{
    if (!m_partialFiles.contains(name))
        m_partialFiles.append(name);
}

void CHmUIGroupImpl::RemovePartialFile(const QString& name)
{
    m_partialFiles.removeOne(name);
}

void CHmUIGroupImpl::RegisterAlias(const QString& alias, const std::shared_ptr<CHmUIMenuItemImpl>& item)
{
    // An alias registered twice leads to the item registered last. The map does not keep the item
    // alive; FindMenuByAlias has to lock the entry.
    m_aliases[alias] = item;
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUIGroupImpl::FindMenuByAlias(const QString& name) const
{
    // Keeps what follows the last dot: "GROUP.POP1" gives "POP1". Without a dot lastIndexOf
    // returns -1, so the cut starts at 0 and the whole name is used; "GROUP." leaves nothing and
    // finds no menu.
    const QString alias = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    if (alias.isEmpty())
        return nullptr;
    const auto found = m_aliases.find(alias);
    // The entry can outlast its menu item; lock then yields a null pointer, the same answer as for
    // an unknown alias.
    return found == m_aliases.end() ? nullptr : found->second.lock();
}

// ---- reading --------------------------------------------------------------------------------

bool CHmUIGroupImpl::ReadXml(const QDomElement& root)
{
    const QDomElement partials = FirstBelow(root, QStringLiteral("partial_file_list"));
    for (QDomElement file = partials.firstChildElement(QStringLiteral("partial_file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("partial_file")))
        m_partialFiles.append(file.attribute(QStringLiteral("file_name")));

    const QDomElement group = FirstBelow(root, QStringLiteral("group"));
    m_name = group.attribute(QStringLiteral("name"));
    // Has to be set before the tool bars are read, because ReadToolbarItem builds their object
    // names from it.
    m_id = group.attribute(QStringLiteral("id"));
    // A document without a group still counts as read: it may hold nothing but the list of partial
    // files.
    if (group.isNull())
        return true;
    // Must come before the other sections. Their references are resolved as each item is read, and
    // a tool bar reference that finds no definition is taken for a linked tool bar.
    ReadDefinitions(FirstBelow(group, QStringLiteral("definitions")));
    ReadMenus(FirstBelow(group, QStringLiteral("menus")), m_menus);
    ReadToolbars(FirstBelow(group, QStringLiteral("toolbars")));
    ReadMenus(FirstBelow(group, QStringLiteral("context_menus")), m_contextMenus);
    ReadSimpleSections(group);
    const QDomElement middle = FirstBelow(group, QStringLiteral("middle_button_double_click_action"));
    m_middleButton = Resolve(middle.attribute(QStringLiteral("id")));
    return true;
}

CHmUIDefinitionPtr CHmUIGroupImpl::ReadDefinition(const QDomElement& element) const
{
    auto definition = CHmUINewDefinition(this, element.attribute(QStringLiteral("id")));
    definition->SetName(element.attribute(QStringLiteral("name")));
    definition->SetCommand(element.attribute(QStringLiteral("command")));
    // The spelling "iconRecource" belongs to the file format: WriteDefinition uses the same one,
    // and correcting it on one side would lose the value. It is set before the two icons because
    // both pass it on.
    definition->SetIconResource(element.attribute(QStringLiteral("iconRecource")));
    definition->SetIcon(element.attribute(QStringLiteral("iconName")), definition->GetIconResource());
    definition->SetSmallIcon(element.attribute(QStringLiteral("smallIconName")), definition->GetIconResource());
    definition->SetDescription(element.attribute(QStringLiteral("description")));
    definition->SetObsolete(IsObsolete(element));
    return definition;
}

void CHmUIGroupImpl::ReadDefinitions(const QDomElement& section)
{
    const QDomNodeList elements = section.elementsByTagName(QStringLiteral("definition"));
    for (int i = 0; i < elements.count(); ++i) {
        CHmUIDefinitionPtr definition = ReadDefinition(elements.item(i).toElement());
        // An obsolete definition is dropped here and never enters the list the other items are
        // resolved against.
        if (!definition->IsObsolete())
            m_definitions.Add(definition);
    }
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUIGroupImpl::ReadMenuItem(const QDomElement& element)
{
    auto item = CHmUINewMenuItem(this);
    item->OnAddedTo(this);
    item->SetUid(element.attribute(QStringLiteral("UID")));
    item->SetName(element.attribute(QStringLiteral("name")));
    const QString reference = element.attribute(QStringLiteral("definition_ref"));
    // The item gets the text along with the lookup result, and WriteMenuItem writes the text form
    // back.
    item->SetDefinitionReference(reference, Resolve(reference));
    // A missing type reads as 0, and WriteMenuItem leaves the attribute out for 0, so the two
    // agree.
    item->SetType(ToInt(element.attribute(QStringLiteral("type"))));
    // Looks at direct children only. FirstBelow would search the whole subtree and could give this
    // item the aliases of one of its submenus.
    const QDomElement aliases = element.firstChildElement(QStringLiteral("aliases"));
    for (QDomElement alias = aliases.firstChildElement(QStringLiteral("alias")); !alias.isNull();
         alias = alias.nextSiblingElement(QStringLiteral("alias"))) {
        const QString text = alias.attribute(QStringLiteral("Alias"));
        item->AddAlias(text);
        // An empty alias stays on the item but is not registered, since FindMenuByAlias refuses
        // empty names.
        if (!text.isEmpty())
            RegisterAlias(text, item);
    }
    item->SetObsolete(IsObsolete(element));
    // Calls itself once per menu level; for trees from CHmUIParseXml the nesting limit there
    // bounds the depth. An obsolete child is left out together with everything below it.
    for (QDomElement child = element.firstChildElement(QStringLiteral("menu")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("menu"))) {
        std::shared_ptr<CHmUIMenuItemImpl> sub = ReadMenuItem(child);
        if (!sub->IsObsolete())
            item->GetSubItems().Append(sub);
    }
    return item;
}

void CHmUIGroupImpl::ReadMenus(const QDomElement& section, CHmUIMenuItemCollectionImpl& target)
{
    for (QDomElement element = section.firstChildElement(QStringLiteral("menu")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("menu"))) {
        std::shared_ptr<CHmUIMenuItemImpl> item = ReadMenuItem(element);
        if (!item->IsObsolete())
            target.Append(item);
    }
}

std::shared_ptr<CHmUIToolbarItemImpl> CHmUIGroupImpl::ReadToolbarItem(const QDomElement& element, bool topLevel)
{
    auto item = CHmUINewToolbarItem(this);
    item->OnAddedTo(this);
    item->SetUid(element.attribute(QStringLiteral("UID")));
    item->SetName(element.attribute(QStringLiteral("name")));
    const QString reference = element.attribute(QStringLiteral("definition_ref"));
    // The same attribute holds either a definition id or a linked tool bar, and only the lookup
    // tells which. WriteToolbarItem reverses the choice.
    if (CHmUIDefinitionPtr definition = Resolve(reference))
        item->SetDefinition(definition);
    else
        item->SetLinkedToolbar(reference);
    // Unlike for menus, a missing type leaves the value the new item came with.
    if (element.hasAttribute(QStringLiteral("type")))
        item->SetType(ToInt(element.attribute(QStringLiteral("type"))));
    if (topLevel) {
        // The two flags have opposite defaults: without the attributes a tool bar is off but
        // movable. Both comparisons are exact, so "True" does not switch it on and "False" does
        // not fix it in place.
        item->onByDefault = element.attribute(QStringLiteral("on_by_default")) == QLatin1String("true");
        item->movable = element.attribute(QStringLiteral("movable")) != QLatin1String("false");
        const int orientation = ToInt(element.attribute(QStringLiteral("orientation")));
        // A missing, unreadable or zero orientation keeps the item's own default.
        if (orientation != 0)
            item->orientation = orientation;
        item->defX = ToInt(element.attribute(QStringLiteral("def_x_location")));
        item->defY = ToInt(element.attribute(QStringLiteral("def_y_location")));
        item->rows = ToInt(element.attribute(QStringLiteral("rows")));
        item->dockRow = ToInt(element.attribute(QStringLiteral("dock_row")));
        item->dockColumn = ToInt(element.attribute(QStringLiteral("dock_column")));
        // The group id in front keeps tool bars with equal uids in different groups apart: id "G1"
        // and uid "TTB_4" give "G1_TTB_4".
        item->SetObjectName(m_id + QLatin1Char('_') + item->GetUid());
        // Seeding comes before reading, so a new profile shows the shipped placing in this very
        // load. Both functions accept null settings.
        SeedToolMatrixState(GetToolMatrixSettings(), element, item->GetUid());
        ReadToolMatrixState(GetToolMatrixSettings(), *item);
    }
    item->SetObsolete(IsObsolete(element));
    for (QDomElement child = element.firstChildElement(QStringLiteral("toolbar")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("toolbar"))) {
        std::shared_ptr<CHmUIToolbarItemImpl> button = ReadToolbarItem(child, false);
        if (!button->IsObsolete())
            item->GetSubItems().Append(button);
    }
    return item;
}

void CHmUIGroupImpl::ReadToolbars(const QDomElement& section)
{
    for (QDomElement element = section.firstChildElement(QStringLiteral("toolbar")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("toolbar"))) {
        std::shared_ptr<CHmUIToolbarItemImpl> item = ReadToolbarItem(element, true);
        if (!item->IsObsolete())
            m_toolbars.Append(item);
    }
}

namespace {

// Reads the items of one simple section: common fields, then the kind's own.
template <class Item, class Fill>
void ReadItems(const QDomElement& section, const QString& tag, CHmUIItemList<Item>& target, const char* uidAttribute,
               CHmUIGroupImpl& group, Fill fill)
{
    // Visits only direct children with the given tag. The uid attribute is a parameter because XML
    // names are case-sensitive and the sections differ between "uid" and "UID".
    for (QDomElement element = section.firstChildElement(tag); !element.isNull();
         element = element.nextSiblingElement(tag)) {
        auto item = CHmUINewItem<Item>(&group);
        item->OnAddedTo(&group);
        item->SetUid(element.attribute(QLatin1String(uidAttribute)));
        item->SetName(element.attribute(QStringLiteral("name")));
        const QString reference = element.attribute(QStringLiteral("definition_ref"));
        item->SetDefinitionReference(reference, group.GetDefinitions().Find(reference));
        // Runs after the common fields are set and before the item joins the list, so the kind's
        // own fields are complete once it is in target.
        fill(*item, element);
        item->SetObsolete(IsObsolete(element));
        if (!item->IsObsolete())
            target.Append(item);
    }
}

} // namespace

void CHmUIGroupImpl::ReadSimpleSections(const QDomElement& group)
{
    ReadItems(FirstBelow(group, QStringLiteral("double_click_actions")), QStringLiteral("action"),
              m_doubleClickActions, "uid", *this, [](CHmUIDoubleClickActionImpl& item, const QDomElement& element) {
                  item.className = element.attribute(QStringLiteral("class"));
              });
    ReadItems(FirstBelow(group, QStringLiteral("shortcut_keys")), QStringLiteral("shortcut"), m_accelerators, "uid",
              *this, [](CHmUIAcceleratorImpl& item, const QDomElement& element) {
                  // The portable form does not depend on the platform or the language of the user
                  // interface, so a file can be moved between machines. WriteXml has to use the
                  // same format.
                  item.key = QKeySequence(element.attribute(QStringLiteral("accelerator")), QKeySequence::PortableText);
              });
    for (int i = 0; i < 8; ++i) {
        ReadItems(FirstBelow(group, QLatin1String(kCHmUIClickSections[i])), QStringLiteral("click"), m_clicks[i], "UID",
                  *this, [](CHmUIButtonImpl& item, const QDomElement& element) {
                      item.buttonNumber = ToInt(element.attribute(QStringLiteral("button_num")));
                  });
    }
    m_tabletMenus.ReadXml(FirstBelow(group, QStringLiteral("tablet_menus")), *this);
    ReadItems(FirstBelow(group, QStringLiteral("temp_override_keys")), QStringLiteral("key"), m_tempOverrideKeys,
              "uid", *this, [](CHmUITempOverrideKeyImpl& item, const QDomElement& element) {
                  item.description = element.attribute(QStringLiteral("description"));
                  // Kept as plain text, unlike the shortcut keys above, and written back without
                  // passing through a key sequence.
                  item.accelerator = element.attribute(QStringLiteral("accelerator"));
                  item.macroDown = element.attribute(QStringLiteral("macrodown"));
                  item.macroUp = element.attribute(QStringLiteral("macroup"));
              });
}

// ---- writing --------------------------------------------------------------------------------

void CHmUIGroupImpl::WriteDefinition(QXmlStreamWriter& writer, const CHmUIItemDefinitionImpl& definition)
{
    writer.writeStartElement(QStringLiteral("definition"));
    writer.writeAttribute(QStringLiteral("id"), definition.GetId());
    writer.writeAttribute(QStringLiteral("name"), definition.GetName());
    // The repeat action's command is the last command: never stored.
    writer.writeAttribute(QStringLiteral("command"),
                          definition.GetId() == QLatin1String("action_Repeat") ? QString() : definition.GetCommand());
    writer.writeAttribute(QStringLiteral("iconRecource"), definition.GetIconResource());
    writer.writeAttribute(QStringLiteral("iconName"), definition.GetIconName());
    writer.writeAttribute(QStringLiteral("smallIconName"), definition.GetSmallIconName());
    writer.writeAttribute(QStringLiteral("description"), definition.GetDescription());
    if (definition.IsObsolete())
        writer.writeAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
    writer.writeEndElement();
}

void CHmUIGroupImpl::WriteMenuItem(QXmlStreamWriter& writer, const CHmUIMenuItemImpl& item)
{
    writer.writeStartElement(QStringLiteral("menu"));
    // An empty uid is left out instead of written as an empty attribute; root context menus may
    // have none.
    if (!item.GetUid().isEmpty())
        writer.writeAttribute(QStringLiteral("UID"), item.GetUid());
    writer.writeAttribute(QStringLiteral("name"), item.GetName());
    writer.writeAttribute(QStringLiteral("definition_ref"), item.GetDefinitionReference());
    if (item.GetType() != 0)
        writer.writeAttribute(QStringLiteral("type"), QString::number(item.GetType()));
    // The last attribute of the element: once the aliases or submenus below start, the writer
    // takes no more for this one.
    WriteObsolete(writer, item);
    if (!item.GetAliases().isEmpty()) {
        writer.writeStartElement(QStringLiteral("aliases"));
        for (const QString& alias : item.GetAliases()) {
            writer.writeStartElement(QStringLiteral("alias"));
            writer.writeAttribute(QStringLiteral("Alias"), alias);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    // A transient item is skipped with its whole subtree, because the recursion never enters it.
    for (const auto& sub : item.GetSubItems().Items())
        if (!sub->IsTransient())
            WriteMenuItem(writer, *sub);
    writer.writeEndElement();
}

void CHmUIGroupImpl::WriteToolbarItem(QXmlStreamWriter& writer, const CHmUIToolbarItemImpl& item, bool topLevel)
{
    writer.writeStartElement(QStringLiteral("toolbar"));
    if (!item.GetUid().isEmpty())
        writer.writeAttribute(QStringLiteral("UID"), item.GetUid());
    writer.writeAttribute(QStringLiteral("name"), item.GetName());
    // The counterpart of the choice in ReadToolbarItem: the definition's id if there is one,
    // otherwise the linked tool bar's name.
    writer.writeAttribute(QStringLiteral("definition_ref"),
                          item.GetDefinition() ? item.GetDefinition().Id() : item.GetLinkedToolbar());
    if (item.GetType() != 0)
        writer.writeAttribute(QStringLiteral("type"), QString::number(item.GetType()));
    if (topLevel) {
        writer.writeAttribute(QStringLiteral("on_by_default"), QLatin1String(Bool(item.onByDefault)));
        writer.writeAttribute(QStringLiteral("movable"), QLatin1String(Bool(item.movable)));
        // This goes to the profile and adds nothing to the XML. Each run of WriteXml updates the
        // profile this way, also when Content only builds the bytes in memory.
        WriteToolMatrixState(item);
        writer.writeAttribute(QStringLiteral("orientation"), QString::number(item.orientation));
        writer.writeAttribute(QStringLiteral("def_x_location"), QString::number(item.defX));
        writer.writeAttribute(QStringLiteral("def_y_location"), QString::number(item.defY));
        writer.writeAttribute(QStringLiteral("rows"), QString::number(item.rows));
        writer.writeAttribute(QStringLiteral("dock_row"), QString::number(item.dockRow));
        writer.writeAttribute(QStringLiteral("dock_column"), QString::number(item.dockColumn));
    }
    WriteObsolete(writer, item);
    for (const auto& button : item.GetSubItems().Items())
        if (!button->IsTransient())
            WriteToolbarItem(writer, *button, false);
    writer.writeEndElement();
}

namespace {

template <class Item, class Fill>
void WriteItems(QXmlStreamWriter& writer, const char* section, const char* tag, const CHmUIItemList<Item>& items,
                Fill fill)
{
    // The section element is written even for an empty list. The fill function may write
    // attributes only, because WriteObsolete adds one more after it.
    writer.writeStartElement(QLatin1String(section));
    for (const auto& item : items.Items()) {
        writer.writeStartElement(QLatin1String(tag));
        fill(*item);
        WriteObsolete(writer, *item);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

void CHmUIGroupImpl::WriteXml(QXmlStreamWriter& writer) const
{
    // Expects the caller to have opened the root element, as GroupDocument does; the partial file
    // list and the group become its two children.
    writer.writeStartElement(QStringLiteral("partial_file_list"));
    for (const QString& file : m_partialFiles) {
        writer.writeStartElement(QStringLiteral("partial_file"));
        writer.writeAttribute(QStringLiteral("file_name"), file);
        writer.writeEndElement();
    }
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("group"));
    writer.writeAttribute(QStringLiteral("name"), m_name);
    writer.writeAttribute(QStringLiteral("id"), m_id);

    writer.writeStartElement(QStringLiteral("menus"));
    for (const auto& item : m_menus.Items())
        if (!item->IsTransient())
            WriteMenuItem(writer, *item);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("toolbars"));
    for (const auto& item : m_toolbars.Items())
        if (!item->IsTransient())
            WriteToolbarItem(writer, *item, true);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("context_menus"));
    for (const auto& item : m_contextMenus.Items())
        if (!item->IsTransient())
            WriteMenuItem(writer, *item);
    writer.writeEndElement();

    WriteItems(writer, "double_click_actions", "action", m_doubleClickActions,
               [&writer](const CHmUIDoubleClickActionImpl& item) {
                   writer.writeAttribute(QStringLiteral("uid"), item.GetUid());
                   writer.writeAttribute(QStringLiteral("name"), item.GetName());
                   writer.writeAttribute(QStringLiteral("class"), item.className);
                   writer.writeAttribute(QStringLiteral("definition_ref"), item.GetDefinitionReference());
               });
    WriteItems(writer, "shortcut_keys", "shortcut", m_accelerators, [&writer](const CHmUIAcceleratorImpl& item) {
        writer.writeAttribute(QStringLiteral("uid"), item.GetUid());
        writer.writeAttribute(QStringLiteral("definition_ref"), item.GetDefinitionReference());
        writer.writeAttribute(QStringLiteral("name"), item.GetName());
        writer.writeAttribute(QStringLiteral("accelerator"), item.key.toString(QKeySequence::PortableText));
    });
    // Shared by the mouse and the tablet loops below, which are apart only because the tablet
    // menus are written between them.
    const auto writeClick = [&writer](const CHmUIButtonImpl& item) {
        if (!item.GetUid().isEmpty())
            writer.writeAttribute(QStringLiteral("UID"), item.GetUid());
        writer.writeAttribute(QStringLiteral("name"), item.GetName());
        writer.writeAttribute(QStringLiteral("definition_ref"), item.GetDefinitionReference());
        writer.writeAttribute(QStringLiteral("button_num"), QString::number(item.buttonNumber));
    };
    for (int i = 0; i < 4; ++i)
        WriteItems(writer, kCHmUIClickSections[i], "click", m_clicks[static_cast<size_t>(i)], writeClick);
    writer.writeStartElement(QStringLiteral("tablet_menus"));
    m_tabletMenus.WriteXml(writer);
    writer.writeEndElement();
    for (int i = 4; i < 8; ++i)
        WriteItems(writer, kCHmUIClickSections[i], "click", m_clicks[static_cast<size_t>(i)], writeClick);
    WriteItems(writer, "temp_override_keys", "key", m_tempOverrideKeys, [&writer](const CHmUITempOverrideKeyImpl& item) {
        writer.writeAttribute(QStringLiteral("uid"), item.GetUid());
        writer.writeAttribute(QStringLiteral("name"), item.GetName());
        writer.writeAttribute(QStringLiteral("description"), item.description);
        writer.writeAttribute(QStringLiteral("accelerator"), item.accelerator);
        writer.writeAttribute(QStringLiteral("macrodown"), item.macroDown);
        writer.writeAttribute(QStringLiteral("macroup"), item.macroUp);
    });
    writer.writeStartElement(QStringLiteral("middle_button_double_click_action"));
    writer.writeAttribute(QStringLiteral("id"), m_middleButton.Id());
    writer.writeEndElement();

    // Written last although ReadXml needs them first. That works because reading looks sections up
    // by name in a finished tree; a streaming reader would meet the references before the
    // definitions.
    writer.writeStartElement(QStringLiteral("definitions"));
    for (const CHmUIDefinitionPtr& definition : m_definitions.Items())
        if (!definition->IsTransient())
            WriteDefinition(writer, *definition);
    writer.writeEndElement();

    writer.writeEndElement(); // group
}

// ---- files ----------------------------------------------------------------------------------

namespace {

std::function<void(QXmlStreamWriter&)> GroupDocument(const CHmUIGroupImpl& group)
{
    // Captures the group by reference, so the returned function must not outlive it. Both callers
    // use it up within their own call.
    return [&group](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("ui"));
        group.WriteXml(writer);
        writer.writeEndElement();
    };
}

} // namespace

// Const towards the group's items, but it may still replace m_loadedContent, the record of what
// the group last knew to be in its own file.
bool CHmUIGroupImpl::SaveToFile(const QString& path, QString* error) const
{
    if (!CHmUISaveXml(path, GroupDocument(*this), error, &m_loadedContent))
        return false;
    // The group's own file (its source, saved back as .xml) now holds what
    // the group wrote; a copy written elsewhere leaves that alone.
    const QFileInfo source(GetSourcePath());
    // With a source of "/p/main.cui" the group's own file is "/p/main.xml". A save to
    // "/p/copy.xml" does not match, so the next save to the own file is still merged against the
    // older record.
    if (QFileInfo(path).absoluteFilePath()
        == source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".xml"))
        m_loadedContent = Content();
    return true;
}

QByteArray CHmUIGroupImpl::Content() const
{
    return CHmUIXmlContent(GroupDocument(*this));
}

// Holds for every group in the process and has to be set before a load, because LoadXmlFile asks
// it whether to make a backup.
void CHmUIGroupImpl::SetMainFileIdentity(const QString& fileName, const QString& userDataFolder)
{
    Identity() = {fileName, userDataFolder};
}

bool CHmUIGroupImpl::IsMainCustomizationFile(const QString& path)
{
    const MainFileIdentity& identity = Identity();
    if (identity.fileName.isEmpty() || identity.userDataFolder.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.fileName().compare(identity.fileName, Qt::CaseInsensitive) != 0)
        return false;
    // Canonical paths resolve links and "..", so two spellings of one folder compare equal. A
    // folder that does not exist gives an empty string.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(identity.userDataFolder).canonicalFilePath();
    // Without the test for an empty root, a missing data folder would match: the prefix would
    // shrink to "/" and fit any path that starts with one. The added slash keeps "/u/data2" from
    // passing as a folder below "/u/data".
    return !root.isEmpty() && (folder == root || folder.startsWith(root + QLatin1Char('/')));
}

// Each failure sets m_loadFailed besides returning false, so the group remembers it after the
// call. The root is checked before ReadXml, so a file of another kind changes none of the
// collections.
bool CHmUIGroupImpl::LoadXmlFile(const QString& path)
{
    QDomDocument document;
    if (!CHmUIParseXmlOrReport(path, document, Tr("Loading customization file"))) {
        m_loadFailed = true;
        return false;
    }
    // Another kind of file is kept from being written over with a group.
    const QString refusal = CHmUIRootRefusal(document, QStringLiteral("ui"), path);
    if (!refusal.isEmpty()) {
        CHmUIReport(Tr("Loading customization file"), refusal);
        m_loadFailed = true;
        return false;
    }
    const bool read = ReadXml(document.documentElement());
    if (!read)
        m_loadFailed = true;
    // The backup comes after a successful read, so a file that cannot be parsed never becomes the
    // backup. An existing .bak is not replaced, so later loads leave the first copy in place.
    if (read && IsMainCustomizationFile(path)) {
        const QFileInfo info(path);
        const QString backup = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bak");
        if (!QFileInfo::exists(backup))
            HmUserFile::Copy(path, backup);
    }
    return read;
}

bool CHmUIGroupImpl::LoadFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing file leaves the paths and m_loadFailed as they were, which sets it apart from a
    // file that exists but cannot be read.
    if (!info.exists())
        return false;
    m_sourcePath = path;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xml")) {
        if (!LoadXmlFile(path))
            return false;
        // Records what the group itself would write, not the bytes of the file. CHmUISaveXml later
        // hands this to KeepForeignXml together with the file's content at that time.
        m_loadedContent = Content();
        return true;
    }
    // The older formats are read once and kept as a customization file of
    // the file's complete base name beside it.
    const QString converted = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml");
    // Both paths move to the converted name before the import starts, so later saves go to the XML
    // file and not to the old format. "old.v2.mnu" becomes "old.v2.xml", since only the last
    // suffix is cut.
    m_fileName = converted;
    m_sourcePath = converted;
    bool imported = false;
    if (suffix == QLatin1String("cui"))
        imported = ImportCuiFile(path);
    else if (suffix == QLatin1String("mnu") || suffix == QLatin1String("mns"))
        imported = ImportMenuFile(path);
    else if (suffix == QLatin1String("mnp"))
        imported = ImportPaletteFile(path);
    // Also reached for a suffix that none of the branches knows, because imported then keeps its
    // initial false.
    if (!imported) {
        m_loadFailed = true;
        return false;
    }
    // Never over an existing customization file.
    if (QFileInfo::exists(converted)) {
        // The import still counts as loaded: the items are in memory, only the file beside the
        // source is not written, and the flag records why.
        m_targetTaken = true;
        return true;
    }
    QString error;
    // A failed save is reported but does not fail the load, since the imported items are usable
    // without the converted file.
    if (!SaveToFile(converted, &error))
        CHmUIReport(Tr("Loading customization file"), error);
    else
        m_loadedContent = Content();
    return true;
}
