/*
 * Finds elements by hashing them to a bucket and walking that bucket's chain of slots, linked
 * through next. Add, Contains and Remove share this path: Hash, then BucketOf, then a walk that
 * tests the stored hash before calling Equal. Removed slots stay in place, form a free list
 * through the same next field and are reused by Add before the table grows. The arrays are first
 * allocated by Add, so the other methods must cope with null ones. Changes raise _version, which
 * Step hands to the enumerator and the cursor.
 */
#pragma once
// [SECTION] System.Collections.Generic.HashSet<T>: a set in two managed arrays, laid out as
// Dictionary's (buckets hold slot index + 1; slots are appended, so enumeration follows
// insertion order while nothing was removed). Elements compare as Dictionary keys do; null
// is an element like any other.

#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace System::Collections::Generic
{
    template<class T>
    class HashSet : public Object
    {
        QUORAX_GENERIC_CLASS(HashSet, "mscorlib.dll", "System.Collections.Generic", "HashSet`1", Object, ICollection<T>)

        struct Step;

    public:
        using ElementComparer = IEqualityComparer<T>;
        using Enumerator = CollectionEnumerator<HashSet, T, Step>;

        struct Slot
        {
            QUORAX_STRUCT(Slot, "System.Collections.Generic", "Slot")
            int32_t hashCode;  // -1: free
            // Index of the next slot in the same bucket's chain, or of the next free slot once
            // this one is freed; -1 ends a chain.
            int32_t next;
            T value;
        };

        HashSet() {}
        explicit HashSet(quorax::Ref<ElementComparer> comparer)
        {
            // A default comparer is not stored: null in _comparer sends Hash and Equal to
            // DefaultHash and DefaultEquals, and get_Comparer still answers the default one.
            if (comparer.Get() != nullptr && !EqualityComparer<T>::IsDefault(comparer.GetObject()))
                _comparer = comparer;
        }
        explicit HashSet(quorax::Ref<IEnumerable<T>> collection) : HashSet(collection, quorax::Ref<ElementComparer>()) {}
        HashSet(quorax::Ref<IEnumerable<T>> collection, quorax::Ref<ElementComparer> comparer) : HashSet(comparer)
        {
            // Duplicates in the collection are dropped by Add; a null collection raises from
            // UnionWith.
            UnionWith(collection);
        }

        // _count includes freed slots: with 5 slots used and 2 of them freed, the set holds 3
        // elements.
        int32_t get_Count() const { return _count - _freeCount; }
        bool get_IsReadOnly() const { return false; }
        quorax::Ref<ElementComparer> get_Comparer() const
        {
            return _comparer.Get() != nullptr ? _comparer : quorax::Ref<ElementComparer>(EqualityComparer<T>::get_Default());
        }

        // False when the set already holds an equal element.
        bool Add(T item)
        {
            if (_buckets.Get() == nullptr)
                Initialize(0);
            const int32_t hash = Hash(item);
            int32_t bucket = quorax::collections::BucketOf(hash, _buckets->get_Length());
            // Tested before a slot is taken, so a duplicate neither grows the table nor changes
            // _version, and a running enumeration stays valid.
            if (FindIn(bucket, hash, item) >= 0)
                return false;
            int32_t index;
            if (_freeCount > 0)
            {
                index = _freeList;
                _freeList = _slots->data()[index].next;
                --_freeCount;
            }
            else
            {
                if (_count == _slots->get_Length())
                {
                    Resize();
                    // The bucket depends on the table length, which Resize has just changed; the
                    // old index would link the slot into the wrong chain.
                    bucket = quorax::collections::BucketOf(hash, _buckets->get_Length());
                }
                index = _count++;
            }
            Slot& s = _slots->data()[index];
            s.hashCode = hash;
            // The new slot becomes the head of its chain. In an empty bucket (0) slot 0 gets next
            // -1 and the bucket becomes 1; if slot 1 then lands there, it gets next 0 and the
            // bucket becomes 2.
            s.next = _buckets->data()[bucket] - 1;
            s.value = item;
            _buckets->data()[bucket] = index + 1;
            ++_version;
            return true;
        }
        bool Contains(T item) const
        {
            if (_buckets.Get() == nullptr)
                return false;
            const int32_t hash = Hash(item);
            return FindIn(quorax::collections::BucketOf(hash, _buckets->get_Length()), hash, item) >= 0;
        }
        bool Remove(T item)
        {
            if (_buckets.Get() == nullptr)
                return false;
            const int32_t hash = Hash(item);
            const int32_t bucket = quorax::collections::BucketOf(hash, _buckets->get_Length());
            Slot* slots = _slots->data();
            // previous trails i by one link, because a singly linked chain can only be cut at the
            // predecessor; -1 means that i is the head.
            for (int32_t i = _buckets->data()[bucket] - 1, previous = -1; i >= 0; previous = i, i = slots[i].next)
            {
                Slot& s = slots[i];
                if (s.hashCode != hash || !Equal(s.value, item))
                    continue;
                if (previous < 0)
                    _buckets->data()[bucket] = s.next + 1;
                else
                    slots[previous].next = s.next;
                s.hashCode = -1;
                // _freeList means something only while _freeCount is above 0, since Clear leaves
                // an old index in it; hence the test before linking to it.
                s.next = _freeCount > 0 ? _freeList : -1;
                // Drops the set's reference to the removed element, so that the slot doesn't keep
                // it alive.
                s.value = T();
                _freeList = i;
                ++_freeCount;
                ++_version;
                return true;
            }
            return false;
        }
        void Clear()
        {
            // Tests _count, not get_Count: a set whose elements were all removed still has slots
            // and a free list to reset. Zero also covers arrays not yet allocated.
            if (_count == 0)
                return;
            for (int32_t& b : *_buckets)
                b = 0;
            for (int32_t i = 0; i < _count; ++i)
                _slots->data()[i] = Slot();
            _count = 0;
            _freeCount = 0;
            ++_version;
        }
        void UnionWith(quorax::Ref<IEnumerable<T>> other)
        {
            if (other.Get() == nullptr)
                quorax::ThrowArgumentNull("other");
            quorax::Ref<IEnumerator<T>> e = other->GetEnumerator();
            while (quorax::Ref<System::Collections::IEnumerator>(e)->MoveNext())
                Add(e->get_Current());
        }
        void CopyTo(quorax::Ref<quorax::Array<T>> array, int32_t arrayIndex) const
        {
            if (array.Get() == nullptr)
                quorax::ThrowArgumentNull("array");
            // An index equal to the length is accepted, so an empty set can be copied to the end
            // of an array. Passing this check also keeps the subtraction below from going
            // negative.
            if (arrayIndex < 0 || arrayIndex > array->get_Length())
                quorax::collections::ThrowIndexOutOfRange();
            if (array->get_Length() - arrayIndex < get_Count())
                quorax::collections::ThrowArrayTooSmall();
            // Runs over used slots and skips freed ones, so the copies are contiguous: slots A,
            // freed, C fill two neighbouring places.
            for (int32_t i = 0; i < _count; ++i)
                if (_slots->data()[i].hashCode >= 0)
                    array->data()[arrayIndex++] = _slots->data()[i].value;
        }

        quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(quorax::Ref<HashSet>(this)); }
        Cursor<HashSet, T, Step> begin() { return Cursor<HashSet, T, Step>(this); }
        EndCursor end() { return EndCursor(); }

    private:
        friend struct Step;
        struct Step
        {
            using Owner = HashSet;
            static int32_t Version(const HashSet* s) { return s->_version; }
            static bool Next(HashSet* s, int32_t& position, T& current)
            {
                while (position < s->_count)
                {
                    // position moves on before the slot is tested, so the next call resumes after
                    // the element returned here.
                    const Slot& slot = s->_slots->data()[position++];
                    if (slot.hashCode >= 0)
                    {
                        current = slot.value;
                        return true;
                    }
                }
                return false;
            }
        };

        int32_t Hash(const T& item) const
        {
            int32_t hash;
            // Null hashes to 0 without reaching the comparer. Other elements may share that hash;
            // Equal tells them apart.
            if constexpr (quorax::detail::IsRefType<T>::value)
                if (item.Get() == nullptr)
                    return 0;
            hash = _comparer.Get() == nullptr ? quorax::collections::DefaultHash(item) : _comparer->GetHashCode(item);
            // Clears the sign bit so that no element's hash can equal the -1 of a free slot: -1
            // itself becomes 2147483647.
            return hash & 0x7FFFFFFF;
        }
        bool Equal(const T& a, const T& b) const
        {
            // Null equals only null, and a custom comparer is never asked about it.
            if constexpr (quorax::detail::IsRefType<T>::value)
                if (a.Get() == nullptr || b.Get() == nullptr)
                    return a.Get() == b.Get();
            return _comparer.Get() == nullptr ? quorax::collections::DefaultEquals(a, b) : _comparer->Equals(a, b);
        }
        int32_t FindIn(int32_t bucket, int32_t hash, const T& item) const
        {
            const Slot* slots = _slots->data();
            for (int32_t i = _buckets->data()[bucket] - 1; i >= 0; i = slots[i].next)
                if (slots[i].hashCode == hash && Equal(slots[i].value, item))
                    return i;
            return -1;
        }
        void Initialize(int32_t capacity)
        {
            const int32_t size = quorax::collections::TableSizeFor(capacity);
            _buckets = quorax::Array<int32_t>::New(size);
            _slots = quorax::Array<Slot>::New(size);
        }
        // Doubles the table and relinks the chains for the new length. Elements keep their slot
        // index, so enumeration order survives; the fields are replaced last, so an allocation
        // that throws leaves the set unchanged.
        void Resize()
        {
            const int32_t size = _slots->get_Length() * 2;
            quorax::Ref<quorax::Array<int32_t>> buckets = quorax::Array<int32_t>::New(size);
            quorax::Ref<quorax::Array<Slot>> slots = quorax::Array<Slot>::New(size);
            for (int32_t i = 0; i < _count; ++i)
            {
                Slot& s = slots->data()[i];
                s = _slots->data()[i];
                if (s.hashCode < 0)
                    continue;
                const int32_t bucket = quorax::collections::BucketOf(s.hashCode, size);
                s.next = buckets->data()[bucket] - 1;
                buckets->data()[bucket] = i + 1;
            }
            _buckets = buckets;
            _slots = slots;
        }

        quorax::Ref<quorax::Array<int32_t>> _buckets;
        quorax::Ref<quorax::Array<Slot>> _slots;
        // Slots handed out so far, freed ones included; the next appended element goes to this
        // index.
        int32_t _count;
        int32_t _version;
        int32_t _freeList;
        int32_t _freeCount;
        quorax::Ref<ElementComparer> _comparer;
    };

    template<class T>
    QUORAX_DESCRIBE(HashSet<T>)
    {
        QUORAX_FIELD(_buckets, QUORAX_PRIVATE);
        QUORAX_FIELD(_slots, QUORAX_PRIVATE);
        QUORAX_FIELD(_count, QUORAX_PRIVATE);
        QUORAX_FIELD(_version, QUORAX_PRIVATE);
        QUORAX_FIELD(_freeList, QUORAX_PRIVATE);
        QUORAX_FIELD(_freeCount, QUORAX_PRIVATE);
        QUORAX_FIELD(_comparer, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(Add);
        QUORAX_METHOD(Remove);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
    }
}
