#pragma once
// [SECTION] FixedLayout: how a fixed-layout record is described, once, beside its fields.
// A record lists its fields in declaration order with their kind and declared count:
//
//   struct SeatState
//   {
//       QUORAX_STRUCT(SeatState, "Mahjong136", "SeatState")
//       uint8_t handCount;
//       Ref<Array<uint8_t>> hand;
//       FIXED_LAYOUT(SeatState, FIXED_VALUE(handCount), FIXED_ARRAY(hand, 20))
//   };
//   QUORAX_REGISTER(SeatState, kGameImage) { FIXED_LAYOUT_FIELDS(); }
//
// From that one list come the registered fields with their MarshalAs attributes (which
// Marshal converts by) and, at compile time, the byte layout: LayoutOf<R>::kSize,
// kAlignment and OffsetOf("field") for static_asserts. The rules: declaration order, each
// field at the next multiple of its alignment, the size rounded up to the largest one;
// values of 8 bytes are not part of this family (they are pairs of 32-bit values), so no
// alignment passes 4. Kinds:
//   Value (an integer or float of 1, 2 or 4 bytes), Bool32 and Bool8 (1 or 0, any non-zero
//   reads true), Array (N scalars), Text (N bytes of UTF-8, zero-terminated, cut at a
//   character boundary), Record (nested inline), Records (N nested records), Entries (N raw
//   entries of 12, 20 or 32 bytes, copied byte for byte).
// ToLayout, FromLayout and ReleaseLayout are the three conversions every record has: into a
// zeroed buffer of the record's size (a present array shorter than declared raises the
// ArgumentException; absent arrays and texts are zeros), back (every array at its declared
// length), and the release of what ToLayout allocated outside the buffer, which is nothing
// for every record of the family but is still called after each use.
// A record whose layout depends on a constant (a seat count) is a class template: its
// description a template QUORAX_DESCRIBE beside it, each instance registered with
// FIXED_REGISTER_INSTANCE(Type<3>, Image) and named apart by its QUORAX_STRUCT namespace.

#include <tuple>
#include <type_traits>

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"

namespace game::records
{
    enum class FieldKind : uint8_t
    {
        Value,
        Bool32,
        Bool8,
        Array,
        Text,
        Record,
        Records,
        Entries,
    };

    template<class R, class M>
    struct FieldSpec
    {
        const char* name;
        M R::*member;
        FieldKind kind;
        int32_t count;
    };

    template<class R, class M>
    constexpr FieldSpec<R, M> Field(const char* name, M R::*member, FieldKind kind, int32_t count = 1)
    {
        return { name, member, kind, count };
    }

    template<class R>
    struct LayoutOf;

    namespace detail
    {
        template<class M>
        struct ArrayElement
        {
            using type = void;
        };
        template<class E>
        struct ArrayElement<Ref<Array<E>>>
        {
            using type = E;
        };

        struct Extent
        {
            int32_t size;
            int32_t alignment;
        };

        // Not constexpr: reaching it during compile-time evaluation is the error.
        [[noreturn]] inline void KindMismatch() { __builtin_trap(); }

        template<class M>
        constexpr bool kIsScalar = (std::is_arithmetic_v<M> || std::is_enum_v<M>) && !std::is_same_v<M, bool>;

        // The field's size and alignment; a kind that does not fit the member's type stops
        // the compile-time evaluation.
        template<class R, class M>
        constexpr Extent ExtentOf(const FieldSpec<R, M>& f)
        {
            using E = typename ArrayElement<M>::type;
            if constexpr (std::is_same_v<M, bool>)
            {
                if (f.kind == FieldKind::Bool32)
                    return { 4, 4 };
                if (f.kind == FieldKind::Bool8)
                    return { 1, 1 };
            }
            else if constexpr (kIsScalar<M>)
            {
                static_assert(sizeof(M) <= 4, "8-byte values are pairs of 32-bit values in this family");
                if (f.kind == FieldKind::Value)
                    return { (int32_t)sizeof(M), (int32_t)sizeof(M) };
            }
            else if constexpr (std::is_same_v<M, Ref<System::String>>)
            {
                if (f.kind == FieldKind::Text && f.count > 0)
                    return { f.count, 1 };
            }
            else if constexpr (!std::is_void_v<E>)
            {
                if constexpr (kIsScalar<E>)
                {
                    if (f.kind == FieldKind::Array)
                        return { (int32_t)sizeof(E) * f.count, (int32_t)sizeof(E) };
                }
                else if constexpr (requires { E::FixedFields(); })
                {
                    constexpr int32_t size = LayoutOf<E>::kSize, alignment = LayoutOf<E>::kAlignment;
                    if (f.kind == FieldKind::Records)
                        return { size * f.count, alignment };
                    if (f.kind == FieldKind::Entries && alignment == 4 && (size == 12 || size == 20 || size == 32))
                        return { size * f.count, alignment };
                }
            }
            else if constexpr (requires { M::FixedFields(); })
            {
                if (f.kind == FieldKind::Record)
                    return { LayoutOf<M>::kSize, LayoutOf<M>::kAlignment };
            }
            KindMismatch();
        }

        template<int32_t N>
        struct Computed
        {
            int32_t offsets[N > 0 ? N : 1];
            int32_t size;
            int32_t alignment;
        };

        constexpr bool SameName(const char* a, const char* b)
        {
            while (*a != 0 && *a == *b)
                ++a, ++b;
            return *a == *b;
        }

        template<class R, class M, class... O>
        void AddField(quorax::meta::ClassBuilder<R>& builder, const FieldSpec<R, M>& f, const O&... options)
        {
            builder.AddField(f.name, f.member, options...);
        }

        template<class R, class M>
        void Describe(quorax::meta::ClassBuilder<R>& builder, const FieldSpec<R, M>& f)
        {
            using System::Runtime::InteropServices::MarshalAsAttribute;
            using System::Runtime::InteropServices::UnmanagedType;
            switch (f.kind)
            {
                case FieldKind::Bool8: AddField(builder, f, quorax::meta::Attribute<MarshalAsAttribute>(UnmanagedType::U1)); break;
                case FieldKind::Text:
                    AddField(builder, f, quorax::meta::Attribute<MarshalAsAttribute>(UnmanagedType::ByValTStr, f.count));
                    break;
                case FieldKind::Array:
                case FieldKind::Records:
                case FieldKind::Entries:
                    AddField(builder, f, quorax::meta::Attribute<MarshalAsAttribute>(UnmanagedType::ByValArray, f.count));
                    break;
                default: AddField(builder, f); break;
            }
        }
    }

    // The byte layout of record R, computed from its description.
    template<class R>
    struct LayoutOf
    {
        static constexpr auto kFields = R::FixedFields();
        static constexpr int32_t kFieldCount = (int32_t)std::tuple_size_v<decltype(kFields)>;

        static constexpr detail::Computed<kFieldCount> Compute()
        {
            detail::Computed<kFieldCount> c{};
            int32_t at = 0, alignment = 1, index = 0;
            std::apply(
                [&](const auto&... f) {
                    (
                        [&] {
                            const detail::Extent e = detail::ExtentOf(f);
                            at = (at + e.alignment - 1) / e.alignment * e.alignment;
                            c.offsets[index++] = at;
                            at += e.size;
                            alignment = e.alignment > alignment ? e.alignment : alignment;
                        }(),
                        ...);
                },
                kFields);
            c.size = (at + alignment - 1) / alignment * alignment;
            c.alignment = alignment;
            return c;
        }

        static constexpr detail::Computed<kFieldCount> kComputed = Compute();
        static constexpr int32_t kSize = kComputed.size;
        static constexpr int32_t kAlignment = kComputed.alignment;

        static constexpr const char* NameAt(int32_t index)
        {
            const char* name = nullptr;
            int32_t i = 0;
            std::apply([&](const auto&... f) { ((name = i++ == index ? f.name : name), ...); }, kFields);
            return name;
        }

        // The offset of the named field; a name the record lacks stops the compile.
        static constexpr int32_t OffsetOf(const char* name)
        {
            for (int32_t i = 0; i < kFieldCount; ++i)
                if (detail::SameName(NameAt(i), name))
                    return kComputed.offsets[i];
            detail::KindMismatch();
        }

        static_assert(kAlignment <= 4, "no field of this family is aligned past 4 bytes");
    };

    // The registered field list of R with its MarshalAs attributes (FIXED_LAYOUT_FIELDS).
    template<class R>
    void DescribeFields(quorax::meta::ClassBuilder<R>& builder)
    {
        std::apply([&](const auto&... f) { (detail::Describe(builder, f), ...); }, LayoutOf<R>::kFields);
    }

    // [SECTION] The three conversions
    inline void ToLayout(const QuoraxClass* type, const void* record, void* buffer)
    {
        System::Runtime::InteropServices::Marshal::StructureToPtr(type, record, buffer);
    }
    inline void FromLayout(const QuoraxClass* type, const void* buffer, void* record)
    {
        System::Runtime::InteropServices::Marshal::PtrToStructure(type, buffer, record);
    }
    // No record of the family keeps a pointer in its layout: nothing to release.
    inline void ReleaseLayout(const QuoraxClass*, void*) {}

    template<class R>
    void ToLayout(const R& record, void* buffer) { ToLayout(quorax::ClassOf<R>(), &record, buffer); }
    template<class R>
    void FromLayout(const void* buffer, R& record) { FromLayout(quorax::ClassOf<R>(), buffer, &record); }
}

// In the record's body, after its fields: FIXED_LAYOUT(Type, FIXED_VALUE(a), FIXED_ARRAY(b, 4), ...).
#define FIXED_LAYOUT(Type, ...)                     \
    static constexpr auto FixedFields()             \
    {                                               \
        using FixedSelf = Type;                     \
        return std::make_tuple(__VA_ARGS__);        \
    }
#define FIXED_FIELD_(name, kind, ...) ::game::records::Field(#name, &FixedSelf::name, ::game::records::FieldKind::kind __VA_OPT__(, ) __VA_ARGS__)
#define FIXED_VALUE(name) FIXED_FIELD_(name, Value)
#define FIXED_BOOL32(name) FIXED_FIELD_(name, Bool32)
#define FIXED_BOOL8(name) FIXED_FIELD_(name, Bool8)
#define FIXED_ARRAY(name, n) FIXED_FIELD_(name, Array, n)
#define FIXED_TEXT(name, n) FIXED_FIELD_(name, Text, n)
#define FIXED_RECORD(name) FIXED_FIELD_(name, Record)
#define FIXED_RECORDS(name, n) FIXED_FIELD_(name, Records, n)
#define FIXED_ENTRIES(name, n) FIXED_FIELD_(name, Entries, n)
// In the record's registration: its fields, as its description lists them.
#define FIXED_LAYOUT_FIELDS() ::game::records::DescribeFields(quoraxBuilder)
// The registration of one instance of a record template (its description is the template's).
#define FIXED_REGISTER_INSTANCE(Type, Image) \
    static ::quorax::detail::StaticRegistration<Type> QUORAX_METADATA_CONCAT(s_QuoraxRegistration, __COUNTER__)(Image, true)
