#pragma once
// [SECTION] FastPropertyName: interned shader property names (first cut).
// Every shader property name is interned once into one process-wide table and known
// everywhere else by a 32-bit id; sheets, programs and the device pass ids, never strings.
// The two top bits tell the kind:
//   -1                        not initialised; reads "<noninit>"
//   0 .. 0x3FFFFFFF           a user name, its position in the table
//   0x40000000 + i            built-in vector parameter i of the device
//   0x80000000 + i            built-in matrix parameter i
//   0xC0000000 + i            built-in texture parameter i
// The table is made on first use (with the built-in name registry, BuiltinShaderParams.h)
// and registers "" first, so "" owns user id 0. Any thread; lookups share a spin lock,
// additions take it alone.
//
//   FastPropertyName name;
//   name.Init("_MainTex");
//   const char* text = name.GetName();   // "_MainTex"

#include <stdint.h>

struct FastPropertyName
{
    enum : uint32_t
    {
        kBuiltinVectorTag = 0x40000000u,
        kBuiltinMatrixTag = 0x80000000u,
        kBuiltinTextureTag = 0xC0000000u,
        kBuiltinTagMask = 0xC0000000u,
        kIndexMask = 0x3FFFFFFFu,
    };
    enum : int32_t { kNotInitialized = -1 };

    int32_t index = kNotInitialized;

    constexpr FastPropertyName() = default;
    constexpr explicit FastPropertyName(int32_t id) : index(id) {}

    // Gives this id the index of name, registering the name when it is new. Null and
    // "<noninit>" give -1.
    void Init(const char* name);
    // The name of the id; valid while the table lives. "<noninit>" for -1 and for ids
    // nothing was registered under.
    const char* GetName() const;

    bool IsValid() const { return index != kNotInitialized; }
    // A tagged built-in id (a user id and -1 are not).
    bool IsBuiltin() const { return index != kNotInitialized && ((uint32_t)index & kBuiltinTagMask) != 0; }
    bool IsBuiltinVector() const { return IsBuiltin() && ((uint32_t)index & kBuiltinTagMask) == kBuiltinVectorTag; }
    bool IsBuiltinMatrix() const { return IsBuiltin() && ((uint32_t)index & kBuiltinTagMask) == kBuiltinMatrixTag; }
    bool IsBuiltinTexture() const { return IsBuiltin() && ((uint32_t)index & kBuiltinTagMask) == kBuiltinTextureTag; }
    // The position within the built-in list of the tag.
    int BuiltinIndex() const { return (int)((uint32_t)index & kIndexMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
};

// The id of name (Init on a fresh id).
int32_t PropertyNameToIndex(const char* name);
