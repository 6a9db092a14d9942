/*
 * Counts heap allocations, frees, lock acquisitions and file opens made on one thread between
 * begin and end. It does this by defining the C allocation, pthread lock and open functions, so
 * each call passes through here before reaching the real implementation. The counters and the
 * on/off flag are thread_local, so only the thread that called begin is counted, and end returns
 * its totals. Allocation wrappers forward to glibc's __libc_* entry points, while the lock and
 * open wrappers find the next definition through dlsym(RTLD_NEXT), at start-up or on first use.
 * Under address, thread or memory sanitizers the wrappers are compiled out and isAvailable returns
 * false.
 */
#include "RealtimeGuard.h"

#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Sanitizers supply their own malloc and interceptors, so the wrappers are left out when one is
// detected through clang's feature test.
#define QUORVANE_GUARD_DISABLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC reports sanitizers through these macros rather than __has_feature, so both checks are
// needed.
#define QUORVANE_GUARD_DISABLED 1
#endif

namespace
{
    // Plain thread-locals with constant initialisation: reading them never allocates.
    thread_local bool guardActive = false;
    // Zeroed by begin and incremented only while guardActive is set on this same thread.
    thread_local realtime_guard::Counts counts;

    inline bool counting() noexcept
    {
        return guardActive;
    }
}

namespace realtime_guard
{
#if QUORVANE_GUARD_DISABLED
    // With the wrappers compiled out the counts always stay zero, so false tells the caller that a
    // zero count proves nothing.
    bool isAvailable()
    {
        return false;
    }
#else
    bool isAvailable()
    {
        return true;
    }
#endif

    void begin()
    {
        counts = {};
        guardActive = true;
    }

    // Clearing the flag stops counting on this thread until the next begin; the totals gathered so
    // far are returned.
    Counts end()
    {
        guardActive = false;
        return counts;
    }
}

#if ! QUORVANE_GUARD_DISABLED

extern "C"
{
    // glibc's internal allocator entry points, called directly so the allocation wrappers need no
    // dlsym lookup, which can itself allocate.
    void* __libc_malloc (size_t);
    void __libc_free (void*);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        if (counting())
            ++counts.allocations;
        return __libc_malloc (size);
    }

    void free (void* ptr)
    {
        // free(nullptr) is forwarded but not counted as a free.
        if (ptr != nullptr && counting())
            ++counts.frees;
        __libc_free (ptr);
    }

    void* calloc (size_t n, size_t size)
    {
        if (counting())
            ++counts.allocations;
        return __libc_calloc (n, size);
    }

    void* realloc (void* ptr, size_t size)
    {
        // Every realloc counts as one allocation, whether ptr is null or the block only grows or
        // shrinks.
        if (counting())
            ++counts.allocations;
        return __libc_realloc (ptr, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        if (counting())
            ++counts.allocations;
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        if (counting())
            ++counts.allocations;
        // aligned_alloc shares memalign's implementation.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        if (counting())
            ++counts.allocations;
        void* p = __libc_memalign (alignment, size);
        // On failure result is left unchanged and the error code is returned, as posix_memalign
        // requires.
        if (p == nullptr)
            return 12; // ENOMEM
        *result = p;
        return 0;
    }
}

namespace
{
    template <typename Fn>
    Fn nextSymbol (const char* name) noexcept
    {
        // RTLD_NEXT finds the next definition of name after this one in lookup order, normally the
        // C library's own function.
        return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    }

    using MutexFn = int (*) (pthread_mutex_t*);
    using RwLockFn = int (*) (pthread_rwlock_t*);
    using OpenFn = int (*) (const char*, int, ...);
    using OpenAtFn = int (*) (int, const char*, int, ...);
    using FopenFn = FILE* (*) (const char*, const char*);

    MutexFn realMutexLock = nullptr;
    MutexFn realMutexTryLock = nullptr;
    RwLockFn realRdLock = nullptr;
    RwLockFn realWrLock = nullptr;
    OpenFn realOpen = nullptr;
    OpenFn realOpen64 = nullptr;
    OpenAtFn realOpenAt = nullptr;
    FopenFn realFopen = nullptr;
    FopenFn realFopen64 = nullptr;

    // Priority 101 is the lowest non-reserved value, so these pointers are resolved before
    // constructors with default or higher priorities run.
    __attribute__ ((constructor (101))) void resolveRealFunctions()
    {
        realMutexLock = nextSymbol<MutexFn> ("pthread_mutex_lock");
        realMutexTryLock = nextSymbol<MutexFn> ("pthread_mutex_trylock");
        realRdLock = nextSymbol<RwLockFn> ("pthread_rwlock_rdlock");
        realWrLock = nextSymbol<RwLockFn> ("pthread_rwlock_wrlock");
        realOpen = nextSymbol<OpenFn> ("open");
        realOpen64 = nextSymbol<OpenFn> ("open64");
        realOpenAt = nextSymbol<OpenAtFn> ("openat");
        realFopen = nextSymbol<FopenFn> ("fopen");
        realFopen64 = nextSymbol<FopenFn> ("fopen64");
    }

    // Covers calls that arrive before the constructor has run: the pointer is looked up on first
    // use and cached in the same variable.
    template <typename Fn>
    Fn ensure (Fn& fn, const char* name) noexcept
    {
        if (fn == nullptr)
            fn = nextSymbol<Fn> (name);
        return fn;
    }

    mode_t modeArgument (int flags, va_list args) noexcept
    {
        // The mode argument is present only with O_CREAT or O_TMPFILE. Reading it otherwise would
        // fetch a variadic argument that was never passed, so 0 is used instead.
        return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;
    }
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (counting())
            ++counts.locks;
        return ensure (realMutexLock, "pthread_mutex_lock") (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        // The attempt is counted before delegating, so a trylock counts even when it fails to get
        // the lock.
        if (counting())
            ++counts.locks;
        return ensure (realMutexTryLock, "pthread_mutex_trylock") (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        if (counting())
            ++counts.locks;
        return ensure (realRdLock, "pthread_rwlock_rdlock") (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        if (counting())
            ++counts.locks;
        return ensure (realWrLock, "pthread_rwlock_wrlock") (l);
    }

    int open (const char* path, int flags, ...)
    {
        va_list args;
        va_start (args, flags);
        const mode_t mode = modeArgument (flags, args);
        va_end (args);
        if (counting())
            ++counts.fileOpens;
        // The mode is always passed on, as 0 when absent, because the real function is called with
        // three arguments.
        return ensure (realOpen, "open") (path, flags, mode);
    }

    int open64 (const char* path, int flags, ...)
    {
        va_list args;
        va_start (args, flags);
        const mode_t mode = modeArgument (flags, args);
        va_end (args);
        if (counting())
            ++counts.fileOpens;
        return ensure (realOpen64, "open64") (path, flags, mode);
    }

    int openat (int dir, const char* path, int flags, ...)
    {
        va_list args;
        va_start (args, flags);
        const mode_t mode = modeArgument (flags, args);
        va_end (args);
        if (counting())
            ++counts.fileOpens;
        return ensure (realOpenAt, "openat") (dir, path, flags, mode);
    }

    FILE* fopen (const char* path, const char* mode)
    {
        if (counting())
            ++counts.fileOpens;
        return ensure (realFopen, "fopen") (path, mode);
    }

    FILE* fopen64 (const char* path, const char* mode)
    {
        if (counting())
            ++counts.fileOpens;
        return ensure (realFopen64, "fopen64") (path, mode);
    }
}

#endif
