#pragma once
// [SECTION] StreamedResource: a byte range of a separate resource file that the owning
// object (an audio or video clip) reads later; only the reference is serialized.
//
// Serialized form: m_Source (string, then alignment to 4), m_Offset and m_Size (8 bytes
// each); every field, and the string's array, carries meta flag 1.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"

struct StreamedResource
{
    core::string m_Source;  // path of the file holding the bytes
    uint64_t m_Offset = 0;  // where the range starts in it
    uint64_t m_Size = 0;    // its length

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "StreamedResource"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset", kHideInEditorMask);
        transfer.Transfer(m_Size, "m_Size", kHideInEditorMask);
    }

    // All three fields equal, the paths byte for byte.
    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source.size() == other.m_Source.size() &&
               memcmp(m_Source.data(), other.m_Source.data(), m_Source.size()) == 0;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
