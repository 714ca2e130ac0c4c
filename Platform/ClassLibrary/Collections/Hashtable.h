#pragma once
// [SECTION] System.Collections.Hashtable: objects to objects (over a Dictionary of objects,
// so keys compare by their Equals/GetHashCode virtuals unless a comparer is given, and
// enumeration follows insertion order while nothing was removed). Reading a missing key
// answers null; Add of a present key raises ArgumentException; a null key
// ArgumentNullException.

#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace System::Collections
{
    class Hashtable : public Object
    {
        QUORAX_CLASS(Hashtable, "System.Collections", "Hashtable", Object, IDictionary)

    public:
        using ObjectRef = quorax::Ref<Object>;
        using Table = Generic::Dictionary<ObjectRef, ObjectRef>;
        class HashtableEnumerator;

        Hashtable();
        explicit Hashtable(int32_t capacity);
        explicit Hashtable(quorax::Ref<IEqualityComparer> equalityComparer);
        Hashtable(int32_t capacity, quorax::Ref<IEqualityComparer> equalityComparer);

        int32_t get_Count();
        ObjectRef get_Item(ObjectRef key);  // null for a missing key
        void set_Item(ObjectRef key, ObjectRef value);
        void Add(ObjectRef key, ObjectRef value);
        bool Contains(ObjectRef key);
        bool ContainsKey(ObjectRef key);
        bool ContainsValue(ObjectRef value);
        void Remove(ObjectRef key);  // nothing when the key is missing
        void Clear();
        // Snapshots in enumeration order.
        quorax::Ref<ArrayList> get_Keys();
        quorax::Ref<ArrayList> get_Values();
        quorax::Ref<HashtableEnumerator> GetEnumerator();

        // Entries as DictionaryEntry; Key, Value and Entry before MoveNext or after the end
        // raise InvalidOperationException, as does a change of the table.
        class HashtableEnumerator final : public Object
        {
            QUORAX_CLASS(HashtableEnumerator, "System.Collections", "HashtableEnumerator", Object, IDictionaryEnumerator)

        public:
            explicit HashtableEnumerator(quorax::Ref<Table::Enumerator> inner) : m_Inner(inner) {}
            bool MoveNext();
            DictionaryEntry get_Current();
            ObjectRef get_Key();
            ObjectRef get_Value();
            DictionaryEntry get_Entry();
            void Reset();

        private:
            quorax::Ref<Table::Enumerator> m_Inner;
            bool m_OnEntry;
        };

    private:
        quorax::Ref<Table> m_Table;
    };
}
