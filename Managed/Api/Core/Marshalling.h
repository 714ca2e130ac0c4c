#pragma once
// [SECTION] How API values cross to native code by value (the runtime's marshalling of
// declared native calls):
//   - classes that are one native pointer (their first field): the pointer is copied out and
//     back in; the cleanup does nothing;
//   - HumanBone: its 64-byte native record, each name a new UTF-8 copy (engine memory) that
//     the cleanup frees, the 48-byte limit copied unchanged;
//   - classes whose fields hold references refuse: ThrowCannotMarshalField raises
//     MarshalDirectiveException "Cannot marshal field 'f' of type 'T': Reference type field
//     marshaling is not supported." (or, for an array field, "Cannot marshal field 'f' of
//     type 'T'.").

#include "Managed/Api/Animation/AnimationTypes.h"

namespace MorvaEngine::Marshalling
{
    // The native pointer of a pointer-only class (null for null), and back.
    inline void* PointerToNative(Ref<System::Object> object)
    {
        QuoraxObject* o = object.GetObject();
        return o != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(o) + 16) : nullptr;
    }
    inline void PointerFromNative(void* native, Ref<System::Object> object)
    {
        QuoraxObject* o = object.operator->();  // NullReferenceException for null
        *reinterpret_cast<void**>(reinterpret_cast<char*>(o) + 16) = native;
    }

    struct HumanBoneNative
    {
        char* boneName;   // 0: UTF-8, null for a null name
        char* humanName;  // 8
        HumanLimit limit; // 16
    };
    static_assert(sizeof(HumanBoneNative) == 64, "the native bone record");

    // OutOfMemoryException when a copy cannot be allocated (nothing is left allocated then).
    void HumanBoneToNative(const HumanBone& managed, HumanBoneNative& native);
    void HumanBoneFromNative(const HumanBoneNative& native, HumanBone& managed);
    void HumanBoneCleanup(HumanBoneNative& native);  // frees both copies, sets them null

    enum class FieldKind
    {
        Reference,  // a reference-type field
        Array,      // an array field
    };
    [[noreturn]] void ThrowCannotMarshalField(const char* fieldName, const char* typeName, FieldKind kind);
}
