/*
 * Converts between C++ literals and managed strings and arrays, so that tests can write inputs as
 * literals and compare results as standard containers. S, Chars, Bytes and Strings build managed
 * objects; U16, Parts and the second Bytes overload copy results back out. Lengths are passed
 * explicitly on the way in and out, so embedded NUL units survive the round trip.
 */
#pragma once
// Helpers of the text tests: managed strings and arrays from C++ literals and back.

#include <initializer_list>
#include <string>
#include <vector>

#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace text_test
{
    using namespace quorax;
    using namespace quorax_test;

    inline Ref<System::String> S(const std::u16string& units)
    {
        return Ref<System::String>(QuoraxStringNewUTF16(units.data(), (int32_t)units.size()));
    }
    inline std::u16string U16(const Ref<System::String>& s)
    {
        // A null reference becomes the visible text "<null>", which keeps it distinct from an
        // empty string in comparisons.
        return s.Get() != nullptr ? std::u16string(s->Chars(), (size_t)s->get_Length()) : u"<null>";
    }

    inline Ref<quorax::Array<char16_t>> Chars(const std::u16string& units)
    {
        Ref<quorax::Array<char16_t>> a = quorax::Array<char16_t>::New((int32_t)units.size());
        for (size_t i = 0; i < units.size(); ++i)
            a->data()[i] = units[i];
        return a;
    }
    inline Ref<quorax::Array<uint8_t>> Bytes(const std::vector<uint8_t>& bytes)
    {
        Ref<quorax::Array<uint8_t>> a = quorax::Array<uint8_t>::New((int32_t)bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            a->data()[i] = bytes[i];
        return a;
    }
    inline std::vector<uint8_t> Bytes(const Ref<quorax::Array<uint8_t>>& a) { return std::vector<uint8_t>(a->begin(), a->end()); }
    // Every slot gets a string made by S, so the array never holds null; a test that needs a null
    // item overwrites a slot afterwards through data().
    inline Ref<quorax::Array<Ref<System::String>>> Strings(std::initializer_list<std::u16string> items)
    {
        Ref<quorax::Array<Ref<System::String>>> a = quorax::Array<Ref<System::String>>::New((int32_t)items.size());
        int32_t i = 0;
        for (const std::u16string& item : items)
            a->data()[i++] = S(item);
        return a;
    }
    // The parts as UTF-8, for readable failures.
    inline std::vector<std::string> Parts(const Ref<quorax::Array<Ref<System::String>>>& a)
    {
        std::vector<std::string> out;
        for (const Ref<System::String>& s : *a)
            out.push_back(Utf8(s));
        return out;
    }
}
