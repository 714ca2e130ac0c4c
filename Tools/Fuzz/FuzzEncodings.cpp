// System.Text encodings: the input (after one byte that picks the encoding and one for a
// range) decoded as bytes and encoded as UTF-16 text by UTF-8, ASCII, Unicode and code page
// 936. Counts must agree with what the conversions make, and UTF-8 text without lone
// surrogates must survive the round trip.
#include <string.h>

#include "Platform/ClassLibrary/Encoding.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::Ref;
using System::Text::Encoding;

namespace
{
    bool HasLoneSurrogate(const Ref<System::String>& text)
    {
        const char16_t* units = text->Chars();
        const int32_t n = text->get_Length();
        for (int32_t i = 0; i < n; ++i)
        {
            if (units[i] >= 0xD800 && units[i] <= 0xDBFF)
            {
                if (i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                    ++i;
                else
                    return true;
            }
            else if (units[i] >= 0xDC00 && units[i] <= 0xDFFF)
                return true;
        }
        return false;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    static const int32_t kCodePages[] = { 65001, 20127, 1200, 936, 0 };
    const int32_t codePage = kCodePages[input.Byte() % 5];
    const uint8_t rangePick = input.Byte();
    const Ref<Encoding> encoding = Encoding::GetEncoding(codePage);
    const Ref<Array<uint8_t>> bytes = fuzz::ManagedBytes(input.Rest(), input.Left());
    const Ref<System::String> text = fuzz::ManagedString(input.Rest(), input.Left());

    const Ref<System::String> decoded = encoding->GetString(bytes);
    if (encoding->GetCharCount(bytes) != decoded->get_Length())
        fuzz::Fail("GetCharCount differs from the decoded text");
    const Ref<Array<uint8_t>> encoded = encoding->GetBytes(text);
    if (encoding->GetByteCount(text) != encoded->get_Length())
        fuzz::Fail("GetByteCount differs from the encoded bytes");
    if (codePage == 65001 && !HasLoneSurrogate(text) && !fuzz::SameText(encoding->GetString(encoded), text))
        fuzz::Fail("UTF-8 text did not survive the round trip");

    // A range of the array, sometimes outside it.
    const int32_t length = bytes->get_Length();
    const int32_t index = (int32_t)(rangePick & 0x0F) - 2;
    const int32_t count = length - (int32_t)(rangePick >> 4);
    fuzz::Managed([&] { encoding->GetString(bytes, index, count); });
    fuzz::Managed([&] { encoding->GetCharCount(bytes, index, count); });
    fuzz::Managed([&] { encoding->GetChars(bytes, index, count); });
    const Ref<Array<uint8_t>> room = Array<uint8_t>::New(length);
    fuzz::Managed([&] { encoding->GetBytes(text, index, count / 2, room, rangePick % 8); });
    fuzz::ReleaseFreedShadow();
    return 0;
}
