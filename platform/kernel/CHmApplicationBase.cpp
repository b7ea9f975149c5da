/*
 * Holds the one registered application pointer in an atomic, so a reader on another thread gets a
 * whole value.
 */
#include "kernel/CHmApplicationBase.h"

#include <atomic>

namespace {

std::atomic<CHmApplicationBase*> g_application{nullptr};

} // namespace

CHmApplicationBase::~CHmApplicationBase() = default;

CHmApplicationBase* GetHmApplication()
{
    return g_application.load();
}

void SetHmApplication(CHmApplicationBase* application)
{
    g_application.store(application);
}
