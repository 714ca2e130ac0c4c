#pragma once
// [SECTION] Shader keywords: names of variant switches and sets of them.
// One process registry gives every keyword name ("FOG_LINEAR", "_EMISSION") an index from
// 0 to 255 in registration order; the 32 built-in keywords are registered first when the
// registry is created, so "SPOT" is 0 and "EDITOR_VISUALIZATION" 31 in every run. A set
// of enabled keywords is 256 bits. Any thread: lookups share a spin lock, additions take
// it alone and the first index given to a name wins.
//
//   ShaderKeywordSet set;
//   ParseKeywordString("FOG_LINEAR _EMISSION", set);
//   set.Enable(GetOrCreateKeyword("SOFTPARTICLES_ON"));
//
// Index: [SECTION] Set, Registry, Conversions.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// [SECTION] Set
enum { kMaxShaderKeywords = 256, kBuiltinShaderKeywordCount = 32 };

struct ShaderKeywordSet
{
    // Keyword i is bit i % 64 of word i / 64.
    uint64_t words[kMaxShaderKeywords / 64] = {};

    void Enable(int index) { if (IsIndex(index)) words[index / 64] |= Bit(index); }
    void Disable(int index) { if (IsIndex(index)) words[index / 64] &= ~Bit(index); }
    bool IsEnabled(int index) const { return IsIndex(index) && (words[index / 64] & Bit(index)) != 0; }
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

private:
    static bool IsIndex(int index) { return index >= 0 && index < kMaxShaderKeywords; }
    static uint64_t Bit(int index) { return (uint64_t)1 << (index % 64); }
};

// [SECTION] Registry
// Made with the built-in keywords (also on first use when start-up has not made it).
void CreateKeywordRegistry();
// Frees every name; a later use makes the registry anew.
void DestroyKeywordRegistry();
// The name's index, registering it when new. With all 256 indices taken a new name logs
// one error listing the registered names and answers 255, the last index.
int GetOrCreateKeyword(const char* name);
// The registered name of index, or "" (valid while the registry lives).
const char* GetKeywordName(int index);
int GetKeywordCount();

// [SECTION] Conversions
// The set of the space-separated names (runs of spaces allowed), each registered.
void ParseKeywordString(const char* text, ShaderKeywordSet& set);
// The names of the set's keywords in byte order (the registry's texts, valid while it lives).
void KeywordSetToNames(const ShaderKeywordSet& set, dynamic_array<const char*>& names);
// The names with one space between them.
void JoinKeywordNames(const dynamic_array<const char*>& names, core::string& text);
