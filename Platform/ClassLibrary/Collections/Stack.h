/*
 * Keeps the elements at the low end of a managed array: the bottom is at index 0 and _size is both
 * the count and the next free slot. Push and Pop work at that end, and Grow swaps in a larger
 * array when it is full. Push, Pop and Clear advance _version, which enumeration reads through
 * Step to notice a change.
 */
#pragma once
// [SECTION] System.Collections.Generic.Stack<T>: last in, first out, in a managed array
// (capacity 4, then doubling; the capacity stays after Clear and Pop). Pop and Peek of an
// empty stack raise InvalidOperationException "Stack empty.". Enumeration runs from the top;
// a change during it raises InvalidOperationException.

#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/Enumerator.h"

namespace System::Collections::Generic
{
    template<class T>
    class Stack : public Object
    {
        QUORAX_GENERIC_CLASS(Stack, "mscorlib.dll", "System.Collections.Generic", "Stack`1", Object, IEnumerable<T>,
                             System::Collections::ICollection)

        struct Step;

    public:
        using Items = quorax::Array<T>;
        using Enumerator = CollectionEnumerator<Stack, T, Step>;

        Stack() {}
        explicit Stack(int32_t capacity)
        {
            if (capacity < 0)
                quorax::collections::ThrowNegative("capacity");
            // A capacity of 0 leaves _array null; the first Push then allocates through Grow.
            if (capacity > 0)
                _array = Items::New(capacity);
        }

        int32_t get_Count() const { return _size; }

        void Push(T item)
        {
            // The null test must come first, because an unallocated stack has no length to read.
            if (_array.Get() == nullptr || _size == _array->get_Length())
                Grow();
            _array->data()[_size++] = item;
            ++_version;
        }
        T Pop()
        {
            if (_size == 0)
                quorax::collections::ThrowStackEmpty();
            // With _size 3 this lowers it to 2 and reads index 2, so the next line resets that
            // same slot.
            T item = _array->data()[--_size];
            _array->data()[_size] = T();  // drop the reference
            ++_version;
            return item;
        }
        T Peek() const
        {
            if (_size == 0)
                quorax::collections::ThrowStackEmpty();
            // _version stays as it is, so peeking does not disturb a running enumeration.
            return _array->data()[_size - 1];
        }
        bool Contains(T item) const
        {
            // Linear search from the bottom; with _size 0 the loop never touches _array, which may
            // still be null.
            for (int32_t i = 0; i < _size; ++i)
                if (quorax::collections::DefaultEquals(_array->data()[i], item))
                    return true;
            return false;
        }
        void Clear()
        {
            // Only slots below _size need resetting, since Pop already reset those it vacated.
            for (int32_t i = 0; i < _size; ++i)
                _array->data()[i] = T();
            _size = 0;
            ++_version;
        }
        // From the top down, as enumeration sees the stack.
        quorax::Ref<Items> ToArray() const
        {
            quorax::Ref<Items> array = Items::New(_size);
            // After pushing 1, 2, 3 the result is 3, 2, 1.
            for (int32_t i = 0; i < _size; ++i)
                array->data()[i] = _array->data()[_size - 1 - i];
            return array;
        }

        quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(quorax::Ref<Stack>(this)); }
        Cursor<Stack, T, Step> begin() { return Cursor<Stack, T, Step>(this); }
        EndCursor end() { return EndCursor(); }

    private:
        friend struct Step;
        struct Step
        {
            using Owner = Stack;
            static int32_t Version(const Stack* s) { return s->_version; }
            static bool Next(Stack* s, int32_t& position, T& current)
            {
                if (position >= s->_size)
                    return false;
                // position counts from the top: with _size 3, position 0 reads index 2 and becomes
                // 1.
                current = s->_array->data()[s->_size - 1 - position++];
                return true;
            }
        };

        void Grow()
        {
            const int32_t capacity = _array.Get() != nullptr ? _array->get_Length() : 0;
            quorax::Ref<Items> array = Items::New(capacity == 0 ? 4 : capacity * 2);
            for (int32_t i = 0; i < _size; ++i)
                array->data()[i] = _array->data()[i];
            // Installed only after the copy, so a failed allocation leaves the old array in place.
            _array = array;
        }

        quorax::Ref<Items> _array;
        int32_t _size;
        int32_t _version;
    };

    template<class T>
    QUORAX_DESCRIBE(Stack<T>)
    {
        QUORAX_FIELD(_array, QUORAX_PRIVATE);
        QUORAX_FIELD(_size, QUORAX_PRIVATE);
        QUORAX_FIELD(_version, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(Push);
        QUORAX_METHOD(Pop);
        QUORAX_METHOD(Peek);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(ToArray);
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
    }
}
