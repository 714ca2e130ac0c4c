#pragma once
// [SECTION] One-dimensional arrays: bounds word at 16 (null: one dimension), int32 length
// at 24, element i at 32 + i * element size.
// Array<T> is the typed view: T is a value type (int32_t, float, a QUORAX_STRUCT, an enum)
// or a reference Ref<C>. Every array shares System.Array's vtable; its class is the array
// class of its element class (QuoraxArrayClassOf), found through the index at 28.
// Arrays of primitives and enums are allocated atomic.

#include "Platform/Quorax/QuoraxObject.h"

class QuoraxArray : public QuoraxObject
{
public:
    using QuoraxSelf = QuoraxArray;
    using QuoraxParent = QuoraxObject;
    using QuoraxInterfaces = quorax::detail::TypeList<>;
    static constexpr const char* QuoraxNamespace() { return "System"; }
    static constexpr const char* QuoraxName() { return "Array"; }
    QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)  // made by QuoraxArrayNew only
    using QuoraxObject::QuoraxObject;

    const QuoraxClass* QuoraxGetClass() const override;  // the array class, not System.Array
    int32_t get_Length() const { return m_Length; }

protected:
    ~QuoraxArray() = default;

    friend struct quorax::detail::Access;
    friend QuoraxArray* QuoraxArrayNewCopying(const QuoraxClass* elementClass, int32_t length, const QuoraxArray* source,
                                              int32_t count);

    void* m_Bounds;           // 16
    int32_t m_Length;         // 24
    uint32_t m_ClassIndex;    // 28: index of the array class
};

namespace quorax
{
    template<class T>
    class Array final : public QuoraxArray
    {
        static_assert(!std::is_base_of_v<QuoraxObject, T>, "arrays hold references as Ref<T>");

    public:
        using ElementType = T;

        // OverflowException for a negative length.
        static Ref<Array> New(int32_t length)
        {
            return Ref<Array>(static_cast<Array*>(QuoraxArrayNew(ClassOf<T>(), length)));
        }
        // A new array of length holding the first count elements of source (null: none), the
        // rest default; IndexOutOfRangeException when count exceeds either length.
        static Ref<Array> NewCopying(int32_t length, const Array* source, int32_t count)
        {
            return Ref<Array>(static_cast<Array*>(QuoraxArrayNewCopying(ClassOf<T>(), length, source, count)));
        }

        // IndexOutOfRangeException outside 0..length-1.
        T& at(int32_t index)
        {
            if ((uint32_t)index >= (uint32_t)m_Length)
                detail::ThrowIndexOutOfRange();
            return data()[index];
        }
        const T& at(int32_t index) const
        {
            if ((uint32_t)index >= (uint32_t)m_Length)
                detail::ThrowIndexOutOfRange();
            return data()[index];
        }

        T* data() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + 32); }
        const T* data() const { return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + 32); }
        T* begin() { return data(); }
        T* end() { return data() + m_Length; }
        const T* begin() const { return data(); }
        const T* end() const { return data() + m_Length; }

    protected:
        ~Array() = default;
    };
}
