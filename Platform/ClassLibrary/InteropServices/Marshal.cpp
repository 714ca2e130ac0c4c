// [SECTION] Marshal: unmanaged memory and the native layout of registered value types.
// Each record's conversion is planned once (a flat list of steps, nested records inlined,
// adjacent plain copies merged) and kept for the process' life.

#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <string.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

    int64_t MarshalAsArgument(const QuoraxCustomAttribute* marshalAs, int32_t index)
    {
        return marshalAs != nullptr && marshalAs->argumentCount > index ? marshalAs->arguments[index].integer : -1;
    }

    int32_t AlignUp(int32_t value, int32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

    // [SECTION] Plans
    enum class Op : uint8_t
    {
        Copy,         // size bytes, the same in both forms
        Bool,         // managed 1 byte, native size bytes
        CopyArray,    // count elements of size bytes, laid out alike in both forms
        BoolArray,    // count bools of size native bytes
        RecordArray,  // count records of the element plan: native stride size, managed stride
        Text,         // count bytes of UTF-8, zero-terminated
    };

    struct Plan;

    struct Step
    {
        Op op;
        int32_t managed;  // offset in the value (its box less the header)
        int32_t native;
        int32_t size;
        int32_t count;
        int32_t stride;
        const QuoraxClass* elementClass;
        const Plan* element;
    };

    struct FieldOffset
    {
        const char* name;
        int32_t native;
    };

    struct Plan
    {
        int32_t size;
        int32_t alignment;
        bool blittable;  // one copy of size bytes converts it
        std::vector<Step> steps;
        std::vector<FieldOffset> fields;
    };

    std::recursive_mutex& PlanLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }

    std::unordered_map<const QuoraxClass*, const Plan*>& Plans()
    {
        static auto* plans = new std::unordered_map<const QuoraxClass*, const Plan*>();
        return *plans;
    }

    const Plan* PlanOf(const QuoraxClass* klass);

    void AddStep(Plan& plan, const Step& step)
    {
        if (step.op == Op::Copy && !plan.steps.empty())
        {
            Step& last = plan.steps.back();
            if (last.op == Op::Copy && last.managed + last.size == step.managed && last.native + last.size == step.native)
            {
                last.size += step.size;
                return;
            }
        }
        plan.steps.push_back(step);
    }

    // One value of class t: its native size and alignment, and the step that converts it at
    // (managed, native); a nested record's steps are copied in, shifted. False when t has no
    // native form.
    bool AddValue(Plan& plan, const QuoraxClass* t, const QuoraxCustomAttribute* marshalAs, int32_t managed, int32_t& native,
                  int32_t& start, int32_t& alignment)
    {
        if ((t->flags & kQuoraxClassEnum) != 0)
            t = t->elementClass;
        int32_t size = 0;
        Op op = Op::Copy;
        switch (t->typeCode)
        {
            case kQuoraxTypeCodeBoolean:
            {
                const int64_t as = MarshalAsArgument(marshalAs, 0);
                size = as == (int64_t)UnmanagedType::I1 || as == (int64_t)UnmanagedType::U1 ? 1 : 4;
                op = Op::Bool;
                break;
            }
            case kQuoraxTypeCodeI1:
            case kQuoraxTypeCodeU1: size = 1; break;
            case kQuoraxTypeCodeChar:
            case kQuoraxTypeCodeI2:
            case kQuoraxTypeCodeU2: size = 2; break;
            case kQuoraxTypeCodeI4:
            case kQuoraxTypeCodeU4:
            case kQuoraxTypeCodeR4: size = 4; break;
            case kQuoraxTypeCodeI8:
            case kQuoraxTypeCodeU8:
            case kQuoraxTypeCodeR8:
            case kQuoraxTypeCodeI:
            case kQuoraxTypeCodeU: size = 8; break;
            default: break;
        }
        if (size > 0)
        {
            alignment = size;
            start = AlignUp(native, alignment);
            AddStep(plan, { op, managed, start, size, 1, size, nullptr, nullptr });
            native = start + size;
            return true;
        }
        if ((t->flags & kQuoraxClassValueType) == 0 || (t->flags & kQuoraxClassPrimitive) != 0)
            return false;
        const Plan* inner = PlanOf(t);
        alignment = inner->alignment;
        start = AlignUp(native, alignment);
        for (Step step : inner->steps)
        {
            step.managed += managed;
            step.native += start;
            AddStep(plan, step);
        }
        native = start + inner->size;
        return true;
    }

    // An array or text field: its step. False when the field is neither.
    bool AddInline(Plan& plan, const QuoraxField& field, int32_t& native, int32_t& start, int32_t& alignment)
    {
        const QuoraxClass* t = field.type();
        const int32_t managed = field.offset - 16;
        const QuoraxCustomAttribute* marshalAs = MarshalAsOf(field);
        const int64_t as = MarshalAsArgument(marshalAs, 0);
        const int64_t count = MarshalAsArgument(marshalAs, 1);
        if (t->typeCode == kQuoraxTypeCodeString)
        {
            if (as != (int64_t)UnmanagedType::ByValTStr || count < 1)
                CannotMarshalField(field);
            alignment = 1;
            start = native;
            plan.steps.push_back({ Op::Text, managed, start, 1, (int32_t)count, 1, nullptr, nullptr });
            native = start + (int32_t)count;
            return true;
        }
        if ((t->flags & kQuoraxClassArray) == 0)
            return false;
        if (as != (int64_t)UnmanagedType::ByValArray || count < 0)
            CannotMarshalField(field);
        const QuoraxClass* element = t->elementClass;
        Plan one;
        int32_t size = 0, unused = 0;
        if (!AddValue(one, element, nullptr, 0, size, unused, alignment))
            CannotMarshalField(field);
        start = AlignUp(native, alignment);
        const int32_t stride = (int32_t)element->valueSize;
        Step step = { Op::CopyArray, managed, start, size, (int32_t)count, stride, element, nullptr };
        const bool oneCopy = one.steps.size() == 1 && one.steps[0].managed == 0 && one.steps[0].size == size;
        if (oneCopy && one.steps[0].op == Op::Bool)
            step.op = Op::BoolArray;
        else if (!oneCopy || one.steps[0].op != Op::Copy || stride != size)
        {
            // Records whose two forms differ go element by element; the others (scalars,
            // entries of plain values) are copied as one block.
            step.op = Op::RecordArray;
            step.element = PlanOf(element);
        }
        plan.steps.push_back(step);
        native = start + size * (int32_t)count;
        return true;
    }

    bool IsInstanceField(const QuoraxField& field) { return (field.flags & kQuoraxFieldStatic) == 0 && field.offset >= 0; }

    const Plan* BuildPlan(const QuoraxClass* klass)
    {
        if ((klass->flags & kQuoraxClassValueType) == 0 || klass->fields == nullptr)
            NotMarshalable(klass);
        Plan plan;
        int32_t native = 0, alignment = 1;
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const QuoraxField& field = klass->fields[i];
            if (!IsInstanceField(field))
                continue;
            int32_t fieldAlignment = 1, start = 0;
            if (!AddInline(plan, field, native, start, fieldAlignment) &&
                !AddValue(plan, field.type(), MarshalAsOf(field), field.offset - 16, native, start, fieldAlignment))
                CannotMarshalField(field);
            plan.fields.push_back({ field.name, start });
            alignment = fieldAlignment > alignment ? fieldAlignment : alignment;
        }
        plan.size = AlignUp(native > 0 ? native : 1, alignment);
        plan.alignment = alignment;
        plan.blittable = plan.steps.size() == 1 && plan.steps[0].op == Op::Copy && plan.steps[0].managed == 0 &&
                         plan.steps[0].native == 0 && plan.steps[0].size == plan.size && (int32_t)klass->valueSize == plan.size;
        return new Plan(std::move(plan));
    }

    const Plan* PlanOf(const QuoraxClass* klass)
    {
        std::lock_guard<std::recursive_mutex> hold(PlanLock());
        auto found = Plans().find(klass);
        if (found != Plans().end())
            return found->second;
        const Plan* plan = BuildPlan(klass);
        Plans().emplace(klass, plan);
        return plan;
    }

    // [SECTION] Texts: UTF-8, cut at a character boundary to leave room for the zero.
    int32_t EncodeCut(const QuoraxString* text, uint8_t* out, int32_t room)
    {
        const char16_t* chars = QuoraxStringChars(text);
        const int32_t length = QuoraxStringLength(text);
        int32_t at = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            uint32_t c = chars[i];
            int32_t units = 1;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
                units = 2;
            }
            else if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;  // a lone surrogate, as the UTF-8 encoding writes it
            const int32_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            if (at + bytes > room)
                break;
            if (bytes == 1)
                out[at] = (uint8_t)c;
            else if (bytes == 2)
            {
                out[at] = (uint8_t)(0xC0 | (c >> 6));
                out[at + 1] = (uint8_t)(0x80 | (c & 0x3F));
            }
            else if (bytes == 3)
            {
                out[at] = (uint8_t)(0xE0 | (c >> 12));
                out[at + 1] = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
                out[at + 2] = (uint8_t)(0x80 | (c & 0x3F));
            }
            else
            {
                out[at] = (uint8_t)(0xF0 | (c >> 18));
                out[at + 1] = (uint8_t)(0x80 | ((c >> 12) & 0x3F));
                out[at + 2] = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
                out[at + 3] = (uint8_t)(0x80 | (c & 0x3F));
            }
            at += bytes;
            i += units - 1;
        }
        return at;
    }

    // [SECTION] Conversions
    template<class T>
    T& At(uint8_t* base, int32_t offset) { return *reinterpret_cast<T*>(base + offset); }
    template<class T>
    const T& At(const uint8_t* base, int32_t offset) { return *reinterpret_cast<const T*>(base + offset); }

    void ToNative(const Plan& plan, const uint8_t* value, uint8_t* native)
    {
        for (const Step& step : plan.steps)
        {
            uint8_t* out = native + step.native;
            switch (step.op)
            {
                case Op::Copy: memcpy(out, value + step.managed, (size_t)step.size); break;
                case Op::Bool:
                    memset(out, 0, (size_t)step.size);
                    out[0] = value[step.managed] != 0 ? 1 : 0;
                    break;
                case Op::Text:
                {
                    const QuoraxString* text = At<const QuoraxString*>(value, step.managed);
                    const int32_t used = text != nullptr ? EncodeCut(text, out, step.count - 1) : 0;
                    memset(out + used, 0, (size_t)(step.count - used));
                    break;
                }
                default:
                {
                    // Absent: zeros. Shorter than declared: refused, the fields before it written.
                    const QuoraxArray* array = At<const QuoraxArray*>(value, step.managed);
                    if (array == nullptr)
                    {
                        memset(out, 0, (size_t)step.size * (size_t)step.count);
                        break;
                    }
                    if (QuoraxArrayLength(array) < step.count)
                        EmbeddedArrayTooShort();
                    const uint8_t* items = reinterpret_cast<const uint8_t*>(array) + 32;
                    if (step.op == Op::CopyArray)
                        memcpy(out, items, (size_t)step.size * (size_t)step.count);
                    else if (step.op == Op::BoolArray)
                        for (int32_t k = 0; k < step.count; ++k)
                        {
                            memset(out + k * step.size, 0, (size_t)step.size);
                            out[k * step.size] = items[k * step.stride] != 0 ? 1 : 0;
                        }
                    else
                        for (int32_t k = 0; k < step.count; ++k)
                            ToNative(*step.element, items + (size_t)k * step.stride, out + (size_t)k * step.size);
                    break;
                }
            }
        }
    }

    void FromNative(const Plan& plan, const uint8_t* native, uint8_t* value)
    {
        for (const Step& step : plan.steps)
        {
            const uint8_t* in = native + step.native;
            switch (step.op)
            {
                case Op::Copy: memcpy(value + step.managed, in, (size_t)step.size); break;
                case Op::Bool:
                {
                    bool any = false;
                    for (int32_t i = 0; i < step.size; ++i)
                        any = any || in[i] != 0;
                    value[step.managed] = any ? 1 : 0;
                    break;
                }
                case Op::Text:
                {
                    const void* end = memchr(in, 0, (size_t)step.count);
                    const size_t bytes = end != nullptr ? (size_t)(static_cast<const uint8_t*>(end) - in) : (size_t)step.count;
                    At<QuoraxString*>(value, step.managed) = QuoraxStringNewLength(reinterpret_cast<const char*>(in), bytes);
                    break;
                }
                default:
                {
                    // Always a new array of the declared length.
                    QuoraxArray* array = QuoraxArrayNew(step.elementClass, step.count);
                    uint8_t* items = reinterpret_cast<uint8_t*>(array) + 32;
                    if (step.op == Op::CopyArray)
                        memcpy(items, in, (size_t)step.size * (size_t)step.count);
                    else if (step.op == Op::BoolArray)
                        for (int32_t k = 0; k < step.count; ++k)
                        {
                            bool any = false;
                            for (int32_t i = 0; i < step.size; ++i)
                                any = any || in[k * step.size + i] != 0;
                            items[k * step.stride] = any ? 1 : 0;
                        }
                    else
                        for (int32_t k = 0; k < step.count; ++k)
                            FromNative(*step.element, in + (size_t)k * step.size, items + (size_t)k * step.stride);
                    At<QuoraxArray*>(value, step.managed) = array;
                    break;
                }
            }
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
    return PlanOf(type)->size;
}

int32_t Marshal::SizeOf(Ref<System::Type> type) { return SizeOf(ClassOfType(type, "t")); }

int32_t Marshal::OffsetOf(const QuoraxClass* type, const char* fieldName)
{
    if (type == nullptr)
        ThrowArgumentNull("t");
    if (fieldName == nullptr)
        ThrowArgumentNull("fieldName");
    for (const FieldOffset& field : PlanOf(type)->fields)
        if (strcmp(field.name, fieldName) == 0)
            return field.native;
    const std::string message = "Field passed in is not a marshaled member of the type '" + NameOf(type) + "'.";
    System::detail::ThrowArgument(message.c_str(), "fieldName");
}

int32_t Marshal::OffsetOf(Ref<System::Type> type, Ref<System::String> fieldName)
{
    const QuoraxClass* klass = ClassOfType(type, "t");
    if (fieldName.Get() == nullptr)
        ThrowArgumentNull("fieldName");
    std::string utf8(QuoraxUTF16ToUTF8(fieldName->Chars(), (size_t)fieldName->get_Length(), nullptr), '\0');
    QuoraxUTF16ToUTF8(fieldName->Chars(), (size_t)fieldName->get_Length(), utf8.data());
    return OffsetOf(klass, utf8.c_str());
}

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
    ToNative(*PlanOf(type), static_cast<const uint8_t*>(value), static_cast<uint8_t*>(ptr));
}

void Marshal::PtrToStructure(const QuoraxClass* type, const void* ptr, void* value)
{
    if (ptr == nullptr)
        ThrowArgumentNull("ptr");
    FromNative(*PlanOf(type), static_cast<const uint8_t*>(ptr), static_cast<uint8_t*>(value));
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
    const Plan* plan = PlanOf(type);
    QuoraxObject* box = QuoraxObjectNew(type);
    FromNative(*plan, static_cast<const uint8_t*>(ptr), static_cast<uint8_t*>(QuoraxObjectUnbox(box)));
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
    QUORAX_OVERLOAD(OffsetOf, int32_t(Ref<System::Type>, Ref<System::String>));
    QUORAX_METHOD(AllocHGlobal);
    QUORAX_METHOD(FreeHGlobal);
    QUORAX_OVERLOAD(StructureToPtr, void(Ref<System::Object>, void*, bool));
    QUORAX_OVERLOAD(PtrToStructure, Ref<System::Object>(void*, Ref<System::Type>));
    QUORAX_OVERLOAD(Copy, void(Ref<quorax::Array<uint8_t>>, int32_t, void*, int32_t));
    QUORAX_OVERLOAD(Copy, void(void*, Ref<quorax::Array<uint8_t>>, int32_t, int32_t));
}
