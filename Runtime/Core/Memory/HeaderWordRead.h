#pragma once
// Reads the word just before a pointer that may come from another allocator. Every
// engine allocator and the system's own malloc keep a header there, but a sanitizer's
// heap need not: under the address sanitizer the word can be the redzone of a block
// straight from malloc, under the thread sanitizer the tail of a neighbouring block that
// another thread is writing (both are read uninstrumented), or, for a block at the very
// start of a region, a page that cannot be read at all. So a word on another page than
// the pointer's own is first checked to be readable.

#include <stdint.h>

#if defined(__SANITIZE_ADDRESS__)
#define MORVA_FOREIGN_HEADER_READ __attribute__((no_sanitize_address, noinline))
#elif defined(__SANITIZE_THREAD__)
#define MORVA_FOREIGN_HEADER_READ __attribute__((no_sanitize_thread, noinline))
#else
#define MORVA_FOREIGN_HEADER_READ
#endif

typedef uint64_t __attribute__((may_alias, aligned(1))) ForeignWord;

// Hides where a pointer came from, so the compiler does not judge header reads before a
// user pointer as reads outside the object it saw allocated.
template<class T>
inline T* OpaquePointer(T* pointer)
{
    asm("" : "+r"(pointer));
    return pointer;
}

// Asks the system whether the 8 bytes at address can be read.
bool IsForeignWordReadable(const void* address);

// False (word untouched) when the word before pointer cannot be read.
MORVA_FOREIGN_HEADER_READ inline bool ReadWordBefore(const void* pointer, uint64_t& word)
{
    const char* before = OpaquePointer(static_cast<const char*>(pointer) - 8);
    // The pointer's own page is mapped; only the one before it may not be (4096 is the
    // smallest page size, so this also holds with larger pages).
    if (((uintptr_t)pointer & 4095) < 8 && !IsForeignWordReadable(before))
        return false;
    word = *reinterpret_cast<const ForeignWord*>(before);
    return true;
}
