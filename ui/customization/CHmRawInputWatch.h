#pragma once

// The input of an X display as its devices give it (XInput 2 raw events),
// read on a connection and a thread of its own: it is seen while the GUI
// thread is busy and reads nothing from its queue. Raw events are for the
// whole display, so each is counted only when it is meant for the program's
// windows, as far as that can be told:
//
// - a key press while one of its windows has the input focus (with the
//   focus following the pointer: the pointer in one of them);
// - a button press while the pointer stands in one of its windows, not on
//   a window manager's frame round it (whose input is the frame's, as a
//   click on a title bar is) nor on another program's window;
// - releases are not counted: they end what a press began, before or after
//   the reset (the release of the key that started a command comes after
//   the command has begun);
// - the horizontal wheel (buttons 6 and 7) counts as nothing.
//
// Moves of the pointer are not read here: the user-interface manager asks
// the server where the pointer stands when it is asked (a move over any
// window counts), and a watch of moves would wake the program for every
// move the user makes in other programs.
//
// A window is the program's when the X server made its id for the
// program's own connection (its range of resource ids). Idle input costs
// nothing: the thread sleeps until a key or a button is pressed, and asks
// the server where the focus or the pointer is only for input of a kind
// not seen since the last reset (and, for keys typed into another program,
// not again for a quarter of a second).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The input kinds (HmInputBits) a raw event sets, once it is known to be
// meant for the program. kind: the XInput event type (raw key press, raw
// button press); detail: the key code or button number.
uint32_t HmRawInputBits(int kind, uint32_t detail);

class CHmRawInputWatch
{
public:
    // Input kinds seen (any thread may be told).
    using Note = std::function<void(uint32_t bits)>;
    // The input kinds already seen since the last reset: input of those
    // kinds is not looked at again.
    using Seen = std::function<uint32_t()>;

    // Starts watching the display (an X display name) on a thread of its
    // own; ownBase and ownMask are the range of resource ids of the
    // program's connection. Null when no thread could be started; a display
    // without XInput 2 ends the watch at once (see IsActive).
    static std::unique_ptr<CHmRawInputWatch> Start(const std::string& display, uint32_t ownBase, uint32_t ownMask,
                                                   Note note, Seen seen);
    // Stops the thread and closes its connection.
    ~CHmRawInputWatch();
    CHmRawInputWatch(const CHmRawInputWatch&) = delete;
    CHmRawInputWatch& operator=(const CHmRawInputWatch&) = delete;

    // True while the watch reads the display's raw input.
    static bool IsActive();

private:
    struct Thread;
    explicit CHmRawInputWatch(std::unique_ptr<Thread> thread);
    std::unique_ptr<Thread> m_thread;
};
