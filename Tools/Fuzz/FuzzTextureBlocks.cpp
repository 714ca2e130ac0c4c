// Compressed texture blocks (ETC1, ETC2 and EAC alpha, PVRTC 2 and 4 bits, ASTC) decoded in
// software as the device lacks them: a header of five bytes (the codec, the image's width
// and height, the destination's), the blocks after it. Decoders write only inside a
// destination of exactly its size, and one that refuses leaves it untouched.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Platform/ASTC/ASTCDecoder.h"
#include "Runtime/Textures/Decompression/ETCDecoder.h"
#include "Runtime/Textures/Decompression/PVRTCDecoder.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    enum Codec { kEtcRgb, kEtcRgba1, kEtcRgba8, kPvrtc2, kPvrtc4, kAstc, kCodecCount };
    const int kAstcFootprints[] = { 4, 5, 6, 8, 10, 12 };
    const uint8_t kUntouched = 0xA5;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    // The codec's contexts sit in engine memory, which the leak check at exit cannot read
    // on the guard-page allocator: they go before it runs.
    atexit(ReleaseASTCContexts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t selector = input.Byte();
    const int codec = selector % kCodecCount;
    const int width = 1 + input.Byte() % 64;
    const int height = 1 + input.Byte() % 64;
    const int dstWidth = 1 + input.Byte() % 64;
    const int dstHeight = 1 + input.Byte() % 64;
    const uint8_t* blocks = input.Rest();
    const size_t blockBytes = input.Left();
    std::vector<uint8_t> destination((size_t)dstWidth * dstHeight * 4, kUntouched);
    bool decoded = true;
    switch (codec)
    {
        case kEtcRgb: DecodeETCRGBImage(destination.data(), blocks, blockBytes, width, height, dstWidth, dstHeight); break;
        case kEtcRgba1: DecodeETCRGBA1Image(destination.data(), blocks, blockBytes, width, height, dstWidth, dstHeight); break;
        case kEtcRgba8: DecodeETCRGBA8Image(destination.data(), blocks, blockBytes, width, height, dstWidth, dstHeight); break;
        case kPvrtc2:
        case kPvrtc4:
            decoded = DecodePVRTCImage(codec == kPvrtc2, width, height, blocks, blockBytes, dstWidth, dstHeight, destination.data());
            break;
        default:
            decoded = DecompressASTC(kAstcFootprints[(selector / kCodecCount) % 6], width, height, blocks, blockBytes, dstWidth,
                                     dstHeight, destination.data());
            break;
    }
    if (!decoded)
        for (uint8_t byte : destination)
            if (byte != kUntouched)
                fuzz::Fail("a decoder that refused wrote its destination");
    return 0;
}
