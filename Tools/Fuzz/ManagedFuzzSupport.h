#pragma once
// Managed inputs for the class library's targets: the input's bytes as UTF-16 units of a
// managed string, or as a byte array. Managed exceptions are the parsers' answers to bad
// text; what the targets look for are faults (Unraised: a table game's rules answer every
// input without raising).

#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz
{
    inline quorax::Ref<System::String> ManagedString(const uint8_t* data, size_t size)
    {
        std::vector<char16_t> units(size / 2 + 1);  // never empty: a null pointer makes a null string
        if (size >= 2)
            memcpy(units.data(), data, size / 2 * 2);
        return quorax::Ref<System::String>(QuoraxStringNewUTF16(units.data(), (int32_t)(size / 2)));
    }

    inline quorax::Ref<quorax::Array<uint8_t>> ManagedBytes(const uint8_t* data, size_t size)
    {
        quorax::Ref<quorax::Array<uint8_t>> bytes = quorax::Array<uint8_t>::New((int32_t)size);
        if (size != 0)
            memcpy(bytes->data(), data, size);
        return bytes;
    }

    inline bool SameText(const quorax::Ref<System::String>& a, const quorax::Ref<System::String>& b)
    {
        return a->get_Length() == b->get_Length() &&
               memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * (size_t)a->get_Length()) == 0;
    }

    // Runs body and answers its result (a default one when it raised): a managed exception
    // is an answer, not a fault. Results leave through the return value: g++ 12 can drop
    // the initial store of a local that only an inlined lambda assigns from a call that
    // raises, so a caught exception would leave it undefined.
    template<class Body>
    auto Managed(Body&& body) -> decltype(body())
    {
        try
        {
            return body();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            if constexpr (!std::is_void_v<decltype(body())>)
                return {};
        }
    }

    // Runs body; a managed exception it raises is a fault, reported with what and the
    // exception's class.
    template<class Body>
    void Unraised(Body&& body, const char* what)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            char name[256];
            QuoraxClassGetFullName(raised.Exception()->QuoraxGetClass(), name, sizeof(name));
            const std::string text = std::string(what) + ": " + name;
            Fail(text.c_str());
        }
    }
}
