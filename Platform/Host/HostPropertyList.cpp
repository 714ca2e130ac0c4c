/*
 * Turns XML property lists into a tree of typed values and keeps the bundle's Info.plist as a
 * cached dictionary. A file is read whole into memory, libxml parses it, and ReadValue walks the
 * elements recursively, building values through the factory functions. The getters check the
 * stored type and answer a neutral value on a mismatch instead of failing. GetInfoDictionary runs
 * this path at its first call and then answers from the cache until ForgetInfoDictionary is
 * called.
 */
#include "Platform/Host/HostPropertyList.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "Platform/Host/HostPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace host
{
    namespace
    {
        // At returns a reference to this for an index out of range, so its callers need no null
        // check.
        const PropertyList kNullValue;

        bool IsElement(const xmlNode* node, const char* name)
        {
            return node->type == XML_ELEMENT_NODE && strcmp((const char*)node->name, name) == 0;
        }

        // Tests the given node itself before its siblings, skipping the whitespace text and
        // comments between elements. To step onwards, pass node->next; null is accepted and gives
        // null.
        const xmlNode* FirstElement(const xmlNode* node)
        {
            for (; node != nullptr; node = node->next)
                if (node->type == XML_ELEMENT_NODE)
                    return node;
            return nullptr;
        }

        core::string NodeText(const xmlNode* node)
        {
            core::string text;
            // libxml allocates this string for the caller, so it is copied and then released with
            // xmlFree.
            if (xmlChar* content = xmlNodeGetContent(node))
            {
                text = (const char*)content;
                xmlFree(content);
            }
            return text;
        }

        // Number parsing needs this: strtoll and strtod skip leading blanks but stop at trailing
        // ones, and the check for leftover text would then refuse "42" followed by a line break.
        core::string Trimmed(const core::string& text)
        {
            size_t begin = 0, end = text.size();
            while (begin < end && strchr(" \t\r\n", text[begin]) != nullptr)
                ++begin;
            while (end > begin && strchr(" \t\r\n", text[end - 1]) != nullptr)
                --end;
            return text.substr(begin, end - begin);
        }

        int DecodeBase64Digit(char c)
        {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            if (c == '+') return 62;
            if (c == '/') return 63;
            return -1;
        }

        // Collects six bits per digit and emits a byte whenever eight are there. For "TWE=", T and
        // W (19, 22) make 12 bits, giving byte 77 with 4 bits left; E (4) makes 10, giving byte 97
        // with 2 left over, which are dropped at the "=". The result is "Ma".
        bool DecodeBase64(const core::string& text, core::string& bytes)
        {
            uint32_t accumulator = 0;
            int bits = 0;
            for (char c : text)
            {
                if (strchr(" \t\r\n", c) != nullptr)
                    continue;
                // Padding ends the data; whatever follows it is not looked at.
                if (c == '=')
                    break;
                const int digit = DecodeBase64Digit(c);
                if (digit < 0)
                    return false;
                accumulator = (accumulator << 6) | (uint32_t)digit;
                bits += 6;
                if (bits >= 8)
                {
                    bits -= 8;
                    // Digits already used stay in the higher bits of the accumulator; the mask
                    // removes them.
                    bytes.push_back((char)((accumulator >> bits) & 0xff));
                }
            }
            return true;
        }

        // "2017-03-01T12:00:00Z"
        bool ParseDate(const core::string& text, double& seconds)
        {
            // Zeroed because strptime fills in just the fields its format names.
            struct tm fields = {};
            const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &fields);
            if (end == nullptr || *end != 0)
                return false;
            // timegm takes the fields as UTC, so the machine's time zone has no effect.
            // "1970-01-02T00:00:00Z" gives 86400.
            seconds = (double)timegm(&fields);
            return true;
        }

        // Converts one element and, for arrays and dictionaries, its children at depth + 1. On
        // false, error holds the reason and out may be partly filled; ParsePropertyList clears it.
        // The outermost value has depth 0, so depth 256 is the last one accepted.
        bool ReadValue(const xmlNode* node, PropertyList& out, core::string& error, int depth)
        {
            // Deep nesting would only come from a hostile file.
            if (depth > 256)
            {
                error = "nested too deeply";
                return false;
            }
            const char* name = (const char*)node->name;
            if (IsElement(node, "string"))
            {
                // Strings are taken as written, with their surrounding whitespace, unlike numbers
                // and dates.
                out = PropertyList::String(NodeText(node).c_str());
                return true;
            }
            if (IsElement(node, "integer"))
            {
                const core::string text = Trimmed(NodeText(node));
                char* end = nullptr;
                const long long value = strtoll(text.c_str(), &end, 10);
                // The empty test is needed on its own: for empty text, end points at the
                // terminating NUL and would look like a full match. "12x" fails because end stops
                // at the x.
                if (text.empty() || *end != 0)
                {
                    error = Format("not an integer: \"%s\"", text.c_str());
                    return false;
                }
                out = PropertyList::Integer(value);
                return true;
            }
            if (IsElement(node, "real"))
            {
                const core::string text = Trimmed(NodeText(node));
                char* end = nullptr;
                const double value = strtod(text.c_str(), &end);
                // strtod also accepts "inf" and "nan", so a real read here need not be finite.
                if (text.empty() || *end != 0)
                {
                    error = Format("not a number: \"%s\"", text.c_str());
                    return false;
                }
                out = PropertyList::Real(value);
                return true;
            }
            if (IsElement(node, "true") || IsElement(node, "false"))
            {
                out = PropertyList::Boolean(IsElement(node, "true"));
                return true;
            }
            if (IsElement(node, "date"))
            {
                double seconds = 0.0;
                if (!ParseDate(Trimmed(NodeText(node)), seconds))
                {
                    error = "not a date";
                    return false;
                }
                out = PropertyList::Date(seconds);
                return true;
            }
            if (IsElement(node, "data"))
            {
                core::string bytes;
                if (!DecodeBase64(NodeText(node), bytes))
                {
                    error = "data is not base64";
                    return false;
                }
                out = PropertyList::Data(bytes.data(), bytes.size());
                return true;
            }
            if (IsElement(node, "array"))
            {
                out = PropertyList::Array();
                for (const xmlNode* child = FirstElement(node->children); child != nullptr; child = FirstElement(child->next))
                {
                    PropertyList element;
                    if (!ReadValue(child, element, error, depth + 1))
                        return false;
                    out.Append(element);
                }
                return true;
            }
            if (IsElement(node, "dict"))
            {
                out = PropertyList::Dictionary();
                // Keys and values are sibling elements in turn, so each round uses two: the key,
                // then the next element as its value. A key that occurs twice keeps its first
                // position and takes the later value, as Set replaces.
                for (const xmlNode* key = FirstElement(node->children); key != nullptr;)
                {
                    if (!IsElement(key, "key"))
                    {
                        error = Format("<%s> where a <key> belongs", (const char*)key->name);
                        return false;
                    }
                    const xmlNode* valueNode = FirstElement(key->next);
                    if (valueNode == nullptr)
                    {
                        error = "a key without a value";
                        return false;
                    }
                    PropertyList value;
                    if (!ReadValue(valueNode, value, error, depth + 1))
                        return false;
                    out.Set(NodeText(key).c_str(), value);
                    key = FirstElement(valueNode->next);
                }
                return true;
            }
            error = Format("unknown element <%s>", name);
            return false;
        }

        // Kept apart from s_Info so that a missing or unreadable file also counts as read and is
        // not tried again at each call.
        bool s_InfoRead = false;
        PropertyList s_Info;
    }

    // [SECTION] Values
    PropertyList PropertyList::String(const char* text)
    {
        PropertyList value;
        value.m_Type = kString;
        value.m_Text = text != nullptr ? text : "";
        return value;
    }

    PropertyList PropertyList::Integer(int64_t integer)
    {
        PropertyList value;
        value.m_Type = kInteger;
        // The encoding takes part in operator==, so Integer(1) and Number('i', 1) are not equal
        // although both hold the integer 1.
        value.m_Encoding = 'q';
        value.m_Integer = integer;
        return value;
    }

    PropertyList PropertyList::Real(double real)
    {
        PropertyList value;
        value.m_Type = kReal;
        value.m_Encoding = 'd';
        value.m_Real = real;
        return value;
    }

    PropertyList PropertyList::Boolean(bool flag)
    {
        PropertyList value;
        value.m_Type = kBoolean;
        value.m_Encoding = 'c';
        // Stored in the integer field, so GetInteger and GetBoolean handle flags without a case of
        // their own.
        value.m_Integer = flag ? 1 : 0;
        return value;
    }

    // The encoding decides both the type and the precision kept. 'f' rounds to float and 'd' keeps
    // the double; the rest become integers with the fraction cut off, so 2.9 gives 2. With 's'
    // just the low 16 bits remain: 70000 becomes 4464.
    PropertyList PropertyList::Number(char encoding, double number)
    {
        PropertyList value;
        if (encoding == 'f' || encoding == 'd')
        {
            value.m_Type = kReal;
            value.m_Real = encoding == 'f' ? (double)(float)number : number;
        }
        else
        {
            value.m_Type = kInteger;
            // Converting an infinity or NaN to an integer is undefined in C++, so these become 0.
            value.m_Integer = isfinite(number) ? (int64_t)number : 0;
            if (encoding == 's')
                value.m_Integer = (int16_t)value.m_Integer;
            else if (encoding == 'i')
                value.m_Integer = (int32_t)value.m_Integer;
        }
        value.m_Encoding = encoding;
        return value;
    }

    // 0 tells the caller that the value is not a number; booleans count as numbers here.
    char PropertyList::GetNumberEncoding() const
    {
        return m_Type == kInteger || m_Type == kReal || m_Type == kBoolean ? m_Encoding : 0;
    }

    namespace
    {
        // 11323 days of 86400 seconds: 31 years, 8 of them leap years.
        const double kSecondsFrom1970To2001 = 978307200.0;
    }

    PropertyList PropertyList::Date(double secondsSince1970)
    {
        // Dates are stored relative to 2001, so Date(978307200) holds 0. GetReal adds the offset
        // back and answers in seconds since 1970, while GetDateSinceReferenceDate returns the
        // stored number.
        return DateSinceReferenceDate(secondsSince1970 - kSecondsFrom1970To2001);
    }

    PropertyList PropertyList::DateSinceReferenceDate(double secondsSince2001)
    {
        PropertyList value;
        value.m_Type = kDate;
        value.m_Real = secondsSince2001;
        return value;
    }

    double PropertyList::GetDateSinceReferenceDate() const
    {
        return m_Type == kDate ? m_Real : 0.0;
    }

    // The bytes share the text field with strings but are stored with their size, so zero bytes
    // survive. GetString still answers "" for them because it checks the type.
    PropertyList PropertyList::Data(const void* bytes, size_t size)
    {
        PropertyList value;
        value.m_Type = kData;
        if (bytes != nullptr && size != 0)
            value.m_Text.assign((const char*)bytes, size);
        return value;
    }

    PropertyList PropertyList::Array()
    {
        PropertyList value;
        value.m_Type = kArray;
        return value;
    }

    PropertyList PropertyList::Dictionary()
    {
        PropertyList value;
        value.m_Type = kDictionary;
        return value;
    }

    const char* PropertyList::GetString() const
    {
        return m_Type == kString ? m_Text.c_str() : "";
    }

    // A real loses its fraction, towards zero: -2.9 gives -2. Infinity, NaN and the non-numeric
    // types, dates among them, give 0.
    int64_t PropertyList::GetInteger() const
    {
        if (m_Type == kInteger || m_Type == kBoolean)
            return m_Integer;
        if (m_Type == kReal && isfinite(m_Real))
            return (int64_t)m_Real;
        return 0;
    }

    double PropertyList::GetReal() const
    {
        if (m_Type == kReal)
            return m_Real;
        if (m_Type == kDate)
            return m_Real + kSecondsFrom1970To2001;
        if (m_Type == kInteger)
            return (double)m_Integer;
        return 0.0;
    }

    bool PropertyList::GetBoolean() const
    {
        return (m_Type == kBoolean || m_Type == kInteger) && m_Integer != 0;
    }

    size_t PropertyList::GetCount() const
    {
        return m_Type == kArray || m_Type == kDictionary ? m_Elements.size() : 0;
    }

    const PropertyList& PropertyList::At(size_t index) const
    {
        // GetCount is 0 for anything but an array or dictionary, so this one comparison covers
        // both the wrong type and an index past the end.
        return index < GetCount() ? m_Elements[index] : kNullValue;
    }

    // Index i here names the value that At(i) returns, in the order the keys were first set. Null
    // for arrays and past the end.
    const char* PropertyList::KeyAt(size_t index) const
    {
        return m_Type == kDictionary && index < m_Keys.size() ? m_Keys[index].c_str() : nullptr;
    }

    void PropertyList::Append(const PropertyList& value)
    {
        FAIL_IF_RET(m_Type != kArray, , "PropertyList::Append: not an array");
        m_Elements.push_back(value);
    }

    // Keys are unique, found by a linear search. Setting an existing key replaces its value in
    // place, so the order does not change.
    void PropertyList::Set(const char* key, const PropertyList& value)
    {
        FAIL_IF_RET(m_Type != kDictionary || key == nullptr, , "PropertyList::Set: not a dictionary, or no key");
        for (size_t i = 0; i < m_Keys.size(); ++i)
        {
            if (m_Keys[i] == key)
            {
                m_Elements[i] = value;
                return;
            }
        }
        // Both arrays grow together; KeyAt, Find and At rely on a key and its value sharing one
        // index.
        m_Keys.push_back(core::string(key));
        m_Elements.push_back(value);
    }

    // The result points into this dictionary's own storage, so look it up again after a Set. Null
    // means the key is absent or this is not a dictionary, which differs from a stored value that
    // is empty.
    const PropertyList* PropertyList::Find(const char* key) const
    {
        if (m_Type != kDictionary || key == nullptr)
            return nullptr;
        for (size_t i = 0; i < m_Keys.size(); ++i)
            if (m_Keys[i] == key)
                return &m_Elements[i];
        return nullptr;
    }

    // Compares structure in order: two dictionaries with the same pairs set in a different order
    // are not equal. The real field counts just for reals and dates, and a NaN makes its value
    // unequal even to itself.
    bool PropertyList::operator==(const PropertyList& other) const
    {
        if (m_Type != other.m_Type || m_Encoding != other.m_Encoding || m_Integer != other.m_Integer || m_Text != other.m_Text)
            return false;
        if ((m_Type == kReal || m_Type == kDate) && !(m_Real == other.m_Real))
            return false;
        if (m_Keys.size() != other.m_Keys.size() || m_Elements.size() != other.m_Elements.size())
            return false;
        for (size_t i = 0; i < m_Keys.size(); ++i)
            if (m_Keys[i] != other.m_Keys[i])
                return false;
        for (size_t i = 0; i < m_Elements.size(); ++i)
            if (m_Elements[i] != other.m_Elements[i])
                return false;
        return true;
    }

    // [SECTION] Reading
    bool ParsePropertyList(const char* xml, size_t length, PropertyList& out, core::string* error)
    {
        out = PropertyList();
        core::string reason;
        bool ok = false;
        // The upper limit is there because xmlReadMemory takes the length as an int.
        if (xml == nullptr || length == 0 || length > (size_t)INT32_MAX)
        {
            reason = "no text";
        }
        else
        {
            // No entity expansion, no DTD loading, nothing from the network.
            const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
            xmlDoc* document = xmlReadMemory(xml, (int)length, "plist.xml", nullptr, options);
            const xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
            if (root == nullptr)
                reason = "not well-formed XML";
            else if (!IsElement(root, "plist"))
                reason = "the root element is not <plist>";
            else if (const xmlNode* value = FirstElement(root->children))
                ok = ReadValue(value, out, reason, 0);
            else
                reason = "<plist> holds no value";
            // Nodes and their names live inside the document, so it is freed only after ReadValue
            // has copied what it needs into out and reason.
            if (document != nullptr)
                xmlFreeDoc(document);
        }
        // Drops the partly built tree, so after a failure the caller sees a default value and
        // never half a list.
        if (!ok)
            out = PropertyList();
        // A success clears an earlier message; error may be null when the caller wants no reason.
        if (error != nullptr)
            *error = ok ? core::string() : reason;
        return ok;
    }

    // Reads the file in blocks of 4096 bytes and leaves the judging to ParsePropertyList, so an
    // empty file opens well but fails there with "no text".
    bool ReadPropertyListFile(const char* path, PropertyList& out, core::string* error)
    {
        out = PropertyList();
        FILE* file = path != nullptr ? fopen(path, "rb") : nullptr;
        if (file == nullptr)
        {
            if (error != nullptr)
                *error = "cannot open the file";
            return false;
        }
        core::string text;
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, read);
        fclose(file);
        return ParsePropertyList(text.c_str(), text.size(), out, error);
    }

    // [SECTION] The information dictionary
    const PropertyList& GetInfoDictionary()
    {
        if (!s_InfoRead)
        {
            // Set before the attempt, so a broken file is reported once and not at every call.
            s_InfoRead = true;
            // The fallback: without a bundle, a file or a usable root value, callers still get a
            // dictionary, just an empty one, and Find on it answers null.
            s_Info = PropertyList::Dictionary();
            const char* bundle = HostGetBundlePath();
            if (bundle != nullptr)
            {
                const core::string path = AppendPathName(core::string(bundle), "Info.plist");
                // Opened once just to see whether it exists: a bundle without Info.plist is
                // accepted silently, while one that cannot be parsed is logged.
                FILE* probe = fopen(path.c_str(), "rb");
                if (probe != nullptr)
                {
                    fclose(probe);
                    PropertyList read;
                    core::string error;
                    if (!ReadPropertyListFile(path.c_str(), read, &error))
                        ErrorString(Format("Info.plist: %s", error.c_str()).c_str());
                    else if (read.GetType() != PropertyList::kDictionary)
                        ErrorString("Info.plist: not a dictionary");
                    else
                        s_Info = read;
                }
            }
        }
        return s_Info;
    }

    // Needed for a changed bundle path to take effect, since the cached dictionary is not tied to
    // the path it came from. References from GetInfoDictionary refer to s_Info itself, so they see
    // it emptied here and refilled at the next call.
    void ForgetInfoDictionary()
    {
        s_InfoRead = false;
        s_Info = PropertyList();
    }
}
