/*
 * Holds the one registered gate; it is not owned, and a later registration replaces it.
 */
#include "kernel/CHmORLIXQTGate.h"

namespace {
CHmORLIXQTGate* g_gate = nullptr;
}

CHmORLIXQTGate::~CHmORLIXQTGate() = default;

void SetHmORLIXQTGate(CHmORLIXQTGate* gate)
{
    g_gate = gate;
}

CHmORLIXQTGate* GetHmORLIXQTGate()
{
    return g_gate;
}
