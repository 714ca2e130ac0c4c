// The managed WWW's header parser over the engine's header text (the input's bytes as UTF-16
// units): at most one entry per line, every key and value a text, and the flattened form two
// texts per entry.
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<System::String> text = fuzz::ManagedString(data, size);
    const auto headers = fuzz::Managed([&] { return MorvaEngine::WWW::ParseHTTPHeaderString(text); });
    if (headers.Get() == nullptr)
        fuzz::Fail("a header text gave no dictionary");
    int32_t lines = 1;
    for (int32_t i = 0; i < text->get_Length(); ++i)
        lines += text->Chars()[i] == u'\n' || text->Chars()[i] == u'\r' ? 1 : 0;
    if (headers->get_Count() > lines)
        fuzz::Fail("more headers than lines");
    const Ref<quorax::Array<Ref<System::String>>> flat = MorvaEngine::WWW::FlattenedHeadersFrom(headers);
    if (flat.Get() == nullptr || flat->get_Length() != 2 * headers->get_Count())
        fuzz::Fail("the flattened headers are not two texts per entry");
    for (int32_t i = 0; i < flat->get_Length(); ++i)
        if (flat->at(i).Get() == nullptr)
            fuzz::Fail("a header key or value that is no text");
    return 0;
}
