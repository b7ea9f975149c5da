#pragma once

// Tablet menus: grids of command definitions laid over a digitizing tablet,
// one command per cell, and the collection a group holds them in (the
// section "tablet_menus" of its file).

#include "ui/customization/CHmUIItems.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>
#include <vector>

class QXmlStreamWriter;

class CHmUITabletMenuImpl : public CHmUIItemBase, public CHmUITabletMenu
{
public:
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::TabletMenu;
    // The most cells a grid holds. Neither count may pass it on its own
    // either: a grid of no columns and two billion rows would be written as
    // two billion rows.
    static constexpr int kMaxCells = 32766;
    static bool CanHold(qint64 rows, qint64 columns);

    int GetRowCount() const override { return m_rowCount; }
    bool SetRowCount(int count) override;
    int GetColumnCount() const override { return m_columnCount; }
    bool SetColumnCount(int count) override;
    std::shared_ptr<CHmUIItemDefinition> GetItem(int row, int column) const override
    {
        return GetDefinitionAt(row, column);
    }
    // Refuses a definition the manager did not make.
    bool SetItem(int row, int column, const std::shared_ptr<CHmUIItemDefinition>& definition) override;
    QString GetName() const override;
    bool IsObsolete() const override { return m_obsolete; }
    void SetObsolete(bool value) override { m_obsolete = value; }
    bool IsTransient() const override { return m_transient; }
    // A group of another implementation leaves the menu without group.
    void SetGroup(CHmUIGroup* group) override;
    const QString& GetUid() const override { return m_uid; }
    void SetUid(const QString& uid) override { m_uid = uid; }

    // The cells as the program's own definitions.
    CHmUIDefinitionPtr GetDefinitionAt(int row, int column) const;
    bool SetDefinitionAt(int row, int column, const CHmUIDefinitionPtr& definition);
    // What a cell names in the file: its definition's id, or the id the
    // file gave that names no definition of the group (kept, so that a
    // reference is not lost by reading and writing the file); empty for an
    // empty cell and outside the grid.
    QString GetReferenceAt(int row, int column) const;

    // Reads a tablet "menu" element: the counts, the cells row by row (cells
    // the file leaves out are empty; elements beyond the counts are no part
    // of the grid) and the obsolete flag. False, the menu left without
    // cells, when the counts are no grid the menu can hold: a count that is
    // no number, negative, or past kMaxCells cells.
    bool ReadXml(const QDomElement& element, CHmUIGroupImpl& group);
    // The element "menu": the whole grid, every cell written.
    void WriteXml(QXmlStreamWriter& writer) const;
    // Fills the menu from a .cui "TabletMenu" element: its "TabletMenuItem"s
    // fill the grid row by row; cells past them are empty. False, as
    // ReadXml, for counts the menu cannot hold.
    bool ImportCui(const QDomElement& element, CHmUIGroupImpl& group);

    // Every cell is emptied; the grid keeps its size.
    void OnRemoved(bool groupOwned) override;

private:
    struct Cell
    {
        CHmUIDefinitionRef definition;
        QString reference; // the id of a definition not found
    };
    using Row = std::vector<Cell>;
    const Cell* CellAt(int row, int column) const;
    void SetCell(int row, int column, const CHmUIDefinitionPtr& definition, const QString& reference);
    void Resize(int rows, int columns);

    int m_rowCount = 0;
    int m_columnCount = 0;
    std::vector<Row> m_rows;
};

class CHmUITabletMenusCollectionImpl : public CHmUITabletMenusCollection
{
public:
    using Ptr = std::shared_ptr<CHmUITabletMenuImpl>;

    CHmUITabletMenusCollectionImpl() = default;
    CHmUITabletMenusCollectionImpl(const CHmUITabletMenusCollectionImpl&) = delete;
    CHmUITabletMenusCollectionImpl& operator=(const CHmUITabletMenusCollectionImpl&) = delete;

    // A menu another manager made (or none) is refused, as is one already
    // held: held twice, taking one out would empty the other's cells.
    bool Add(const std::shared_ptr<CHmUITabletMenu>& menu) override;
    bool Add(const Ptr& menu);
    bool Remove(const CHmUITabletMenu* menu) override;
    int GetCount() const override { return int(m_menus.size()); }
    std::shared_ptr<CHmUITabletMenu> GetAt(int index) const override;
    void SetGroup(CHmUIGroup* group) override;
    QString GetUidPrefix() const override { return QStringLiteral("TMI"); }

    const std::vector<Ptr>& Items() const { return m_menus; }
    Ptr FindByUid(const QString& uid) const;
    // A menu without uid gets a new one no menu held has.
    void EnsureUid(CHmUITabletMenuImpl& menu);
    // "TMI_" and the group's tablet-menu counter (advanced), or a new
    // identifier for a collection without group.
    QString CreateUniqueUid();

    // Reads the "menu" children of the section. A menu that is obsolete or
    // that no grid can hold is not taken in; its element is kept as it
    // stands, in its place among the others, and written back with them.
    bool ReadXml(const QDomElement& section, CHmUIGroupImpl& group);
    // The menus held, in order, with the elements kept in their places.
    bool WriteXml(QXmlStreamWriter& writer) const;
    // Reads the "TabletMenu" children of a .cui "TabletMenuRoot"; a menu
    // whose grid cannot be held is kept as an element of this file's format.
    bool ImportCui(const QDomElement& root, CHmUIGroupImpl& group);

private:
    // Keeps a menu element not taken in, after what is held and kept so far.
    void Keep(const QDomElement& element);
    // Hands a menu not taken in back to the manager.
    void Drop(Ptr& menu, CHmUIGroupImpl& group);

    std::vector<Ptr> m_menus;
    CHmUIGroupImpl* m_group = nullptr;
    // What is written, in order: each menu held and each element kept.
    struct Entry
    {
        Ptr menu;
        QDomElement kept;
    };
    std::vector<Entry> m_written;
    QDomDocument m_keptDocument;
};
