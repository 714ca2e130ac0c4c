#pragma once
// [SECTION] MorvaEngine.UI.IndexedSet<T>: a list with a parallel item-to-index dictionary, so
// membership, add and removal by value are constant time. Sameness is the element's own
// Equals/GetHashCode (the default comparer). Removal swaps the last element into the hole,
// so order is kept only when the last element goes. Users iterate by index and Count:
// enumeration raises NotImplementedException, Insert NotSupportedException. Main thread only.
// SortByKey leaves the look-up's indices to be renumbered by the first call that reads one
// (its keys stay exact): a queue sorted and then cleared never pays for them.
//   Ref<IndexedSet<Ref<IClipper>>> set = New<IndexedSet<Ref<IClipper>>>();
//   if (set->AddUnique(clipper)) ...;   for (int32_t i = 0; i < set->get_Count(); ++i) set->get_Item(i);

#include "Managed/UI/UICommon.h"
#include "Managed/UI/UITexts.h"
#include "Managed/UI/Utility/KeyOrder.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::UI
{
    namespace detail
    {
        [[noreturn]] void ThrowIndexedSetInsert();
        [[noreturn]] void ThrowIndexedSetEnumeration();
    }

    template<class T>
    class IndexedSet final : public System::Object
    {
        QUORAX_GENERIC_CLASS(IndexedSet, kUiImage, "MorvaEngine.UI", "IndexedSet`1", System::Object,
                             System::Collections::Generic::IList<T>)

    public:
        using ListOfT = System::Collections::Generic::List<T>;
        using Lookup = System::Collections::Generic::Dictionary<T, int32_t>;

        IndexedSet()
        {
            m_List = New<ListOfT>();
            m_Dictionary = New<Lookup>();
        }

        // Appends; the item must not be in the set.
        void Add(T item)
        {
            m_List->Add(item);
            m_Dictionary->Add(item, m_List->get_Count() - 1);
        }
        bool AddUnique(T item)
        {
            if (m_Dictionary->ContainsKey(item))
                return false;
            Add(item);
            return true;
        }
        bool Remove(T item)
        {
            EnsureIndices();
            int32_t index = -1;
            if (!m_Dictionary->TryGetValue(item, index))
                return false;
            RemoveAt(index);
            return true;
        }
        // The former last element takes the freed index.
        // A null entry (the look-up cannot hold one) leaves only the list.
        // Writes only the indices it changes, so stale ones stay stale (and flagged).
        void RemoveAt(int32_t index)
        {
            T item = m_List->get_Item(index);
            if (!IsNull(item))
                m_Dictionary->Remove(item);
            const int32_t last = m_List->get_Count() - 1;
            if (index != last)
            {
                T moved = m_List->get_Item(last);
                m_List->set_Item(index, moved);
                m_Dictionary->set_Item(moved, index);
            }
            m_List->RemoveAt(last);
        }
        bool Contains(T item) { return m_Dictionary->ContainsKey(item); }
        int32_t IndexOf(T item)
        {
            EnsureIndices();
            int32_t index = -1;
            return m_Dictionary->TryGetValue(item, index) ? index : -1;
        }
        void Clear()
        {
            m_List->Clear();
            m_Dictionary->Clear();
            m_IndicesStale = false;
        }
        int32_t get_Count() const { return m_List->get_Count(); }
        bool get_IsReadOnly() const { return false; }
        T get_Item(int32_t index) const { return m_List->get_Item(index); }
        // The value must not be in the set at another index (the lookup refuses a second key).
        void set_Item(int32_t index, T value)
        {
            T old = m_List->get_Item(index);
            m_Dictionary->Remove(old);
            m_List->set_Item(index, value);
            m_Dictionary->Add(value, index);
        }
        void CopyTo(Ref<quorax::Array<T>> array, int32_t arrayIndex) { m_List->CopyTo(array, arrayIndex); }
        // Each removal refills index i with the former last element, so i is examined again.
        void RemoveAll(Ref<System::Predicate<T>> match)
        {
            int32_t i = 0;
            while (i < m_List->get_Count())
            {
                T item = m_List->get_Item(i);
                if (match->Invoke(item))
                    Remove(item);
                else
                    ++i;
            }
        }
        void Sort(Ref<System::Comparison<T>> sortLayoutFunction)
        {
            m_List->Sort(sortLayoutFunction);
            const int32_t count = m_List->get_Count();
            for (int32_t i = 0; i < count; ++i)
                m_Dictionary->set_Item(m_List->get_Item(i), i);
            m_IndicesStale = false;
        }
        // Orders by an integer key computed once per entry (keyOf(item)), smaller first, equal
        // keys keeping their order: for orders too costly to recompute in every comparison.
        // Allocates no managed memory. The moved entries' indices are renumbered on demand.
        template<class KeyOf>
        void SortByKey(KeyOf keyOf)
        {
            const int32_t count = m_List->get_Count();
            if (count < 2)
                return;
            int32_t* keys = detail::SortKeys(count);
            for (int32_t i = 0; i < count; ++i)
                keys[i] = keyOf(m_List->get_Item(i));
            int32_t* order = detail::StableKeyOrder(count);
            if (detail::ApplyOrder(order, count, [this](int32_t index) { return m_List->get_Item(index); },
                                   [this](int32_t index, const T& item) { m_List->set_Item(index, item); }))
                m_IndicesStale = true;
        }
        [[noreturn]] void Insert(int32_t, T) { detail::ThrowIndexedSetInsert(); }
        [[noreturn]] Ref<System::Collections::Generic::IEnumerator<T>> GetEnumerator() { detail::ThrowIndexedSetEnumeration(); }

    private:
        void EnsureIndices()
        {
            if (__builtin_expect(m_IndicesStale, 0))
                Renumber();
        }
        void Renumber()
        {
            const int32_t count = m_List->get_Count();
            for (int32_t i = 0; i < count; ++i)
            {
                T item = m_List->get_Item(i);
                if (!IsNull(item))
                    m_Dictionary->set_Item(item, i);
            }
            m_IndicesStale = false;
        }
        static bool IsNull(const T& item)
        {
            if constexpr (quorax::detail::IsRefType<T>::value)
                return item.Get() == nullptr;
            else
                return false;
        }

        Ref<ListOfT> m_List;
        Ref<Lookup> m_Dictionary;
        bool m_IndicesStale = false;  // the look-up's keys are exact, its indices may not be
    };

    template<class T>
    QUORAX_DESCRIBE(IndexedSet<T>)
    {
        QUORAX_FIELD(m_List, QUORAX_PRIVATE, QUORAX_READONLY);
        QUORAX_FIELD(m_Dictionary, QUORAX_PRIVATE);
        QUORAX_FIELD(m_IndicesStale, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(Add);
        QUORAX_METHOD(AddUnique);
        QUORAX_METHOD(Remove);
        QUORAX_METHOD(RemoveAt);
        QUORAX_METHOD(Contains);
        QUORAX_METHOD(IndexOf);
        QUORAX_METHOD(Clear);
        QUORAX_METHOD(get_Count);
        QUORAX_METHOD(get_IsReadOnly);
        QUORAX_METHOD(get_Item);
        QUORAX_METHOD(set_Item);
        QUORAX_METHOD(CopyTo);
        QUORAX_METHOD(RemoveAll);
        QUORAX_METHOD(Sort);
        QUORAX_METHOD(Insert);
        QUORAX_METHOD(GetEnumerator);
    }
}
