// UTF-8 <-> UTF-16: the input as UTF-8 and as UTF-16 units through the cores (both modes,
// with a target cut short by the first byte) and the wrappers. Checks that nothing is
// written past a target, that the cores stop inside their ranges, and that text without
// surrogates or characters above U+FFFF survives the round trip.
#include <string.h>

#include <vector>

#include "Runtime/Core/Utilities/UTF16String.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // One 16-bit unit cannot exceed U+FFFF by itself, so ruling out the surrogate range D800-DFFF
    // is enough. An empty range counts as plain.
    bool IsPlainBmp(const uint16_t* units, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (units[i] >= 0xD800 && units[i] <= 0xDFFF)
                return false;
        return true;
    }

    // The core moves source and out by reference, so their final positions show how far it read
    // and wrote. Here room counts UTF-16 units, in FromUtf16 bytes.
    void FromUtf8(const uint8_t* bytes, size_t size, size_t room, UTFConversionMode mode)
    {
        std::vector<uint16_t> target(room);
        const uint8_t* source = bytes;
        uint16_t* out = target.data();
        ConvertUTF8ToUTF16Core(source, bytes + size, out, target.data() + room, mode);
        // Stopping exactly at either end is valid, hence > and not >=.
        if (source < bytes || source > bytes + size || out < target.data() || out > target.data() + room)
            fuzz::Fail("UTF-8 core stopped outside its ranges");
    }

    void FromUtf16(const uint16_t* units, size_t count, size_t room, UTFConversionMode mode)
    {
        std::vector<uint8_t> target(room);
        const uint16_t* source = units;
        uint8_t* out = target.data();
        ConvertUTF16ToUTF8Core(source, units + count, out, target.data() + room, mode);
        if (source < units || source > units + count || out < target.data() || out > target.data() + room)
            fuzz::Fail("UTF-16 core stopped outside its ranges");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t cut = input.Byte();
    const uint8_t* text = input.Rest();
    const size_t length = input.Left();

    // As UTF-8.
    for (UTFConversionMode mode : { kUTFStrict, kUTFLenient })
    {
        FromUtf8(text, length, length, mode);
        // A cut of 255 keeps the full room and 0 leaves none; 10 bytes with a cut of 128 get 10 *
        // 128 / 255 = 5 units.
        FromUtf8(text, length, length * cut / 255, mode);
    }
    // The wrapper is given no capacity, so the buffer must hold the worst case: one unit for each
    // input byte.
    std::vector<uint16_t> units(length);
    size_t unitCount = 0;
    if (ConvertUTF8ToUTF16(reinterpret_cast<const char*>(text), length, units.data(), unitCount) && unitCount > length)
        fuzz::Fail("UTF-8 wrapper wrote more units than bytes");
    // UTF16String receives only a pointer, so the text needs a terminating zero, which the raw
    // input does not promise.
    std::vector<char> terminated(text, text + length);
    terminated.push_back(0);
    UTF16String owned(terminated.data());
    if (owned.length < 0)
        fuzz::Fail("UTF16String with a negative length");

    // As UTF-16 units.
    const size_t count = length / 2;
    // Copied into aligned storage, as text is a plain byte pointer. An odd last byte is dropped: 7
    // bytes make 3 units.
    std::vector<uint16_t> wide(count);
    if (count != 0)
        memcpy(wide.data(), text, count * 2);
    for (UTFConversionMode mode : { kUTFStrict, kUTFLenient })
    {
        FromUtf16(wide.data(), count, count * 4, mode);
        FromUtf16(wide.data(), count, count * 4 * cut / 255, mode);
    }
    std::vector<char> utf8(count * 4);
    size_t byteCount = 0;
    // Lone surrogates must be accepted too, so a refusal is a failure for any input.
    if (!ConvertUTF16ToUTF8(wide.data(), count, utf8.data(), byteCount))
        fuzz::Fail("lenient UTF-16 to UTF-8 refused units");
    if (byteCount > count * 3)
        fuzz::Fail("UTF-16 wrapper wrote more than three bytes a unit");
    if (IsPlainBmp(wide.data(), count))
    {
        // Each unit takes at least one UTF-8 byte, so byteCount units are room enough.
        std::vector<uint16_t> back(byteCount);
        size_t backCount = 0;
        // The order matters: memcmp runs only once both counts agree.
        if (!ConvertUTF8ToUTF16(utf8.data(), byteCount, back.data(), backCount) || backCount != count ||
            (count != 0 && memcmp(back.data(), wide.data(), count * 2) != 0))
            fuzz::Fail("UTF-16 text without surrogates did not survive the round trip");
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
