#pragma once

// The way the drawing commands reach the application's interactive services
// that they cannot link to: in-place editing of a note. The application
// registers its gate once at start-up; until then there is none and the
// commands say that the service is not available.

#include <cstdint>
#include <vector>

class CHmTracker;
class OdDbEntity;
class OdEdCommandContext;

class CHmORLIXQTGate
{
public:
    virtual ~CHmORLIXQTGate();
    // Runs the in-place note editor over the entity with the user-input
    // object of the context. The result: 5100 editing ended, 5000 it ended
    // with a pick beside the note, -5002 cancelled, -5001 failed. The
    // fourth and sixth values are reserved and not read.
    virtual int EditNote(OdEdCommandContext* context, OdDbEntity* entity, int32_t mode, int32_t value,
                         int32_t reserved, std::vector<CHmTracker*>* further, int32_t reserved2, bool flag) = 0;
};

void SetHmORLIXQTGate(CHmORLIXQTGate* gate);
CHmORLIXQTGate* GetHmORLIXQTGate();
