#include "Runtime/Core/Utilities/LzmaDecompressor.h"

#include <lzma.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// One stream's decoder. The options live here because the decoder is set up from them.
struct DecompressionStreamContext
{
    lzma_stream stream;
    lzma_options_lzma options;
    bool initialized;  // the property bytes have been read
};

namespace
{
    const size_t kLzmaPropertiesSize = 5;
    const size_t kLzmaMinDictionarySize = 4096;

    // liblzma's allocations go to label File. May-fail: the library turns a null into an
    // error, and decoding failures are reported by the callers.
    void* LzmaAllocate(void*, size_t count, size_t size)
    {
        if (size != 0 && count > SIZE_MAX / size)
            return nullptr;
        return AllocateWithLabel(count * size, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__);
    }

    void LzmaFree(void*, void* pointer)
    {
        FreeWithLabel(pointer, kMemFile);
    }

    const lzma_allocator kLzmaFileAllocator = { LzmaAllocate, LzmaFree, nullptr };

    bool ReadProperties(const uint8_t* header, lzma_options_lzma& options)
    {
        lzma_filter filter = { LZMA_FILTER_LZMA1, nullptr };
        if (lzma_properties_decode(&filter, &kLzmaFileAllocator, header, kLzmaPropertiesSize) != LZMA_OK)
            return false;
        memcpy(&options, filter.options, sizeof(options));
        LzmaFree(nullptr, filter.options);
        return true;
    }

    bool StartDecoder(lzma_stream& stream, lzma_options_lzma& options)
    {
        stream = LZMA_STREAM_INIT;
        stream.allocator = &kLzmaFileAllocator;
        const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
        return lzma_raw_decoder(&stream, filters) == LZMA_OK;
    }

    // Decodes until the input or the output is used up, the end mark or an error. A call
    // that cannot progress is not an error here: the callers judge it by what is left.
    lzma_ret RunDecoder(lzma_stream& stream)
    {
        for (;;)
        {
            const size_t inBefore = stream.avail_in, outBefore = stream.avail_out;
            lzma_ret ret = lzma_code(&stream, LZMA_RUN);
            if (ret == LZMA_BUF_ERROR)
                ret = LZMA_OK;
            if (ret != LZMA_OK || stream.avail_in == 0 || stream.avail_out == 0 ||
                (stream.avail_in == inBefore && stream.avail_out == outBefore))
                return ret;
        }
    }
}

bool LzmaDecompressor::Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize)
{
    if (source == nullptr || sourceSize < kLzmaPropertiesSize || (destination == nullptr && destinationSize != 0))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    lzma_options_lzma options;
    if (!ReadProperties(bytes, options))
        return false;
    // Nothing this call decodes can refer further back than what it produced, so a
    // window larger than the destination would never be read.
    const size_t window = destinationSize > kLzmaMinDictionarySize ? destinationSize : kLzmaMinDictionarySize;
    if (options.dict_size > window)
        options.dict_size = static_cast<uint32_t>(window);

    lzma_stream stream;
    if (!StartDecoder(stream, options))
        return false;
    stream.next_in = bytes + kLzmaPropertiesSize;
    stream.avail_in = sourceSize - kLzmaPropertiesSize;
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = destinationSize;
    const lzma_ret ret = RunDecoder(stream);
    // Stopping anywhere is fine, but input that runs out before the destination fills
    // means a truncated block.
    const bool ok = ret == LZMA_STREAM_END || (ret == LZMA_OK && stream.avail_out == 0);
    const size_t consumed = static_cast<size_t>(stream.total_in), produced = static_cast<size_t>(stream.total_out);
    lzma_end(&stream);
    if (!ok)
        return false;
    sourceSize = consumed + kLzmaPropertiesSize;
    destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamContext(DecompressionStreamContext*& context)
{
    if (context == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(DecompressionStreamContext), 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__);
        if (memory == nullptr)
            return false;
        context = static_cast<DecompressionStreamContext*>(memory);
    }
    else
    {
        lzma_end(&context->stream);
    }
    memset(context, 0, sizeof(*context));
    context->stream = LZMA_STREAM_INIT;
    context->initialized = false;
    return true;
}

void LzmaDecompressor::DestroyStreamContext(DecompressionStreamContext* context)
{
    if (context == nullptr)
        return;
    lzma_end(&context->stream);
    FreeWithLabel(context, kMemFile);
}

bool LzmaDecompressor::DecompressStream(DecompressionStreamContext* context, const void* source, size_t& sourceSize,
                                        void* destination, size_t& destinationSize, int finishMode, int* status)
{
    if (status != nullptr)
        *status = kDecompressionStatusNotSpecified;
    if (context == nullptr || (destination == nullptr && destinationSize != 0))
        return false;
    const uint8_t* input = static_cast<const uint8_t*>(source);
    const size_t available = input != nullptr ? sourceSize : 0;

    size_t skipped = 0;
    if (!context->initialized)
    {
        if (available < kLzmaPropertiesSize)
            return false;
        if (!ReadProperties(input, context->options))
            return false;
        if (context->options.dict_size > kLzmaMaxStreamDictionarySize)
        {
            char message[160];
            snprintf(message, sizeof(message), "LZMA stream refused: its dictionary of %u bytes is over the limit of %u bytes.",
                     (unsigned)context->options.dict_size, (unsigned)kLzmaMaxStreamDictionarySize);
            ErrorString(message);
            return false;
        }
        if (!StartDecoder(context->stream, context->options))
            return false;
        context->initialized = true;
        skipped = kLzmaPropertiesSize;
    }

    lzma_stream& stream = context->stream;
    const uint64_t inStart = stream.total_in;
    stream.next_in = available > skipped ? input + skipped : nullptr;
    stream.avail_in = available - skipped;
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = destinationSize;
    lzma_ret ret = RunDecoder(stream);
    const size_t produced = destinationSize - stream.avail_out;

    int result;
    if (ret == LZMA_STREAM_END)
        result = kDecompressionStatusFinishedWithMark;
    else if (ret != LZMA_OK)
        return false;
    else if (stream.avail_out != 0)
    {
        if (stream.avail_in != 0)
            return false;  // stuck with both input and room left: cannot happen with a sound stream
        result = kDecompressionStatusNeedsMoreInput;
    }
    else if (finishMode != kDecompressionFinishEnd)
        result = kDecompressionStatusNotFinished;
    else if (stream.avail_in == 0)
        result = kDecompressionStatusMaybeFinishedWithoutMark;
    else
    {
        // Full destination at the caller's end of stream with input left: only an end mark
        // may follow. One byte of room tells an end mark from more output.
        uint8_t probe;
        stream.next_out = &probe;
        stream.avail_out = 1;
        ret = RunDecoder(stream);
        if (stream.avail_out == 0)
            return false;
        if (ret == LZMA_STREAM_END)
            result = kDecompressionStatusFinishedWithMark;
        else if (ret == LZMA_OK && stream.avail_in == 0)
            result = kDecompressionStatusMaybeFinishedWithoutMark;
        else
            return false;
    }

    sourceSize = skipped + static_cast<size_t>(stream.total_in - inStart);
    destinationSize = produced;
    if (status != nullptr)
        *status = result;
    return true;
}
