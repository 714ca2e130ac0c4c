#pragma once
// [SECTION] System.Collections.ArrayList: a growable list of objects (over a List of
// objects, so the same growth, version and change-during-enumeration rules).

#include "Platform/ClassLibrary/Collections/List.h"

namespace System::Collections
{
    class ArrayList : public Object
    {
        QUORAX_CLASS(ArrayList, "System.Collections", "ArrayList", Object, IList)

    public:
        using ObjectRef = quorax::Ref<Object>;
        using ObjectList = Generic::List<ObjectRef>;
        class ArrayListEnumerator;

        ArrayList();
        explicit ArrayList(int32_t capacity);
        explicit ArrayList(quorax::Ref<ICollection> collection);

        int32_t get_Count();
        int32_t get_Capacity();
        void set_Capacity(int32_t value);
        ObjectRef get_Item(int32_t index);  // ArgumentOutOfRangeException outside 0..Count-1
        void set_Item(int32_t index, ObjectRef value);
        int32_t Add(ObjectRef value);       // the new element's index
        void AddRange(quorax::Ref<ICollection> collection);
        void Insert(int32_t index, ObjectRef value);
        void Remove(ObjectRef value);       // the first equal element; nothing when none is
        void RemoveAt(int32_t index);
        void Clear();
        bool Contains(ObjectRef value);
        int32_t IndexOf(ObjectRef value);
        quorax::Ref<quorax::Array<ObjectRef>> ToArray();
        void Reverse();
        // Strings compare as String.Compare, boxes of one primitive type by value; other
        // elements need a comparer (InvalidOperationException).
        void Sort();
        void Sort(quorax::Ref<IComparer> comparer);
        quorax::Ref<ArrayListEnumerator> GetEnumerator();

        // The element enumerator; InvalidOperationException when the list changed.
        class ArrayListEnumerator final : public Object
        {
            QUORAX_CLASS(ArrayListEnumerator, "System.Collections", "ArrayListEnumeratorSimple", Object, IEnumerator)

        public:
            explicit ArrayListEnumerator(quorax::Ref<ObjectList::Enumerator> inner) : m_Inner(inner) {}
            bool MoveNext();
            ObjectRef get_Current();
            void Reset();

        private:
            quorax::Ref<ObjectList::Enumerator> m_Inner;
        };

    private:
        quorax::Ref<ObjectList> m_List;
    };
}
