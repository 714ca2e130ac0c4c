#pragma once
// [SECTION] JsonWriteTransfer: builds a JSON document out of the fields a transfer routine
// visits, and renders it as text.
//
//   JsonWriteTransfer transfer;                 // the root is an empty object
//   transfer.Transfer(m_Settings, "settings");  // a member per field, in visiting order
//   core::string text(kMemTempAlloc);
//   transfer.OutputToString(text);              // {"settings":{...}}; option 1: indented
//
// Each field becomes a member named exactly as the routine names it (two fields of one
// name give two members). Scalars: signed integers as integers, unsigned 32-bit as
// unsigned, 64-bit as 64-bit integers or, under meta flag kTransferAsHex64, 16 lower-case
// hexadecimal digits of the bytes in memory order; an 8-bit unsigned field under
// kTreatIntegerValueAsBoolean as true / false; floats as the exact double; strings up to
// their first zero byte. Structures are objects (SetVersion adds "serializedVersion" as a
// string, first); arrays, maps and typeless bytes are JSON arrays. Option kSkipSkippableFields
// leaves out the fields whose own meta flags hold kSkippableField. References follow the
// reference form of SerializeTraits.h (option 0x1: through the user data's mapper, else the
// persistent manager).
//
// Every value lives in a pool in the temporary label and goes with the transfer. A writer
// is a short-lived local object of one thread.

#include <stdint.h>

#include <type_traits>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/JsonTransferForms.h"
#include "Runtime/Objects/Serialize/JsonValueFwd.h"
#include "Runtime/Objects/Serialize/TransferBase.h"

class JsonWriteTransfer : public TransferBase
{
public:
    enum OutputOptions : uint32_t
    {
        kOutputCompact = 0,
        kOutputPretty = 1,  // one member or element per line, 4 spaces per level
    };

    // name: kept for the caller, not used.
    explicit JsonWriteTransfer(uint32_t flags = kNoTransferFlags, const char* name = nullptr);
    ~JsonWriteTransfer();
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    static constexpr bool IsWriting() { return true; }

    const char* GetName() const { return m_Name; }

    // Renders the document as it stands into destination (replacing its text).
    void OutputToString(core::string& destination, uint32_t options = kOutputCompact) const;

    // [SECTION] Field calls (the routine contract, TransferUtility.h)
    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = kNoMetaFlags)
    {
        if (IsLeftOut(metaFlags))
            return;
        FieldValue field;
        BeginField(field, metaFlags);
        TransferValue(data);
        EndField(field, name);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = kNoMetaFlags)
    {
        Transfer(data, name, metaFlags);
    }

    // Runs the value's routine over the root object: its members become the document's.
    template<class T>
    void TransferRoot(T& data)
    {
        TransferValue(data);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        typedef typename std::remove_cv<T>::type V;
        if constexpr (std::is_same<V, bool>::value)
            WriteBool(data);
        else if constexpr (std::is_floating_point<V>::value)
            WriteReal((double)data);
        else if constexpr (sizeof(V) == 8)
        {
            if constexpr (std::is_signed<V>::value)
                WriteInt64((int64_t)data);
            else
                WriteUInt64((uint64_t)data);
        }
        else if constexpr (std::is_same<V, unsigned char>::value)
            WriteUInt8(data);
        else if constexpr (std::is_signed<V>::value)
            WriteInt((int32_t)data);
        else
            WriteUInt((uint32_t)data);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int = kNoMetaFlags)
    {
        if constexpr (std::is_same<C, core::string>::value)
            WriteString(data.c_str());
        else
        {
            BeginArray();
            for (auto& element : data)
                Transfer(element, "data");
        }
    }

    // An array of "pair" objects ("first", "second"), or of the keys of a set.
    template<class C>
    void TransferSTLStyleMap(C& data, int = kNoMetaFlags)
    {
        BeginArray();
        for (auto& element : data)
        {
            if constexpr (SerializeTraits<C>::kIsMap)
            {
                typedef typename C::key_type K;
                typedef typename C::mapped_type V;
                SerializeMapElement<K, V> pair{const_cast<K*>(&element.first), &element.second};
                Transfer(pair, "data");
            }
            else
            {
                typename C::key_type& key = const_cast<typename C::key_type&>(element);
                Transfer(key, "data");
            }
        }
    }

    // Typeless bytes are an array of numbers under the name TransferTypeless gave.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = kNoMetaFlags);
    void TransferTypelessData(uint32_t byteSize, const void* data, int metaFlags = kNoMetaFlags);

    void Align() {}

    // Adds "serializedVersion": "<version>" to the value being built (routines call it
    // before their first field).
    void SetVersion(int version);

    // [SECTION] Values, for types that build their own members
    // The value under construction (the root object outside any field).
    JsonValue& GetCurrentValue() { return *m_Current; }
    JsonMemoryPool& GetAllocator();
    // Appends value to parent: a member named by a copy of name for an object, the next
    // element for an array; any other parent gets nothing and "Unexpected node type." is
    // logged. value is moved out (left null).
    void AddToParent(JsonValue& parent, const char* name, JsonValue& value);

private:
    struct Document;

    // A field's value under construction, on the caller's stack (a rapidjson value is 16
    // bytes; checked where it is defined).
    struct FieldValue
    {
        JsonValue* parent;
        alignas(8) unsigned char storage[16];
    };

    bool IsLeftOut(int metaFlags) const
    {
        return (metaFlags & kSkippableField) != 0 && (m_Flags & kSkipSkippableFields) != 0;
    }

    template<class T>
    void TransferValue(T& data)
    {
        if constexpr (JsonTransferForm<T>::kDefined)
        {
            const int outer = m_Version;
            m_Version = 1;
            JsonTransferForm<T>::Transfer(data, *this);
            m_Version = outer;
        }
        else if constexpr (SerializeTraits<T>::kIsBasicType)
            SerializeTraits<T>::Transfer(data, *this);
        else
            TransferStructure(data, *this);
    }

    void BeginField(FieldValue& field, int metaFlags);
    void EndField(FieldValue& field, const char* name);
    void BeginArray();

    void WriteBool(bool value);
    void WriteInt(int32_t value);
    void WriteUInt(uint32_t value);
    void WriteUInt8(uint8_t value);
    void WriteInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    void WriteReal(double value);
    void WriteString(const char* text);

    dynamic_array<uint32_t> m_MetaFlags;  // the stack; bottom entry 0
    JsonValue* m_Current;
    const char* m_Name;
    Document* m_Document;
    const char* m_TypelessName;
    int m_TypelessMetaFlags;
};

// References (PPtr and object pointers) as the JSON kinds store them, picked over the
// generic form of SerializeTraits.h by argument-dependent lookup: "m_FileID" and
// "m_PathID", with option 0x1 the serialized file index and local identifier of the
// object (the user data's mapper when set, else the persistent manager; (0, 0) for an
// object that is not persistent), else the instance ID and 0.
void TransferPPtrInstanceID(InstanceID& instanceID, JsonWriteTransfer& transfer);
