#pragma once
// [SECTION] Stored forms shared by the shader records: property names and string maps.
// A FastPropertyName is stored as its text ("string"), interned again on every read; the
// unset id writes "<noninit>", which interns back to -1. A string map is stored as "map"
// of "pair" ("first", "second": strings, each padded to 4 bytes); the map is written in
// byte-wise key order and a repeated key read keeps its first value. A map field missing
// from data read by name leaves the map as it was.
//
//   transfer.Transfer(m_Name, "name");  transfer.Align();   // a FastPropertyName
//   TransferStringMap(transfer, m_Tags, "tags");             // a StringMap
//   TransferTextMap(transfer, m_NameIndices, "m_NameIndices"); // any map keyed by text
//
// Sections: property names, text pairs, string maps.

#include <map>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

// [SECTION] Property names
template<>
struct SerializeTraits<FastPropertyName>
{
    typedef char value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 4;

    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    template<class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        core::string text;
        if constexpr (TransferFunction::IsWriting())
        {
            const char* name = data.GetName();
            text.borrow(name, strlen(name));
        }
        transfer.TransferSTLStyleArray(text, kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
            data.Init(text.c_str());
    }
};

// Ordered by the id as a signed integer: cheap, but not the stored order.
struct FastPropertyNameLess
{
    bool operator()(const FastPropertyName& a, const FastPropertyName& b) const { return a.index < b.index; }
};

// [SECTION] Text pairs: one stored element of a map keyed by text ("first" a string,
// aligned; "second" the value, aligned when it is a string).
template<class Value>
struct SerializedTextPair
{
    core::string first;
    Value second{};

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Align();
        transfer.Transfer(second, "second");
        if constexpr (kAlignAfterEachElement<Value>)
            transfer.Align();
    }
};

// [SECTION] String maps: keys compared as unsigned bytes (core::string's order).
typedef std::map<core::string, core::string> StringMap;

// Any map keyed by text, in key order; true when the map was read or written (false: a
// reading kind found no such field and left the map as it was).
template<class TransferFunction, class Value>
bool TransferTextMap(TransferFunction& transfer, std::map<core::string, Value>& map, const char* name)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return true;
    else
    {
        std::vector<SerializedTextPair<Value>> pairs;
        if constexpr (TransferFunction::IsWriting())
        {
            pairs.reserve(map.size());
            for (const auto& entry : map)
                pairs.push_back(SerializedTextPair<Value>{entry.first, entry.second});
        }
        transfer.TransferWithTypeString(pairs, name, "map");
        if constexpr (TransferFunction::IsReading())
        {
            if (!transfer.DidReadLastField())
                return false;
            map.clear();
            for (auto& pair : pairs)
                map.emplace(static_cast<core::string&&>(pair.first), static_cast<Value&&>(pair.second));
        }
        return true;
    }
}

template<class TransferFunction>
bool TransferStringMap(TransferFunction& transfer, StringMap& map, const char* name)
{
    return TransferTextMap(transfer, map, name);
}
