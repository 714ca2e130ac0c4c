/*
 * Keeps the elements in a ring: Enqueue writes at _tail, Dequeue reads at _head, and both indexes
 * wrap to 0 at the end of the array. At translates a distance from the head into a slot, and
 * searching, copying, growing and enumerating all go through it, so they see the elements oldest
 * first. When the ring is full, Grow unrolls it into a larger array.
 */
#pragma once
// [SECTION] System.Collections.Generic.Queue<T>: first in, first out, in a circular managed
// array (capacity 4, then doubling). Dequeue and Peek of an empty queue raise
// InvalidOperationException "Queue empty.". Enumeration runs from the head; a change during
// it raises InvalidOperationException.

#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/Enumerator.h"

namespace System::Collections::Generic
{
    template<class T>
    class Queue : public Object
    {
        QUORAX_GENERIC_CLASS(Queue, "mscorlib.dll", "System.Collections.Generic", "Queue`1", Object, IEnumerable<T>,
                             System::Collections::ICollection)

        struct Step;

    public:
        using Items = quorax::Array<T>;
        using Enumerator = CollectionEnumerator<Queue, T, Step>;

        // Leaves the array null until the first Enqueue. No constructor sets the indexes, the size
        // or the version, so these must already be zero.
        Queue() {}
        explicit Queue(int32_t capacity)
        {
            if (capacity < 0)
                quorax::collections::ThrowNegative("capacity");
            if (capacity > 0)
                _array = Items::New(capacity);
        }

        int32_t get_Count() const { return _size; }

        void Enqueue(T item)
        {
            // The array must exist and have a free slot before _tail is used; Grow also moves
            // _tail.
            if (_array.Get() == nullptr || _size == _array->get_Length())
                Grow();
            _array->data()[_tail] = item;
            _tail = Next(_tail);
            ++_size;
            ++_version;
        }
        T Dequeue()
        {
            if (_size == 0)
                quorax::collections::ThrowQueueEmpty();
            // Copied out first, because the next line resets the slot.
            T item = _array->data()[_head];
            _array->data()[_head] = T();  // drop the reference
            _head = Next(_head);
            --_size;
            ++_version;
            return item;
        }
        T Peek() const
        {
            if (_size == 0)
                quorax::collections::ThrowQueueEmpty();
            return _array->data()[_head];
        }
        bool Contains(T item) const
        {
            for (int32_t i = 0; i < _size; ++i)
                if (quorax::collections::DefaultEquals(At(i), item))
                    return true;
            return false;
        }
        void Clear()
        {
            // Resets only the occupied slots. This must come before _head and _size are zeroed,
            // since At and the loop bound depend on them. The array is kept.
            for (int32_t i = 0; i < _size; ++i)
                At(i) = T();
            _head = _tail = _size = 0;
            ++_version;
        }
        quorax::Ref<Items> ToArray() const
        {
            quorax::Ref<Items> array = Items::New(_size);
            for (int32_t i = 0; i < _size; ++i)
                array->data()[i] = At(i);
            return array;
        }
        void CopyTo(quorax::Ref<Items> array, int32_t arrayIndex) const
        {
            if (array.Get() == nullptr)
                quorax::ThrowArgumentNull("array");
            // An arrayIndex equal to the length passes, which lets an empty queue be copied to the
            // very end.
            if (arrayIndex < 0 || arrayIndex > array->get_Length())
                quorax::collections::ThrowIndexOutOfRange();
            if (array->get_Length() - arrayIndex < _size)
                quorax::collections::ThrowArrayTooSmall();
            for (int32_t i = 0; i < _size; ++i)
                array->data()[arrayIndex + i] = At(i);
        }

        quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(quorax::Ref<Queue>(this)); }
        Cursor<Queue, T, Step> begin() { return Cursor<Queue, T, Step>(this); }
        EndCursor end() { return EndCursor(); }

    private:
        friend struct Step;
        // position counts from the head and is not a slot number, so enumeration wraps with the
        // ring.
        struct Step
        {
            using Owner = Queue;
            static int32_t Version(const Queue* q) { return q->_version; }
            static bool Next(Queue* q, int32_t& position, T& current)
            {
                if (position >= q->_size)
                    return false;
                current = q->At(position++);
                return true;
            }
        };

        // The i-th element from the head.
        T& At(int32_t i) const
        {
            // One subtraction is enough: _head is below the length and i below _size, so the sum
            // stays under twice the length. With length 4, _head 3 and i 2, 5 becomes slot 1.
            int32_t index = _head + i;
            if (index >= _array->get_Length())
                index -= _array->get_Length();
            return _array->data()[index];
        }
        int32_t Next(int32_t index) const { return index + 1 == _array->get_Length() ? 0 : index + 1; }

        void Grow()
        {
            const int32_t capacity = _array.Get() != nullptr ? _array->get_Length() : 0;
            const int32_t grown = capacity == 0 ? 4 : capacity * 2;
            quorax::Ref<Items> array = Items::New(grown);
            // Copies through At while _array and _head still describe the old ring. With 4
            // elements and _head 2, slots 2, 3, 0, 1 land in 0 to 3; then _head is 0 and _tail 4
            // in an array of 8.
            for (int32_t i = 0; i < _size; ++i)
                array->data()[i] = At(i);
            _array = array;
            _head = 0;
            _tail = _size;
        }

        quorax::Ref<Items> _array;
        int32_t _head;
        int32_t _tail;
        // Kept separately because _head equals _tail both when the queue is empty and when it is
        // full.
        int32_t _size;
        // Changes with Enqueue, Dequeue and Clear; Step hands it out for detecting changes.
        int32_t _version;
    };

    template<class T>
    QUORAX_DESCRIBE(Queue<T>)
    {
        QUORAX_FIELD(_array, QUORAX_PRIVATE);
        QUORAX_FIELD(_head, QUORAX_PRIVATE);
        QUORAX_FIELD(_tail, QUORAX_PRIVATE);
        QUORAX_FIELD(_size, QUORAX_PRIVATE);
        QUORAX_FIELD(_version, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(Enqueue);
        QUORAX_METHOD(Dequeue);
        QUORAX_METHOD(Peek);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(ToArray);
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
    }
}
