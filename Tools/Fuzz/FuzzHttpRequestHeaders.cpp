// Request headers as a caller (managed code) sets them: the input split at its first zero
// byte into a name and a value, validated and added to a map. What is accepted must be safe
// to put on the wire: a name of token bytes only, a value without control bytes that, as it
// goes out, holds no line break (no header can be smuggled in), and no name the system sets.
#include <string.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/WebRequest/HttpHeaders.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_http_request_headers
{
    bool IsTokenByte(unsigned char c) { return c >= 0x21 && c <= 0x7E && strchr("()<>@,;:\\\"/[]?={}", c) == nullptr; }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_http_request_headers;
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t nameLength = zero != nullptr ? (size_t)(zero - data) : size;
    const core::string name(reinterpret_cast<const char*>(data), nameLength);
    const core::string value = zero != nullptr ? core::string(reinterpret_cast<const char*>(zero + 1), size - nameLength - 1) : core::string();

    HttpHeaderMap map;
    const int32_t code = AddValidatedHeader(map, name, value, true);
    if (code != kWebErrorNone)
    {
        if (!map.empty())
            fuzz::Fail("a refused header was added");
        if (code < kWebErrorHeaderNameContainsInvalidCharacters || code > kWebErrorCannotOverrideSystemHeaders)
            fuzz::Fail("a refusal outside 32..34");
        return 0;
    }
    if (map.size() != 1)
        fuzz::Fail("an accepted header was not added once");
    for (size_t i = 0; i < name.size(); ++i)
        if (!IsTokenByte((unsigned char)name[i]))
            fuzz::Fail("an accepted name holds a byte outside the token set");
    if (IsSystemHeaderName(name.c_str(), name.size()))
        fuzz::Fail("a name the system sets was accepted");
    const core::string sent = UnfoldHeaderValue(value);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        const unsigned char c = (unsigned char)sent[i];
        if (c == '\r' || c == '\n' || c == 0x7F || (c < 0x20 && c != ' '))
            fuzz::Fail("an accepted value goes out with a control byte");
    }
    // The scan with comments allowed accepts at least what the request path accepts.
    if (!IsValidHeaderValue(value.c_str(), value.size(), true))
        fuzz::Fail("a value accepted without comments is refused with them");
    return 0;
}
