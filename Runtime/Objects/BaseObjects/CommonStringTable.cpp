#include "Runtime/Objects/BaseObjects/CommonStringTable.h"

#include <string.h>

namespace
{
    // Each name followed by its zero byte; the literal's own terminator is the final empty name.
    constexpr char kCommonStrings[] =
    "AABB\0" "AnimationClip\0" "AnimationCurve\0" "AnimationState\0" "Array\0" "Base\0"
    "BitField\0" "bitset\0" "bool\0" "char\0" "ColorRGBA\0" "Component\0" "data\0" "deque\0"
    "double\0" "dynamic_array\0" "FastPropertyName\0" "first\0" "float\0" "Font\0" "GameObject\0"
    "Generic Managed\0" "GradientNEW\0" "GUID\0" "GUIStyle\0" "int\0" "list\0" "long long\0"
    "map\0" "Matrix4x4f\0" "MdFour\0" "ManagedBehaviour\0" "ManagedScript\0" "m_ByteSize\0"
    "m_Curve\0" "m_EditorClassIdentifier\0" "m_EditorHideFlags\0" "m_Enabled\0" "m_ExtensionPtr\0"
    "m_GameObject\0" "m_Index\0" "m_IsArray\0" "m_IsStatic\0" "m_MetaFlag\0" "m_Name\0"
    "m_ObjectHideFlags\0" "m_PrefabInternal\0" "m_PrefabParentObject\0" "m_Script\0"
    "m_StaticEditorFlags\0" "m_Type\0" "m_Version\0" "Object\0" "pair\0" "PPtr<Component>\0"
    "PPtr<GameObject>\0" "PPtr<Material>\0" "PPtr<ManagedBehaviour>\0" "PPtr<ManagedScript>\0"
    "PPtr<Object>\0" "PPtr<Prefab>\0" "PPtr<Sprite>\0" "PPtr<TextAsset>\0" "PPtr<Texture>\0"
    "PPtr<Texture2D>\0" "PPtr<Transform>\0" "Prefab\0" "Quaternionf\0" "Rectf\0" "RectInt\0"
    "RectOffset\0" "second\0" "set\0" "short\0" "size\0" "SInt16\0" "SInt32\0" "SInt64\0" "SInt8\0"
    "staticvector\0" "string\0" "TextAsset\0" "TextMesh\0" "Texture\0" "Texture2D\0" "Transform\0"
    "TypelessData\0" "UInt16\0" "UInt32\0" "UInt64\0" "UInt8\0" "unsigned int\0"
    "unsigned long long\0" "unsigned short\0" "vector\0" "Vector2f\0" "Vector3f\0" "Vector4f\0"
    "m_ScriptingClassIdentifier\0" "Gradient\0" "Type*\0";

    static_assert(sizeof(kCommonStrings) == CommonStringTable::kBufferSize, "common string buffer size");

    constexpr uint32_t kFNVOffsetBasis = 0x811c9dc5u;
    constexpr uint32_t kFNVPrime = 0x01000193u;

    constexpr uint32_t FNV1a(const char* bytes, size_t length)
    {
        uint32_t hash = kFNVOffsetBasis;
        for (size_t i = 0; i < length; ++i)
        {
            hash ^= (uint8_t)bytes[i];
            hash *= kFNVPrime;
        }
        return hash;
    }

    constexpr size_t Length(const char* text)
    {
        size_t n = 0;
        while (text[n] != 0)
            ++n;
        return n;
    }

    constexpr uint32_t BucketOf(const char* text) { return FNV1a(text, Length(text)) % CommonStringTable::kBucketCount; }

    // Bucketed by a counting sort over the names in buffer order.
    constexpr CommonStringTable BuildTable()
    {
        CommonStringTable table{};
        uint16_t nameOffsets[CommonStringTable::kNameCount] = {};
        uint32_t names = 0;
        for (uint32_t at = 0; names < CommonStringTable::kNameCount; at += Length(kCommonStrings + at) + 1)
            nameOffsets[names++] = (uint16_t)at;

        uint16_t counts[CommonStringTable::kBucketCount] = {};
        for (uint16_t offset : nameOffsets)
            ++counts[BucketOf(kCommonStrings + offset)];
        for (uint32_t b = 0; b < CommonStringTable::kBucketCount; ++b)
            table.bucketStart[b + 1] = (uint16_t)(table.bucketStart[b] + counts[b]);

        uint16_t fill[CommonStringTable::kBucketCount] = {};
        for (uint16_t offset : nameOffsets)
        {
            const uint32_t b = BucketOf(kCommonStrings + offset);
            table.offsets[table.bucketStart[b] + fill[b]++] = offset;
        }
        return table;
    }

    constinit const CommonStringTable s_Table = BuildTable();

    // The 101st name ends exactly before the final empty name.
    static_assert(Length(kCommonStrings + 1066) == 5 && 1066 + 5 + 1 == CommonStringTable::kBufferSize - 1,
                  "the last name is followed only by the empty name");
}

uint32_t ComputeFNV1aHash(const char* bytes, size_t length)
{
    return FNV1a(bytes, length);
}

uint32_t ComputeFNV1aHash(const char* text)
{
    return FNV1a(text, strlen(text));
}

const CommonStringTable& GetCommonStringTable()
{
    return s_Table;
}

const char* GetCommonStringBuffer()
{
    return kCommonStrings;
}

bool IsCommonStringPointer(const char* text)
{
    // Integer compare: pointers into different objects have no order in the language.
    const uintptr_t p = (uintptr_t)text;
    const uintptr_t begin = (uintptr_t)kCommonStrings;
    return p >= begin && p < begin + sizeof(kCommonStrings);
}

const char* FindCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonStringPointer(text))
        return text;

    const size_t length = strlen(text);
    const uint32_t bucket = FNV1a(text, length) % CommonStringTable::kBucketCount;
    for (uint32_t i = s_Table.bucketStart[bucket]; i < s_Table.bucketStart[bucket + 1]; ++i)
    {
        const char* name = kCommonStrings + s_Table.offsets[i];
        if (strcmp(name, text) == 0)
            return name;
    }
    return nullptr;
}
