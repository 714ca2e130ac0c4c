#pragma once
// [SECTION] The collection interfaces of the class library and their small value types:
// System.IDisposable; System.Collections IEnumerator, IEnumerable, ICollection, IList,
// IDictionary, IDictionaryEnumerator, IComparer, IEqualityComparer, DictionaryEntry;
// System.Collections.Generic IEnumerator<T>, IEnumerable<T>, ICollection<T>, IList<T>,
// IDictionary<K,V>, IComparer<T>, IEqualityComparer<T>, KeyValuePair<K,V>.
//
// An implementing class provides the members by name. The non-generic interfaces see values
// as objects: a generic collection's T results are boxed for them (ToObject).
//
// Index: conversions | System | System.Collections | System.Collections.Generic.

#include "Platform/Quorax/Quorax.h"

namespace System::Collections::Generic
{
    template<class T> class IEnumerator;
}

namespace quorax
{
    // [SECTION] A value of any managed type as an object: references as they are, values boxed.
    template<class V>
    inline Ref<QuoraxObject> ToObject(const V& value)
    {
        if constexpr (detail::IsRefType<V>::value)
            return Ref<QuoraxObject>::FromObject(value.GetObject());
        else
            return Box(value);
    }
}

// [SECTION] System
namespace System
{
    class IDisposable
    {
        QUORAX_INTERFACE(IDisposable, "System", "IDisposable")

    public:
        struct Table
        {
            void (*Dispose)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { quorax::Self<C>(self)->Dispose(); } };
        void Dispose() { QuoraxTable().Dispose(QuoraxThis()); }
    };
}

// [SECTION] System.Collections
namespace System::Collections
{
    class IEnumerator
    {
        QUORAX_INTERFACE(IEnumerator, "System.Collections", "IEnumerator")

    public:
        struct Table
        {
            bool (*MoveNext)(QuoraxObject* self);
            quorax::Ref<Object> (*get_Current)(QuoraxObject* self);
            void (*Reset)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return quorax::Self<C>(self)->MoveNext(); },
            [](QuoraxObject* self) { return quorax::ToObject(quorax::Self<C>(self)->get_Current()); },
            [](QuoraxObject* self) { quorax::Self<C>(self)->Reset(); },
        };
        bool MoveNext() { return QuoraxTable().MoveNext(QuoraxThis()); }
        quorax::Ref<Object> get_Current() { return QuoraxTable().get_Current(QuoraxThis()); }
        void Reset() { QuoraxTable().Reset(QuoraxThis()); }
    };

    class IEnumerable
    {
        QUORAX_INTERFACE(IEnumerable, "System.Collections", "IEnumerable")

    public:
        struct Table
        {
            quorax::Ref<IEnumerator> (*GetEnumerator)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) -> quorax::Ref<IEnumerator> {
            return quorax::Self<C>(self)->GetEnumerator();
        } };
        quorax::Ref<IEnumerator> GetEnumerator() { return QuoraxTable().GetEnumerator(QuoraxThis()); }
    };

    class ICollection
    {
        QUORAX_INTERFACE(ICollection, "System.Collections", "ICollection", IEnumerable)

    public:
        struct Table
        {
            int32_t (*get_Count)(QuoraxObject* self);
            quorax::Ref<Object> (*get_SyncRoot)(QuoraxObject* self);
            bool (*get_IsSynchronized)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_Count(); },
            [](QuoraxObject* self) { return quorax::Ref<Object>::FromObject(self); },  // the collection itself
            [](QuoraxObject*) { return false; },
        };
        int32_t get_Count() { return QuoraxTable().get_Count(QuoraxThis()); }
        quorax::Ref<Object> get_SyncRoot() { return QuoraxTable().get_SyncRoot(QuoraxThis()); }
        bool get_IsSynchronized() { return QuoraxTable().get_IsSynchronized(QuoraxThis()); }
    };

    class IList
    {
        QUORAX_INTERFACE(IList, "System.Collections", "IList", ICollection)

    public:
        using ObjectRef = quorax::Ref<Object>;
        struct Table
        {
            ObjectRef (*get_Item)(QuoraxObject* self, int32_t index);
            void (*set_Item)(QuoraxObject* self, int32_t index, ObjectRef value);
            int32_t (*Add)(QuoraxObject* self, ObjectRef value);
            bool (*Contains)(QuoraxObject* self, ObjectRef value);
            void (*Clear)(QuoraxObject* self);
            int32_t (*IndexOf)(QuoraxObject* self, ObjectRef value);
            void (*Insert)(QuoraxObject* self, int32_t index, ObjectRef value);
            void (*Remove)(QuoraxObject* self, ObjectRef value);
            void (*RemoveAt)(QuoraxObject* self, int32_t index);
            bool (*get_IsReadOnly)(QuoraxObject* self);
            bool (*get_IsFixedSize)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, int32_t index) { return quorax::Self<C>(self)->get_Item(index); },
            [](QuoraxObject* self, int32_t index, ObjectRef value) { quorax::Self<C>(self)->set_Item(index, value); },
            [](QuoraxObject* self, ObjectRef value) { return quorax::Self<C>(self)->Add(value); },
            [](QuoraxObject* self, ObjectRef value) { return quorax::Self<C>(self)->Contains(value); },
            [](QuoraxObject* self) { quorax::Self<C>(self)->Clear(); },
            [](QuoraxObject* self, ObjectRef value) { return quorax::Self<C>(self)->IndexOf(value); },
            [](QuoraxObject* self, int32_t index, ObjectRef value) { quorax::Self<C>(self)->Insert(index, value); },
            [](QuoraxObject* self, ObjectRef value) { quorax::Self<C>(self)->Remove(value); },
            [](QuoraxObject* self, int32_t index) { quorax::Self<C>(self)->RemoveAt(index); },
            [](QuoraxObject*) { return false; },
            [](QuoraxObject*) { return false; },
        };
        ObjectRef get_Item(int32_t index) { return QuoraxTable().get_Item(QuoraxThis(), index); }
        void set_Item(int32_t index, ObjectRef value) { QuoraxTable().set_Item(QuoraxThis(), index, value); }
        int32_t Add(ObjectRef value) { return QuoraxTable().Add(QuoraxThis(), value); }
        bool Contains(ObjectRef value) { return QuoraxTable().Contains(QuoraxThis(), value); }
        void Clear() { QuoraxTable().Clear(QuoraxThis()); }
        int32_t IndexOf(ObjectRef value) { return QuoraxTable().IndexOf(QuoraxThis(), value); }
        void Insert(int32_t index, ObjectRef value) { QuoraxTable().Insert(QuoraxThis(), index, value); }
        void Remove(ObjectRef value) { QuoraxTable().Remove(QuoraxThis(), value); }
        void RemoveAt(int32_t index) { QuoraxTable().RemoveAt(QuoraxThis(), index); }
        bool get_IsReadOnly() { return QuoraxTable().get_IsReadOnly(QuoraxThis()); }
        bool get_IsFixedSize() { return QuoraxTable().get_IsFixedSize(QuoraxThis()); }
    };

    struct DictionaryEntry
    {
        QUORAX_STRUCT(DictionaryEntry, "System.Collections", "DictionaryEntry")
        quorax::Ref<Object> _key;
        quorax::Ref<Object> _value;

        quorax::Ref<Object> get_Key() const { return _key; }
        quorax::Ref<Object> get_Value() const { return _value; }
    };

    class IDictionaryEnumerator
    {
        QUORAX_INTERFACE(IDictionaryEnumerator, "System.Collections", "IDictionaryEnumerator", IEnumerator)

    public:
        struct Table
        {
            quorax::Ref<Object> (*get_Key)(QuoraxObject* self);
            quorax::Ref<Object> (*get_Value)(QuoraxObject* self);
            DictionaryEntry (*get_Entry)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_Key(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_Value(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_Entry(); },
        };
        quorax::Ref<Object> get_Key() { return QuoraxTable().get_Key(QuoraxThis()); }
        quorax::Ref<Object> get_Value() { return QuoraxTable().get_Value(QuoraxThis()); }
        DictionaryEntry get_Entry() { return QuoraxTable().get_Entry(QuoraxThis()); }
    };

    class IDictionary
    {
        QUORAX_INTERFACE(IDictionary, "System.Collections", "IDictionary", ICollection)

    public:
        using ObjectRef = quorax::Ref<Object>;
        struct Table
        {
            ObjectRef (*get_Item)(QuoraxObject* self, ObjectRef key);
            void (*set_Item)(QuoraxObject* self, ObjectRef key, ObjectRef value);
            void (*Add)(QuoraxObject* self, ObjectRef key, ObjectRef value);
            bool (*Contains)(QuoraxObject* self, ObjectRef key);
            void (*Remove)(QuoraxObject* self, ObjectRef key);
            void (*Clear)(QuoraxObject* self);
            quorax::Ref<IDictionaryEnumerator> (*GetEnumerator)(QuoraxObject* self);
            quorax::Ref<ICollection> (*get_Keys)(QuoraxObject* self);
            quorax::Ref<ICollection> (*get_Values)(QuoraxObject* self);
            bool (*get_IsReadOnly)(QuoraxObject* self);
            bool (*get_IsFixedSize)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, ObjectRef key) { return quorax::Self<C>(self)->get_Item(key); },
            [](QuoraxObject* self, ObjectRef key, ObjectRef value) { quorax::Self<C>(self)->set_Item(key, value); },
            [](QuoraxObject* self, ObjectRef key, ObjectRef value) { quorax::Self<C>(self)->Add(key, value); },
            [](QuoraxObject* self, ObjectRef key) { return quorax::Self<C>(self)->Contains(key); },
            [](QuoraxObject* self, ObjectRef key) { quorax::Self<C>(self)->Remove(key); },
            [](QuoraxObject* self) { quorax::Self<C>(self)->Clear(); },
            [](QuoraxObject* self) -> quorax::Ref<IDictionaryEnumerator> { return quorax::Self<C>(self)->GetEnumerator(); },
            [](QuoraxObject* self) -> quorax::Ref<ICollection> { return quorax::Self<C>(self)->get_Keys(); },
            [](QuoraxObject* self) -> quorax::Ref<ICollection> { return quorax::Self<C>(self)->get_Values(); },
            [](QuoraxObject*) { return false; },
            [](QuoraxObject*) { return false; },
        };
        ObjectRef get_Item(ObjectRef key) { return QuoraxTable().get_Item(QuoraxThis(), key); }
        void set_Item(ObjectRef key, ObjectRef value) { QuoraxTable().set_Item(QuoraxThis(), key, value); }
        void Add(ObjectRef key, ObjectRef value) { QuoraxTable().Add(QuoraxThis(), key, value); }
        bool Contains(ObjectRef key) { return QuoraxTable().Contains(QuoraxThis(), key); }
        void Remove(ObjectRef key) { QuoraxTable().Remove(QuoraxThis(), key); }
        void Clear() { QuoraxTable().Clear(QuoraxThis()); }
        quorax::Ref<IDictionaryEnumerator> GetEnumerator() { return QuoraxTable().GetEnumerator(QuoraxThis()); }
        quorax::Ref<ICollection> get_Keys() { return QuoraxTable().get_Keys(QuoraxThis()); }
        quorax::Ref<ICollection> get_Values() { return QuoraxTable().get_Values(QuoraxThis()); }
        bool get_IsReadOnly() { return QuoraxTable().get_IsReadOnly(QuoraxThis()); }
        bool get_IsFixedSize() { return QuoraxTable().get_IsFixedSize(QuoraxThis()); }
    };

    class IComparer
    {
        QUORAX_INTERFACE(IComparer, "System.Collections", "IComparer")

    public:
        struct Table
        {
            int32_t (*Compare)(QuoraxObject* self, quorax::Ref<Object> x, quorax::Ref<Object> y);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, quorax::Ref<Object> x, quorax::Ref<Object> y) {
            return quorax::Self<C>(self)->Compare(x, y);
        } };
        int32_t Compare(quorax::Ref<Object> x, quorax::Ref<Object> y) { return QuoraxTable().Compare(QuoraxThis(), x, y); }
    };

    class IEqualityComparer
    {
        QUORAX_INTERFACE(IEqualityComparer, "System.Collections", "IEqualityComparer")

    public:
        struct Table
        {
            bool (*Equals)(QuoraxObject* self, quorax::Ref<Object> x, quorax::Ref<Object> y);
            int32_t (*GetHashCode)(QuoraxObject* self, quorax::Ref<Object> obj);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, quorax::Ref<Object> x, quorax::Ref<Object> y) { return quorax::Self<C>(self)->Equals(x, y); },
            [](QuoraxObject* self, quorax::Ref<Object> obj) { return quorax::Self<C>(self)->GetHashCode(obj); },
        };
        bool Equals(quorax::Ref<Object> x, quorax::Ref<Object> y) { return QuoraxTable().Equals(QuoraxThis(), x, y); }
        int32_t GetHashCode(quorax::Ref<Object> obj) { return QuoraxTable().GetHashCode(QuoraxThis(), obj); }
    };
}

// [SECTION] System.Collections.Generic
namespace System::Collections::Generic
{
    template<class T>
    class IEnumerator
    {
        QUORAX_GENERIC_INTERFACE(IEnumerator, "mscorlib.dll", "System.Collections.Generic", "IEnumerator`1", ::System::IDisposable, ::System::Collections::IEnumerator)

    public:
        struct Table
        {
            T (*get_Current)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) -> T { return quorax::Self<C>(self)->get_Current(); } };
        T get_Current() { return QuoraxTable().get_Current(QuoraxThis()); }
    };

    template<class T>
    QUORAX_DESCRIBE(IEnumerator<T>)
    {
        QUORAX_METHOD(get_Current);
    }

    template<class T>
    class IEnumerable
    {
        QUORAX_GENERIC_INTERFACE(IEnumerable, "mscorlib.dll", "System.Collections.Generic", "IEnumerable`1", ::System::Collections::IEnumerable)

    public:
        struct Table
        {
            quorax::Ref<IEnumerator<T>> (*GetEnumerator)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) -> quorax::Ref<IEnumerator<T>> {
            return quorax::Self<C>(self)->GetEnumerator();
        } };
        quorax::Ref<IEnumerator<T>> GetEnumerator() { return QuoraxTable().GetEnumerator(QuoraxThis()); }
    };

    template<class T>
    QUORAX_DESCRIBE(IEnumerable<T>)
    {
        QUORAX_METHOD(GetEnumerator);
    }

    template<class T>
    class ICollection
    {
        QUORAX_GENERIC_INTERFACE(ICollection, "mscorlib.dll", "System.Collections.Generic", "ICollection`1", IEnumerable<T>)

    public:
        struct Table
        {
            int32_t (*get_Count)(QuoraxObject* self);
            bool (*get_IsReadOnly)(QuoraxObject* self);
            void (*Add)(QuoraxObject* self, T item);
            void (*Clear)(QuoraxObject* self);
            bool (*Contains)(QuoraxObject* self, T item);
            void (*CopyTo)(QuoraxObject* self, quorax::Ref<quorax::Array<T>> array, int32_t arrayIndex);
            bool (*Remove)(QuoraxObject* self, T item);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_Count(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_IsReadOnly(); },
            [](QuoraxObject* self, T item) { quorax::Self<C>(self)->Add(item); },
            [](QuoraxObject* self) { quorax::Self<C>(self)->Clear(); },
            [](QuoraxObject* self, T item) { return quorax::Self<C>(self)->Contains(item); },
            [](QuoraxObject* self, quorax::Ref<quorax::Array<T>> array, int32_t arrayIndex) { quorax::Self<C>(self)->CopyTo(array, arrayIndex); },
            [](QuoraxObject* self, T item) { return quorax::Self<C>(self)->Remove(item); },
        };
        int32_t get_Count() { return QuoraxTable().get_Count(QuoraxThis()); }
        bool get_IsReadOnly() { return QuoraxTable().get_IsReadOnly(QuoraxThis()); }
        void Add(T item) { QuoraxTable().Add(QuoraxThis(), item); }
        void Clear() { QuoraxTable().Clear(QuoraxThis()); }
        bool Contains(T item) { return QuoraxTable().Contains(QuoraxThis(), item); }
        void CopyTo(quorax::Ref<quorax::Array<T>> array, int32_t arrayIndex) { QuoraxTable().CopyTo(QuoraxThis(), array, arrayIndex); }
        bool Remove(T item) { return QuoraxTable().Remove(QuoraxThis(), item); }
    };

    template<class T>
    QUORAX_DESCRIBE(ICollection<T>)
    {
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(get_IsReadOnly);
        QUORAX_METHOD(Add);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(CopyTo);
        QUORAX_METHOD(Remove);
    }

    template<class T>
    class IList
    {
        QUORAX_GENERIC_INTERFACE(IList, "mscorlib.dll", "System.Collections.Generic", "IList`1", ICollection<T>)

    public:
        struct Table
        {
            T (*get_Item)(QuoraxObject* self, int32_t index);
            void (*set_Item)(QuoraxObject* self, int32_t index, T value);
            int32_t (*IndexOf)(QuoraxObject* self, T item);
            void (*Insert)(QuoraxObject* self, int32_t index, T item);
            void (*RemoveAt)(QuoraxObject* self, int32_t index);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, int32_t index) -> T { return quorax::Self<C>(self)->get_Item(index); },
            [](QuoraxObject* self, int32_t index, T value) { quorax::Self<C>(self)->set_Item(index, value); },
            [](QuoraxObject* self, T item) { return quorax::Self<C>(self)->IndexOf(item); },
            [](QuoraxObject* self, int32_t index, T item) { quorax::Self<C>(self)->Insert(index, item); },
            [](QuoraxObject* self, int32_t index) { quorax::Self<C>(self)->RemoveAt(index); },
        };
        T get_Item(int32_t index) { return QuoraxTable().get_Item(QuoraxThis(), index); }
        void set_Item(int32_t index, T value) { QuoraxTable().set_Item(QuoraxThis(), index, value); }
        int32_t IndexOf(T item) { return QuoraxTable().IndexOf(QuoraxThis(), item); }
        void Insert(int32_t index, T item) { QuoraxTable().Insert(QuoraxThis(), index, item); }
        void RemoveAt(int32_t index) { QuoraxTable().RemoveAt(QuoraxThis(), index); }
    };

    template<class T>
    QUORAX_DESCRIBE(IList<T>)
    {
        QUORAX_METHOD(get_Item);
        QUORAX_METHOD(set_Item);
        QUORAX_METHOD(IndexOf);
        QUORAX_METHOD(Insert);
        QUORAX_METHOD(RemoveAt);
    }

    template<class K, class V>
    struct KeyValuePair
    {
        QUORAX_GENERIC_STRUCT(KeyValuePair, "mscorlib.dll", "System.Collections.Generic", "KeyValuePair`2")
        K key;
        V value;

        K get_Key() const { return key; }
        V get_Value() const { return value; }
    };

    template<class K, class V>
    QUORAX_DESCRIBE(KeyValuePair<K, V>)
    {
        QUORAX_FIELD(key, QUORAX_PRIVATE);
        QUORAX_FIELD(value, QUORAX_PRIVATE);
        QUORAX_METHOD(get_Key);
        QUORAX_METHOD(get_Value);
    }

    template<class K, class V>
    class IDictionary
    {
        QUORAX_GENERIC_INTERFACE(IDictionary, "mscorlib.dll", "System.Collections.Generic", "IDictionary`2", ICollection<KeyValuePair<K, V>>)

    public:
        struct Table
        {
            V (*get_Item)(QuoraxObject* self, K key);
            void (*set_Item)(QuoraxObject* self, K key, V value);
            quorax::Ref<ICollection<K>> (*get_Keys)(QuoraxObject* self);
            quorax::Ref<ICollection<V>> (*get_Values)(QuoraxObject* self);
            bool (*ContainsKey)(QuoraxObject* self, K key);
            void (*Add)(QuoraxObject* self, K key, V value);
            bool (*Remove)(QuoraxObject* self, K key);
            bool (*TryGetValue)(QuoraxObject* self, K key, V& value);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, K key) -> V { return quorax::Self<C>(self)->get_Item(key); },
            [](QuoraxObject* self, K key, V value) { quorax::Self<C>(self)->set_Item(key, value); },
            [](QuoraxObject* self) -> quorax::Ref<ICollection<K>> { return quorax::Self<C>(self)->get_Keys(); },
            [](QuoraxObject* self) -> quorax::Ref<ICollection<V>> { return quorax::Self<C>(self)->get_Values(); },
            [](QuoraxObject* self, K key) { return quorax::Self<C>(self)->ContainsKey(key); },
            [](QuoraxObject* self, K key, V value) { quorax::Self<C>(self)->Add(key, value); },
            [](QuoraxObject* self, K key) { return quorax::Self<C>(self)->Remove(key); },
            [](QuoraxObject* self, K key, V& value) { return quorax::Self<C>(self)->TryGetValue(key, value); },
        };
        V get_Item(K key) { return QuoraxTable().get_Item(QuoraxThis(), key); }
        void set_Item(K key, V value) { QuoraxTable().set_Item(QuoraxThis(), key, value); }
        quorax::Ref<ICollection<K>> get_Keys() { return QuoraxTable().get_Keys(QuoraxThis()); }
        quorax::Ref<ICollection<V>> get_Values() { return QuoraxTable().get_Values(QuoraxThis()); }
        bool ContainsKey(K key) { return QuoraxTable().ContainsKey(QuoraxThis(), key); }
        void Add(K key, V value) { QuoraxTable().Add(QuoraxThis(), key, value); }
        bool Remove(K key) { return QuoraxTable().Remove(QuoraxThis(), key); }
        bool TryGetValue(K key, V& value) { return QuoraxTable().TryGetValue(QuoraxThis(), key, value); }
    };

    template<class K, class V>
    QUORAX_DESCRIBE(IDictionary<K, V>)
    {
        QUORAX_METHOD(get_Item);
        QUORAX_METHOD(set_Item);
        QUORAX_METHOD(get_Keys);
        QUORAX_METHOD(get_Values);
        QUORAX_METHOD(ContainsKey);
        QUORAX_METHOD(Add);
        QUORAX_METHOD(Remove);
        QUORAX_METHOD(TryGetValue);
    }

    template<class T>
    class IComparer
    {
        QUORAX_GENERIC_INTERFACE(IComparer, "mscorlib.dll", "System.Collections.Generic", "IComparer`1")

    public:
        struct Table
        {
            int32_t (*Compare)(QuoraxObject* self, T x, T y);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, T x, T y) { return quorax::Self<C>(self)->Compare(x, y); } };
        int32_t Compare(T x, T y) { return QuoraxTable().Compare(QuoraxThis(), x, y); }
    };

    template<class T>
    QUORAX_DESCRIBE(IComparer<T>)
    {
        QUORAX_METHOD(Compare);
    }

    template<class T>
    class IEqualityComparer
    {
        QUORAX_GENERIC_INTERFACE(IEqualityComparer, "mscorlib.dll", "System.Collections.Generic", "IEqualityComparer`1")

    public:
        struct Table
        {
            bool (*Equals)(QuoraxObject* self, T x, T y);
            int32_t (*GetHashCode)(QuoraxObject* self, T obj);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, T x, T y) { return quorax::Self<C>(self)->Equals(x, y); },
            [](QuoraxObject* self, T obj) { return quorax::Self<C>(self)->GetHashCode(obj); },
        };
        bool Equals(T x, T y) { return QuoraxTable().Equals(QuoraxThis(), x, y); }
        int32_t GetHashCode(T obj) { return QuoraxTable().GetHashCode(QuoraxThis(), obj); }
    };

    template<class T>
    QUORAX_DESCRIBE(IEqualityComparer<T>)
    {
        QUORAX_METHOD(Equals);
        QUORAX_METHOD(GetHashCode);
    }
}
