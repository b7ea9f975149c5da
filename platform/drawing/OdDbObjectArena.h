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
#include <cstddef>
#include <vector>

class OdDbObjectArena
{
public:
    // Made with one hold, its owner's.
    static OdDbObjectArena* create();
    // Gives up the owner's hold.
    void release() { drop(); }

    // Makes the arena current on this thread for the life of the scope.
    class Scope
    {
    public:
        explicit Scope(OdDbObjectArena* arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OdDbObjectArena* m_previous;
    };

    // For OdDbObject's operator new and delete.
    static void* allocate(std::size_t size);
    static void deallocate(void* pointer) noexcept;

    // The bytes of the arena's blocks.
    std::size_t memoryBytes() const;

private:
    OdDbObjectArena() = default;
    ~OdDbObjectArena();
    // Room for an object of size bytes, with its header word before it.
    void* take(std::size_t size);
    void drop() noexcept;

    std::vector<void*> m_blocks;
    std::vector<std::size_t> m_blockSizes;
    char* m_at = nullptr;
    std::size_t m_left = 0;
    // The owner's hold and one per object alive.
    std::atomic<std::size_t> m_holds{1};
};
