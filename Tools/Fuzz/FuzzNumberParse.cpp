// The class library's number parsing: the input (after one style byte and one base byte)
// as a managed string, through Parse and TryParse of every number type with the default
// and a chosen style, and through Convert's base parsing. An integer parsed in the default
// style must read back the same from its own text.
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    template<class T>
    void ParseAs(const Ref<System::String>& text, System::NumberStyles style)
    {
        T value{};
        if (System::TryParse<T>(text, value))
        {
            if constexpr (!std::is_floating_point_v<T>)
            {
                T again{};
                if (!System::TryParse<T>(System::ToString(value), again) || again != value)
                    fuzz::Fail("an integer did not read back from its own text");
            }
        }
        fuzz::Managed([&] { System::Parse<T>(text); });
        fuzz::Managed([&] { System::Parse<T>(text, style); });
        fuzz::Managed([&] { System::TryParse<T>(text, style, value); });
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
    const uint32_t styleBits = input.Byte() | (uint32_t)(input.Byte() & 0x3) << 8;
    const System::NumberStyles style = (System::NumberStyles)styleBits;
    static const int32_t kBases[] = { 2, 8, 10, 16, 3 };
    const int32_t base = kBases[input.Byte() % 5];
    const Ref<System::String> text = fuzz::ManagedString(input.Rest(), input.Left());

    ParseAs<int8_t>(text, style);
    ParseAs<uint8_t>(text, style);
    ParseAs<int16_t>(text, style);
    ParseAs<uint16_t>(text, style);
    ParseAs<int32_t>(text, style);
    ParseAs<uint32_t>(text, style);
    ParseAs<int64_t>(text, style);
    ParseAs<uint64_t>(text, style);
    ParseAs<float>(text, style);
    ParseAs<double>(text, style);
    bool flag = false;
    System::TryParse<bool>(text, flag);
    char16_t unit = 0;
    System::TryParse<char16_t>(text, unit);

    fuzz::Managed([&] { System::Convert::ToInt32(text, base); });
    fuzz::Managed([&] { System::Convert::ToUInt32(text, base); });
    fuzz::Managed([&] { System::Convert::ToInt64(text, base); });
    fuzz::Managed([&] { System::Convert::ToUInt64(text, base); });
    fuzz::Managed([&] { System::Convert::ToInt16(text, base); });
    fuzz::Managed([&] { System::Convert::ToByte(text, base); });
    fuzz::Managed([&] { System::Convert::ToSByte(text, base); });
    fuzz::Managed([&] { System::Convert::ToDouble(text); });
    fuzz::Managed([&] { System::Convert::ToSingle(text); });
    fuzz::Managed([&] { System::Convert::ToBoolean(text); });
    fuzz::ReleaseFreedShadow();
    return 0;
}
