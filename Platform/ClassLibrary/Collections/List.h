/*
 * Stores elements packed at the front of a managed array and checks indexes itself before using
 * the raw data pointer. Adding, inserting and appending make room first; the growth helpers only
 * choose a length, and set_Capacity then swaps in a new array, so a data pointer taken before
 * growth is stale afterwards. Searches, copies and sorts with short argument lists forward to a
 * ranged form that validates the range. Both enumeration styles run on Step, which supplies the
 * version and the next element.
 */
#pragma once
// [SECTION] System.Collections.Generic.List<T>: a growable array.
// Layout (the engine reads and fills results lists through it): the item array at 16, the
// int32 count at 24, the int32 version at 28; the item array is the second declared field,
// after the static kDefaultCapacity. Capacity goes 0, 4, then doubles. Every change of the
// contents bumps the version; an enumeration that sees the version change raises
// InvalidOperationException. Sort is stable. Elements compare by their Equals virtuals
// (strings by content).
//   Ref<List<int32_t>> l = New<List<int32_t>>();
//   l->Add(3);
//   for (int32_t v : *l) { ... }

#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/Enumerator.h"
#include "Platform/ClassLibrary/Collections/Sort.h"

namespace System::Collections::Generic
{
    // Invariant: 0 <= _size <= capacity, and only slots 0.._size-1 hold elements. What lies in the
    // spare slots carries no meaning, since Clear may leave old numbers there.
    template<class T>
    class List : public Object
    {
        QUORAX_GENERIC_CLASS(List, "mscorlib.dll", "System.Collections.Generic", "List`1", Object, IList<T>)

        struct Step;

    public:
        using Items = quorax::Array<T>;
        using Enumerator = CollectionEnumerator<List, T, Step>;
        using ListCursor = Cursor<List, T, Step>;

        // The constructors set only the item array, so _size and _version must already be zero
        // when they run.
        List() : _items(EmptyItems()) { CheckLayout(); }
        explicit List(int32_t capacity)
        {
            if (capacity < 0)
                quorax::collections::ThrowNegative("capacity");
            // Capacity 0 takes the shared empty array, so an empty list allocates no items until
            // the first element arrives.
            _items = capacity == 0 ? EmptyItems() : Items::New(capacity);
        }
        explicit List(quorax::Ref<IEnumerable<T>> collection) : _items(EmptyItems())
        {
            if (collection.Get() == nullptr)
                quorax::ThrowArgumentNull("collection");
            AddRange(collection);
        }

        // [SECTION] Size and elements
        int32_t get_Count() const { return _size; }
        // A missing item array counts as capacity 0, which sends the first add down the growth
        // path.
        int32_t get_Capacity() const { return _items.Get() != nullptr ? _items->get_Length() : 0; }
        // ArgumentOutOfRangeException below the count; the contents stay.
        void set_Capacity(int32_t value)
        {
            // This also rejects negative values, because _size is never below 0.
            if (value < _size)
                quorax::collections::ThrowCapacityBelowCount();
            if (value == get_Capacity())
                return;
            // Neither branch touches _version: a change of capacity alone leaves the contents as
            // they were, so a running enumeration carries on.
            if constexpr (std::is_trivially_copyable_v<T>)
            {
                // One step: the collector clears only what the copy leaves.
                _items = value > 0 ? Items::NewCopying(value, _items.Get(), _size) : EmptyItems();
            }
            else
            {
                quorax::Ref<Items> items = value > 0 ? Items::New(value) : EmptyItems();
                if (_size > 0)
                    CopyElements(items->data(), _items->data(), _size);
                // The new array is published only after the old elements are in it.
                _items = items;
            }
        }
        bool get_IsReadOnly() const { return false; }

        // ArgumentOutOfRangeException outside 0..Count-1.
        T get_Item(int32_t index) const
        {
            // The unsigned compare covers both ends at once: -1 turns into 4294967295, which is
            // not below any count.
            if ((uint32_t)index >= (uint32_t)_size)
                quorax::collections::ThrowIndexOutOfRange();
            return _items.Get()->data()[index];  // a count above 0 means an array
        }
        void set_Item(int32_t index, T value)
        {
            if ((uint32_t)index >= (uint32_t)_size)
                quorax::collections::ThrowIndexOutOfRange();
            _items->data()[index] = value;
            // Replacing an element counts as a change, so assigning by index inside an enumeration
            // of the same list ends that enumeration.
            ++_version;
        }

        // [SECTION] Adding and removing
        void Add(T item)
        {
            Items* items = _items.Get();
            // Growing changes neither the size nor the version, so these two copies still hold
            // after GrowForAdd.
            const int32_t size = _size;
            const int32_t version = _version;
            if (__builtin_expect(items == nullptr || size == items->get_Length(), 0))
                items = GrowForAdd();
            // Both fields are read before and written after the element store, which the
            // compiler must assume may alias them (int32 elements): in a run of adds the next
            // add takes them from registers instead of reloading what was just stored.
            items->data()[size] = item;
            _size = size + 1;
            _version = version + 1;
        }
        // Native bulk append: count slots at the end, written in place by the caller before the
        // list is read again. The capacity grows as count single adds would grow it; the count
        // goes up and the version changes once. Answers the first new slot (its old contents are
        // unspecified), or null for a count of 0.
        T* AppendSlots(int32_t count)
        {
            if (count < 0)
                quorax::collections::ThrowNegative("count");
            if (count == 0)
                return nullptr;
            Items* items = _items.Get();
            const int32_t size = _size;
            // Subtracting from the length avoids the int32 overflow that size + count could run
            // into.
            if (__builtin_expect(items == nullptr || items->get_Length() - size < count, 0))
            {
                // The sum is formed in 64 bits so that GrowAsAdding can compare it with the array
                // limit. With 3 elements in a capacity of 4 and a count of 6, the minimum is 9 and
                // the capacity becomes 16.
                GrowAsAdding((int64_t)size + count);
                // Growth replaced the array, so the old pointer must not be used for the answer.
                items = _items.Get();
            }
            _size = size + count;
            ++_version;
            return items->data() + size;
        }
        void AddRange(quorax::Ref<IEnumerable<T>> collection)
        {
            if (collection.Get() == nullptr)
                quorax::ThrowArgumentNull("collection");
            // Another List of the same element type is copied by index after a single growth;
            // other collections go through their enumerator and Add, which grows as needed and
            // bumps the version per element.
            if (quorax::Ref<List> other = quorax::As<List>(quorax::Ref<Object>(collection)); other.Get() != nullptr)
            {
                const int32_t count = other->_size;  // read first: the list may be this one
                EnsureCapacity(_size + count);
                // Both arrays are looked up in each pass, after any growth. When [1, 2] is added
                // to itself, slots 0 and 1 are read and slots 2 and 3 written, giving [1, 2, 1,
                // 2]; _size must stay unchanged until the loop ends, as it is the base of the
                // target index.
                for (int32_t i = 0; i < count; ++i)
                    _items->data()[_size + i] = other->_items->data()[i];
                _size += count;
                ++_version;
                return;
            }
            quorax::Ref<IEnumerator<T>> e = collection->GetEnumerator();
            while (quorax::Ref<System::Collections::IEnumerator>(e)->MoveNext())
                Add(e->get_Current());
        }
        void AddRange(quorax::Ref<quorax::Array<T>> array)
        {
            if (array.Get() == nullptr)
                quorax::ThrowArgumentNull("collection");
            // An empty array adds nothing but still bumps the version below.
            const int32_t count = array->get_Length();
            EnsureCapacity(_size + count);
            for (int32_t i = 0; i < count; ++i)
                _items->data()[_size + i] = array->data()[i];
            _size += count;
            ++_version;
        }
        // 0 <= index <= Count.
        void Insert(int32_t index, T item)
        {
            // An index equal to the count is allowed and appends.
            if ((uint32_t)index > (uint32_t)_size)
                quorax::collections::ThrowIndexOutOfRange();
            EnsureCapacity(_size + 1);
            // Taken after EnsureCapacity, which may have replaced the array.
            T* data = _items->data();
            // Runs from the end down so that no element is overwritten before it has moved.
            // Inserting 9 at index 1 of [1, 2, 3] moves 3 to slot 3 and 2 to slot 2, then stores 9
            // in slot 1.
            for (int32_t i = _size; i > index; --i)
                data[i] = data[i - 1];
            data[index] = item;
            ++_size;
            ++_version;
        }
        // The first element equal to item; false when there is none.
        bool Remove(T item)
        {
            // Only the first match goes; later equal elements stay and move down one place. The
            // version is left alone when nothing matches.
            const int32_t index = IndexOf(item);
            if (index < 0)
                return false;
            RemoveAt(index);
            return true;
        }
        void RemoveAt(int32_t index)
        {
            if ((uint32_t)index >= (uint32_t)_size)
                quorax::collections::ThrowIndexOutOfRange();
            RemoveRange(index, 1);
        }
        void RemoveRange(int32_t index, int32_t count)
        {
            CheckRange(index, count);
            if (count == 0)
                return;
            T* data = _items->data();
            // Moves the tail down over the gap, lowest index first. With 5 elements, index 1 and
            // count 2, slots 3 and 4 move to 1 and 2, slots 3 and 4 are then reset, and the count
            // becomes 3.
            for (int32_t i = index; i + count < _size; ++i)
                data[i] = data[i + count];
            for (int32_t i = _size - count; i < _size; ++i)
                data[i] = T();  // drop references
            _size -= count;
            ++_version;
        }
        // Removes every element the predicate accepts; answers how many.
        int32_t RemoveAll(quorax::Ref<Predicate<T>> match)
        {
            if (match.Get() == nullptr)
                quorax::ThrowArgumentNull("match");
            T* data = _items.Get() != nullptr ? _items->data() : nullptr;
            int32_t kept = 0;
            // Compacts in one pass and keeps the order: kept never passes i, so a write cannot hit
            // an element still to be tested. Removing the even numbers from [1, 2, 3, 4] moves 3
            // to slot 1, leaves kept at 2, resets slots 2 and 3 and answers 2.
            for (int32_t i = 0; i < _size; ++i)
                if (!match->Invoke(data[i]))
                    data[kept++] = data[i];
            const int32_t removed = _size - kept;
            for (int32_t i = kept; i < _size; ++i)
                data[i] = T();
            _size = kept;
            // A pass that removes nothing does not disturb enumerations.
            if (removed > 0)
                ++_version;
            return removed;
        }
        // The array and its capacity are kept for reuse. The version changes even when the list
        // was already empty.
        void Clear()
        {
            if constexpr (quorax::collections::MayHoldReferences<T>())  // drop references; numbers may stay
                if (_size > 0)
                    __builtin_memset(static_cast<void*>(_items->data()), 0, sizeof(T) * (size_t)_size);
            _size = 0;
            ++_version;
        }

        // [SECTION] Searching
        bool Contains(T item) const { return IndexOf(item) >= 0; }
        int32_t IndexOf(T item) const { return IndexOf(item, 0, _size); }
        int32_t IndexOf(T item, int32_t index) const
        {
            // An index equal to the count is a valid empty range and answers -1.
            if ((uint32_t)index > (uint32_t)_size)
                quorax::collections::ThrowIndexOutOfRange();
            return IndexOf(item, index, _size - index);
        }
        int32_t IndexOf(T item, int32_t index, int32_t count) const
        {
            CheckRange(index, count);
            // CheckRange has established index + count <= _size, so the bound cannot overflow or
            // reach into spare slots.
            for (int32_t i = index; i < index + count; ++i)
                if (quorax::collections::DefaultEquals(_items->data()[i], item))
                    return i;
            return -1;
        }
        int32_t LastIndexOf(T item) const
        {
            // An empty list starts at -1, so the loop never touches the array.
            for (int32_t i = _size - 1; i >= 0; --i)
                if (quorax::collections::DefaultEquals(_items->data()[i], item))
                    return i;
            return -1;
        }
        bool Exists(quorax::Ref<Predicate<T>> match) const { return FindIndex(match) >= 0; }
        // The first element the predicate accepts, else T's default.
        T Find(quorax::Ref<Predicate<T>> match) const
        {
            const int32_t index = FindIndex(match);
            // A default result is ambiguous: in a list of numbers, 0 may be a match or mean that
            // none was found. FindIndex tells the two apart.
            return index >= 0 ? _items->data()[index] : T();
        }
        T FindLast(quorax::Ref<Predicate<T>> match) const
        {
            const int32_t index = FindLastIndex(match);
            return index >= 0 ? _items->data()[index] : T();
        }
        int32_t FindIndex(quorax::Ref<Predicate<T>> match) const { return FindIndex(0, _size, match); }
        int32_t FindIndex(int32_t startIndex, quorax::Ref<Predicate<T>> match) const
        {
            if ((uint32_t)startIndex > (uint32_t)_size)
                quorax::collections::ThrowIndexOutOfRange();
            return FindIndex(startIndex, _size - startIndex, match);
        }
        int32_t FindIndex(int32_t startIndex, int32_t count, quorax::Ref<Predicate<T>> match) const
        {
            if (match.Get() == nullptr)
                quorax::ThrowArgumentNull("match");
            CheckRange(startIndex, count);
            // The array is fetched again for each element because the predicate is outside code
            // and might make the list grow, which replaces the array.
            for (int32_t i = startIndex; i < startIndex + count; ++i)
                if (match->Invoke(_items->data()[i]))
                    return i;
            return -1;
        }
        int32_t FindLastIndex(quorax::Ref<Predicate<T>> match) const
        {
            if (match.Get() == nullptr)
                quorax::ThrowArgumentNull("match");
            for (int32_t i = _size - 1; i >= 0; --i)
                if (match->Invoke(_items->data()[i]))
                    return i;
            return -1;
        }
        quorax::Ref<List> FindAll(quorax::Ref<Predicate<T>> match) const
        {
            if (match.Get() == nullptr)
                quorax::ThrowArgumentNull("match");
            // The result is a new list in the same order, and an empty list rather than null when
            // nothing matches.
            quorax::Ref<List> found = quorax::New<List>();
            for (int32_t i = 0; i < _size; ++i)
                if (match->Invoke(_items->data()[i]))
                    found->Add(_items->data()[i]);
            return found;
        }
        bool TrueForAll(quorax::Ref<Predicate<T>> match) const
        {
            if (match.Get() == nullptr)
                quorax::ThrowArgumentNull("match");
            // An empty list answers true, as no element fails the test.
            for (int32_t i = 0; i < _size; ++i)
                if (!match->Invoke(_items->data()[i]))
                    return false;
            return true;
        }
        // Calls action on each element; InvalidOperationException when it changes the list.
        void ForEach(quorax::Ref<Action<T>> action)
        {
            if (action.Get() == nullptr)
                quorax::ThrowArgumentNull("action");
            const int32_t version = _version;
            // The version is tested before each call, so the loop stops right after the call that
            // changed the list. The test after the loop also catches a change made during the last
            // call.
            for (int32_t i = 0; i < _size && version == _version; ++i)
                action->Invoke(_items->data()[i]);
            if (version != _version)
                quorax::collections::ThrowCollectionModified();
        }

        // [SECTION] Copies, order
        quorax::Ref<Items> ToArray() const
        {
            // An empty list also gets an array of its own here, not the shared empty one.
            quorax::Ref<Items> array = Items::New(_size);
            for (int32_t i = 0; i < _size; ++i)
                array->data()[i] = _items->data()[i];
            return array;
        }
        void CopyTo(quorax::Ref<Items> array) const { CopyTo(0, array, 0, _size); }
        void CopyTo(quorax::Ref<Items> array, int32_t arrayIndex) const { CopyTo(0, array, arrayIndex, _size); }
        void CopyTo(int32_t index, quorax::Ref<Items> array, int32_t arrayIndex, int32_t count) const
        {
            if (array.Get() == nullptr)
                quorax::ThrowArgumentNull("array");
            if (arrayIndex < 0)
                quorax::collections::ThrowNegative("arrayIndex");
            CheckRange(index, count);
            // An arrayIndex beyond the end makes the difference negative, so it fails even for a
            // count of 0: length 3 and arrayIndex 4 give -1 < 0. All checks come before the first
            // write.
            if (array->get_Length() - arrayIndex < count)
                quorax::collections::ThrowArrayTooSmall();
            for (int32_t i = 0; i < count; ++i)
                array->data()[arrayIndex + i] = _items->data()[index + i];
        }
        quorax::Ref<List> GetRange(int32_t index, int32_t count) const
        {
            CheckRange(index, count);
            quorax::Ref<List> range = quorax::New<List>(count);
            // Writes straight into the new list's array, which was created with exactly count
            // slots; _size is set afterwards to make them part of the list.
            for (int32_t i = 0; i < count; ++i)
                range->_items->data()[i] = _items->data()[index + i];
            range->_size = count;
            return range;
        }
        void Reverse() { Reverse(0, _size); }
        void Reverse(int32_t index, int32_t count)
        {
            CheckRange(index, count);
            T* data = _items.Get() != nullptr ? _items->data() : nullptr;
            // Swaps inward from both ends and leaves a middle element in place. Index 1 and count
            // 3 turn [1, 2, 3, 4] into [1, 4, 3, 2]; for a count of 0 or 1 nothing is swapped, yet
            // the version still changes.
            for (int32_t i = index, j = index + count - 1; i < j; ++i, --j)
            {
                T swap = data[i];
                data[i] = data[j];
                data[j] = swap;
            }
            ++_version;
        }
        // Stable. A comparison that raises arrives wrapped in InvalidOperationException.
        void Sort()
        {
            SortRange(0, _size, [](const T& a, const T& b) { return quorax::collections::DefaultCompare(a, b); });
        }
        void Sort(quorax::Ref<Comparison<T>> comparison)
        {
            if (comparison.Get() == nullptr)
                quorax::ThrowArgumentNull("comparison");
            // The lambda carries a plain pointer; the comparison parameter keeps its reference
            // until SortRange returns.
            Comparison<T>* c = comparison.Get();
            SortRange(0, _size, [c](const T& a, const T& b) { return c->Invoke(a, b); });
        }
        void Sort(quorax::Ref<IComparer<T>> comparer) { Sort(0, _size, comparer); }
        void Sort(int32_t index, int32_t count, quorax::Ref<IComparer<T>> comparer)
        {
            CheckRange(index, count);
            // A null comparer is valid and selects the default order, unlike a null comparison,
            // which raises.
            if (comparer.Get() == nullptr)
                SortRange(index, count, [](const T& a, const T& b) { return quorax::collections::DefaultCompare(a, b); });
            else
            {
                IComparer<T>* c = comparer.Get();
                SortRange(index, count, [c](const T& a, const T& b) { return c->Compare(a, b); });
            }
        }
        // Frees the unused tail when less than 90% of the capacity is in use.
        void TrimExcess()
        {
            // The product is formed in 64 bits because nine times a large capacity does not fit
            // int32. At capacity 10 the limit is 9, so 8 elements trim and 9 do not.
            if (_size < (int32_t)((int64_t)get_Capacity() * 9 / 10))
                set_Capacity(_size);
        }

        // [SECTION] Enumeration
        quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(quorax::Ref<List>(this)); }
        ListCursor begin() { return ListCursor(this); }
        EndCursor end() { return EndCursor(); }

    private:
        friend struct Step;
        // The list's side of enumeration. position is the index of the next element to hand out,
        // and the end is tested against the current _size.
        struct Step
        {
            using Owner = List;
            static int32_t Version(const List* list) { return list->_version; }
            static bool Next(List* list, int32_t& position, T& current)
            {
                if (position >= list->_size)
                    return false;
                current = list->_items->data()[position++];
                return true;
            }
        };

        // Compile-time only. The checks sit in a function body because offsetof needs the complete
        // class, and the default constructor calls it so that they are instantiated for the
        // element types in use.
        static void CheckLayout()
        {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
            static_assert(offsetof(List, _items) == 16 && offsetof(List, _size) == 24 && offsetof(List, _version) == 28,
                          "the engine reads lists at 16, 24 and 28");
#pragma GCC diagnostic pop
        }

        // The two blocks must not overlap; set_Capacity passes a freshly made array as the target.
        static void CopyElements(T* to, const T* from, int32_t count)
        {
            if constexpr (std::is_trivially_copyable_v<T>)
                __builtin_memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * (size_t)count);
            else
                for (int32_t i = 0; i < count; ++i)
                    to[i] = from[i];
        }

        void CheckRange(int32_t index, int32_t count) const
        {
            if (index < 0)
                quorax::collections::ThrowNegative("index");
            if (count < 0)
                quorax::collections::ThrowNegative("count");
            // With index and count both known to be non-negative, the subtraction cannot overflow.
            // For 5 elements, index 5 with count 0 passes, while index 6 with count 0 gives -1 < 0
            // and raises.
            if (_size - index < count)
                quorax::collections::ThrowInvalidRange();
        }

        void EnsureCapacity(int32_t minimum)
        {
            const int32_t capacity = get_Capacity();
            if (capacity >= minimum)
                return;
            constexpr int32_t kMaxLength = 0x7FEFFFFF;
            // Doubling is capped before it could overflow int32. A request beyond the doubled size
            // is met exactly: from capacity 4, a minimum of 5 gives 8 and a minimum of 20 gives
            // 20.
            int32_t grown = capacity == 0 ? kDefaultCapacity : (capacity > kMaxLength / 2 ? kMaxLength : capacity * 2);
            if (grown < minimum)
                grown = minimum;
            set_Capacity(grown);
        }

        // Add's full-array path, out of line: a run of adds keeps only the store and the test.
        __attribute__((noinline, cold)) Items* GrowForAdd()
        {
            // Returns the replacement array so that Add can store into it directly.
            EnsureCapacity(_size + 1);
            return _items.Get();
        }

        // The capacity a run of single adds reaching minimum would leave: doubled from the
        // current one (4 from empty) until it holds minimum, in one copy.
        void GrowAsAdding(int64_t minimum)
        {
            constexpr int32_t kMaxLength = 0x7FEFFFFF;
            // This test also guarantees that the loop below ends: the capacity climbs to
            // kMaxLength at most, and minimum is no larger. Nothing has changed in the list when
            // it raises.
            if (minimum > kMaxLength)  // more than an array holds
                quorax::detail::ThrowOverflow();
            int32_t grown = get_Capacity();
            // Unlike EnsureCapacity it keeps doubling instead of settling on the minimum: from
            // capacity 4, a minimum of 9 goes through 8 to 16.
            while (grown < minimum)
                grown = grown == 0 ? kDefaultCapacity : (grown > kMaxLength / 2 ? kMaxLength : grown * 2);
            set_Capacity(grown);
        }

        template<class Compare>
        void SortRange(int32_t index, int32_t count, Compare compare)
        {
            // Fewer than two elements need no sorting, and skipping them also avoids touching a
            // missing array. The version changes either way.
            if (count > 1)
                quorax::collections::StableSort(_items->data() + index, count, compare);
            ++_version;
        }

        // One empty array per element type, shared by every empty list.
        static quorax::Ref<Items> EmptyItems()
        {
            // The acquire load pairs with the release half of the exchange below, so a thread that
            // sees the pointer also sees the finished array. Sharing works because a zero-length
            // array has no slot to store into: the first add always finds it full and grows.
            Items* current = __atomic_load_n(&s_Empty, __ATOMIC_ACQUIRE);
            if (current != nullptr)
                return quorax::Ref<Items>(current);
            quorax::Ref<Items> made = Items::New(0);
            Items* expected = nullptr;
            // When two threads get here together, one installs its array; the exchange fails for
            // the other and puts the winner's pointer into expected, which is returned instead.
            if (!__atomic_compare_exchange_n(&s_Empty, &expected, made.Get(), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return quorax::Ref<Items>(expected);
            return made;
        }

        static constexpr int32_t kDefaultCapacity = 4;  // declared first: the items are the second field
        quorax::Ref<Items> _items;
        int32_t _size;
        // Compared for equality with an earlier reading by ForEach, so what matters is that it
        // differs after a change, not its value.
        int32_t _version;
        static inline Items* s_Empty;  // static storage: a root
    };

    // The fields are described in the order in which the class declares them.
    template<class T>
    QUORAX_DESCRIBE(List<T>)
    {
        QUORAX_FIELD(kDefaultCapacity, QUORAX_PRIVATE);
        QUORAX_FIELD(_items, QUORAX_PRIVATE);
        QUORAX_FIELD(_size, QUORAX_PRIVATE);
        QUORAX_FIELD(_version, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR();
        QUORAX_CONSTRUCTOR(int32_t);
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(get_Capacity);
        QUORAX_METHOD(set_Capacity);
        QUORAX_METHOD(get_Item);
        QUORAX_METHOD(set_Item);
        QUORAX_METHOD(Add);
        QUORAX_METHOD(Insert);
        QUORAX_METHOD(Remove);
        QUORAX_METHOD(RemoveAt);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(Contains);
        // IndexOf and Sort have several overloads, so the signature picks the one meant.
        QUORAX_OVERLOAD(IndexOf, int32_t(T));
        QUORAX_METHOD(ToArray);
        QUORAX_OVERLOAD(Sort, void());
        QUORAX_OVERLOAD(Sort, void(quorax::Ref<Comparison<T>>));
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
    }
}
