#pragma once
// [SECTION] What every transfer kind has: option bits, user data, the query set.
// The kinds are plain structures that a class's templated Transfer is instantiated over;
// each derives from TransferBase and answers the static queries for itself.
//
// Queries (every kind; the static ones usable in `if constexpr`):
//   static IsReading()            data flows from the stream into the fields
//   static IsWriting()            data flows from the fields into the stream
//   static IsRemapPPtrTransfer()  only references are visited
//   static IsTypeTreeTransfer()   a tree is generated, no data moves
//   static IsConvertingRead()     reading data whose stored layout differs
//   ConvertEndianess()            the data is in the other byte order
//   NeedsInstanceIDRemapping()    option 0x1: references are file pairs
//   SkipsGameObjectReference()    option 0x4000
//   IsCurrentVersion(), IsStoredVersion(v), IsStoredVersionAtMost(v): the version of the
//     stored data of the structure being transferred (for every kind but the converting
//     read that is the version the structure set with SetVersion, 1 before)
//   DidReadLastField()            the last field was found (always, but in a converting read)
//
// Slots: the user data (the reference mapper of the file being read or written) and the
// allocator into which reads place the records of animation constants (set by the asset
// that owns them; null otherwise).

#include <stdint.h>

#include "Runtime/Objects/Serialize/SerializeTraits.h"

namespace kinetra { namespace memory { class Allocator; } }

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = kNoTransferFlags, void* userData = nullptr)
        : m_Flags(flags), m_UserData(userData), m_Allocator(nullptr), m_Version(1) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void AddFlags(uint32_t flags) { m_Flags |= flags; }

    // Null unless a caller sets it; when set, a PPtrReferenceMapper.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    PPtrReferenceMapper* GetReferenceMapper() const { return static_cast<PPtrReferenceMapper*>(m_UserData); }

    kinetra::memory::Allocator* GetAllocator() const { return m_Allocator; }
    void SetAllocator(kinetra::memory::Allocator* allocator) { m_Allocator = allocator; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }
    static constexpr bool IsConvertingRead() { return false; }
    bool ConvertEndianess() const { return false; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kNeedsInstanceIDRemapping) != 0; }
    bool SkipsGameObjectReference() const { return (m_Flags & kSkipGameObjectReference) != 0; }
    bool DidReadLastField() const { return true; }

    void SetVersion(int version) { m_Version = version; }
    bool IsCurrentVersion() const { return true; }
    bool IsStoredVersion(int version) const { return m_Version == version; }
    bool IsStoredVersionAtMost(int version) const { return m_Version <= version; }

protected:
    // Runs a structure's transfer with its own version scope.
    template<class T, class Kind>
    void TransferStructure(T& data, Kind& kind)
    {
        const int outer = m_Version;
        m_Version = 1;
        SerializeTraits<T>::Transfer(data, kind);
        m_Version = outer;
    }

    uint32_t m_Flags;
    void* m_UserData;
    kinetra::memory::Allocator* m_Allocator;
    int m_Version;
};
