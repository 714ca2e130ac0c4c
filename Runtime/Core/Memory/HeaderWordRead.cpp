#include "Runtime/Core/Memory/HeaderWordRead.h"

#include <errno.h>
#include <sys/uio.h>
#include <unistd.h>

bool IsForeignWordReadable(const void* address)
{
    // The kernel copies the word for us and reports an unreadable address instead of
    // faulting. Callers sit on free paths: errno is kept.
    const int savedErrno = errno;
    uint64_t word;
    iovec local = { &word, sizeof(word) };
    iovec remote = { const_cast<void*>(address), sizeof(word) };
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    // A system that refuses the call leaves us where we were without it: read directly.
    const bool readable = copied == (ssize_t)sizeof(word) || (copied < 0 && errno != EFAULT);
    errno = savedErrno;
    return readable;
}
