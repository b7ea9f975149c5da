#pragma once

// Whether the user touched the mouse or the keyboard since a reset point:
// long operations (a regeneration of the display above all) ask it from
// time to time to stop early. The input kinds seen are bits of one flag
// word for the process, set as input arrives and cleared only by a reset;
// a question only tests bits.
//
// Input is seen as it arrives, not when the GUI thread next takes it from
// its queue (a busy regeneration takes nothing): on an X display by a watch
// of the devices' raw input on a connection and thread of its own (see
// CHmRawInputWatch); where there is none (no X display, a server without
// XInput 2), by an application-wide event filter, which sees input only
// while the event loop runs.

#include <cstdint>
#include <memory>

// The bits of the flag word.
namespace HmInputBits {
constexpr uint32_t kMove = 1;     // the pointer moved
constexpr uint32_t kWheel = 2;    // the (vertical) wheel turned
constexpr uint32_t kMouse = 4;    // any mouse input, moves and the wheel included
constexpr uint32_t kKeyboard = 8; // any key
} // namespace HmInputBits

class CHmUIImplEventHandler
{
public:
    virtual ~CHmUIImplEventHandler() = default;
    // True when a kind asked for was seen since the last reset: mouse any
    // mouse input, wheel the wheel, move a move of the pointer, keyboard a
    // key. Changes nothing.
    virtual bool IsInputPending(bool mouse, bool wheel, bool move, bool keyboard) const = 0;
    // Forgets what was seen.
    virtual void Reset() = 0;
};

class CHmUIImplEventHandlerImpl : public CHmUIImplEventHandler
{
public:
    // A handler; the first one starts watching the input (on the calling
    // thread, which must be the GUI thread) and the last one destroyed
    // stops it. A watch that cannot be started is not reported: its bits
    // stay clear.
    static std::unique_ptr<CHmUIImplEventHandler> Install();
    ~CHmUIImplEventHandlerImpl() override;
    CHmUIImplEventHandlerImpl(const CHmUIImplEventHandlerImpl&) = delete;
    CHmUIImplEventHandlerImpl& operator=(const CHmUIImplEventHandlerImpl&) = delete;

    bool IsInputPending(bool mouse, bool wheel, bool move, bool keyboard) const override;
    void Reset() override;

private:
    CHmUIImplEventHandlerImpl();
};

// Adds input kinds (HmInputBits) to the flag word; cheap when they are all
// set already. Any thread.
void HmNoteInput(uint32_t bits);
