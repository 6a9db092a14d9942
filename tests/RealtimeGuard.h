#pragma once

// Counts what the calling thread does that an audio thread must never do: allocate or free
// memory, take a lock, open a file. The test program replaces malloc and friends, the pthread
// lock calls and the file-open calls with versions that count while a guard is active on
// the calling thread (other threads are never counted).

namespace realtime_guard
{
    struct Counts
    {
        int allocations = 0;
        int frees = 0;
        int locks = 0;
        int fileOpens = 0;

        int total() const { return allocations + frees + locks + fileOpens; }
    };

    /** False in sanitizer builds, whose runtimes own malloc: the guard then counts nothing. */
    bool isAvailable();

    /** Starts counting on the calling thread. */
    void begin();

    /** Stops counting on the calling thread and returns what was counted since begin(). */
    Counts end();

    /** Counts for the lifetime of the object. */
    struct Scope
    {
        Scope() { begin(); }
        ~Scope()
        {
            if (! ended)
                end();
        }
        Counts finish()
        {
            ended = true;
            return end();
        }
        bool ended = false;
    };
}
