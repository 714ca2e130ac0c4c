/*
 * Maps keys to values through chained entries that are addressed by index. Each operation on a key
 * checks it for null, reduces its hash with Hash, picks a bucket with BucketOf and walks that
 * chain; FindEntry does this for lookups, while Insert and Remove walk it themselves because they
 * change links. _count, _freeList and _freeCount say which slots are used, and Insert calls Resize
 * when none is left. Enumerators and the key and value views copy no table: they step over the
 * used entries of the dictionary itself, whose _version records changes.
 */
#pragma once
// [SECTION] System.Collections.Generic.Dictionary<K, V>: a hash table in two managed
// arrays, the buckets (entry index + 1, 0 for none) and the entries (hash, next in chain,
// key, value). Entries are appended, so enumeration follows insertion order while nothing
// was removed; a removed entry's slot is reused by the next insertion.
// Keys compare with the comparer given (StringComparer::get_OrdinalIgnoreCase() ...), or by
// default with their Equals/GetHashCode virtuals, strings by content. A null key raises
// ArgumentNullException, a duplicate Add ArgumentException, a missing key in get_Item
// KeyNotFoundException.

#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/Enumerator.h"

namespace quorax::collections
{
    // Bucket counts are powers of two (at least 4); the hash is spread by a multiplication so
    // that hashes differing only in high bits still spread.
    inline int32_t BucketOf(int32_t hash, int32_t bucketCount)
    {
        // Multiplies modulo 2^32 and keeps the top bits, as many as a bucket number needs: for 4
        // buckets the shift is 30, and hashes 1, 2 and 3 go to buckets 2, 0 and 3. bucketCount
        // must be a power of two above 1, as 1 would mean a shift by 32, which is undefined.
        return (int32_t)(((uint32_t)hash * 2654435769u) >> (32 - __builtin_ctz((uint32_t)bucketCount)));
    }
    // The smallest power of two, from 4 up, that holds capacity: 0 gives 4, 5 gives 8, 8 stays 8.
    // The bound ends the doubling at 1 << 30, since one more step would overflow int32_t.
    inline int32_t TableSizeFor(int32_t capacity)
    {
        int32_t size = 4;
        while (size < capacity && size < (1 << 30))
            size *= 2;
        return size;
    }
    template<class K>
    inline void CheckKey(const K& key)
    {
        if constexpr (detail::IsRefType<K>::value)
            if (key.Get() == nullptr)
                ThrowArgumentNull("key");
    }
}

namespace System::Collections::Generic
{
    template<class K, class V>
    class Dictionary : public Object
    {
        QUORAX_GENERIC_CLASS(Dictionary, "mscorlib.dll", "System.Collections.Generic", "Dictionary`2", Object, IDictionary<K, V>)

        struct PairStep;
        struct KeyStep;
        struct ValueStep;

    public:
        using Pair = KeyValuePair<K, V>;
        using KeyComparer = IEqualityComparer<K>;
        using Enumerator = CollectionEnumerator<Dictionary, Pair, PairStep>;
        class KeyCollection;
        class ValueCollection;

        // A slot below _count is in exactly one list, linked by next: a bucket chain while
        // hashCode is 0 or more, the free list while it is -1. Its index stays the same while it
        // is in use, even across Resize.
        struct Entry
        {
            QUORAX_STRUCT(Entry, "System.Collections.Generic", "Entry")
            int32_t hashCode;  // -1: a free slot
            int32_t next;      // the next entry of the chain (or of the free list); -1 at the end
            K key;
            V value;
        };

        // Entry() is all zero bits when key and value are references, numbers or enums: a
        // cleared run is then one fill.
        template<class T>
        static constexpr bool kZeroDefault = quorax::detail::IsRefType<T>::value || std::is_arithmetic_v<T> || std::is_enum_v<T>;
        // False as soon as the key or value is some other struct; Clear then assigns Entry() slot
        // by slot.
        static constexpr bool kZeroEntry = kZeroDefault<K> && kZeroDefault<V>;

        // Sets nothing and allocates nothing; the table relies on its fields starting as null and
        // zero.
        Dictionary() {}
        explicit Dictionary(int32_t capacity) : Dictionary(capacity, quorax::Ref<KeyComparer>()) {}
        explicit Dictionary(quorax::Ref<KeyComparer> comparer) : Dictionary(0, comparer) {}
        // With capacity 0 no arrays are made: lookups take the null _buckets for an empty table,
        // and the first insertion allocates. A null comparer leaves _comparer null.
        Dictionary(int32_t capacity, quorax::Ref<KeyComparer> comparer)
        {
            if (capacity < 0)
                quorax::collections::ThrowNegative("capacity");
            if (capacity > 0)
                Initialize(capacity);
            // The default comparer is what no comparer means: the inline path.
            if (comparer.Get() != nullptr && !EqualityComparer<K>::IsDefault(comparer.GetObject()))
                _comparer = comparer;
        }

        // [SECTION] Lookup and change
        int32_t get_Count() const { return _count - _freeCount; }
        bool get_IsReadOnly() const { return false; }
        quorax::Ref<KeyComparer> get_Comparer() const
        {
            return _comparer.Get() != nullptr ? _comparer : quorax::Ref<KeyComparer>(EqualityComparer<K>::get_Default());
        }

        V get_Item(K key) const
        {
            const int32_t i = FindEntry(key);
            if (i < 0)
                quorax::collections::ThrowKeyNotFound();
            return _entries->data()[i].value;
        }
        // Replaces the value of a key that exists and otherwise adds it; the false keeps Insert
        // from throwing on a duplicate.
        void set_Item(K key, V value) { Insert(key, value, false); }
        void Add(K key, V value) { Insert(key, value, true); }
        void Add(Pair pair) { Insert(pair.key, pair.value, true); }
        bool TryGetValue(K key, V& value) const
        {
            const int32_t i = FindEntry(key);
            if (i < 0)
            {
                // A miss writes to value too, so what the caller had in it is lost.
                value = V();
                return false;
            }
            value = _entries->data()[i].value;
            return true;
        }
        bool ContainsKey(K key) const { return FindEntry(key) >= 0; }
        bool ContainsValue(V value) const
        {
            for (int32_t i = 0; i < _count; ++i)
            {
                const Entry& e = _entries->data()[i];
                // The hashCode test matters: a removed slot holds V(), which would otherwise match
                // a search for null or 0.
                if (e.hashCode >= 0 && quorax::collections::DefaultEquals(e.value, value))
                    return true;
            }
            return false;
        }
        bool Contains(Pair pair) const
        {
            const int32_t i = FindEntry(pair.key);
            // Values compare by the default rules; _comparer applies to keys only.
            return i >= 0 && quorax::collections::DefaultEquals(_entries->data()[i].value, pair.value);
        }

        // False when the key is not there.
        bool Remove(K key)
        {
            quorax::collections::CheckKey(key);
            if (_buckets.Get() == nullptr)
                return false;
            const int32_t hash = Hash(key);
            int32_t* buckets = _buckets->data();
            Entry* entries = _entries->data();
            const int32_t bucket = quorax::collections::BucketOf(hash, _buckets->get_Length());
            // previous trails i by one link so that a match can be unlinked. While it is -1 the
            // match is the head of the chain, and the bucket itself has to change.
            for (int32_t i = buckets[bucket] - 1, previous = -1; i >= 0; previous = i, i = entries[i].next)
            {
                Entry& e = entries[i];
                if (e.hashCode != hash || !Equal(e.key, key))
                    continue;
                if (previous < 0)
                    buckets[bucket] = e.next + 1;
                else
                    entries[previous].next = e.next;
                e.hashCode = -1;
                // The slot becomes the head of the free list. Removing entries 0 and then 2 links
                // 2 to 0 and ends there, so the next insertions take 2, then 0. With _freeCount at
                // 0, _freeList may be stale and is not read.
                e.next = _freeCount > 0 ? _freeList : -1;
                e.key = K();  // drop references
                e.value = V();
                _freeList = i;
                ++_freeCount;
                ++_version;
                return true;
            }
            return false;
        }
        // The value has to match as well: the pair {1, "b"} does not remove {1, "a"}. The key is
        // looked up twice, once by each call.
        bool Remove(Pair pair) { return Contains(pair) && Remove(pair.key); }
        void Clear()
        {
            // Tests _count, not get_Count(): a dictionary whose entries were all removed is reset
            // too, while an unused one, which may have no arrays, is left alone and keeps its
            // version.
            if (_count > 0)
            {
                for (int32_t& b : *_buckets)
                    b = 0;
                if constexpr (kZeroEntry)
                    __builtin_memset(static_cast<void*>(_entries->data()), 0, sizeof(Entry) * (size_t)_count);
                else
                    for (int32_t i = 0; i < _count; ++i)
                        _entries->data()[i] = Entry();
                // Cleared slots have hashCode 0 and would pass for used ones; the scans stop at
                // _count, so it has to return to 0. With _freeCount at 0 the old _freeList is
                // ignored. The arrays keep their size.
                _count = 0;
                _freeCount = 0;
                ++_version;
            }
        }

        void CopyTo(quorax::Ref<quorax::Array<Pair>> array, int32_t index) const
        {
            if (array.Get() == nullptr)
                quorax::ThrowArgumentNull("array");
            // An index equal to the length gets past this test, but past the next one only for an
            // empty dictionary. With five slots and index 3, two are left, too few for three
            // entries.
            if (index < 0 || index > array->get_Length())
                quorax::collections::ThrowIndexOutOfRange();
            if (array->get_Length() - index < get_Count())
                quorax::collections::ThrowArrayTooSmall();
            for (int32_t i = 0; i < _count; ++i)
            {
                const Entry& e = _entries->data()[i];
                if (e.hashCode >= 0)
                    array->data()[index++] = Pair{ e.key, e.value };
            }
        }

        quorax::Ref<KeyCollection> get_Keys()
        {
            // Made on first use and kept, so later calls return the same view.
            if (_keys.Get() == nullptr)
                _keys = quorax::New<KeyCollection>(quorax::Ref<Dictionary>(this));
            return _keys;
        }
        quorax::Ref<ValueCollection> get_Values()
        {
            if (_values.Get() == nullptr)
                _values = quorax::New<ValueCollection>(quorax::Ref<Dictionary>(this));
            return _values;
        }

        // [SECTION] Enumeration: KeyValuePair<K, V>s in entry order.
        quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(quorax::Ref<Dictionary>(this)); }
        Cursor<Dictionary, Pair, PairStep> begin() { return Cursor<Dictionary, Pair, PairStep>(this); }
        EndCursor end() { return EndCursor(); }

        // [SECTION] The key and value views: live, read-only.
        class KeyCollection final : public Object
        {
            // Each call reads the dictionary, so later changes show through. The members that
            // would change it throw; the true they pass marks the key view, where ValueCollection
            // passes false.
            QUORAX_GENERIC_NESTED_CLASS(KeyCollection, Dictionary, "KeyCollection", Object, ICollection<K>)

        public:
            using Enumerator = CollectionEnumerator<Dictionary, K, KeyStep>;
            explicit KeyCollection(quorax::Ref<Dictionary> dictionary) : m_Dictionary(dictionary) {}
            int32_t get_Count() const { return m_Dictionary->get_Count(); }
            bool get_IsReadOnly() const { return true; }
            bool Contains(K key) const { return m_Dictionary->ContainsKey(key); }
            void Add(K) { quorax::collections::ThrowReadOnlyView(true); }
            void Clear() { quorax::collections::ThrowReadOnlyView(true); }
            bool Remove(K) { quorax::collections::ThrowReadOnlyView(true); }
            void CopyTo(quorax::Ref<quorax::Array<K>> array, int32_t index) const { m_Dictionary->template CopyView<KeyStep>(array, index); }
            quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(m_Dictionary); }
            Cursor<Dictionary, K, KeyStep> begin() { return Cursor<Dictionary, K, KeyStep>(m_Dictionary.Get()); }
            EndCursor end() { return EndCursor(); }

        private:
            quorax::Ref<Dictionary> m_Dictionary;
        };

        class ValueCollection final : public Object
        {
            QUORAX_GENERIC_NESTED_CLASS(ValueCollection, Dictionary, "ValueCollection", Object, ICollection<V>)

        public:
            using Enumerator = CollectionEnumerator<Dictionary, V, ValueStep>;
            explicit ValueCollection(quorax::Ref<Dictionary> dictionary) : m_Dictionary(dictionary) {}
            int32_t get_Count() const { return m_Dictionary->get_Count(); }
            bool get_IsReadOnly() const { return true; }
            // A scan of the entries through ContainsValue, where Contains of the key view is a
            // hash lookup.
            bool Contains(V value) const { return m_Dictionary->ContainsValue(value); }
            void Add(V) { quorax::collections::ThrowReadOnlyView(false); }
            void Clear() { quorax::collections::ThrowReadOnlyView(false); }
            bool Remove(V) { quorax::collections::ThrowReadOnlyView(false); }
            void CopyTo(quorax::Ref<quorax::Array<V>> array, int32_t index) const { m_Dictionary->template CopyView<ValueStep>(array, index); }
            quorax::Ref<Enumerator> GetEnumerator() { return quorax::New<Enumerator>(m_Dictionary); }
            Cursor<Dictionary, V, ValueStep> begin() { return Cursor<Dictionary, V, ValueStep>(m_Dictionary.Get()); }
            EndCursor end() { return EndCursor(); }

        private:
            quorax::Ref<Dictionary> m_Dictionary;
        };

    private:
        // [SECTION] Steps over the used entries
        template<class Project>
        struct EntryStep
        {
            // _version goes up with each insertion, overwrite and removal, and with a Clear that
            // had slots to reset, so comparing it with a stored copy reveals a change.
            static int32_t Version(const Dictionary* d) { return d->_version; }
            template<class T>
            static bool Next(Dictionary* d, int32_t& position, T& current)
            {
                // position is the next slot to look at and moves on before the test, so a call
                // resumes after the slot it returned. With slots used, free, used, two calls
                // return slots 0 and 2 and leave position at 1 and 3. At the end current stays as
                // it was.
                while (position < d->_count)
                {
                    const Entry& e = d->_entries->data()[position++];
                    if (e.hashCode >= 0)
                    {
                        current = Project::Of(e);
                        return true;
                    }
                }
                return false;
            }
        };
        struct PairProject
        {
            static Pair Of(const Entry& e) { return Pair{ e.key, e.value }; }
        };
        struct KeyProject
        {
            static K Of(const Entry& e) { return e.key; }
        };
        struct ValueProject
        {
            static V Of(const Entry& e) { return e.value; }
        };
        struct PairStep : EntryStep<PairProject>
        {
            using Owner = Dictionary;
        };
        struct KeyStep : EntryStep<KeyProject>
        {
            using Owner = KeyCollection;
        };
        struct ValueStep : EntryStep<ValueProject>
        {
            using Owner = ValueCollection;
        };

        // Serves CopyTo of both views, with Step choosing keys or values. The checks come before
        // the first write, so a call that fails them leaves the array unchanged.
        template<class Step, class T>
        void CopyView(quorax::Ref<quorax::Array<T>> array, int32_t index)
        {
            if (array.Get() == nullptr)
                quorax::ThrowArgumentNull("array");
            if (index < 0 || index > array->get_Length())
                quorax::collections::ThrowIndexOutOfRange();
            if (array->get_Length() - index < get_Count())
                quorax::collections::ThrowArrayTooSmall();
            int32_t position = 0;
            T value;
            while (Step::Next(this, position, value))
                array->data()[index++] = value;
        }

        // [SECTION] The table
        int32_t Hash(const K& key) const
        {
            const int32_t hash = _comparer.Get() == nullptr ? quorax::collections::DefaultHash(key) : _comparer->GetHashCode(key);
            // Clears the sign bit so that a stored hash cannot be taken for the -1 of a free slot.
            // A hash of -1 becomes 0x7FFFFFFF, the same as that of 2147483647; Equal tells such
            // keys apart.
            return hash & 0x7FFFFFFF;
        }
        bool Equal(const K& a, const K& b) const
        {
            return _comparer.Get() == nullptr ? quorax::collections::DefaultEquals(a, b) : _comparer->Equals(a, b);
        }

        int32_t FindEntry(const K& key) const
        {
            quorax::collections::CheckKey(key);
            if (_buckets.Get() == nullptr)
                return -1;
            const int32_t hash = Hash(key);
            const Entry* entries = _entries->data();
            // A bucket holds the entry index + 1, so a new array of zeros means empty chains. The
            // - 1 undoes that: 3 leads to entry 2, and 0 becomes -1, which ends the loop at once.
            // The stored hash is tested first, so Equal runs only when it matches.
            for (int32_t i = _buckets->data()[quorax::collections::BucketOf(hash, _buckets->get_Length())] - 1; i >= 0; i = entries[i].next)
                if (entries[i].hashCode == hash && Equal(entries[i].key, key))
                    return i;
            return -1;
        }

        // Both arrays get the same length, so a full table has one entry per bucket on average. A
        // capacity of 0 still gives 4 slots.
        void Initialize(int32_t capacity)
        {
            const int32_t size = quorax::collections::TableSizeFor(capacity);
            _buckets = quorax::Array<int32_t>::New(size);
            _entries = quorax::Array<Entry>::New(size);
            _freeList = -1;
        }

        // An existing key is overwritten or, with add, refused. A new one takes a free slot first,
        // then the next unused one, and the table grows only when neither is left: the fifth key
        // in a table of 4 doubles it to 8.
        void Insert(const K& key, const V& value, bool add)
        {
            quorax::collections::CheckKey(key);
            if (_buckets.Get() == nullptr)
                Initialize(0);
            const int32_t hash = Hash(key);
            int32_t bucket = quorax::collections::BucketOf(hash, _buckets->get_Length());
            Entry* entries = _entries->data();
            for (int32_t i = _buckets->data()[bucket] - 1; i >= 0; i = entries[i].next)
            {
                if (entries[i].hashCode != hash || !Equal(entries[i].key, key))
                    continue;
                if (add)
                    quorax::collections::ThrowDuplicateKey();
                // The entry keeps its stored key and its slot, so its place in the enumeration.
                // With a comparer that ignores case, setting "KEY" changes the value under "Key"
                // but not the key's spelling.
                entries[i].value = value;
                ++_version;
                return;
            }
            int32_t index;
            if (_freeCount > 0)
            {
                index = _freeList;
                _freeList = entries[index].next;
                --_freeCount;
            }
            else
            {
                if (_count == _entries->get_Length())
                {
                    Resize();
                    // Resize has replaced the arrays and the bucket count, so the old bucket
                    // number and entries pointer no longer fit the table.
                    bucket = quorax::collections::BucketOf(hash, _buckets->get_Length());
                    entries = _entries->data();
                }
                index = _count++;
            }
            Entry& e = entries[index];
            e.hashCode = hash;
            // The new entry goes to the head of its chain. The old head must be read here, before
            // the bucket is overwritten: a bucket of 3 makes next 2.
            e.next = _buckets->data()[bucket] - 1;
            e.key = key;
            e.value = value;
            _buckets->data()[bucket] = index + 1;
            ++_version;
        }

        // Twice the size; entries keep their indexes, so their order.
        void Resize()
        {
            const int32_t size = _entries->get_Length() * 2;
            quorax::Ref<quorax::Array<int32_t>> buckets = quorax::Array<int32_t>::New(size);
            quorax::Ref<quorax::Array<Entry>> entries = quorax::Array<Entry>::New(size);
            Entry* to = entries->data();
            for (int32_t i = 0; i < _count; ++i)
            {
                to[i] = _entries->data()[i];
                if (to[i].hashCode < 0)
                    continue;
                // Bucket numbers depend on the table size, so the chains are built anew. The
                // stored hash serves for this and no key is hashed again. Later entries end up
                // nearer the head.
                const int32_t bucket = quorax::collections::BucketOf(to[i].hashCode, size);
                to[i].next = buckets->data()[bucket] - 1;
                buckets->data()[bucket] = i + 1;
            }
            // The arrays are swapped only once the new ones are complete, so an allocation that
            // throws leaves the old table intact.
            _buckets = buckets;
            _entries = entries;
        }

        quorax::Ref<quorax::Array<int32_t>> _buckets;
        quorax::Ref<quorax::Array<Entry>> _entries;
        int32_t _count;      // entries used so far, free ones included
        int32_t _version;
        int32_t _freeList;   // meaningful while _freeCount > 0
        int32_t _freeCount;
        quorax::Ref<KeyComparer> _comparer;  // null: the default comparison
        quorax::Ref<KeyCollection> _keys;
        quorax::Ref<ValueCollection> _values;
    };

    template<class K, class V>
    QUORAX_DESCRIBE(Dictionary<K, V>)
    {
        QUORAX_FIELD(_buckets, QUORAX_PRIVATE);
        QUORAX_FIELD(_entries, QUORAX_PRIVATE);
        QUORAX_FIELD(_count, QUORAX_PRIVATE);
        QUORAX_FIELD(_version, QUORAX_PRIVATE);
        QUORAX_FIELD(_freeList, QUORAX_PRIVATE);
        QUORAX_FIELD(_freeCount, QUORAX_PRIVATE);
        QUORAX_FIELD(_comparer, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(get_Item);
        QUORAX_METHOD(set_Item);
        // Add and Remove also have overloads that take a Pair, so the signature states which one
        // is registered.
        QUORAX_OVERLOAD(Add, void(K, V));
        QUORAX_OVERLOAD(Remove, bool(K));
        QUORAX_METHOD(ContainsKey);
        QUORAX_METHOD(ContainsValue);
        QUORAX_METHOD(TryGetValue);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(get_Keys);
        QUORAX_METHOD(get_Values);
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
        QUORAX_NESTED(KeyCollection);
        QUORAX_NESTED(ValueCollection);
    }

    template<class K, class V>
    QUORAX_DESCRIBE(Dictionary<K, V>::KeyCollection)
    {
        QUORAX_FIELD(m_Dictionary, QUORAX_PRIVATE);
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(CopyTo);
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
    }

    template<class K, class V>
    QUORAX_DESCRIBE(Dictionary<K, V>::ValueCollection)
    {
        QUORAX_FIELD(m_Dictionary, QUORAX_PRIVATE);
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(CopyTo);
        QUORAX_METHOD(GetEnumerator);
        QUORAX_NESTED(Enumerator);
    }
}
