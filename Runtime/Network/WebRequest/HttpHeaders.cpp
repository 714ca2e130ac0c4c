/*
 * Validates, stores, parses and prints HTTP headers. A caller's header passes the name, value and
 * system-name checks before it reaches AddHeader, while response text is split into lines and goes
 * to AddHeader directly. Both rely on the map's case-folding order to find an existing entry. A
 * ResponseRecord wraps parsing, joining and lookup in its lock, so a reader sees the headers
 * before or after a replacement but not a half-filled map.
 */
#include "Runtime/Network/WebRequest/HttpHeaders.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include "Runtime/Network/WebRequest/WebRequestErrors.h"

namespace
{
    inline unsigned char FoldHeaderByte(unsigned char c)
    {
        // Folds ASCII by hand, so the map's order doesn't depend on the C locale.
        return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : c;
    }

    // The separators a header name (an HTTP token) may not hold.
    bool IsHeaderSeparator(unsigned char c)
    {
        // strchr also finds the terminating zero of the list, so a zero byte has to be excluded
        // separately.
        return strchr("()<>@,;:\\\"/[]?={}", c) != nullptr && c != 0;
    }

    bool HeaderNameStartsWithNoCase(const char* text, size_t length, const char* prefix)
    {
        const size_t n = strlen(prefix);
        // The length test comes first because the text has a length of its own: "se" is too short
        // for "sec-" and isn't compared.
        return length >= n && strncasecmp(text, prefix, n) == 0;
    }

    // Names a caller may not set, compared as written.
    const char* const kRefusedHeaderNames[] = {
        "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
        "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
        "Transfer-Encoding", "Upgrade", "Via", "X-Morva-Version",
    };

    bool IsHeaderLineBreak(char c) { return c == '\r' || c == '\n'; }
}

bool HttpHeaderNameLess::operator()(const core::string& a, const core::string& b) const
{
    // Two names that differ only in case return false both ways round, which makes them one key to
    // the map. When one is a prefix of the other, the shorter sorts first: "Accept" before
    // "Accept-Language".
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char x = FoldHeaderByte((unsigned char)a[i]);
        const unsigned char y = FoldHeaderByte((unsigned char)b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool IsValidHeaderName(const char* name, size_t length)
{
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = (unsigned char)name[i];
        // The range leaves out space, control bytes, DEL and all bytes above ASCII.
        if (c < 0x21 || c > 0x7E || IsHeaderSeparator(c))
            return false;
    }
    return true;
}

bool IsValidHeaderValue(const char* value, size_t length, bool commentsAllowed)
{
    // One pass with two pieces of state: whether the scan is inside quotes, and how many
    // parentheses are open. Parentheses count only outside quotes, so "(" within a quoted string
    // is plain text even when comments are refused.
    bool inQuotes = false;
    int depth = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = (unsigned char)value[i];
        if (c == '"')
        {
            inQuotes = !inQuotes;
            continue;
        }
        if (c == '\\')
        {
            // A backslash is valid only inside quotes and needs a byte after it. That byte is
            // consumed here, so an escaped quote doesn't end the string.
            if (!inQuotes || i + 1 >= length)
                return false;
            // An escaped byte is still a byte of the header line: no control byte.
            const unsigned char escaped = (unsigned char)value[++i];
            if ((signed char)escaped < 0x20 || escaped == 0x7F)
                return false;
            continue;
        }
        if (c == '\r')
        {
            // Folding: CR LF and a blank, together.
            if (i + 2 >= length || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            // Moves to the blank, and the loop's own step then passes it. A CR that doesn't start
            // such a triple was refused above, and a lone LF fails the control-byte test below.
            i += 2;
            continue;
        }
        if (!inQuotes && c == '(')
        {
            if (!commentsAllowed)
                return false;
            ++depth;
            continue;
        }
        if (!inQuotes && c == ')')
        {
            // A closing parenthesis without an open one takes depth to -1 and fails at once;
            // otherwise ")(" would balance out to zero at the end.
            if (--depth < 0)
                return false;
            continue;
        }
        // As a signed char, a byte from 0x80 up is negative, so this one comparison refuses
        // non-ASCII bytes along with control bytes, tab included.
        if ((signed char)c < 0x20 || c == 0x7F)
            return false;
    }
    // An unclosed quote or comment makes the whole value invalid.
    return depth == 0 && !inQuotes;
}

bool IsSystemHeaderName(const char* name, size_t length)
{
    if (HeaderNameStartsWithNoCase(name, length, "sec-") || HeaderNameStartsWithNoCase(name, length, "proxy-"))
        return true;
    // Equal length is tested first, so memcmp stays within both names.
    for (const char* refused : kRefusedHeaderNames)
        if (strlen(refused) == length && memcmp(refused, name, length) == 0)
            return true;
    return false;
}

int32_t AddValidatedHeader(HttpHeaderMap& map, const core::string& name, const core::string& value, bool replace)
{
    if (!IsValidHeaderName(name.data(), name.size()))
        return kWebErrorHeaderNameContainsInvalidCharacters;
    if (!IsValidHeaderValue(value.data(), value.size(), false))
        return kWebErrorHeaderValueContainsInvalidCharacters;
    if (IsSystemHeaderName(name.data(), name.size()))
        return kWebErrorCannotOverrideSystemHeaders;
    AddHeader(map, name, value, replace);
    return kWebErrorNone;
}

void AddHeader(HttpHeaderMap& map, const core::string& name, const core::string& value, bool replace)
{
    HttpHeaderMap::iterator found = map.find(name);
    if (found == map.end())
    {
        map.emplace(name, value);
        return;
    }
    if (replace)
    {
        found->second = value;
        return;
    }
    // A second value "b" for a header that holds "a" gives "a,b".
    found->second.append(",", 1);
    found->second.append(value);
}

void ParseResponseHeaders(HttpHeaderMap& map, const char* text, size_t length)
{
    if (text == nullptr)
        return;
    size_t at = 0;
    while (at < length && isspace((unsigned char)text[at]))
        ++at;
    if (at == length)
        return;
    // Starts again from 0, since the scan above only looked for text that is all white space. Each
    // turn skips line breaks and then takes one line, so CR LF, lone LF and blank lines are
    // handled alike.
    for (at = 0; at < length;)
    {
        while (at < length && IsHeaderLineBreak(text[at]))
            ++at;
        const size_t lineStart = at;
        while (at < length && !IsHeaderLineBreak(text[at]))
            ++at;
        const size_t lineEnd = at;
        // Only the first colon of the line splits it, so a value may hold colons itself, as a time
        // does.
        const void* colon = memchr(text + lineStart, ':', lineEnd - lineStart);
        if (colon == nullptr)
            continue;
        const size_t nameEnd = (size_t)(static_cast<const char*>(colon) - text);
        size_t valueStart = nameEnd + 1;
        while (valueStart < lineEnd && isspace((unsigned char)text[valueStart]))
            ++valueStart;
        const core::string name(text + lineStart, nameEnd - lineStart, kMemWebRequest);
        const core::string value(text + valueStart, lineEnd - valueStart, kMemWebRequest);
        // The last argument is the replace flag: an empty value overwrites what was collected
        // under the name instead of adding a bare comma.
        AddHeader(map, name, value, value.empty());
    }
}

core::string UnfoldHeaderValue(const core::string& value)
{
    // Most values hold no CR and are returned as they are.
    if (value.find('\r') == core::string::npos)
        return value;
    core::string out(kMemWebRequest);
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] == '\r' && i + 2 < value.size() && value[i + 1] == '\n' && (value[i + 2] == ' ' || value[i + 2] == '\t'))
        {
            // Swallows the whole run of blanks after the line break: "a", CR, LF, two spaces, "b"
            // comes out as "a b".
            i += 2;
            while (i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t'))
                ++i;
            out.push_back(' ');
            continue;
        }
        out.push_back(value[i]);
    }
    return out;
}

core::string JoinHeaders(const HttpHeaderMap& map)
{
    core::string text(kMemWebRequest);
    for (const auto& entry : map)
    {
        text.append(entry.first);
        text.append(": ", 2);
        text.append(entry.second);
        text.append("\r\n", 2);
    }
    return text;
}

const core::string* FindHeader(const HttpHeaderMap& map, const char* name)
{
    core::string key(kMemTempAlloc);
    key.borrow(name, strlen(name));
    HttpHeaderMap::const_iterator found = map.find(key);
    // Points into the map, so it holds only until that entry is changed or removed. Callers on
    // other threads use CopyHeader instead.
    return found != map.end() ? &found->second : nullptr;
}

void ResponseRecord::ReplaceHeaders(const char* text, size_t length)
{
    // Clearing and refilling happen under one lock; between the two the map would look as if the
    // response had no headers.
    Mutex::AutoLock lock(headersLock);
    headers.clear();
    ParseResponseHeaders(headers, text, length);
}

core::string ResponseRecord::JoinedHeaders() const
{
    Mutex::AutoLock lock(headersLock);
    return JoinHeaders(headers);
}

bool ResponseRecord::CopyHeader(const char* name, core::string& out) const
{
    Mutex::AutoLock lock(headersLock);
    const core::string* value = FindHeader(headers, name);
    if (value == nullptr)
        return false;
    // Copied while the lock is held, because ReplaceHeaders may clear the map as soon as it is
    // released.
    out = *value;
    return true;
}
