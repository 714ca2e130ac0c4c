#pragma once
// [SECTION] JsonReadTransfer: parses a JSON text once and assigns the fields a transfer
// routine asks for from the members it finds.
//
//   JsonReadTransfer transfer(text);            // a copy is parsed; the text may go
//   transfer.Transfer(m_Settings, "settings");  // members found by name, in any order
//   if (transfer.LastFieldFound()) ...
//
// Lookups: the first member of the exact name; failing that, the former names registered
// for (type name of the value being read, field name), in the reader's own table first,
// then the process table (RenamedFields.h). In an array node a lookup takes the element at
// the reader's one position counter and advances it; past the last element it finds
// nothing. Members no routine asks for are ignored.
//
// A missing member leaves the field as it was and the found flag clear. A member of the
// wrong kind gives the scalar's fallback (0, false, empty); a structure given as anything
// but an object keeps all its fields (none can be found). Arrays: null empties them, an
// array is read element by element (elements use the array's meta flags and have no
// version of their own, so the first element's version serves them all), anything else
// logs "Unexpected node type." and keeps them. A text that is empty, invalid or followed by
// anything but whitespace leaves the document null: nothing is found, nothing is logged.
//
// Scalar coercions (member kinds tried in this order; any other kind gives the fallback):
//   int, SInt16, SInt8  signed 32-bit integer as is; another number truncated toward zero
//                       into 0..4294967295 and kept as 32 bits; a string's leading decimal
//                       integer; then the low 16 / 8 bits
//   unsigned int, UInt16, UInt8  an unsigned 32-bit integer, else as for int; UInt8 under
//                       kTreatIntegerValueAsBoolean also takes a boolean (a boolean
//                       otherwise gives 0)
//   bool                a boolean; a string equal to "true" ignoring case; a number not 0
//   float, double       any number; a string's leading decimal (sign, digits, point,
//                       digits; no exponent) in single precision
//   SInt64, UInt64      under kTransferAsHex64 a string whose first 16 characters are
//                       hexadecimal digits (either case), else 0; otherwise an integer's
//                       64-bit value, a real truncated toward zero and clamped to the
//                       field's range (NaN gives 0), a string's leading decimal integer
//                       clamped likewise
//   string              a string up to its first zero byte; "true" / "false"; integers in
//                       decimal; a real with six decimals
//
// Every value lives in a pool in the temporary label and goes with the transfer. A reader
// is a short-lived local object of one thread.

#include <stdint.h>

#include <type_traits>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/JsonTransferForms.h"
#include "Runtime/Objects/Serialize/JsonValueFwd.h"
#include "Runtime/Objects/Serialize/TransferBase.h"

class RenamedFieldTable;

class JsonReadTransfer : public TransferBase
{
public:
    // Parses a copy of the zero-terminated text (null reads as an empty text).
    // arrayLabel: for container storage a read creates where the container has no label.
    explicit JsonReadTransfer(const char* text, uint32_t flags = kNoTransferFlags,
                              MemLabelIdentifier arrayLabel = kMemTempAlloc);
    // inPlace: strings are decoded inside text, which must stay alive and unchanged by
    // anyone else as long as the reader; otherwise as above.
    JsonReadTransfer(char* text, bool inPlace, uint32_t flags, MemLabelIdentifier arrayLabel);
    ~JsonReadTransfer();
    JsonReadTransfer(const JsonReadTransfer&) = delete;
    JsonReadTransfer& operator=(const JsonReadTransfer&) = delete;

    static constexpr bool IsReading() { return true; }

    MemLabelIdentifier GetMemoryLabel() const { return m_ArrayLabel; }

    // Former names of this reader only, consulted before the process table (may be null;
    // must outlive the reader).
    void SetRenamedFields(const RenamedFieldTable* table) { m_RenamedFields = table; }

    // [SECTION] Lookups and state
    // The found flag of the latest field transfer.
    bool LastFieldFound() const { return m_DidReadLastField; }
    bool DidReadLastField() const { return m_DidReadLastField; }
    // The child of the current node by the lookup rules above, without former names.
    const JsonValue* FindChild(const char* name);
    // The lookup of a field in node, with former names for the current type name.
    const JsonValue* FindField(const JsonValue& node, const char* name);
    // The node being read (the document root outside any field; null for a failed parse
    // reads as a null root). Types with free-form content may walk it directly.
    const JsonValue* GetCurrentNode() const { return m_CurrentNode; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }

    // [SECTION] Versions
    // The stored version of the value being read: its "serializedVersion" member (an
    // integer, another number truncated, a string's decimal integer, anything else 0), or
    // 1 without one. Looked up once per field.
    int GetVersion();
    // Routines declare their version; reading ignores it (it only answers IsCurrentVersion).
    void SetVersion(int version) { TransferBase::SetVersion(version); }
    bool IsCurrentVersion() { return GetVersion() == m_Version; }
    bool IsStoredVersion(int version) { return GetVersion() == version; }
    bool IsStoredVersionAtMost(int version) { return GetVersion() <= version; }

    // [SECTION] Field calls (the routine contract, TransferUtility.h)
    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = kNoMetaFlags)
    {
        TransferWithTypeString(data, name, JsonTypeNameOf<T>(), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = kNoMetaFlags)
    {
        m_DidReadLastField = false;
        if (IsLeftOut(metaFlags))
            return;
        Scope scope;
        if (!BeginField(scope, name, typeName, metaFlags))
            return;
        TransferValue(data);
        EndField(scope);
    }

    // Runs the value's routine over the root node: its fields are the document's members.
    template<class T>
    void TransferRoot(T& data)
    {
        Scope scope;
        BeginRoot(scope, JsonTypeNameOf<T>());
        TransferValue(data);
        EndRoot(scope);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        typedef typename std::remove_cv<T>::type V;
        if constexpr (std::is_same<V, bool>::value)
            data = ReadBool();
        else if constexpr (std::is_same<V, float>::value)
            data = ReadFloat();
        else if constexpr (std::is_floating_point<V>::value)
            data = (V)ReadDouble();
        else if constexpr (sizeof(V) == 8)
        {
            if constexpr (std::is_signed<V>::value)
                data = (V)ReadInt64();
            else
                data = (V)ReadUInt64();
        }
        else if constexpr (std::is_same<V, unsigned char>::value)
            data = (V)ReadUInt8();
        else
            data = (V)ReadInteger32(!std::is_signed<V>::value);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int = kNoMetaFlags)
    {
        if constexpr (std::is_same<C, core::string>::value)
            ReadString(data);
        else
        {
            typedef typename SerializeTraits<C>::value_type Element;
            uint32_t count = 0;
            const ArrayKind kind = BeginArray(count);
            if (kind == kArrayNull)
                data.clear();
            if (kind != kArrayElements)
                return;
            SerializeContainer::ResizeForRead(data, count);
            Scope scope;
            BeginElements(scope, JsonTypeNameOf<Element>());
            uint32_t index = 0;
            for (auto& element : data)
            {
                SetElement(scope, index++);
                TransferValue(element);
            }
            EndElements(scope);
        }
    }

    // Elements are "pair" objects ("first", "second"), or the keys of a set.
    template<class C>
    void TransferSTLStyleMap(C& data, int = kNoMetaFlags)
    {
        typedef typename SerializeTraits<C>::value_type Element;
        uint32_t count = 0;
        const ArrayKind kind = BeginArray(count);
        if (kind == kArrayNull)
            data.clear();
        if (kind != kArrayElements)
            return;
        data.clear();
        Scope scope;
        BeginElements(scope, JsonTypeNameOf<Element>());
        for (uint32_t i = 0; i < count; ++i)
        {
            Element element{};
            SetElement(scope, i);
            TransferValue(element);
            data.insert(static_cast<Element&&>(element));
        }
        EndElements(scope);
    }

    // Typeless bytes: the member's element count (0 when it is missing or not an array;
    // then the bytes are left alone), then the elements as bytes.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = kNoMetaFlags);
    void TransferTypelessData(uint32_t byteSize, void* data, int metaFlags = kNoMetaFlags);

    void Align() {}

private:
    struct Document;
    struct MetaEntry
    {
        int32_t version;  // -1 until looked up
        uint32_t metaFlags;
    };
    // What a field, the root or an array's elements replaced, to be put back.
    struct Scope
    {
        const JsonValue* node;
        const char* typeName;
    };
    enum ArrayKind
    {
        kArrayMissing,
        kArrayNull,
        kArrayUnexpected,
        kArrayElements,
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

    void Parse(char* text, bool inPlace);
    bool BeginField(Scope& scope, const char* name, const char* typeName, int metaFlags);
    void EndField(const Scope& scope);
    void BeginRoot(Scope& scope, const char* typeName);
    void EndRoot(const Scope& scope);
    // The current node as an array field: its kind, and its element count.
    ArrayKind BeginArray(uint32_t& count);
    void BeginElements(Scope& scope, const char* elementTypeName);
    void SetElement(const Scope& scope, uint32_t index);
    void EndElements(const Scope& scope);
    const JsonValue* FindMember(const JsonValue& node, const char* name);

    bool ReadBool();
    uint32_t ReadInteger32(bool preferUnsigned);
    uint8_t ReadUInt8();
    float ReadFloat();
    double ReadDouble();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    void ReadString(core::string& data);

    MemLabelIdentifier m_ArrayLabel;
    const char* m_CurrentTypeName;
    const JsonValue* m_CurrentNode;
    dynamic_array<MetaEntry> m_Meta;  // the stack; bottom entry {-1, 0}
    const RenamedFieldTable* m_RenamedFields;
    Document* m_Document;
    uint32_t m_PositionCounter;
    bool m_DidReadLastField;
    const JsonValue* m_TypelessNode;  // between TransferTypeless and TransferTypelessData
};

// References (PPtr and object pointers) as the JSON kinds read them, picked over the
// generic form of SerializeTraits.h by argument-dependent lookup: with option 0x1
// "m_FileID" and "m_PathID" are a serialized file index and local identifier, turned into
// the instance ID by the user data's mapper when set, else by the persistent manager (none
// for a path ID of 0); without it "m_FileID" is the instance ID and "m_PathID" is read
// and dropped.
void TransferPPtrInstanceID(InstanceID& instanceID, JsonReadTransfer& transfer);
