/*
 * Maps a numeric compression type to a new codec object allocated in the caller's label, with one
 * switch per direction. The two switches accept different codes, so a type that decompresses here
 * need not have a compressor, and the caller owns whatever non-null object comes back.
 */
#include "Runtime/Core/Utilities/Compression.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/Lz4Compression.h"
#include "Runtime/Core/Utilities/LzmaDecompressor.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

ICompressor* CreateCompressor(int type, MemLabelIdentifier label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLz4:
            return MORVA_NEW(Lz4Compressor, label)();
        // LZMA and LZ4HC end here as well. The null result looks the same as for kCompressionNone,
        // so a caller has to check the type to tell the two apart.
        default:
            ErrorString(Format("Compressing this format (%d) is not supported on this platform.", type).c_str());
            return nullptr;
    }
}

IDecompressor* CreateDecompressor(int type, MemLabelIdentifier label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLzma:
            return MORVA_NEW(LzmaDecompressor, label)();
        case kCompressionLz4:
        case kCompressionLz4HC:
            return MORVA_NEW(Lz4Decompressor, label)();
        default:
            ErrorString(Format("Decompressing this format (%d) is not supported on this platform.", type).c_str());
            return nullptr;
    }
}
