#include "kernel/CHmDocumentManager.h"

CHmDocumentManagerReactor::~CHmDocumentManagerReactor() = default;
CHmDocumentManager::~CHmDocumentManager() = default;
