#pragma once
// [SECTION] System.Buffer: BlockCopy, the checked copy of bytes between primitive byte arrays.
// Null arrays raise ArgumentNullException, negative offsets or count ArgumentOutOfRangeException,
// a range past either array's end ArgumentException; nothing is copied when it raises.
// Overlapping ranges of one array copy as if through a temporary.

#include "Platform/Quorax/Quorax.h"

namespace System
{
    class Buffer final : public Object
    {
        QUORAX_CLASS(Buffer, "System", "Buffer", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static void BlockCopy(quorax::Ref<quorax::Array<uint8_t>> src, int32_t srcOffset, quorax::Ref<quorax::Array<uint8_t>> dst,
                              int32_t dstOffset, int32_t count);
    };
}
