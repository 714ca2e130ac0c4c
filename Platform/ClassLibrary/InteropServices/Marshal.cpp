// [SECTION] Marshal: unmanaged memory and the native layout of registered value types.

#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <string.h>

#include <string>

#include "Platform/ClassLibrary/Format.h"
#include "Runtime/Core/Memory/MemoryManager.h"

using namespace quorax;
using namespace System::Runtime::InteropServices;

namespace
{
    std::string NameOf(const QuoraxClass* klass)
    {
        char buffer[256];
        QuoraxClassGetFullName(klass, buffer, sizeof(buffer));
        return buffer;
    }

    [[noreturn]] void CannotMarshalField(const QuoraxField& field)
    {
        const std::string message = std::string("Cannot marshal field '") + field.name + "' of type '" + NameOf(field.parent) + "'.";
        Throw(New<MarshalDirectiveException>(Ref<System::String>(QuoraxStringNew(message.c_str()))));
    }

    [[noreturn]] void EmbeddedArrayTooShort()
    {
        Throw(New<System::ArgumentException>(Ref<System::String>(QuoraxStringNew(
            "Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout."))));
    }

    [[noreturn]] void NotMarshalable(const QuoraxClass* klass)
    {
        const std::string message = "Type '" + NameOf(klass) +
                                    "' cannot be marshaled as an unmanaged structure; no meaningful size or offset can be computed.";
        System::detail::ThrowArgument(message.c_str(), "structure");
    }

    const QuoraxCustomAttribute* MarshalAsOf(const QuoraxField& field)
    {
        for (int32_t i = 0; i < field.attributeCount; ++i)
            if (field.attributes[i].klass() == ClassOf<MarshalAsAttribute>())
                return &field.attributes[i];
        return nullptr;
    }

    // One value's native form: the kind, its size and alignment.
    enum class Kind
    {
        Copy,      // the same bytes in both forms
        Bool,      // managed 1 byte, native `size` bytes
        Record,    // a nested value type
    };

    struct Element
    {
        Kind kind;
        int32_t size;
        int32_t alignment;
        const QuoraxClass* klass;  // Record: its class
    };

    int32_t AlignUp(int32_t value, int32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

    struct RecordLayout
    {
        int32_t size;
        int32_t alignment;
    };
    RecordLayout LayoutOf(const QuoraxClass* klass);

    // The native form of a value of class t; false when t has none (references, strings).
    bool ElementOf(const QuoraxClass* t, const QuoraxCustomAttribute* marshalAs, Element& element)
    {
        if ((t->flags & kQuoraxClassEnum) != 0)
            t = t->elementClass;
        switch (t->typeCode)
        {
            case kQuoraxTypeCodeBoolean:
            {
                const int64_t as = marshalAs != nullptr && marshalAs->argumentCount > 0 ? marshalAs->arguments[0].integer : 0;
                const int32_t size = as == (int64_t)UnmanagedType::I1 || as == (int64_t)UnmanagedType::U1 ? 1 : 4;
                element = { Kind::Bool, size, size, t };
                return true;
            }
            case kQuoraxTypeCodeI1:
            case kQuoraxTypeCodeU1: element = { Kind::Copy, 1, 1, t }; return true;
            case kQuoraxTypeCodeChar:
            case kQuoraxTypeCodeI2:
            case kQuoraxTypeCodeU2: element = { Kind::Copy, 2, 2, t }; return true;
            case kQuoraxTypeCodeI4:
            case kQuoraxTypeCodeU4:
            case kQuoraxTypeCodeR4: element = { Kind::Copy, 4, 4, t }; return true;
            case kQuoraxTypeCodeI8:
            case kQuoraxTypeCodeU8:
            case kQuoraxTypeCodeR8:
            case kQuoraxTypeCodeI:
            case kQuoraxTypeCodeU: element = { Kind::Copy, 8, 8, t }; return true;
            default: break;
        }
        if ((t->flags & kQuoraxClassValueType) != 0 && (t->flags & kQuoraxClassPrimitive) == 0)
        {
            const RecordLayout layout = LayoutOf(t);
            element = { Kind::Record, layout.size, layout.alignment, t };
            return true;
        }
        return false;
    }

    // An inline array field: its element and count; false when the field is no such array.
    bool InlineArrayOf(const QuoraxField& field, Element& element, int32_t& count)
    {
        const QuoraxClass* t = field.type();
        if ((t->flags & kQuoraxClassArray) == 0)
            return false;
        const QuoraxCustomAttribute* marshalAs = MarshalAsOf(field);
        if (marshalAs == nullptr || marshalAs->argumentCount < 2 || marshalAs->arguments[0].integer != (int64_t)UnmanagedType::ByValArray ||
            marshalAs->arguments[1].integer < 0)
            CannotMarshalField(field);
        if (!ElementOf(t->elementClass, nullptr, element))
            CannotMarshalField(field);
        count = (int32_t)marshalAs->arguments[1].integer;
        return true;
    }

    bool IsInstanceField(const QuoraxField& field) { return (field.flags & kQuoraxFieldStatic) == 0 && field.offset >= 0; }

    RecordLayout LayoutOf(const QuoraxClass* klass)
    {
        if ((klass->flags & kQuoraxClassValueType) == 0 || klass->fields == nullptr)
            NotMarshalable(klass);
        int32_t size = 0, alignment = 1;
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const QuoraxField& field = klass->fields[i];
            if (!IsInstanceField(field))
                continue;
            Element element;
            int32_t count = 1;
            if (!InlineArrayOf(field, element, count) && !ElementOf(field.type(), MarshalAsOf(field), element))
                CannotMarshalField(field);
            size = AlignUp(size, element.alignment) + element.size * count;
            alignment = element.alignment > alignment ? element.alignment : alignment;
        }
        return { AlignUp(size > 0 ? size : 1, alignment), alignment };
    }

    void ElementToNative(const Element& element, const uint8_t* managed, uint8_t* native);
    void ElementFromNative(const Element& element, const uint8_t* native, uint8_t* managed);

    // value: the record's bytes as a field holds them (its box less the 16-byte header).
    void RecordToNative(const QuoraxClass* klass, const uint8_t* value, uint8_t* native)
    {
        int32_t at = 0;
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const QuoraxField& field = klass->fields[i];
            if (!IsInstanceField(field))
                continue;
            const uint8_t* managed = value + (field.offset - 16);
            Element element;
            int32_t count = 0;
            if (InlineArrayOf(field, element, count))
            {
                at = AlignUp(at, element.alignment);
                // A null array leaves its native bytes as they are; a short one is refused
                // (the fields before it are already written).
                const QuoraxArray* array = *reinterpret_cast<QuoraxArray* const*>(managed);
                if (array != nullptr)
                {
                    if (QuoraxArrayLength(array) < count)
                        EmbeddedArrayTooShort();
                    const int32_t stride = (int32_t)field.type()->elementClass->valueSize;
                    const uint8_t* items = reinterpret_cast<const uint8_t*>(array) + 32;
                    for (int32_t k = 0; k < count; ++k)
                        ElementToNative(element, items + (size_t)k * stride, native + at + (size_t)k * element.size);
                }
                at += element.size * count;
                continue;
            }
            ElementOf(field.type(), MarshalAsOf(field), element);
            at = AlignUp(at, element.alignment);
            ElementToNative(element, managed, native + at);
            at += element.size;
        }
    }

    void RecordFromNative(const QuoraxClass* klass, const uint8_t* native, uint8_t* value)
    {
        int32_t at = 0;
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const QuoraxField& field = klass->fields[i];
            if (!IsInstanceField(field))
                continue;
            uint8_t* managed = value + (field.offset - 16);
            Element element;
            int32_t count = 0;
            if (InlineArrayOf(field, element, count))
            {
                at = AlignUp(at, element.alignment);
                QuoraxArray* array = QuoraxArrayNew(field.type()->elementClass, count);
                const int32_t stride = (int32_t)field.type()->elementClass->valueSize;
                uint8_t* items = reinterpret_cast<uint8_t*>(array) + 32;
                for (int32_t k = 0; k < count; ++k)
                    ElementFromNative(element, native + at + (size_t)k * element.size, items + (size_t)k * stride);
                *reinterpret_cast<QuoraxArray**>(managed) = array;
                at += element.size * count;
                continue;
            }
            ElementOf(field.type(), MarshalAsOf(field), element);
            at = AlignUp(at, element.alignment);
            ElementFromNative(element, native + at, managed);
            at += element.size;
        }
    }

    void ElementToNative(const Element& element, const uint8_t* managed, uint8_t* native)
    {
        switch (element.kind)
        {
            case Kind::Copy: memcpy(native, managed, (size_t)element.size); break;
            case Kind::Bool:
                memset(native, 0, (size_t)element.size);
                native[0] = *managed != 0 ? 1 : 0;
                break;
            case Kind::Record: RecordToNative(element.klass, managed, native); break;
        }
    }

    void ElementFromNative(const Element& element, const uint8_t* native, uint8_t* managed)
    {
        switch (element.kind)
        {
            case Kind::Copy: memcpy(managed, native, (size_t)element.size); break;
            case Kind::Bool:
            {
                bool any = false;
                for (int32_t i = 0; i < element.size; ++i)
                    any = any || native[i] != 0;
                *managed = any ? 1 : 0;
                break;
            }
            case Kind::Record: RecordFromNative(element.klass, native, managed); break;
        }
    }

    const QuoraxClass* ClassOfType(const Ref<System::Type>& type, const char* paramName)
    {
        if (type.Get() == nullptr)
            ThrowArgumentNull(paramName);
        return type->Class();
    }
}

// [SECTION] MarshalAsAttribute
MarshalAsAttribute::MarshalAsAttribute(UnmanagedType unmanagedType) : MarshalAsAttribute(unmanagedType, 0) {}
MarshalAsAttribute::MarshalAsAttribute(UnmanagedType unmanagedType, int32_t sizeConst)
{
    m_Value = unmanagedType;
    SizeConst = sizeConst;
}

// [SECTION] Marshal
int32_t Marshal::SizeOf(const QuoraxClass* type)
{
    if (type == nullptr)
        ThrowArgumentNull("t");
    return LayoutOf(type).size;
}

int32_t Marshal::SizeOf(Ref<System::Type> type) { return SizeOf(ClassOfType(type, "t")); }

void* Marshal::AllocHGlobal(int32_t cb)
{
    if (cb < 0)
        System::detail::ThrowArgumentOutOfRange("cb", "Non-negative number required.");
    void* memory = AllocateWithLabel(cb > 0 ? (size_t)cb : 1, 16, kMemManaged, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        System::detail::ThrowOutOfMemory();
    return memory;
}

void Marshal::FreeHGlobal(void* hglobal)
{
    if (hglobal != nullptr)
        FreeWithLabel(hglobal, kMemManaged);
}

void Marshal::StructureToPtr(const QuoraxClass* type, const void* value, void* ptr)
{
    if (ptr == nullptr)
        ThrowArgumentNull("ptr");
    LayoutOf(type);  // checks every field before anything is written
    RecordToNative(type, static_cast<const uint8_t*>(value), static_cast<uint8_t*>(ptr));
}

void Marshal::PtrToStructure(const QuoraxClass* type, const void* ptr, void* value)
{
    if (ptr == nullptr)
        ThrowArgumentNull("ptr");
    LayoutOf(type);
    RecordFromNative(type, static_cast<const uint8_t*>(ptr), static_cast<uint8_t*>(value));
}

void Marshal::StructureToPtr(Ref<Object> structure, void* ptr, bool)
{
    if (structure.Get() == nullptr)
        ThrowArgumentNull("structure");
    const QuoraxClass* type = QuoraxObjectGetClass(structure.GetObject());
    if ((type->flags & kQuoraxClassValueType) == 0)
        NotMarshalable(type);
    StructureToPtr(type, static_cast<const void*>(QuoraxObjectUnbox(structure.GetObject())), ptr);
}

Ref<System::Object> Marshal::PtrToStructure(void* ptr, Ref<System::Type> structureType)
{
    const QuoraxClass* type = ClassOfType(structureType, "structureType");
    if (ptr == nullptr)
        return nullptr;
    LayoutOf(type);
    QuoraxObject* box = QuoraxObjectNew(type);
    RecordFromNative(type, static_cast<const uint8_t*>(ptr), static_cast<uint8_t*>(QuoraxObjectUnbox(box)));
    return Ref<System::Object>(box);
}

void Marshal::Copy(Ref<quorax::Array<uint8_t>> source, int32_t startIndex, void* destination, int32_t length)
{
    if (source.Get() == nullptr)
        ThrowArgumentNull("source");
    if (destination == nullptr)
        ThrowArgumentNull("destination");
    if (startIndex < 0 || length < 0 || startIndex > source->get_Length() - length)
        System::detail::ThrowArgumentOutOfRange("startIndex", "Requested range extends past the end of the array.");
    if (length > 0)
        memcpy(destination, source->data() + startIndex, (size_t)length);
}

void Marshal::Copy(void* source, Ref<quorax::Array<uint8_t>> destination, int32_t startIndex, int32_t length)
{
    if (source == nullptr)
        ThrowArgumentNull("source");
    if (destination.Get() == nullptr)
        ThrowArgumentNull("destination");
    if (startIndex < 0 || length < 0 || startIndex > destination->get_Length() - length)
        System::detail::ThrowArgumentOutOfRange("startIndex", "Requested range extends past the end of the array.");
    if (length > 0)
        memcpy(destination->data() + startIndex, source, (size_t)length);
}

// [SECTION] Metadata
QUORAX_REGISTER_TYPE(System::Runtime::InteropServices::UnmanagedType, kCorlib);
QUORAX_REGISTER(System::Runtime::InteropServices::MarshalAsAttribute, kCorlib)
{
    QUORAX_FIELD(SizeConst);
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(System::Runtime::InteropServices::UnmanagedType);
    QUORAX_CONSTRUCTOR(System::Runtime::InteropServices::UnmanagedType, int32_t);
    QUORAX_METHOD(get_Value);
}
QUORAX_REGISTER(System::Runtime::InteropServices::Marshal, kCorlib)
{
    QUORAX_OVERLOAD(SizeOf, int32_t(Ref<System::Type>));
    QUORAX_METHOD(AllocHGlobal);
    QUORAX_METHOD(FreeHGlobal);
    QUORAX_OVERLOAD(StructureToPtr, void(Ref<System::Object>, void*, bool));
    QUORAX_OVERLOAD(PtrToStructure, Ref<System::Object>(void*, Ref<System::Type>));
    QUORAX_OVERLOAD(Copy, void(Ref<quorax::Array<uint8_t>>, int32_t, void*, int32_t));
    QUORAX_OVERLOAD(Copy, void(void*, Ref<quorax::Array<uint8_t>>, int32_t, int32_t));
}
