/*
 * Copies a byte range between two managed arrays after checking for nulls, then signs, then
 * bounds, each check relying on the ones before it.
 */
#include "Platform/ClassLibrary/Buffer.h"

#include <string.h>

#include "Platform/ClassLibrary/Format.h"

void System::Buffer::BlockCopy(quorax::Ref<quorax::Array<uint8_t>> src, int32_t srcOffset, quorax::Ref<quorax::Array<uint8_t>> dst,
                               int32_t dstOffset, int32_t count)
{
    if (src.Get() == nullptr)
        quorax::ThrowArgumentNull("src");
    if (dst.Get() == nullptr)
        quorax::ThrowArgumentNull("dst");
    if (srcOffset < 0)
        detail::ThrowArgumentOutOfRange("srcOffset", "Non-negative number required.");
    if (dstOffset < 0)
        detail::ThrowArgumentOutOfRange("dstOffset", "Non-negative number required.");
    if (count < 0)
        detail::ThrowArgumentOutOfRange("count", "Non-negative number required.");
    // Added in 64 bits, since an offset of 2147483647 plus a count of 1 would overflow int32_t and
    // could pass the test.
    if ((int64_t)srcOffset + count > src->get_Length() || (int64_t)dstOffset + count > dst->get_Length())
        quorax::ThrowArgument("Offset and length were out of bounds for the array or count is greater than the number of elements from "
                              "index to the end of the source collection.");
    // Source and destination may be the same array, which memcpy does not allow for overlapping
    // ranges.
    if (count > 0)
        memmove(dst->data() + dstOffset, src->data() + srcOffset, (size_t)count);
}

QUORAX_REGISTER(System::Buffer, "mscorlib.dll") { QUORAX_METHOD(BlockCopy); }
