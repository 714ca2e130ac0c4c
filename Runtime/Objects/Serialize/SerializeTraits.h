#pragma once
// [SECTION] How each field type is transferred, over any transfer kind.
// SerializeTraits<T> gives a field type's type name, whether it is a basic type, whether it
// may hold persistent pointers, and its Transfer, which calls the kind's hooks:
//   basic values        transfer.TransferBasicData(value)
//   strings, sequences  transfer.TransferSTLStyleArray(container, metaFlags)
//   maps and sets       transfer.TransferSTLStyleMap(container, metaFlags)
//   structures          value.Transfer(transfer)
//   references          TransferPPtrInstanceID (below)
// Include TransferUtility.h, the routine contract, rather than this header.
//
// Sections: basic types, enums, structures, strings, sequences, maps and sets, pairs,
// container helpers, references.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>
#include <utility>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"

template<class T, class Enable = void>
struct SerializeTraits;

// Declared kinds answer these as static constexpr members:
//   IsReading, IsWriting, IsRemapPPtrTransfer, IsTypeTreeTransfer, IsConvertingRead.

// [SECTION] Basic types
template<class T>
struct SerializeTraitsBasic
{
    typedef T value_type;
    static constexpr bool kIsBasicType = true;
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = sizeof(T);

    // Always inline: a record's fields are runs of these, and the call would cost more than the value.
    template<class TransferFunction>
    __attribute__((always_inline)) static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define MORVA_SERIALIZE_BASIC_TYPE(TYPE, NAME)                                          \
    template<>                                                                          \
    struct SerializeTraits<TYPE> : SerializeTraitsBasic<TYPE>                           \
    {                                                                                   \
        static const char* GetTypeString(const void* = nullptr) { return NAME; }        \
    }

MORVA_SERIALIZE_BASIC_TYPE(bool, "bool");
MORVA_SERIALIZE_BASIC_TYPE(char, "char");
MORVA_SERIALIZE_BASIC_TYPE(signed char, "SInt8");
MORVA_SERIALIZE_BASIC_TYPE(unsigned char, "UInt8");
MORVA_SERIALIZE_BASIC_TYPE(short, "SInt16");
MORVA_SERIALIZE_BASIC_TYPE(unsigned short, "UInt16");
MORVA_SERIALIZE_BASIC_TYPE(int, "int");
MORVA_SERIALIZE_BASIC_TYPE(unsigned int, "unsigned int");
MORVA_SERIALIZE_BASIC_TYPE(long, sizeof(long) == 8 ? "SInt64" : "int");
MORVA_SERIALIZE_BASIC_TYPE(unsigned long, sizeof(long) == 8 ? "UInt64" : "unsigned int");
MORVA_SERIALIZE_BASIC_TYPE(long long, "SInt64");
MORVA_SERIALIZE_BASIC_TYPE(unsigned long long, "UInt64");
MORVA_SERIALIZE_BASIC_TYPE(float, "float");
MORVA_SERIALIZE_BASIC_TYPE(double, "double");
#undef MORVA_SERIALIZE_BASIC_TYPE

// [SECTION] Enums: stored as their underlying integer.
template<class T>
struct SerializeTraits<T, typename std::enable_if<std::is_enum<T>::value>::type>
{
    typedef typename std::underlying_type<T>::type Underlying;
    typedef T value_type;
    static constexpr bool kIsBasicType = true;
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = sizeof(T);

    static const char* GetTypeString(const void* = nullptr) { return SerializeTraits<Underlying>::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(reinterpret_cast<Underlying&>(data));
    }
};

// [SECTION] Structures: static GetTypeString() and a templated Transfer. A structure that
// holds no reference may say so with `static constexpr bool kMightContainPPtr = false;`,
// which lets the remap transfer skip it; one whose stored form has a fixed size may give it
// as `static constexpr size_t kMinimumByteSize`, which the readers' count checks use.
template<class T>
constexpr bool SerializeMightContainPPtrOf()
{
    if constexpr (requires { T::kMightContainPPtr; })
        return T::kMightContainPPtr;
    else
        return true;
}
template<class T>
constexpr size_t SerializeMinimumByteSizeOf()
{
    if constexpr (requires { T::kMinimumByteSize; })
        return T::kMinimumByteSize;
    else
        return 1;
}

template<class T, class Enable>
struct SerializeTraits
{
    typedef T value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeMightContainPPtrOf<T>();
    // Unless the structure says: it may hold no field, so count 1.
    static constexpr size_t kMinimumByteSize = SerializeMinimumByteSizeOf<T>();

    static const char* GetTypeString(const void* = nullptr) { return T::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// [SECTION] Strings: an int32 length, then the characters. The class aligns afterwards.
template<>
struct SerializeTraits<core::string>
{
    typedef char value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 4;

    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    template<class TransferFunction>
    static void Transfer(core::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
    }
};

// A shared name reads into its text with the object's label.
template<>
struct SerializeTraits<SharedString>
{
    typedef char value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 4;

    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    template<class TransferFunction>
    static void Transfer(SharedString& data, TransferFunction& transfer)
    {
        core::string text;
        text.borrow(data.c_str(), strlen(data.c_str()));
        transfer.TransferSTLStyleArray(text, kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
            data.AssignText(text.c_str(), transfer.GetMemoryLabel());
    }
};

// Strings in a sequence are each followed by zero bytes up to a multiple of 4; a string
// field on its own is aligned by its class.
template<class T>
inline constexpr bool kAlignAfterEachElement = std::is_same<T, core::string>::value || std::is_same<T, SharedString>::value;

// [SECTION] Sequences (dynamic_array, std::vector): type "vector".
template<class C>
concept SerializeSequence = requires(C& c, size_t n) {
    typename C::value_type;
    c.size();
    c.begin();
    c.end();
    c.data();
} && !requires { typename C::key_type; } && !std::is_same<C, core::string>::value;

template<class C>
struct SerializeTraits<C, typename std::enable_if<SerializeSequence<C>>::type>
{
    typedef typename C::value_type value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<value_type>::kMightContainPPtr;
    static constexpr size_t kMinimumByteSize = 4;

    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    template<class TransferFunction>
    static void Transfer(C& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoMetaFlags);
    }
};

// [SECTION] Maps ("map", elements "pair" of "first" and "second") and sets ("set").
template<class C>
concept SerializeAssociative = requires { typename C::key_type; typename C::value_type; };
template<class C>
concept SerializeMap = SerializeAssociative<C> && requires { typename C::mapped_type; };

// One map element as the transfers see it: the key and the value, by address, so that
// a writer can visit a stored element (whose key is const) without copying it.
template<class K, class V>
struct SerializeMapElement
{
    K* first;
    V* second;

    static constexpr bool kMightContainPPtr =
        SerializeTraits<K>::kMightContainPPtr || SerializeTraits<V>::kMightContainPPtr;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*first, "first");
        transfer.Transfer(*second, "second");
    }
};

template<class C, bool kIsMap = SerializeMap<C>>
struct SerializeAssociativeElement
{
    typedef typename C::key_type type;
};
template<class C>
struct SerializeAssociativeElement<C, true>
{
    typedef std::pair<typename C::key_type, typename C::mapped_type> type;
};

template<class C>
struct SerializeTraits<C, typename std::enable_if<SerializeAssociative<C>>::type>
{
    static constexpr bool kIsMap = SerializeMap<C>;
    typedef typename C::key_type key_type;
    // The element a reader fills before inserting it.
    typedef typename SerializeAssociativeElement<C>::type value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<value_type>::kMightContainPPtr;
    static constexpr size_t kMinimumByteSize = 4;

    static const char* GetTypeString(const void* = nullptr) { return kIsMap ? "map" : "set"; }
    template<class TransferFunction>
    static void Transfer(C& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoMetaFlags);
    }
};

// [SECTION] Pairs: "pair" with "first" and "second".
template<class A, class B>
struct SerializeTraits<std::pair<A, B>>
{
    typedef std::pair<A, B> value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<A>::kMightContainPPtr || SerializeTraits<B>::kMightContainPPtr;
    static constexpr size_t kMinimumByteSize = 1;

    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    template<class TransferFunction>
    static void Transfer(std::pair<A, B>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// [SECTION] Container helpers for the kinds' array and map hooks.
namespace SerializeContainer
{
    // True when the elements are basic values stored back to back in memory: the binary
    // kinds then copy the whole run at once.
    template<class C>
    constexpr bool IsContiguousBasicArray()
    {
        if constexpr (std::is_same<C, core::string>::value)
            return true;
        else if constexpr (SerializeSequence<C>)
            return SerializeTraits<typename C::value_type>::kIsBasicType &&
                   !std::is_same<typename C::value_type, bool>::value;
        else
            return false;
    }

    // True for sequences of records whose stored form is their memory form, made of 4-byte
    // values only (`static constexpr bool kStoredAsInMemory = true;`): read as one block.
    template<class C>
    constexpr bool IsContiguousStoredAsInMemory()
    {
        if constexpr (SerializeSequence<C> && !std::is_same<C, core::string>::value)
        {
            typedef typename C::value_type Element;
            if constexpr (requires { Element::kStoredAsInMemory; })
                return Element::kStoredAsInMemory && sizeof(Element) % 4 == 0;
            else
                return false;
        }
        else
            return false;
    }

    // An array without storage of its own yet takes the label of the object being read.
    template<class C>
    void AdoptLabelForRead(C& c, MemLabelIdentifier label)
    {
        if constexpr (requires { c.set_memory_label(label); })
            c.set_memory_label(label);
    }

    template<class C>
    size_t Size(const C& c)
    {
        return (size_t)c.size();
    }

    // New elements hold a default-constructed value (basic arrays: unspecified, the read
    // overwrites them).
    template<class C>
    void ResizeForRead(C& c, size_t n)
    {
        if constexpr (std::is_same<C, core::string>::value)
            c.resize(n);
        else if constexpr (requires { c.resize_without_fill(n); })
        {
            if constexpr (SerializeTraits<typename C::value_type>::kIsBasicType)
                c.resize_without_fill(n, true);
            else
                c.resize(n, typename C::value_type(), true);
        }
        else
            c.resize(n);
    }

    // The first element of a contiguous array (a string is taken into own storage).
    template<class C>
    auto* Data(C& c)
    {
        if constexpr (std::is_same<C, core::string>::value)
            return c.begin();
        else
            return c.data();
    }
}

// [SECTION] References
// With option 0x1 a reference is stored as (m_FileID int32, m_PathID int64) of the file
// being written or read. The pair comes from the transfer's user data when it is set: a
// PPtrReferenceMapper (user data is used for nothing else); otherwise from the persistent
// manager. Without option 0x1 the instance ID itself is stored as m_FileID, m_PathID 0,
// and a reader takes the int32 as the instance ID. A null reference is (0, 0) both ways.
// Stored bools are bytes, and a byte read straight into a bool that is neither 0 nor 1 makes
// a value no bool may hold: after a bulk read anything but 0 becomes true.
inline void NormalizeStoredBools(bool* elements, size_t count)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(elements);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
}

class PPtrReferenceMapper
{
public:
    // Writing: the file reference of a non-null instance ID.
    virtual void InstanceIDToFileReference(InstanceID instanceID, int32_t& fileID, int64_t& pathID) = 0;
    // Reading: the instance ID of a non-null file reference (path ID not 0); 0 when unknown.
    virtual InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) = 0;

protected:
    ~PPtrReferenceMapper() = default;
};

// Through the mapper when there is one, else through the persistent manager.
void InstanceIDToFileReference(PPtrReferenceMapper* mapper, InstanceID instanceID, int32_t& fileID, int64_t& pathID);
InstanceID FileReferenceToInstanceID(PPtrReferenceMapper* mapper, int32_t fileID, int64_t pathID);

// "PPtr<" + class name + ">", stable for the life of the process (a common string when one
// matches).
const char* GetPPtrTypeString(const TypeRecord* type);

template<class T>
const char* GetPPtrTypeStringOf()
{
    static const char* s_Cached = nullptr;
    const char* cached = __atomic_load_n(&s_Cached, __ATOMIC_ACQUIRE);
    if (cached != nullptr)
        return cached;
    const TypeRecord* type = ::TypeOf<T>();
    const char* name = GetPPtrTypeString(type);
    if (type->className[0] != 0)  // registered: the name is final
        __atomic_store_n(&s_Cached, name, __ATOMIC_RELEASE);
    return name;
}

// The reference's stored form over any kind; the remap kind hands the ID to its functor.
template<class TransferFunction>
void TransferPPtrInstanceID(InstanceID& instanceID, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.RemapInstanceID(instanceID);
    }
    else
    {
        if (transfer.NeedsInstanceIDRemapping())
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            if constexpr (TransferFunction::IsWriting())
                InstanceIDToFileReference(transfer.GetReferenceMapper(), instanceID, fileID, pathID);
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            if constexpr (TransferFunction::IsReading())
                instanceID = FileReferenceToInstanceID(transfer.GetReferenceMapper(), fileID, pathID);
        }
        else
        {
            int32_t fileID = instanceID;
            int64_t pathID = 0;
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            if constexpr (TransferFunction::IsReading())
                instanceID = fileID;
        }
    }
}

template<class T>
struct SerializeTraits<PPtr<T>>
{
    typedef PPtr<T> value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinimumByteSize = 12;

    static const char* GetTypeString(const void* = nullptr) { return GetPPtrTypeStringOf<T>(); }
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        InstanceID instanceID = data.GetInstanceID();
        TransferPPtrInstanceID(instanceID, transfer);
        data.SetInstanceID(instanceID);
    }
};

// The object of an instance ID for a direct-pointer field: the loaded object, or the one
// the persistent manager is producing under that ID; null when it is gone. Within the
// persistent manager's own object reads (option 0x800000) a target not loaded yet is
// produced at once and read later in the same load.
Object* ResolveDirectReference(InstanceID instanceID, uint32_t transferFlags = kNoTransferFlags);

template<class TransferFunction>
uint32_t GetTransferFlagsOf(const TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetFlags(); })
        return transfer.GetFlags();
    else
        return kNoTransferFlags;
}

// Direct pointers to engine objects (T* with T derived from Object) are references stored
// exactly as PPtr<T>; a read or a remap that changes the ID resolves it to the object (null
// when the target is not a T).
template<class T>
struct SerializeTraits<T*, typename std::enable_if<std::is_base_of<Object, T>::value>::type>
{
    typedef T* value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinimumByteSize = 12;

    static const char* GetTypeString(const void* = nullptr) { return GetPPtrTypeStringOf<T>(); }
    template<class TransferFunction>
    static void Transfer(T*& data, TransferFunction& transfer)
    {
        const InstanceID before = data != nullptr ? data->GetInstanceID() : kInstanceIDNone;
        InstanceID instanceID = before;
        TransferPPtrInstanceID(instanceID, transfer);
        if (instanceID == before)
            return;
        Object* object = ResolveDirectReference(instanceID, GetTransferFlagsOf(transfer));
        data = object != nullptr && object->IsDerivedFrom(*::TypeOf<T>()) ? static_cast<T*>(object) : nullptr;
    }
};
