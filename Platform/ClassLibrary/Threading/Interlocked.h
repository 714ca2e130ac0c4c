/*
 * Maps managed atomic calls onto the compiler's __atomic builtins, working in place on the
 * caller's field. Integers go to a builtin directly, floating-point values travel as same-sized
 * integers through Bits, and references travel as raw object pointers through Slot. Neither class
 * keeps state, so calls need no set-up or order among themselves. CompareExchange hands back what
 * it saw, which lets a caller detect a lost race and retry with that value.
 */
#pragma once
// [SECTION] System.Threading.Interlocked and Volatile: atomic operations on managed fields
// (int32, int64, float, double and references), sequentially consistent; Volatile reads
// acquire and writes release. Integer results wrap, as managed arithmetic does.
//   Interlocked::Increment(m_Count);
//   Interlocked::CompareExchange(m_Handler, updated, seen);

#include <type_traits>

#include "Platform/Quorax/Quorax.h"

namespace System::Threading
{
    namespace detail
    {
        // Admits exactly these two types. Other integers, such as uint32_t or int16_t, drop out of
        // overload resolution instead of being converted, since a converted temporary would not be
        // the caller's field.
        template<class T>
        constexpr bool kInteger = std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>;

        // A Ref is one pointer: its storage is the object pointer's.
        template<class T>
        inline T** Slot(quorax::Ref<T>& location) { return reinterpret_cast<T**>(&location); }
        // The const form lets Volatile::Read load from a const field without casting constness
        // away.
        template<class T>
        inline T* const* Slot(const quorax::Ref<T>& location) { return reinterpret_cast<T* const*>(&location); }

        // Copies the representation and does not convert the value: 1.0f becomes 0x3F800000, not
        // 1. F and B must have the same size, because the count of bytes copied comes from B
        // alone.
        template<class F, class B>
        inline B Bits(F value)
        {
            B bits;
            __builtin_memcpy(&bits, &value, sizeof(bits));
            return bits;
        }
    }

    class Interlocked
    {
    public:
        // Answers the new value: 41 becomes 42 and 42 is returned. At 2147483647 an int32 wraps to
        // -2147483648.
        template<class T, std::enable_if_t<detail::kInteger<T>, int> = 0>
        static T Increment(T& location) { return __atomic_add_fetch(&location, (T)1, __ATOMIC_SEQ_CST); }
        // Also the new value, so of several threads counting down to zero exactly one receives 0.
        template<class T, std::enable_if_t<detail::kInteger<T>, int> = 0>
        static T Decrement(T& location) { return __atomic_sub_fetch(&location, (T)1, __ATOMIC_SEQ_CST); }
        // The new value.
        template<class T, std::enable_if_t<detail::kInteger<T>, int> = 0>
        static T Add(T& location, std::type_identity_t<T> value) { return __atomic_add_fetch(&location, value, __ATOMIC_SEQ_CST); }
        // A single atomic load, so the two halves of the number cannot come from different writes
        // even where a plain 64-bit read takes two steps.
        static int64_t Read(int64_t& location) { return __atomic_load_n(&location, __ATOMIC_SEQ_CST); }

        // The old value.
        template<class T, std::enable_if_t<detail::kInteger<T>, int> = 0>
        static T Exchange(T& location, std::type_identity_t<T> value) { return __atomic_exchange_n(&location, value, __ATOMIC_SEQ_CST); }
        // The exchange builtin takes integers and pointers only, so the swap is done on the 32-bit
        // pattern and the old pattern is turned back into a float.
        static float Exchange(float& location, float value)
        {
            uint32_t* slot = reinterpret_cast<uint32_t*>(&location);
            return detail::Bits<uint32_t, float>(__atomic_exchange_n(slot, detail::Bits<float, uint32_t>(value), __ATOMIC_SEQ_CST));
        }
        static double Exchange(double& location, double value)
        {
            uint64_t* slot = reinterpret_cast<uint64_t*>(&location);
            return detail::Bits<uint64_t, double>(__atomic_exchange_n(slot, detail::Bits<double, uint64_t>(value), __ATOMIC_SEQ_CST));
        }
        // T is deduced from location alone; type_identity_t keeps value out of deduction so that
        // it may convert to the field's type.
        template<class T>
        static quorax::Ref<T> Exchange(quorax::Ref<T>& location, std::type_identity_t<quorax::Ref<T>> value)
        {
            return quorax::Ref<T>(__atomic_exchange_n(detail::Slot(location), value.Get(), __ATOMIC_SEQ_CST));
        }

        // Stores value when location holds comparand; answers what location held.
        template<class T, std::enable_if_t<detail::kInteger<T>, int> = 0>
        static T CompareExchange(T& location, std::type_identity_t<T> value, std::type_identity_t<T> comparand)
        {
            // On failure the builtin overwrites comparand with the value it found; on success
            // comparand already equals it. Either way it ends as the old value. With comparand 5
            // and value 9, a field holding 5 becomes 9 and 5 is returned; a field holding 7 stays
            // and 7 is returned. The false asks for the strong form, which does not fail
            // spuriously.
            __atomic_compare_exchange_n(&location, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
            return comparand;
        }
        // Floats compare by their bits, as the processor does.
        static float CompareExchange(float& location, float value, float comparand)
        {
            // By bits, 0.0f and -0.0f do not match although == calls them equal, while a NaN
            // matches a NaN of the same pattern.
            uint32_t expected = detail::Bits<float, uint32_t>(comparand);
            __atomic_compare_exchange_n(reinterpret_cast<uint32_t*>(&location), &expected, detail::Bits<float, uint32_t>(value), false,
                                        __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
            return detail::Bits<uint32_t, float>(expected);
        }
        static double CompareExchange(double& location, double value, double comparand)
        {
            uint64_t expected = detail::Bits<double, uint64_t>(comparand);
            __atomic_compare_exchange_n(reinterpret_cast<uint64_t*>(&location), &expected, detail::Bits<double, uint64_t>(value), false,
                                        __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
            return detail::Bits<uint64_t, double>(expected);
        }
        // References compare by identity.
        template<class T>
        static quorax::Ref<T> CompareExchange(quorax::Ref<T>& location, std::type_identity_t<quorax::Ref<T>> value,
                                              std::type_identity_t<quorax::Ref<T>> comparand)
        {
            // Two distinct objects with equal contents do not match. A null comparand stores only
            // into an empty field, which suits install-once values.
            T* expected = comparand.Get();
            __atomic_compare_exchange_n(detail::Slot(location), &expected, value.Get(), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
            return quorax::Ref<T>(expected);
        }

        static void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
    };

    // Write and Read work as a pair: a thread that reads a flag set by Write also sees everything
    // the writer stored before it. They do not order a Write before a later Read of another field;
    // MemoryBarrier does that.
    class Volatile
    {
    public:
        template<class T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, int> = 0>
        static T Read(const T& location)
        {
            // The generic builtin fills a local variable because, unlike the _n form, it also
            // accepts floating-point types.
            T value;
            __atomic_load(&location, &value, __ATOMIC_ACQUIRE);
            return value;
        }
        template<class T>
        static quorax::Ref<T> Read(const quorax::Ref<T>& location) { return quorax::Ref<T>(__atomic_load_n(detail::Slot(location), __ATOMIC_ACQUIRE)); }
        template<class T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, int> = 0>
        static void Write(T& location, std::type_identity_t<T> value) { __atomic_store(&location, &value, __ATOMIC_RELEASE); }
        template<class T>
        static void Write(quorax::Ref<T>& location, std::type_identity_t<quorax::Ref<T>> value)
        {
            // Release order makes the fields filled in before this call visible to a thread that
            // obtains the object through Volatile::Read.
            __atomic_store_n(detail::Slot(location), value.Get(), __ATOMIC_RELEASE);
        }
    };
}
