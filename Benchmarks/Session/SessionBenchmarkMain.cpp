// The session benchmarks' main: every benchmark linked in, over the managed runtime.
#include <malloc.h>

#include "Benchmarks/ManagedBenchmarkMain.h"

int main(int argc, char** argv)
{
    // The yardsticks allocate a quarter of a megabyte of zlib state per message: keep the
    // system allocator from returning it to the kernel after every one, which would time
    // page faults instead of compression (on both sides).
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    return RunManagedBenchmarks(argc, argv);
}
