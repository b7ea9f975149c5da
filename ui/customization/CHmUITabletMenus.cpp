/*
 * Holds grids of command definitions and moves them between memory, the group's own XML and .cui
 * imports. A cell keeps either a definition found in the group or the bare id that found none, so
 * writing gives back what was read. The collection runs two lists side by side: m_menus is what
 * callers see, while m_written also carries, in file order, the elements of menus that were not
 * taken in. Add and Remove must change both lists together, and WriteXml walks the second one.
 */
#include "ui/customization/CHmUITabletMenus.h"

#include "drawing/OdError.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

const QString kRowsAttribute = QStringLiteral("rows_num");
const QString kColumnsAttribute = QStringLiteral("columns_num");
const QString kReferenceAttribute = QStringLiteral("definition_ref");
const QString kObsoleteAttribute = QStringLiteral("obsolete");

// A count as a file gives it: 0 when absent; false for text that is no
// decimal integer, which no grid is read from.
bool TabletCount(const QDomElement& element, const QString& attribute, qint64& count)
{
    // Blank text counts as absent. The 64-bit parse lets a count such as 3000000000 arrive intact,
    // so that CanHold refuses it instead of a narrowed value slipping through.
    const QString text = element.attribute(attribute);
    bool number = true;
    count = text.trimmed().isEmpty() ? 0 : text.toLongLong(&number);
    return number;
}

std::vector<QDomElement> TabletChildren(const QDomElement& parent, const QString& name)
{
    std::vector<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name))
        children.push_back(child);
    return children;
}

} // namespace

// ---- the menu -------------------------------------------------------------------------------

bool CHmUITabletMenuImpl::CanHold(qint64 rows, qint64 columns)
{
    // Each count is bounded before the product is taken, so the product stays near 1.07 billion at
    // most and cannot overflow. 200 rows by 163 columns (32600) fit, 200 by 164 (32800) do not; a
    // zero count is allowed.
    return rows >= 0 && columns >= 0 && rows <= kMaxCells && columns <= kMaxCells && rows * columns <= kMaxCells;
}

// Expects counts that CanHold has accepted, as nothing is checked here. Cells inside both the old
// and the new size keep their content, and new ones start empty.
void CHmUITabletMenuImpl::Resize(int rows, int columns)
{
    // Cells taken away let go of their definitions as they go.
    m_rows.resize(size_t(rows));
    // Every row is resized, the new ones included, so that each has exactly m_columnCount cells;
    // CellAt checks against the counts alone and relies on this.
    for (Row& row : m_rows)
        row.resize(size_t(columns));
    m_rowCount = rows;
    m_columnCount = columns;
}

// The limit applies to the grid as it stands, so the order of the two setters can matter: 32766
// rows are accepted while there are no columns, but asking for 2 columns after that is refused.
bool CHmUITabletMenuImpl::SetRowCount(int count)
{
    if (!CanHold(count, m_columnCount))
        return false;
    Resize(count, m_columnCount);
    return true;
}

bool CHmUITabletMenuImpl::SetColumnCount(int count)
{
    if (!CanHold(m_rowCount, count))
        return false;
    Resize(m_rowCount, count);
    return true;
}

// The pointer leads into m_rows and is good until the next Resize.
const CHmUITabletMenuImpl::Cell* CHmUITabletMenuImpl::CellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rowCount || column >= m_columnCount)
        return nullptr;
    return &m_rows[size_t(row)][size_t(column)];
}

CHmUIDefinitionPtr CHmUITabletMenuImpl::GetDefinitionAt(int row, int column) const
{
    const Cell* cell = CellAt(row, column);
    return cell ? cell->definition.ptr() : nullptr;
}

QString CHmUITabletMenuImpl::GetReferenceAt(int row, int column) const
{
    const Cell* cell = CellAt(row, column);
    if (!cell)
        return QString();
    return cell->definition ? cell->definition.Id() : cell->reference;
}

// Does no range check, so callers pass a position inside the grid. The reference is dropped as
// soon as there is a definition, which keeps the two from disagreeing about what the cell names.
void CHmUITabletMenuImpl::SetCell(int row, int column, const CHmUIDefinitionPtr& definition, const QString& reference)
{
    Cell& cell = m_rows[size_t(row)][size_t(column)];
    cell.definition = CHmUIDefinitionRef(definition);
    cell.reference = definition ? QString() : reference;
}

bool CHmUITabletMenuImpl::SetDefinitionAt(int row, int column, const CHmUIDefinitionPtr& definition)
{
    if (!CellAt(row, column))
        return false;
    SetCell(row, column, definition, QString());
    return true;
}

bool CHmUITabletMenuImpl::SetItem(int row, int column, const std::shared_ptr<CHmUIItemDefinition>& definition)
{
    // A null definition is accepted and empties the cell; a refusal is for one that is given but
    // yields no implementation object.
    const CHmUIDefinitionPtr own = CHmUIImpl::ImplOf<CHmUIItemDefinitionImpl>(definition);
    if (definition && !own)
        return false;
    return SetDefinitionAt(row, column, own);
}

// A menu has no name of its own and goes by its top left cell. The name is empty when that cell
// has no definition, even if it holds an unresolved reference, and a grid without cells throws.
QString CHmUITabletMenuImpl::GetName() const
{
    if (m_rowCount == 0 || m_columnCount == 0)
        throw OdError(eInvalidIndex);
    const CHmUIDefinitionPtr first = GetDefinitionAt(0, 0);
    return first ? first->GetName() : QString();
}

void CHmUITabletMenuImpl::SetGroup(CHmUIGroup* group)
{
    m_group = dynamic_cast<CHmUIGroupImpl*>(group);
}

// Unresolved references are cleared along with the definitions, so a menu put back after its
// removal has nothing but empty cells.
void CHmUITabletMenuImpl::OnRemoved(bool groupOwned)
{
    CHmUIItemBase::OnRemoved(groupOwned);
    for (int row = 0; row < m_rowCount; ++row)
        for (int column = 0; column < m_columnCount; ++column)
            SetCell(row, column, nullptr, QString());
}

bool CHmUITabletMenuImpl::ReadXml(const QDomElement& element, CHmUIGroupImpl& group)
{
    SetObsolete(element.attribute(kObsoleteAttribute).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    // The old grid goes before the counts are looked at, so a failed read leaves no cells behind.
    // The obsolete flag is already set by then and stays as read.
    Resize(0, 0);
    qint64 rows = 0;
    qint64 columns = 0;
    if (!TabletCount(element, kRowsAttribute, rows) || !TabletCount(element, kColumnsAttribute, columns)
        || !CanHold(rows, columns))
        return false;
    Resize(int(rows), int(columns));
    int row = 0;
    for (const QDomElement& rowElement : TabletChildren(element, QStringLiteral("row"))) {
        if (row == m_rowCount)
            break;
        int column = 0;
        for (const QDomElement& item : TabletChildren(rowElement, QStringLiteral("item"))) {
            if (column == m_columnCount)
                break;
            const QString id = item.attribute(kReferenceAttribute);
            // The id is handed over together with the lookup result: SetCell drops it when the
            // definition was found and keeps it as the cell's reference when not.
            SetCell(row, column++, group.GetDefinitions().Find(id), id);
        }
        ++row;
    }
    return true;
}

void CHmUITabletMenuImpl::WriteXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("menu"));
    writer.writeAttribute(kRowsAttribute, QString::number(m_rowCount));
    writer.writeAttribute(kColumnsAttribute, QString::number(m_columnCount));
    if (m_obsolete)
        writer.writeAttribute(kObsoleteAttribute, QStringLiteral("true"));
    for (int row = 0; row < m_rowCount; ++row) {
        writer.writeStartElement(QStringLiteral("row"));
        // A cell's position is given only by its order in the file, so empty cells get an item
        // too. Leaving one out would shift the rest of the row to the left on the next read.
        for (int column = 0; column < m_columnCount; ++column) {
            writer.writeStartElement(QStringLiteral("item"));
            writer.writeAttribute(kReferenceAttribute, GetReferenceAt(row, column));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

namespace {

// The macro id a .cui "TabletMenuItem" names.
QString TabletMacroId(const QDomElement& item)
{
    // A missing step in this chain gives a null element, whose attribute reads as an empty string,
    // so an item without a macro yields an empty id.
    return item.firstChildElement(QStringLiteral("MenuItem"))
        .firstChildElement(QStringLiteral("MacroRef"))
        .attribute(QStringLiteral("MenuMacroID"));
}

} // namespace

// Unlike ReadXml, a missing or blank count is refused here, because the empty text does not
// convert to a number.
bool CHmUITabletMenuImpl::ImportCui(const QDomElement& element, CHmUIGroupImpl& group)
{
    Resize(0, 0);
    bool rowsNumber = false;
    bool columnsNumber = false;
    const qint64 rows = element.attribute(QStringLiteral("Rows")).toLongLong(&rowsNumber);
    const qint64 columns = element.attribute(QStringLiteral("Columns")).toLongLong(&columnsNumber);
    if (!rowsNumber || !columnsNumber || !CanHold(rows, columns))
        return false;
    Resize(int(rows), int(columns));
    // Filled row by row: the k-th item is the cell (k / columns, k % columns).
    int k = 0;
    for (const QDomElement& item : TabletChildren(element, QStringLiteral("TabletMenuItem"))) {
        // Also guards the division below: with no columns the product is 0 and the loop ends
        // before k is divided. With 4 columns, item 6 lands in row 1, column 2.
        if (k == m_rowCount * m_columnCount)
            break;
        const QString id = TabletMacroId(item);
        SetCell(k / m_columnCount, k % m_columnCount, group.GetDefinitions().Find(id), id);
        ++k;
    }
    return true;
}

// ---- the collection -------------------------------------------------------------------------

bool CHmUITabletMenusCollectionImpl::Add(const std::shared_ptr<CHmUITabletMenu>& menu)
{
    return Add(CHmUIImpl::ImplOf<CHmUITabletMenuImpl>(menu));
}

// The checks come first, so a refused menu is left untouched. A menu that already has a uid or a
// group keeps it.
bool CHmUITabletMenusCollectionImpl::Add(const Ptr& menu)
{
    if (!menu)
        return false;
    for (const Ptr& held : m_menus)
        if (held == menu)
            return false;
    EnsureUid(*menu);
    if (!menu->GetGroup() && m_group)
        menu->SetGroup(m_group);
    m_menus.push_back(menu);
    // Each held menu gets exactly one entry here, which Remove counts on when it erases the entry
    // it finds without testing for the end.
    m_written.push_back({menu, QDomElement()});
    return true;
}

bool CHmUITabletMenusCollectionImpl::Remove(const CHmUITabletMenu* menu)
{
    for (auto it = m_menus.begin(); it != m_menus.end(); ++it) {
        if (static_cast<const CHmUITabletMenu*>(it->get()) != menu)
            continue;
        // Holds the menu through the two erasures, after which the lists no longer keep it alive
        // for the calls below.
        Ptr taken = *it;
        m_menus.erase(it);
        m_written.erase(std::find_if(m_written.begin(), m_written.end(),
                                     [&taken](const Entry& entry) { return entry.menu == taken; }));
        taken->OnRemoved(m_group != nullptr);
        // The caller's hold keeps the menu.
        CHmUIDeleteItem<CHmUITabletMenuImpl>(m_group, taken);
        return true;
    }
    return false;
}

std::shared_ptr<CHmUITabletMenu> CHmUITabletMenusCollectionImpl::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        throw OdError(eInvalidIndex);
    return m_menus[size_t(index)];
}

// The group, or none for one of another implementation, is passed on to every menu held, replacing
// whatever group it had.
void CHmUITabletMenusCollectionImpl::SetGroup(CHmUIGroup* group)
{
    m_group = dynamic_cast<CHmUIGroupImpl*>(group);
    for (const Ptr& menu : m_menus)
        menu->SetGroup(m_group);
}

CHmUITabletMenusCollectionImpl::Ptr CHmUITabletMenusCollectionImpl::FindByUid(const QString& uid) const
{
    for (const Ptr& menu : m_menus)
        if (menu->GetUid() == uid)
            return menu;
    return nullptr;
}

// Numbers are drawn until one is free: if "TMI_3" is held and the counter gives 3, the next number
// is tried. Each try advances the group's counter.
void CHmUITabletMenusCollectionImpl::EnsureUid(CHmUITabletMenuImpl& menu)
{
    if (!menu.GetUid().isEmpty())
        return;
    QString uid;
    do
        uid = CreateUniqueUid();
    while (FindByUid(uid));
    menu.SetUid(uid);
}

QString CHmUITabletMenusCollectionImpl::CreateUniqueUid()
{
    if (!m_group)
        return CHmUIImpl::NewUid();
    return GetUidPrefix() + QLatin1Char('_') + QString::number(m_group->NextCounter(CHmUIUidKind::TabletMenu));
}

void CHmUITabletMenusCollectionImpl::Keep(const QDomElement& element)
{
    // The deep copy belongs to m_keptDocument, so it does not depend on the document being read.
    // The null menu is what marks the entry as a kept element for WriteXml.
    m_written.push_back({nullptr, m_keptDocument.importNode(element, true).toElement()});
}

void CHmUITabletMenusCollectionImpl::Drop(Ptr& menu, CHmUIGroupImpl& group)
{
    CHmUIDeleteItem<CHmUITabletMenuImpl>(&group, menu);
}

bool CHmUITabletMenusCollectionImpl::ReadXml(const QDomElement& section, CHmUIGroupImpl& group)
{
    for (const QDomElement& element : TabletChildren(section, QStringLiteral("menu"))) {
        Ptr menu = CHmUINewItem<CHmUITabletMenuImpl>(&group);
        menu->SetGroup(&group);
        // Add comes last in the chain, so an unreadable or obsolete menu never enters the lists.
        // Such a menu is not a failure of the section, and reading goes on with the next one.
        if (!menu->ReadXml(element, group) || menu->IsObsolete() || !Add(menu)) {
            Keep(element);
            Drop(menu, group);
        }
    }
    return true;
}

namespace {

// A menu element kept as the file had it. What the program writes of it is
// what it writes of every menu (the counts, the obsolete flag, the rows'
// items and their references), each only where the file has it; the rest
// (other attributes and elements, text, comments) the save keeps from the
// file as it keeps what it does not understand anywhere in it.
void WriteKeptMenu(QXmlStreamWriter& writer, const QDomElement& menu)
{
    writer.writeStartElement(QStringLiteral("menu"));
    for (const QString& name : {kRowsAttribute, kColumnsAttribute, kObsoleteAttribute})
        if (menu.hasAttribute(name))
            writer.writeAttribute(name, menu.attribute(name));
    for (const QDomElement& row : TabletChildren(menu, QStringLiteral("row"))) {
        writer.writeStartElement(QStringLiteral("row"));
        for (const QDomElement& item : TabletChildren(row, QStringLiteral("item"))) {
            writer.writeStartElement(QStringLiteral("item"));
            if (item.hasAttribute(kReferenceAttribute))
                writer.writeAttribute(kReferenceAttribute, item.attribute(kReferenceAttribute));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

bool CHmUITabletMenusCollectionImpl::WriteXml(QXmlStreamWriter& writer) const
{
    // For a file with menu A, an obsolete B and then C, the entries are A, the element of B, and
    // C. The order survives the save although GetCount gives 2. Menus marked transient are passed
    // over.
    for (const Entry& entry : m_written) {
        if (!entry.menu)
            WriteKeptMenu(writer, entry.kept);
        else if (!entry.menu->IsTransient())
            entry.menu->WriteXml(writer);
    }
    return true;
}

bool CHmUITabletMenusCollectionImpl::ImportCui(const QDomElement& root, CHmUIGroupImpl& group)
{
    bool imported = true;
    for (const QDomElement& element : TabletChildren(root, QStringLiteral("TabletMenu"))) {
        Ptr menu = CHmUINewItem<CHmUITabletMenuImpl>(&group);
        imported = menu->ImportCui(element, group);
        if (imported && Add(menu))
            continue;
        if (!imported) {
            // The grid in this file's own form, its items row by row as far
            // as the columns say, so that the menu is not lost with the import.
            QDomElement kept = m_keptDocument.createElement(QStringLiteral("menu"));
            // The counts are copied as text, since they may be no numbers at all.
            kept.setAttribute(kRowsAttribute, element.attribute(QStringLiteral("Rows")));
            kept.setAttribute(kColumnsAttribute, element.attribute(QStringLiteral("Columns")));
            // Text that is no number converts to 0 and, like a negative count, is replaced by the
            // largest value, so that k % columns is 0 for the first item alone and all items share
            // one row. It also keeps the remainder from dividing by zero.
            qint64 columns = element.attribute(QStringLiteral("Columns")).toLongLong();
            if (columns < 1)
                columns = std::numeric_limits<qint64>::max();
            QDomElement row;
            qint64 k = 0;
            for (const QDomElement& item : TabletChildren(element, QStringLiteral("TabletMenuItem"))) {
                // With 3 columns a new row starts at items 0, 3 and 6, so 7 items make rows of 3,
                // 3 and 1.
                if (k++ % columns == 0)
                    row = kept.appendChild(m_keptDocument.createElement(QStringLiteral("row"))).toElement();
                QDomElement cell = m_keptDocument.createElement(QStringLiteral("item"));
                cell.setAttribute(kReferenceAttribute, TabletMacroId(item));
                row.appendChild(cell);
            }
            Keep(kept);
        }
        // Reached just by menus that were not taken in, as a successful Add continues the loop
        // above.
        Drop(menu, group);
    }
    return imported;
}
