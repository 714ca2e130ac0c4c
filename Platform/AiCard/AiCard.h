#pragma once
// [SECTION] The card-AI library "aicard" (libaicard.so), our stand-in for the platform's.
// Both entries take the address of one packed 1608-byte card-AI record, which they may
// rewrite in place, and return an integer the caller receives unchanged. The stand-in
// answers 1 from isOK and 0 from getrecard and leaves the record as it is. The runtime
// opens the library by name on the first call of either entry (QuoraxPInvoke.h); it is built
// beside the program, where the runtime looks first.

#include <stdint.h>

extern "C"
{
    int32_t isOK(void* record);
    int32_t getrecard(void* record);
}
