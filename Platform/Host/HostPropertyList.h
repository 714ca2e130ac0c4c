#pragma once
// [SECTION] Property lists: the value trees the platform hands around (the application's
// "Info.plist", launch options, notification payloads and user information), and the XML
// property-list reader (over libxml2).
//
// Index: [SECTION] Values, Reading, The information dictionary.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    // [SECTION] Values
    // A value of one of the property-list kinds. Dictionaries keep their keys in insertion
    // order; setting a key that exists replaces its value in place.
    class PropertyList
    {
    public:
        enum Type { kNull, kString, kInteger, kReal, kBoolean, kDate, kData, kArray, kDictionary };

        PropertyList() = default;
        static PropertyList String(const char* text);  // null text: the empty string
        static PropertyList Integer(int64_t value);
        static PropertyList Real(double value);
        static PropertyList Boolean(bool value);
        static PropertyList Date(double secondsSince1970);
        // Dates are kept as the platform keeps them, in seconds since 2001-01-01 00:00:00 UTC.
        static PropertyList DateSinceReferenceDate(double secondsSince2001);
        static PropertyList Data(const void* bytes, size_t size);
        // A number with the one-character type encoding a boxed platform number reports:
        // 'c' (boolean or char), 's', 'i', 'q' (integers of 16, 32, 64 bits), 'f', 'd'
        // (floats). Integer, Real and Boolean make 'q', 'd' and 'c'; an unknown encoding
        // is kept and read as an integer.
        static PropertyList Number(char encoding, double value);
        static PropertyList Array();
        static PropertyList Dictionary();

        Type GetType() const { return m_Type; }
        bool IsNull() const { return m_Type == kNull; }
        // Answers of the wrong kind are the empty text, 0 and false.
        const char* GetString() const;
        int64_t GetInteger() const;
        double GetReal() const;   // integers too; dates: seconds since 1970
        double GetDateSinceReferenceDate() const;  // dates only; 0 for other kinds
        bool GetBoolean() const;
        // Integers, reals and booleans: their type encoding; 0 for other kinds.
        char GetNumberEncoding() const;
        const core::string& GetDataBytes() const { return m_Text; }  // data: the bytes

        // Arrays and dictionaries: the number of elements (0 for other kinds).
        size_t GetCount() const;
        const PropertyList& At(size_t index) const;  // the null value out of range
        const char* KeyAt(size_t index) const;     // dictionaries; null out of range
        void Append(const PropertyList& value);      // arrays only (logged otherwise)
        void Set(const char* key, const PropertyList& value);  // dictionaries only
        const PropertyList* Find(const char* key) const;       // null when absent
        bool operator==(const PropertyList& other) const;
        bool operator!=(const PropertyList& other) const { return !(*this == other); }

    private:
        Type m_Type = kNull;
        char m_Encoding = 0;  // numbers only
        int64_t m_Integer = 0;
        double m_Real = 0.0;
        core::string m_Text;  // strings and data
        std::vector<core::string> m_Keys;  // dictionaries
        std::vector<PropertyList> m_Elements;  // arrays and dictionaries (one per key)
    };

    // [SECTION] Reading
    // An XML property list ("<plist version="1.0">" with one value). Entities are not
    // expanded and nothing is fetched from the network. False with a reason on malformed
    // input; out is then the null value.
    bool ParsePropertyList(const char* xml, size_t length, PropertyList& out, core::string* error = nullptr);
    bool ReadPropertyListFile(const char* path, PropertyList& out, core::string* error = nullptr);

    // [SECTION] The information dictionary
    // The bundle's "Info.plist" (HostGetBundlePath), read once; an empty dictionary when the
    // file is missing or not a dictionary (a malformed file is logged).
    const PropertyList& GetInfoDictionary();
    // Tests: reads it again at the next question.
    void ForgetInfoDictionary();
}
