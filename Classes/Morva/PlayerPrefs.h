#pragma once
// [SECTION] The preferences store behind MorvaEngine.PlayerPrefs: small named values that
// survive restarts. Entries live in memory and in "Preferences/preferences.json" under the
// library folder (HostGetLibraryPath), read on first use. Each entry keeps its kind: 'i'
// (32-bit integer), 'q' (64-bit integer), 'c' (a boolean or character number), 'f' (float),
// 'd' (double) or text; reads of another kind give the caller's default. Keys map "@" to "_"
// first, so "a@b" and "a_b" are one entry.
//
// Sync writes the file (a temporary file renamed over it); the host's PlayerPrefsSynchronize
// (pause and quit) forwards here, and the store also syncs when the process exits, so values
// set after the last pause survive a direct exit. Any thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

class PlayerPrefs
{
public:
    // The setters always succeed (the managed side raises its own error otherwise). A text
    // that is not valid UTF-8 is stored with U+FFFD in place of each invalid sequence.
    static bool SetInt(const core::string& key, int32_t value);
    static bool SetFloat(const core::string& key, float value);
    static bool SetString(const core::string& key, const core::string& value);

    static int32_t GetInt(const core::string& key, int32_t defaultValue = 0);
    static float GetFloat(const core::string& key, float defaultValue = 0.0f);
    static core::string GetString(const core::string& key, const core::string& defaultValue = core::string());
    static bool HasKey(const core::string& key);

    // Numbers stored by other components (the analytics client): kinds 'c', 'q' and 'd'.
    static void SetBool(const core::string& key, bool value);
    static void SetInt64(const core::string& key, int64_t value);
    static void SetDouble(const core::string& key, double value);

    // Writes the store to its file; false (logged) when it cannot.
    static bool Sync();

    // "@" replaced by "_".
    static core::string KeyToDefaultsKey(const core::string& key);
    // The file the store reads and writes.
    static core::string GetFilePath();
    // Tests: forgets what is in memory, so the next use reads the file again (a restart).
    static void ReloadFromDisk();
};

// The host's PlayerPrefsSynchronize handler.
void PlayerPrefsSynchronizeHandler();
