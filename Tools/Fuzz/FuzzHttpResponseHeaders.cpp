// Response header text as the shell hands it to the web requests: parsed into a header map,
// joined back and parsed again. No name may hold a line break or a colon, no value a line
// break, and the joined form must parse to itself.
#include <string.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/WebRequest/HttpHeaders.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_http_response_headers
{
    bool HasLineBreak(const core::string& text) { return text.find('\r') != core::string::npos || text.find('\n') != core::string::npos; }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_http_response_headers;
    HttpHeaderMap map;
    ParseResponseHeaders(map, reinterpret_cast<const char*>(data), size);
    for (const auto& entry : map)
    {
        if (HasLineBreak(entry.first) || entry.first.find(':') != core::string::npos)
            fuzz::Fail("a parsed header name holds a line break or a colon");
        if (HasLineBreak(entry.second))
            fuzz::Fail("a parsed header value holds a line break");
        if (FindHeader(map, entry.first.c_str()) != &entry.second && memchr(entry.first.c_str(), 0, entry.first.size()) == nullptr)
            fuzz::Fail("a parsed name is not found again");
    }
    const core::string joined = JoinHeaders(map);
    HttpHeaderMap again;
    ParseResponseHeaders(again, joined.c_str(), joined.size());
    const core::string rejoined = JoinHeaders(again);
    if (!(rejoined == joined))
        fuzz::Fail("joined headers did not parse back to themselves");

    ResponseRecord record;
    record.ReplaceHeaders(reinterpret_cast<const char*>(data), size);
    if (!(record.JoinedHeaders() == joined))
        fuzz::Fail("the response record parsed differently");
    return 0;
}
