#pragma once
// [SECTION] HTTP header maps and the response records of web requests.
// A header map is ordered by name with the ASCII letters folded to lower case (other bytes
// compared unsigned, a prefix first), so lookups ignore case and a name keeps the form in
// which it was first inserted. Request headers from callers go through AddValidatedHeader,
// which refuses what a sender must not put on the wire and the headers the engine sets
// itself; response header text from the transport is read by ParseResponseHeaders.
//
//   HttpHeaderMap headers;
//   AddValidatedHeader(headers, "Accept", "text/plain", true);    // 0
//   AddValidatedHeader(headers, "Host", "x", true);               // 34: the system sets it
//   JoinHeaders(headers);                                         // "Accept: text/plain\r\n"
//
// Index: [SECTION] The map, Adding and reading, Response records.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"

// [SECTION] The map
struct HttpHeaderNameLess
{
    bool operator()(const core::string& a, const core::string& b) const;
};
typedef std::map<core::string, core::string, HttpHeaderNameLess,
                 LabelledAllocator<std::pair<const core::string, core::string>, kMemWebRequest>>
    HttpHeaderMap;

// [SECTION] Adding and reading
// Validates a caller's header and, when it passes, adds it as AddHeader does. Answers 0, or
// 32 (name), 33 (value), 34 (a name the system sets: "Sec-" and "Proxy-" names in any case,
// and the refused names as written).
int32_t AddValidatedHeader(HttpHeaderMap& map, const core::string& name, const core::string& value, bool replace);
// Without validation: a new name is inserted; an existing one (any case) takes the value with
// replace, else gets "," and the value appended.
void AddHeader(HttpHeaderMap& map, const core::string& name, const core::string& value, bool replace);
// The validation steps on their own (the first failing one decides in AddValidatedHeader).
bool IsValidHeaderName(const char* name, size_t length);
// The value scan: quoted strings, escapes inside them, CR LF folding with a blank; comments
// in parentheses only when allowed (never for requests).
bool IsValidHeaderValue(const char* value, size_t length, bool commentsAllowed);
bool IsSystemHeaderName(const char* name, size_t length);

// The headers of a response header text ("Status: HTTP/1.1 200 OK\n" and "Name: value\n"
// lines). Lines without ":" are skipped; repeated names collect their values joined by ",";
// an empty value replaces. Text of white space only adds nothing.
void ParseResponseHeaders(HttpHeaderMap& map, const char* text, size_t length);
// The value as it goes out: obsolete folding (CR LF and blanks) becomes one space, as a
// sender must not fold. A value that passed validation has no CR or LF afterwards.
core::string UnfoldHeaderValue(const core::string& value);
// "Name: value\r\n" per entry in map order; "" for an empty map.
core::string JoinHeaders(const HttpHeaderMap& map);
// The value under the name in any case; null when absent.
const core::string* FindHeader(const HttpHeaderMap& map, const char* name);

// [SECTION] Response records
// The status of one response: an HTTP status, or after a failure the platform's (negative)
// error number. Written by the transport's threads, read anywhere.
class StatusHelper
{
public:
    int64_t GetStatusCode() const { return m_StatusCode.load(std::memory_order_relaxed); }
    void SetStatusCode(int64_t code) { m_StatusCode.store(code, std::memory_order_relaxed); }
    bool IsErrorStatus() const { return GetStatusCode() >= 400; }
    // Not a redirect and not 100 or 101.
    bool IsFinal() const { return IsFinalCode(GetStatusCode()); }
    bool IsRedirect() const { return IsRedirectCode(GetStatusCode()); }

    // 300 to 308 but 304 (not modified) and 306 (unused).
    static bool IsRedirectCode(int64_t code) { return code >= 300 && code <= 308 && code != 304 && code != 306; }
    static bool IsFinalCode(int64_t code) { return !IsRedirectCode(code) && code != 100 && code != 101; }

private:
    std::atomic<int64_t> m_StatusCode{0};
};

// One hop's response: the status and the headers the transport parsed. The headers are
// written on the transport's threads and read on others, under the record's lock.
struct ResponseRecord
{
    StatusHelper status;
    HttpHeaderMap headers;
    core::string url;
    mutable Mutex headersLock;

    // A new response's header text replaces the previous one's headers (a redirect followed
    // by the platform answers with the last hop's).
    void ReplaceHeaders(const char* text, size_t length);
    core::string JoinedHeaders() const;
    // The value of the name (any case); false when absent.
    bool CopyHeader(const char* name, core::string& out) const;
};
