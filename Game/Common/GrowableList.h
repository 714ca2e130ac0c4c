#pragma once
// [SECTION] GrowableList<T>: the game's own array list. A buffer that grows to 32 slots, then
// doubles; `size` used elements; Clear keeps the buffer (lists refilled every frame do not
// allocate); Trim only when asked (ToArray). Not synchronised: main thread only.
// Callers rely on its quirks, kept on purpose:
//   - get_Item and set_Item check the index against the buffer's length, not against size;
//   - ToArray answers the trimmed buffer itself (null when empty), not a copy;
//   - Clear leaves the old elements in the buffer;
//   - Sort is a stable bubble sort that restarts near the first exchange of a pass, over the
//     size it read when it began; two or more elements without a compare function raise
//     NullReferenceException.
// Equality is the element type's Equals (strings by content); a null element equals only null.
//   Ref<GrowableList<int32_t>> l = New<GrowableList<int32_t>>();
//   l->Add(3);
//   l->Sort(GrowableList<int32_t>::CompareFunc::Create([](int32_t a, int32_t b) { return a - b; }));

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace game
{
    template<class T>
    class GrowableList : public System::Object
    {
        QUORAX_GENERIC_CLASS(GrowableList, kGameImage, "", "GrowableList`1", System::Object)

    public:
        using Items = Array<T>;

        // Greater than 0: a must come after b; 0 or less keeps the order.
        class CompareFunc final : public System::MulticastDelegate, public quorax::DelegateType<CompareFunc, int32_t(T, T)>
        {
            QUORAX_GENERIC_NESTED_CLASS(CompareFunc, GrowableList, "CompareFunc", System::MulticastDelegate)
        };

        // The used elements in order; size is read again before each one, so elements added
        // meanwhile are reached and removed ones are not. Reset raises NotSupportedException.
        class Enumerator final : public System::Object
        {
            QUORAX_GENERIC_NESTED_CLASS(Enumerator, GrowableList, "Enumerator", System::Object,
                                        System::Collections::Generic::IEnumerator<T>)

        public:
            explicit Enumerator(Ref<GrowableList> list) : m_List(list) {}

            bool MoveNext()
            {
                GrowableList* list = m_List.operator->();
                if (m_Ended)
                    return false;
                if (list->buffer.Get() != nullptr && m_Position < list->size)
                {
                    m_Current = list->buffer->at(m_Position);
                    ++m_Position;
                    return true;
                }
                m_Ended = true;
                return false;
            }
            T get_Current() { return m_Current; }
            void Reset() { Throw(New<System::NotSupportedException>()); }
            void Dispose() { m_Ended = true; }

        private:
            Ref<GrowableList> m_List;
            int32_t m_Position;
            bool m_Ended;
            T m_Current;
        };

        Ref<System::Collections::Generic::IEnumerator<T>> GetEnumerator() { return New<Enumerator>(Ref<GrowableList>(this)); }

        void Clear() { size = 0; }
        void Release()
        {
            size = 0;
            buffer = nullptr;
        }

        void Add(T item)
        {
            if (buffer.Get() == nullptr || size == buffer->get_Length())
                Grow();
            buffer->at(size) = item;
            ++size;
        }
        // 0 <= index < size inserts before that element; any other index appends.
        void Insert(int32_t index, T item)
        {
            if (buffer.Get() == nullptr || size == buffer->get_Length())
                Grow();
            if (index > -1 && index < size)
            {
                for (int32_t i = size; i > index; --i)
                    buffer->at(i) = buffer->at(i - 1);
                buffer->at(index) = item;
                ++size;
            }
            else
                Add(item);
        }

        bool Contains(T item) { return IndexOf(item) != -1; }
        int32_t IndexOf(T item)
        {
            if (buffer.Get() == nullptr || size < 1)
                return -1;
            for (int32_t i = 0; i < size; ++i)
                if (quorax::collections::DefaultEquals(buffer->at(i), item))
                    return i;
            return -1;
        }

        // The first equal element: false when there is none.
        bool Remove(T item)
        {
            if (buffer.Get() == nullptr)
                return false;
            for (int32_t i = 0; i < size; ++i)
                if (quorax::collections::DefaultEquals(buffer->at(i), item))
                {
                    RemoveFrom(i);
                    return true;
                }
            return false;
        }
        // Nothing outside 0..size-1.
        void RemoveAt(int32_t index)
        {
            if (buffer.Get() != nullptr && index > -1 && index < size)
                RemoveFrom(index);
        }

        // The last element, taken out; T's default value when the list is empty.
        T Pop()
        {
            if (buffer.Get() != nullptr && size != 0)
            {
                --size;
                T item = buffer->at(size);
                buffer->at(size) = T();
                return item;
            }
            return T();
        }

        // The trimmed buffer itself: exactly size elements, or null when there are none.
        Ref<Items> ToArray()
        {
            Trim();
            return buffer;
        }

        void Sort(Ref<CompareFunc> comparer)
        {
            const int32_t count = size;
            int32_t start = 0;
            while (start < count - 1)
            {
                int32_t restart = start;
                bool swapped = false;
                for (int32_t e = start; e < count - 1; ++e)
                {
                    if (comparer->Invoke(buffer->at(e), buffer->at(e + 1)) > 0)
                    {
                        T moved = buffer->at(e);
                        buffer->at(e) = buffer->at(e + 1);
                        buffer->at(e + 1) = moved;
                        swapped = true;
                    }
                    else if (!swapped)
                        restart = e == 0 ? 0 : e - 1;
                }
                if (!swapped)
                    break;
                start = restart;
            }
        }

        // Against the buffer's length, not size: NullReferenceException before the first add.
        T get_Item(int32_t index) { return buffer->at(index); }
        void set_Item(int32_t index, T value) { buffer->at(index) = value; }

        Ref<Items> buffer;  // null until the first add or insert
        int32_t size;

    private:
        void Grow()
        {
            const int32_t length = buffer.Get() != nullptr ? (buffer->get_Length() * 2 > 32 ? buffer->get_Length() * 2 : 32) : 32;
            Ref<Items> grown = Items::New(length);
            if (buffer.Get() != nullptr && size > 0)
                for (int32_t i = 0; i < buffer->get_Length(); ++i)
                    grown->at(i) = buffer->at(i);
            buffer = grown;
        }
        void Trim()
        {
            if (size > 0)
            {
                if (size < buffer->get_Length())
                {
                    Ref<Items> trimmed = Items::New(size);
                    for (int32_t i = 0; i < size; ++i)
                        trimmed->at(i) = buffer->at(i);
                    buffer = trimmed;
                }
            }
            else
                buffer = nullptr;
        }
        // Takes out the element at index (0 <= index < size); the freed last slot gets the default.
        void RemoveFrom(int32_t index)
        {
            --size;
            buffer->at(index) = T();
            for (int32_t i = index; i < size; ++i)
                buffer->at(i) = buffer->at(i + 1);
            buffer->at(size) = T();
        }
    };

    template<class T>
    QUORAX_DESCRIBE(GrowableList<T>)
    {
        QUORAX_FIELD(buffer);
        QUORAX_FIELD(size);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(GetEnumerator);
        QUORAX_METHOD(Grow, QUORAX_PRIVATE);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(Release);
        QUORAX_METHOD(Add);
        QUORAX_METHOD(Insert);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(IndexOf);
        QUORAX_METHOD(Remove);
        QUORAX_METHOD(RemoveAt);
        QUORAX_METHOD(Pop);
        QUORAX_METHOD(Trim, QUORAX_PRIVATE);
        QUORAX_METHOD(ToArray);
        QUORAX_METHOD(Sort);
        QUORAX_METHOD(get_Item);
        QUORAX_METHOD(set_Item);
        QUORAX_NESTED(CompareFunc);
        QUORAX_NESTED(Enumerator);
    }

    template<class T>
    QUORAX_DESCRIBE(GrowableList<T>::CompareFunc)
    {
        QUORAX_METHOD(Invoke);
    }

    template<class T>
    QUORAX_DESCRIBE(GrowableList<T>::Enumerator)
    {
        QUORAX_FIELD(m_List, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Ended, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Current, QUORAX_PRIVATE);
        QUORAX_METHOD(MoveNext);
        QUORAX_METHOD(get_Current);
        QUORAX_METHOD(Reset);
        QUORAX_METHOD(Dispose);
    }
}
