#pragma once

// A drawing's named history stacks, made with the drawing and freed with it.
// The stacks of the command modules ("VERTEXMARKER", "LASTDIM", "AUTOSAVE")
// are registered by those modules through SetHistory.

#include "kernel/CHmDatabaseHistory.h"

#include <map>
#include <memory>

class OdDbDatabase;

class CHmDatabaseHistoryImpl : public CHmDatabaseHistory
{
public:
    // Registers the stacks every drawing has: "VERTEXMARKER", "CCS",
    // "REFEDIT", "REFEDITUNDO", "FINDFILEDATA", "LASTDIM" and "AUTOSAVE".
    explicit CHmDatabaseHistoryImpl(OdDbDatabase* database);
    ~CHmDatabaseHistoryImpl() override;

    CHmHistoryStack* GetHistory(const CHmString& name) override;
    void SetHistory(const CHmString& name, std::unique_ptr<CHmHistoryStack> stack) override;

    OdDbDatabase* GetDatabase() const { return m_database; }

private:
    std::map<CHmString, std::unique_ptr<CHmHistoryStack>> m_stacks;
    OdDbDatabase* m_database;
};
