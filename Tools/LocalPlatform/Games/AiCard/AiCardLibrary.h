#pragma once
// [SECTION] The host's calls of the card-AI library "aicard": opened by name once, its two
// entries looked up by name, each called with the address of a packed 1608-byte record.
// The library is looked for in the library folder (settable; by default the folder it was
// built into), then beside the program, then on the loader's search path. Thread-safe.

#include <stdint.h>

#include <string>
#include <vector>

namespace aicardhost
{
    // A folder to look in first; "" restores the default. Tests only: call before the first call.
    void SetCardAiLibraryFolder(const std::string& folder);
    // False with the loader's reason when the library or an entry cannot be found.
    bool CardAiLibraryReady(std::string* why);
    // The entry's result; false (nothing called) without the library or for a record of
    // another length.
    bool CallIsOk(std::vector<uint8_t>& packed, int32_t* result);
    bool CallGetRecard(std::vector<uint8_t>& packed, int32_t* result);
}
