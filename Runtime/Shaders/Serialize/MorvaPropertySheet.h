#pragma once
// [SECTION] MorvaPropertySheet: the property values an author saved on a material.
// Three maps keyed by property name (texture slots, floats, colours), independent of any
// shader. Stored as "MorvaPropertySheet" version 3: "m_TexEnvs", "m_Floats", "m_Colors",
// each a "map" of "pair" ("first": the name's text; "second": the value), entries in
// byte-wise order of the names' texts whatever their ids. Reading empties a map before
// filling it and keeps the first of a repeated name; data read by name without a map
// leaves that map as it was. Version 2 data keys its entries with a "FastPropertyName"
// record holding "name". Only the texture references are remapped.
//
//   MorvaPropertySheet saved;
//   saved.FloatEntry(PropertyNameToIndex("_Glossiness")) = 0.5f;
//   saved.AddMissingFromRuntimeSheet(shaderDefaults);   // the shader's new properties
//   saved.ApplyToRuntimeSheet(runtimeSheet);            // only names the sheet holds
//
// Sections: entries, the record, transfer.

#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Serialize/SerializedNames.h"

class ShaderPropertySheet;
class Texture;

// [SECTION] Entries
struct MorvaTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() { return "MorvaTexEnv"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale", kTransferUsingFlowMappingStyle);
        transfer.Transfer(m_Offset, "m_Offset", kTransferUsingFlowMappingStyle);
    }
};

// An ordered map from property name (by ID, signed) to value in one sorted array: found by
// binary search, walked over contiguous entries (the CRC and the copies into runtime sheets
// walk every entry). An insert moves the later entries: references to entries last until
// the next insert or erase.
template<class Value>
class FlatPropertyMap
{
public:
    typedef FastPropertyName key_type;
    typedef Value mapped_type;
    typedef std::pair<FastPropertyName, Value> value_type;
    typedef typename std::vector<value_type>::iterator iterator;
    typedef typename std::vector<value_type>::const_iterator const_iterator;

    iterator begin() { return m_Entries.begin(); }
    iterator end() { return m_Entries.end(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    void clear() { m_Entries.clear(); }
    // The entries in order, contiguous.
    const value_type* data() const { return m_Entries.data(); }

    iterator find(FastPropertyName key)
    {
        iterator it = LowerBound(key);
        return it != end() && it->first.index == key.index ? it : end();
    }
    const_iterator find(FastPropertyName key) const { return const_cast<FlatPropertyMap*>(this)->find(key); }
    // Inserts unless the key is present; the entry and whether it was inserted.
    std::pair<iterator, bool> try_emplace(FastPropertyName key, const Value& value)
    {
        iterator it = LowerBound(key);
        if (it != end() && it->first.index == key.index)
            return {it, false};
        return {m_Entries.insert(it, value_type(key, value)), true};
    }
    std::pair<iterator, bool> emplace(FastPropertyName key, const Value& value) { return try_emplace(key, value); }
    Value& operator[](FastPropertyName key) { return try_emplace(key, Value()).first->second; }
    iterator erase(iterator position) { return m_Entries.erase(position); }

private:
    iterator LowerBound(FastPropertyName key)
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                [](const value_type& entry, FastPropertyName k) { return entry.first.index < k.index; });
    }
    std::vector<value_type> m_Entries;
};

// [SECTION] The record
class MorvaPropertySheet
{
public:
    typedef FlatPropertyMap<MorvaTexEnv> TexEnvMap;
    typedef FlatPropertyMap<float> FloatMap;
    typedef FlatPropertyMap<ColorRGBAf> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    // The entry of that name, inserted with the defaults when missing.
    MorvaTexEnv& TexEnvEntry(FastPropertyName name) { return m_TexEnvs[name]; }
    float& FloatEntry(FastPropertyName name) { return m_Floats.try_emplace(name, 0.0f).first->second; }
    ColorRGBAf& ColorEntry(FastPropertyName name)
    {
        return m_Colors.try_emplace(name, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f)).first->second;
    }
    // The entry of that name or null; never inserts.
    MorvaTexEnv* FindTexEnv(FastPropertyName name) { return Find(m_TexEnvs, name); }
    float* FindFloat(FastPropertyName name) { return Find(m_Floats, name); }
    ColorRGBAf* FindColor(FastPropertyName name) { return Find(m_Colors, name); }

    // Copies every saved value whose name the sheet holds (of the matching kind) into it.
    void ApplyToRuntimeSheet(ShaderPropertySheet& sheet) const;
    // Adds the sheet's floats, vectors (not a texture's companions) and textures that this
    // record lacks; true when anything was added. Existing entries are kept.
    bool AddMissingFromRuntimeSheet(const ShaderPropertySheet& sheet);
    // Adds copies of the other record's entries whose names this one lacks.
    void AddMissingFrom(const MorvaPropertySheet& other);

    // [SECTION] Transfer
    static const char* GetTypeString() { return "MorvaPropertySheet"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template<class Map>
    static typename Map::mapped_type* Find(Map& map, FastPropertyName name)
    {
        auto it = map.find(name);
        return it != map.end() ? &it->second : nullptr;
    }
};

// One stored entry: the name, aligned, then the value.
template<class Value>
struct SerializedPropertyPair
{
    FastPropertyName first;
    Value second{};

    static constexpr bool kMightContainPPtr = SerializeTraits<Value>::kMightContainPPtr;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Version 2 keys: a record of type "FastPropertyName" holding "name".
struct SerializedOldPropertyName
{
    FastPropertyName* target;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        core::string name;
        transfer.Transfer(name, "name");
        if (transfer.DidReadLastField())
            target->Init(name.c_str());
    }
};

template<class Value>
template<class TransferFunction>
void SerializedPropertyPair<Value>::Transfer(TransferFunction& transfer)
{
    bool oldKey = false;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        const auto stored = transfer.GetStoredNode().FindChild("first");
        oldKey = !stored.IsNull() && strcmp(stored.GetType(), "FastPropertyName") == 0;
    }
    if (oldKey)
    {
        SerializedOldPropertyName key{&first};
        transfer.Transfer(key, "first");
    }
    else
    {
        transfer.Transfer(first, "first");
        transfer.Align();
    }
    transfer.Transfer(second, "second");
}

namespace MorvaPropertySheetDetail
{
    template<class TransferFunction, class Map>
    void TransferMap(TransferFunction& transfer, Map& map, const char* name)
    {
        typedef SerializedPropertyPair<typename Map::mapped_type> Pair;
        std::vector<Pair> pairs;
        if constexpr (TransferFunction::IsWriting())
        {
            pairs.reserve(map.size());
            for (const auto& entry : map)
                pairs.push_back(Pair{entry.first, entry.second});
            std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
                return strcmp(a.first.GetName(), b.first.GetName()) < 0;
            });
        }
        transfer.TransferWithTypeString(pairs, name, "map");
        if constexpr (TransferFunction::IsReading())
        {
            if (!transfer.DidReadLastField())
                return;
            map.clear();
            for (const Pair& pair : pairs)
                map.emplace(pair.first, pair.second);
        }
    }
}

template<class TransferFunction>
void MorvaPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
    }
    else
    {
        MorvaPropertySheetDetail::TransferMap(transfer, m_TexEnvs, "m_TexEnvs");
        MorvaPropertySheetDetail::TransferMap(transfer, m_Floats, "m_Floats");
        MorvaPropertySheetDetail::TransferMap(transfer, m_Colors, "m_Colors");
    }
}
