/*
 * Keeps a drawing's history stacks in a map that owns them, filled with the standard set by the
 * constructor and changed later through SetHistory. GetHistory lends out a pointer, and an unknown
 * name gives null.
 */
#include "document/CHmDatabaseHistoryImpl.h"

#include "document/CHmHistoryStacks.h"

CHmDatabaseHistoryImpl::CHmDatabaseHistoryImpl(OdDbDatabase* database) : m_database(database)
{
    SetHistory(CHmString(QStringLiteral("VERTEXMARKER")), std::make_unique<CHmPLineVertexHistory>(database));
    SetHistory(CHmString(QStringLiteral("CCS")), std::make_unique<CHmUCSHistory>(database));
    SetHistory(CHmString(QStringLiteral("REFEDIT")), std::make_unique<CHmRefEditHistory>(database));
    SetHistory(CHmString(QStringLiteral("REFEDITUNDO")), std::make_unique<CHmRefEditHistoryForUndo>());
    SetHistory(CHmString(QStringLiteral("FINDFILEDATA")), std::make_unique<CHmFindFileDatabaseCache>());
    SetHistory(CHmString(QStringLiteral("LASTDIM")), std::make_unique<CHmDimensionHistory>(database));
    SetHistory(CHmString(QStringLiteral("AUTOSAVE")), std::make_unique<CHmAutoSaveHistory>(database));
}

CHmDatabaseHistoryImpl::~CHmDatabaseHistoryImpl()
{
    // In name order, before the database goes: the reference-edit stack
    // unregisters from it.
    for (auto& entry : m_stacks)
        entry.second.reset();
    // The loop leaves each name in place with a null stack, so a lookup made while a stack is
    // being freed still finds an intact map.
    m_stacks.clear();
}

CHmHistoryStack* CHmDatabaseHistoryImpl::GetHistory(const CHmString& name)
{
    const auto found = m_stacks.find(name);
    return found == m_stacks.end() ? nullptr : found->second.get();
}

void CHmDatabaseHistoryImpl::SetHistory(const CHmString& name, std::unique_ptr<CHmHistoryStack> stack)
{
    // A name already in use has its earlier stack freed here, so pointers GetHistory gave out for
    // it end.
    m_stacks[name] = std::move(stack);
}
