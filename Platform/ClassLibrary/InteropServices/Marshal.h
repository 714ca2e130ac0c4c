#pragma once
// [SECTION] System.Runtime.InteropServices.Marshal: unmanaged memory and the native form of
// value-type records. The layout comes from the registry's field records: fields in
// declaration order, each at its natural alignment, the size rounded up to the largest
// alignment. Native forms: integers and floats as they are, bool as a 4-byte integer
// (1-byte with MarshalAs I1 or U1; written 1 or 0, read true when any byte is not 0), char as
// 2 bytes, enums as their underlying type, IntPtr as a pointer, nested records inline.
//   - An array with MarshalAs(ByValArray, n): n elements inline. A longer array is cut; a
//     shorter one raises ArgumentException (the fields before it already written); a null
//     one writes zeros. Elements whose two forms are alike (scalars, records of plain
//     values such as raw entries) are copied as one block. Read back, always n elements.
//   - A string with MarshalAs(ByValTStr, n): n bytes of UTF-8, cut at a character boundary
//     to at most n - 1 bytes, then zeros (null: all zeros); read back up to the first zero.
// Any other field (references, strings or arrays without a size) raises
// MarshalDirectiveException; a type without registered fields ArgumentException. A type's
// conversion is planned on first use and kept; any thread may convert.
//   Ref<...> record = ...;  int32_t n = Marshal::SizeOf<Record>();
//   void* p = Marshal::AllocHGlobal(n);  Marshal::StructureToPtr(record, p, false);
//   Record back = Marshal::PtrToStructure<Record>(p);  Marshal::FreeHGlobal(p);

#include "Platform/ClassLibrary/InteropServices/MarshalDirectiveException.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace System::Runtime::InteropServices
{
    enum class UnmanagedType : int32_t
    {
        Bool = 2,
        I1 = 3,
        U1 = 4,
        I2 = 5,
        U2 = 6,
        I4 = 7,
        U4 = 8,
        I8 = 9,
        U8 = 10,
        R4 = 11,
        R8 = 12,
        ByValTStr = 23,
        ByValArray = 30,
    };
    QUORAX_ENUM(UnmanagedType, "System.Runtime.InteropServices", "UnmanagedType")

    // The size of an inline array is a constructor argument here (the metadata keeps only
    // constructor arguments): QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, 4).
    class MarshalAsAttribute final : public System::Attribute
    {
        QUORAX_CLASS(MarshalAsAttribute, "System.Runtime.InteropServices", "MarshalAsAttribute", System::Attribute)

    public:
        explicit MarshalAsAttribute(UnmanagedType unmanagedType);
        MarshalAsAttribute(UnmanagedType unmanagedType, int32_t sizeConst);
        UnmanagedType get_Value() { return m_Value; }

        int32_t SizeConst;

    private:
        UnmanagedType m_Value;
    };

    class Marshal final : public Object
    {
        QUORAX_CLASS(Marshal, "System.Runtime.InteropServices", "Marshal", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)

        static int32_t SizeOf(quorax::Ref<System::Type> type);
        static int32_t SizeOf(const QuoraxClass* type);
        template<class T>
        static int32_t SizeOf() { return SizeOf(quorax::ClassOf<T>()); }
        // A field's native offset; ArgumentException when the type has no such field.
        static int32_t OffsetOf(quorax::Ref<System::Type> t, quorax::Ref<System::String> fieldName);
        static int32_t OffsetOf(const QuoraxClass* type, const char* fieldName);
        template<class T>
        static int32_t OffsetOf(const char* fieldName) { return OffsetOf(quorax::ClassOf<T>(), fieldName); }

        // OutOfMemoryException when the memory cannot be had; FreeHGlobal(null) does nothing.
        static void* AllocHGlobal(int32_t cb);
        static void FreeHGlobal(void* hglobal);

        // structure: a boxed record. fDeleteOld releases nothing: no native form owns memory.
        static void StructureToPtr(quorax::Ref<Object> structure, void* ptr, bool fDeleteOld);
        static quorax::Ref<Object> PtrToStructure(void* ptr, quorax::Ref<System::Type> structureType);
        static void StructureToPtr(const QuoraxClass* type, const void* value, void* ptr);
        static void PtrToStructure(const QuoraxClass* type, const void* ptr, void* value);
        template<class T>
        static void StructureToPtr(const T& value, void* ptr, bool) { StructureToPtr(quorax::ClassOf<T>(), &value, ptr); }
        template<class T>
        static T PtrToStructure(void* ptr)
        {
            T value{};
            PtrToStructure(quorax::ClassOf<T>(), ptr, &value);
            return value;
        }

        // Copies between managed byte arrays and unmanaged memory.
        static void Copy(quorax::Ref<quorax::Array<uint8_t>> source, int32_t startIndex, void* destination, int32_t length);
        static void Copy(void* source, quorax::Ref<quorax::Array<uint8_t>> destination, int32_t startIndex, int32_t length);
    };
}
