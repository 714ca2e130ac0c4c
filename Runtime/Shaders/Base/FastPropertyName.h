#pragma once
// [SECTION] FastPropertyName: interned shader property names.
// Every shader property name is interned once into one process-wide table and known
// everywhere else by a 32-bit id; sheets, programs and the device pass ids, never strings.
// The two top bits tell the kind:
//   -1                        not initialised; reads "<noninit>"
//   0 .. 0x3FFFFFFF           a user name, its position in the table
//   0x40000000 + i            built-in vector parameter i of the device
//   0x80000000 + i            built-in matrix parameter i
//   0xC0000000 + i            built-in texture parameter i
// InitializeFastPropertyNames (a start-up entry of the process registrar) builds the table
// and the built-in name registry (BuiltinShaderParams.h), registers "" first, so "" owns
// user id 0, then resolves the registrations static initialisers made before it, in the
// order they were made. Such early Init calls only record the id's address and the name:
// both must outlive start-up (globals and literals). Ids are per run; stored forms keep
// the name texts. Any thread once built; lookups share a spin lock, additions take it
// alone and the first id given to a name wins.
//
//   FastPropertyName name;
//   name.Init("_MainTex");
//   const char* text = name.GetName();   // "_MainTex"

#include <stddef.h>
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
    // "<noninit>" give -1. Before start-up the call is recorded and resolved later; after
    // shut-down the id keeps its value.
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

private:
    void Resolve(const char* name);
    friend int32_t PropertyNameToIndex(const char* name);
};

// The id of name (Init on a fresh id); -1 before start-up, where nothing is recorded.
int32_t PropertyNameToIndex(const char* name);

// The 28-bit hash of a name: its CRC-32 without the terminating zero, low 28 bits.
uint32_t ComputePropertyNameHash(const char* name);
// The id of a registered name with that hash (of several, the last in strcmp order), or -1.
int32_t FindPropertyByNameHash(uint32_t hash);

// The registrar's pair; start-up and shut-down run them, tests may too.
void InitializeFastPropertyNames();
void CleanupFastPropertyNames();
bool AreFastPropertyNamesInitialized();
// The length of the user name list.
size_t GetFastPropertyUserNameCount();

// "_GrabTexture", registered during static initialisation.
const FastPropertyName& GetGrabTexturePropertyName();
