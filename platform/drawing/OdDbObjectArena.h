#pragma once

// Memory for the objects a file read makes: they are laid out one after
// another in large blocks instead of one heap block each, so that making a
// million objects is not a million allocations (and page faults), and
// freeing them is giving back a few blocks.
//
// An object in an arena is not freed on its own: its memory goes with the
// arena, which lives while its database holds it or any of its objects
// lives (an object may outlive its database).
//
// OdDbObject's operator new takes memory from the arena made current on the
// calling thread (by an OdDbObjectArena::Scope), and from the heap when
// there is none.

#include <atomic>
#include <mutex>
#include <cstddef>
#include <vector>

class OdDbObjectArena
{
public:
    // Threads that make objects at once take memory from lanes of their own,
    // one thread to a lane; lane 0 is the usual one.
    static constexpr std::size_t kLanes = 8;

    // Made with one hold, its owner's.
    static OdDbObjectArena* create();
    // Gives up the owner's hold.
    void release() { drop(); }

    // Makes the arena (and a lane of it) current on this thread for the life
    // of the scope.
    class Scope
    {
    public:
        explicit Scope(OdDbObjectArena* arena, std::size_t lane = 0);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OdDbObjectArena* m_previous;
        std::size_t m_previousLane;
    };

    // For OdDbObject's operator new and delete.
    static void* allocate(std::size_t size);
    static void deallocate(void* pointer) noexcept;

    // The bytes of the arena's blocks.
    std::size_t memoryBytes() const;
    // Gives the unused end of a lane's last block back to the system (its
    // pages are taken again if the lane makes more), and the holds the lane
    // took ahead. Called once the lane's thread has stopped making objects.
    void trimLane(std::size_t lane);

private:
    OdDbObjectArena() = default;
    ~OdDbObjectArena();
    // Room for an object of size bytes, with its header word before it.
    void* take(std::size_t size, std::size_t lane);
    void drop() noexcept;

    // A lane of its own cache line, so that threads side by side do not
    // contend for one.
    struct alignas(64) Lane
    {
        std::vector<std::size_t> blockSizes;
        char* at = nullptr;
        std::size_t left = 0;
        // Holds a thread's lane took for its objects ahead, in one step
        // rather than one per object; given back by trimLane.
        std::size_t heldAhead = 0;
    };
    Lane m_lanes[kLanes];
    std::vector<void*> m_blocks;
    std::mutex m_blocksMutex;  // lanes add blocks from their threads
    // The owner's hold and one per object alive.
    std::atomic<std::size_t> m_holds{1};
};
