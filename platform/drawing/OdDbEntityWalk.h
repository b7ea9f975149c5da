#pragma once

// Every entity of a drawing: those of each block (model and paper space
// included), and the attributes of each block reference right after it.

#include <functional>

class OdDbDatabase;
class OdDbEntity;

void odDbForEachEntity(OdDbDatabase& database, const std::function<void(const OdDbEntity&)>& visit);
