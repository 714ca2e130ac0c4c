// The PNG and JPEG decoders over the input as a file, after one byte that picks the pixel
// format asked for. A header that reads gives a size; a decode either keeps it or fails
// with the size cleared, and never writes past the rows it was given.
#include <string.h>

#include <vector>

#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

namespace
{
    constexpr uint8_t kGuard = 0xA5;
    constexpr size_t kGuardBytes = 64;

    void Run(ImageDecoder& decoder, const uint8_t* data, size_t size, TextureFormat format, int bytesPerPixel)
    {
        MemoryImageSource source{data, size};
        decoder.SetSource(&source, MemoryImageSource::Read);
        if (decoder.HasError())
        {
            if (decoder.GetWidth() != 0 || decoder.GetHeight() != 0)
                fuzz::Fail("a failed header left a size");
            return;
        }
        const uint64_t w = decoder.GetWidth(), h = decoder.GetHeight();
        if (w == 0 || h == 0 || w * h > (1u << 22))
            return;
        const size_t bytes = (size_t)(w * h * bytesPerPixel);
        std::vector<uint8_t> pixels(bytes + kGuardBytes, kGuard);
        decoder.Decode(pixels.data(), (int)(w * bytesPerPixel), true, format);
        for (size_t i = bytes; i < pixels.size(); ++i)
            if (pixels[i] != kGuard)
                fuzz::Fail("the decoder wrote past its rows");
        if (decoder.HasError() && (decoder.GetWidth() != 0 || decoder.GetHeight() != 0))
            fuzz::Fail("a failed decode left a size");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    static const struct
    {
        TextureFormat format;
        int bytes;
    } kFormats[] = {{kTexFormatRGBA32, 4}, {kTexFormatARGB32, 4}, {kTexFormatBGRA32, 4}, {kTexFormatRGB24, 3}, {kTexFormatBGR24, 3}};
    const auto& pick = kFormats[input.Byte() % 5];
    {
        PngDecoder png;
        Run(png, input.Rest(), input.Left(), pick.format, pick.bytes);
    }
    {
        JpegDecoder jpeg;
        Run(jpeg, input.Rest(), input.Left(), pick.format, pick.bytes);
    }
    return 0;
}
