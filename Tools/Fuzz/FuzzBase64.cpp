// Convert.FromBase64String and FromBase64CharArray over the input as UTF-16 text (and as
// a char array with an offset and length from the first bytes). Bytes that decode must
// encode to text that decodes to them again.
#include <string.h>

#include "Platform/ClassLibrary/Convert.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::Ref;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const int32_t offsetPick = (int32_t)input.Byte() - 8;
    const int32_t lengthPick = (int32_t)input.Byte() - 8;
    const Ref<System::String> text = fuzz::ManagedString(input.Rest(), input.Left());

    const Ref<Array<uint8_t>> bytes = fuzz::Managed([&] { return System::Convert::FromBase64String(text); });
    if (bytes.Get() != nullptr)
    {
        const Ref<System::String> encoded = System::Convert::ToBase64String(bytes);
        const Ref<Array<uint8_t>> again = System::Convert::FromBase64String(encoded);
        if (again->get_Length() != bytes->get_Length() ||
            (bytes->get_Length() != 0 && memcmp(again->data(), bytes->data(), (size_t)bytes->get_Length()) != 0))
            fuzz::Fail("decoded bytes did not survive encoding and decoding");
    }

    const int32_t length = text->get_Length();
    Ref<Array<char16_t>> chars = Array<char16_t>::New(length);
    if (length != 0)
        memcpy(chars->data(), text->Chars(), sizeof(char16_t) * (size_t)length);
    // Offsets and lengths around the array's own, a few of them outside it.
    const int32_t offset = offsetPick < 0 ? offsetPick : offsetPick % (length + 1);
    const int32_t count = lengthPick < 0 ? lengthPick : (length - (offset > 0 ? offset : 0)) - lengthPick % 4;
    fuzz::Managed([&] { System::Convert::FromBase64CharArray(chars, offset, count); });
    fuzz::Managed([&] { System::Convert::ToBase64String(fuzz::ManagedBytes(input.Rest(), input.Left()), offset, count); });
    fuzz::ReleaseFreedShadow();
    return 0;
}
