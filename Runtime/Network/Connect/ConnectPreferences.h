#pragma once
// [SECTION] The online services' view of the preferences store: text entries, with decimal
// texts for 64-bit numbers. The program hands the shell's store over at start-up
// (SetConnectPreferenceStore); without one nothing is stored and every read gives the
// default. Any thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

namespace MorvaEngine
{
namespace Connect
{
    struct ConnectPreferenceStore
    {
        void (*getText)(const char* key, core::string& out);  // "" when absent
        void (*setText)(const char* key, const char* value);
        void (*sync)();
    };
    // Copies the store's functions (null: none). Before the services start.
    void SetConnectPreferenceStore(const ConnectPreferenceStore* store);

    core::string GetPreferenceText(const char* key);
    void SetPreferenceText(const char* key, const char* value);
    // The entry's leading decimal number; 0 when absent or not a number.
    uint64_t GetPreferenceUInt64(const char* key);
    void SetPreferenceUInt64(const char* key, uint64_t value);
    void SyncPreferences();
}
}
