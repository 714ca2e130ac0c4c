#pragma once
// Reads the word just before a pointer that may come from another allocator. Every
// engine allocator and malloc keep a header there, so the memory is mapped, but under
// the address sanitizer it can be the redzone of a block straight from malloc: the read
// is left uninstrumented there.

#include <stdint.h>

#if defined(__SANITIZE_ADDRESS__)
#define MORVA_NO_SANITIZE_ADDRESS __attribute__((no_sanitize_address, noinline))
#else
#define MORVA_NO_SANITIZE_ADDRESS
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

MORVA_NO_SANITIZE_ADDRESS inline uint64_t ReadWordBefore(const void* pointer)
{
    return *reinterpret_cast<const ForeignWord*>(OpaquePointer(static_cast<const char*>(pointer) - 8));
}
