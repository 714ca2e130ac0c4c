#pragma once
// Managed inputs for the class library's targets: the input's bytes as UTF-16 units of a
// managed string, or as a byte array. Managed exceptions are the parsers' answers to bad
// text; what the targets look for are faults.

#include <string.h>

#include <vector>

#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/QuoraxApi.h"

namespace fuzz
{
    inline quorax::Ref<System::String> ManagedString(const uint8_t* data, size_t size)
    {
        std::vector<char16_t> units(size / 2);
        if (!units.empty())
            memcpy(units.data(), data, units.size() * 2);
        return quorax::Ref<System::String>(QuoraxStringNewUTF16(units.data(), (int32_t)units.size()));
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

    // Runs body; a managed exception is an answer, not a fault.
    template<class Body>
    void Managed(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper&)
        {
        }
    }
}
