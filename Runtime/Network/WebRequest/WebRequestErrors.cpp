/*
 * Translates failures in two independent steps: a platform error number becomes an engine code,
 * and an engine code becomes a fixed English text. The first step searches a table of inclusive
 * ranges and falls back to the unknown error; the second indexes an array directly. Both tables
 * are constant, so the functions share no mutable state and can be called from any thread in any
 * order.
 */
#include "Runtime/Network/WebRequest/WebRequestErrors.h"

namespace
{
    // The position is the code minus 2, so the order of the lines carries the meaning: a text
    // inserted or moved in the middle shifts the text of the codes after it. The trailing numbers
    // are only comments and are not checked.
    const char* const kWebRequestErrorTexts[] = {
        "Unknown Error",                                              // 2
        "Backend Initialization Error",                               // 3
        "Unsupported Protocol",                                       // 4
        "Malformed URL",                                              // 5
        "Cannot resolve proxy",                                       // 6
        "Cannot resolve destination host",                            // 7
        "Cannot connect to destination host",                         // 8
        "Access denied",                                              // 9
        "Generic/unknown HTTP error",                                 // 10
        "Unable to write data",                                       // 11
        "Unable to read data",                                        // 12
        "Out of memory",                                              // 13
        "Request timeout",                                            // 14
        "Error during HTTP POST transmission",                        // 15
        "Unable to complete SSL connection",                          // 16
        "Request aborted",                                            // 17
        "Redirect limit exceeded",                                    // 18
        "Received no data in response",                               // 19
        "Destination host does not support SSL",                      // 20
        "Failed to transmit data",                                    // 21
        "Failed to receive data",                                     // 22
        "Destination host has an erroneous SSL certificate",          // 23
        "Unable to load SSL Cipher for verification",                 // 24
        "SSL CA certificate error",                                   // 25
        "Unrecognized content-encoding",                              // 26
        "Login failed",                                               // 27
        "SSL shutdown failed",                                        // 28
        "Redirect limit is invalid",                                  // 29
        "Encountered invalid redirect (missing Location header?)",    // 30
        "Cannot modify request at this time",                         // 31
        "Header name contains invalid characters",                    // 32
        "Header value contains invalid characters",                   // 33
        "Cannot override system-specified headers",                   // 34
        "Request already transmitted",                                // 35
        "Invalid HTTP Method",                                        // 36
        "Not implemented",                                            // 37
        "No Internet Connection",                                     // 38
    };
    // 38 - 2 + 1 makes 37 texts. This catches a missing or extra line at compile time, but not two
    // lines that were swapped.
    static_assert(sizeof(kWebRequestErrorTexts) / sizeof(kWebRequestErrorTexts[0]) ==
                  kWebErrorNoInternetConnection - kWebErrorUnknown + 1);

    // Both ends belong to the range, and first must be the numerically smaller one, which for
    // negative numbers is the one with the larger magnitude: -1016 comes before -1015. A single
    // number has the same value at both ends.
    struct PlatformCodeRange
    {
        int64_t first;
        int64_t last;
        int32_t code;
    };
    // The URL-loading service's numbers the engine tells apart; every other one is 2.
    const PlatformCodeRange kPlatformCodeRanges[] = {
        {-1001, -1001, kWebErrorTimeout},
        {-72007, -72007, kWebErrorTimeout},
        {-999, -999, kWebErrorAborted},
        {-1003, -1003, kWebErrorCannotResolveHost},
        {-1004, -1004, kWebErrorCannotConnectToHost},
        {-1007, -1007, kWebErrorTooManyRedirects},
        {-1009, -1009, kWebErrorNoInternetConnection},
        {-1010, -1010, kWebErrorInvalidRedirect},
        {-1016, -1015, kWebErrorUnrecognizedContentEncoding},
        {-1102, -1102, kWebErrorReadError},
        {-1200, -1200, kWebErrorSSLCannotConnect},
        {-1206, -1201, kWebErrorSSLCertificateError},
        {-3003, -3003, kWebErrorWriteError},
        {122, 122, kWebErrorLoginFailed},
        {300, 300, kWebErrorSSLNotSupported},
        {303, 303, kWebErrorHeaderNameContainsInvalidCharacters},
        {305, 305, kWebErrorMalformattedUrl},
        {306, 306, kWebErrorCannotResolveProxy},
    };
}

// The text is a string literal, so the caller must not free it and may keep the pointer. The
// success codes 0 and 1 get null too, so a caller that prints the result has to test it first.
const char* GetWebRequestErrorText(int32_t code)
{
    if (code < kWebErrorUnknown || code > kWebErrorNoInternetConnection)
        return nullptr;
    // The range check above keeps the index within 0..36; code 14 reads index 12, "Request
    // timeout".
    return kWebRequestErrorTexts[code - kWebErrorUnknown];
}

// Meant for numbers already known to be failures, because 0 matches no range and would come back
// as the unknown error, not as success.
int32_t WebRequestErrorFromPlatformCode(int64_t platformCode)
{
    // The first match wins, but the ranges do not overlap, so their order does not affect the
    // result. For example, -1203 lies within -1206..-1201 and gives 23, while -1200 has its own
    // entry and gives 16. A new range that overlaps an old one would make the order matter.
    for (const PlatformCodeRange& range : kPlatformCodeRanges)
        if (platformCode >= range.first && platformCode <= range.last)
            return range.code;
    // Reached by every unlisted number, such as -1005 or the transport's -1103, so the result is a
    // failure code in all cases.
    return kWebErrorUnknown;
}
