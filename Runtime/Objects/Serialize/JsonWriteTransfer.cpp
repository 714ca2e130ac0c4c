/*
 * Builds a JSON tree in memory from nested field calls and renders it to text on request. An
 * opened field becomes the current node, the scalar writers, arrays or nested fields give it its
 * content, and closing it moves the finished value into its parent. The current node and the stack
 * of meta flags change together, so begin and end calls must pair up strictly. Tree storage comes
 * from one pool, which lasts as long as the transfer.
 */
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

static_assert(sizeof(JsonValue) == 16 && alignof(JsonValue) <= 8, "FieldValue holds one value in place");

namespace
{
    const size_t kJsonMetaStackReserve = 64;
    const char kHexDigits[] = "0123456789abcdef";
}

// The pool's base allocator, the pool and the document, in this order of construction.
struct JsonWriteTransfer::Document
{
    JsonTempLabelAllocator baseAllocator;
    JsonMemoryPool pool;
    JsonTempLabelAllocator stackAllocator;
    JsonDocument document;

    // The root starts as an object, so outermost fields can be added as members at once. The pool
    // keeps a pointer to baseAllocator, and the document one to the pool, so the member order
    // matters on destruction too.
    Document()
        : pool(kJsonPoolChunkSize, &baseAllocator),
          document(rapidjson::kObjectType, &pool, 256, &stackAllocator)
    {
    }
};

JsonWriteTransfer::JsonWriteTransfer(uint32_t flags, const char* name)
    : TransferBase(flags), m_MetaFlags(kMemTempAlloc), m_Current(nullptr), m_Name(name), m_Document(nullptr),
      m_TypelessName(nullptr), m_TypelessMetaFlags(0)
{
    m_MetaFlags.reserve(kJsonMetaStackReserve);
    // The bottom entry lets BeginField read back() for an outermost field.
    m_MetaFlags.PushBack(0);
    m_Document = MORVA_NEW(Document, kMemTempAlloc)();
    m_Current = &m_Document->document;
}

JsonWriteTransfer::~JsonWriteTransfer()
{
    MORVA_DELETE(m_Document, kMemTempAlloc);
}

JsonMemoryPool& JsonWriteTransfer::GetAllocator()
{
    return m_Document->pool;
}

// [SECTION] Fields
void JsonWriteTransfer::BeginField(FieldValue& field, int metaFlags)
{
    // Flags accumulate downwards: a field inside one marked kTransferAsHex64 also writes its
    // 64-bit integers as hex.
    m_MetaFlags.PushBack((uint32_t)metaFlags | m_MetaFlags.back());
    field.parent = m_Current;
    // The value is built in the caller's storage, not inside the parent, whose member array may
    // move as it grows.
    m_Current = new (field.storage) JsonValue(rapidjson::kObjectType);
}

void JsonWriteTransfer::EndField(FieldValue& field, const char* name)
{
    JsonValue* value = m_Current;
    // Adding moves the content out and leaves value null, so destroying it next does not touch
    // what the parent now holds.
    AddToParent(*field.parent, name, *value);
    value->~JsonValue();
    m_MetaFlags.pop_back();
    m_Current = field.parent;
}

void JsonWriteTransfer::AddToParent(JsonValue& parent, const char* name, JsonValue& value)
{
    JsonMemoryPool& pool = m_Document->pool;
    if (parent.IsObject())
    {
        // The key is copied into the pool, so name need not outlive the call. Existing members are
        // not searched: the same name twice gives two members.
        JsonValue key(name != nullptr ? name : "", pool);
        parent.AddMember(key, value, pool);
    }
    else if (parent.IsArray())
        parent.PushBack(value, pool);
    else
    {
        ErrorString("Unexpected node type.");
        value.SetNull();
    }
}

void JsonWriteTransfer::BeginArray()
{
    // Replaces the empty object from BeginField, so it must come before the first element. Fields
    // closed under it are then appended without their names.
    m_Current->SetArray();
}

void JsonWriteTransfer::SetVersion(int version)
{
    TransferBase::SetVersion(version);
    char text[16];
    const int length = snprintf(text, sizeof(text), "%d", version);
    JsonMemoryPool& pool = m_Document->pool;
    // The version is stored as a string: 2 gives "serializedVersion": "2".
    JsonValue value(text, (rapidjson::SizeType)length, pool);
    if (m_Current->IsObject())
        m_Current->AddMember("serializedVersion", value, pool);
    else
        ErrorString("Unexpected node type.");
}

void JsonWriteTransfer::TransferTypeless(uint32_t*, const char* name, int metaFlags)
{
    // Only the pointer is kept, so the name must stay valid until TransferTypelessData.
    m_TypelessName = name;
    m_TypelessMetaFlags = metaFlags;
}

void JsonWriteTransfer::TransferTypelessData(uint32_t byteSize, const void* data, int)
{
    const char* name = m_TypelessName;
    const int metaFlags = m_TypelessMetaFlags;
    // Cleared before the early return, so a left-out field leaves nothing for the next one.
    m_TypelessName = nullptr;
    m_TypelessMetaFlags = 0;
    if (IsLeftOut(metaFlags))
        return;
    FieldValue field;
    BeginField(field, metaFlags);
    BeginArray();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data gives an empty array whatever byteSize says.
    for (uint32_t i = 0; bytes != nullptr && i < byteSize; ++i)
    {
        uint32_t byte = bytes[i];
        Transfer(byte, "data");
    }
    EndField(field, name);
}

// [SECTION] Scalars
void JsonWriteTransfer::WriteBool(bool value)
{
    m_Current->SetBool(value);
}

void JsonWriteTransfer::WriteInt(int32_t value)
{
    m_Current->SetInt(value);
}

void JsonWriteTransfer::WriteUInt(uint32_t value)
{
    m_Current->SetUint(value);
}

void JsonWriteTransfer::WriteUInt8(uint8_t value)
{
    // Under the flag the magnitude is lost: 7 is written as true.
    if ((m_MetaFlags.back() & kTreatIntegerValueAsBoolean) != 0)
        m_Current->SetBool(value != 0);
    else
        m_Current->SetUint(value);
}

namespace
{
    // The eight bytes in memory order, two lower-case digits each.
    template<class T>
    void SetHex64(JsonValue& target, T value, JsonMemoryPool& pool)
    {
        // On a little-endian machine 0xAB gives "ab00000000000000", not the usual reading order of
        // digits.
        uint8_t bytes[8];
        memcpy(bytes, &value, 8);
        char text[16];
        for (int i = 0; i < 8; ++i)
        {
            text[i * 2] = kHexDigits[bytes[i] >> 4];
            text[i * 2 + 1] = kHexDigits[bytes[i] & 0xF];
        }
        target.SetString(text, 16, pool);
    }
}

void JsonWriteTransfer::WriteInt64(int64_t value)
{
    if ((m_MetaFlags.back() & kTransferAsHex64) != 0)
        SetHex64(*m_Current, value, m_Document->pool);
    else
        m_Current->SetInt64(value);
}

void JsonWriteTransfer::WriteUInt64(uint64_t value)
{
    if ((m_MetaFlags.back() & kTransferAsHex64) != 0)
        SetHex64(*m_Current, value, m_Document->pool);
    else
        m_Current->SetUint64(value);
}

void JsonWriteTransfer::WriteReal(double value)
{
    m_Current->SetDouble(value);
}

void JsonWriteTransfer::WriteString(const char* text)
{
    // Text must not be null; it is copied up to its first zero byte.
    m_Current->SetString(text, (rapidjson::SizeType)strlen(text), m_Document->pool);
}

// [SECTION] References
void TransferPPtrInstanceID(InstanceID& instanceID, JsonWriteTransfer& transfer)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    // Without remapping the pair is the instance ID and 0. With it, no reference gives 0 and 0.
    if (transfer.NeedsInstanceIDRemapping())
    {
        fileID = 0;
        if (instanceID != kInstanceIDNone)
        {
            if (PPtrReferenceMapper* mapper = transfer.GetReferenceMapper())
                mapper->InstanceIDToFileReference(instanceID, fileID, pathID);
            else if (!PersistentManagerInstanceIDToSerializedIdentifier(instanceID, &fileID, &pathID))
            {
                // A failed lookup writes the same pair as no reference, whatever the call left in
                // the outputs.
                fileID = 0;
                pathID = 0;
            }
        }
    }
    transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
    transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
}

// [SECTION] Rendering
void JsonWriteTransfer::OutputToString(core::string& destination, uint32_t options) const
{
    // Declared before the buffer and writer, which hold pointers to it.
    JsonTempLabelAllocator allocator;
    JsonStringBuffer buffer(&allocator);
    if ((options & kOutputPretty) != 0)
    {
        JsonPrettyWriter writer(buffer, &allocator);
        // Walks the tree without changing it, so rendering can be repeated. A field still open is
        // not yet attached and does not appear.
        m_Document->document.Accept(writer);
    }
    else
    {
        JsonCompactWriter writer(buffer, &allocator);
        m_Document->document.Accept(writer);
    }
    destination.assign(buffer.GetString(), buffer.GetSize());
}
