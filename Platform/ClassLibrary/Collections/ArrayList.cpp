// [SECTION] ArrayList over a List of objects.
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/CorlibName.h"

using namespace quorax;
using System::Collections::ArrayList;
using ObjectRef = ArrayList::ObjectRef;

namespace
{
    // Reads both boxes as T and orders the values by DefaultCompare, so false sorts before true
    // and NaN before every other float. Both boxes must hold a T; CompareObjects checks their
    // classes before it picks T.
    template<class T>
    int32_t CompareBoxes(QuoraxObject* a, QuoraxObject* b)
    {
        return quorax::collections::DefaultCompare(Unbox<T>(Ref<QuoraxObject>(a)), Unbox<T>(Ref<QuoraxObject>(b)));
    }

    // The order of Comparer.Default for objects: strings, and boxes of one primitive type.
    int32_t CompareObjects(const ObjectRef& a, const ObjectRef& b)
    {
        // The same reference covers two nulls as well, so the tests below have at most one null
        // left and order it first.
        if (a.Get() == b.Get())
            return 0;
        if (a.Get() == nullptr)
            return -1;
        if (b.Get() == nullptr)
            return 1;
        // Both casts must succeed for the string order to apply. A string paired with a non-string
        // falls through, fails the class test and ends in the throw.
        Ref<QuoraxString> sa = As<QuoraxString>(a);
        Ref<QuoraxString> sb = As<QuoraxString>(b);
        if (sa.Get() != nullptr && sb.Get() != nullptr)
            return quorax::collections::CompareStrings(sa, sb);
        const QuoraxClass* klass = a->QuoraxGetClass();
        // Boxes compare only within one class: a boxed int32_t 3 against a boxed int64_t 3 is not
        // converted but ends in the throw, and so do values of two different enums.
        if (klass == b->QuoraxGetClass() && (klass->flags & (kQuoraxClassPrimitive | kQuoraxClassEnum)) != 0)
        {
            // An enum is ordered by its underlying number; its elementClass supplies the type code
            // for that.
            const QuoraxClass* k = (klass->flags & kQuoraxClassEnum) != 0 ? klass->elementClass : klass;
            QuoraxObject* x = a.GetObject();
            QuoraxObject* y = b.GetObject();
            // The argument is a throwaway zero that only carries a type: value(int8_t()) calls
            // CompareBoxes<int8_t>(x, y).
            auto value = [&](auto typed) { return CompareBoxes<decltype(typed)>(x, y); };
            switch (k->typeCode)
            {
                case kQuoraxTypeCodeBoolean: return value(bool());
                case kQuoraxTypeCodeChar: return value(char16_t());
                case kQuoraxTypeCodeI1: return value(int8_t());
                case kQuoraxTypeCodeU1: return value(uint8_t());
                case kQuoraxTypeCodeI2: return value(int16_t());
                case kQuoraxTypeCodeU2: return value(uint16_t());
                case kQuoraxTypeCodeI4: return value(int32_t());
                case kQuoraxTypeCodeU4: return value(uint32_t());
                case kQuoraxTypeCodeI8: return value(int64_t());
                case kQuoraxTypeCodeU8: return value(uint64_t());
                case kQuoraxTypeCodeR4: return value(float());
                case kQuoraxTypeCodeR8: return value(double());
                default: break;
            }
        }
        // Reached for mixed classes, for objects that are neither strings nor primitive or enum
        // boxes, and for type codes outside the switch. It does not return, which is why no value
        // follows.
        quorax::collections::ThrowNotComparable();
    }
}

ArrayList::ArrayList() : m_List(New<ObjectList>()) {}
ArrayList::ArrayList(int32_t capacity) : m_List(New<ObjectList>(capacity)) {}

ArrayList::ArrayList(Ref<ICollection> collection) : m_List(New<ObjectList>())
{
    if (collection.Get() == nullptr)
        ThrowArgumentNull("c");
    AddRange(collection);
}

int32_t ArrayList::get_Count() { return m_List->get_Count(); }
int32_t ArrayList::get_Capacity() { return m_List->get_Capacity(); }
void ArrayList::set_Capacity(int32_t value) { m_List->set_Capacity(value); }
ObjectRef ArrayList::get_Item(int32_t index) { return m_List->get_Item(index); }
void ArrayList::set_Item(int32_t index, ObjectRef value) { m_List->set_Item(index, value); }

int32_t ArrayList::Add(ObjectRef value)
{
    m_List->Add(value);
    // The append has already raised the count, so the new index is one less: adding to a list of
    // three returns 3.
    return m_List->get_Count() - 1;
}

void ArrayList::AddRange(Ref<ICollection> collection)
{
    if (collection.Get() == nullptr)
        ThrowArgumentNull("c");
    Ref<IEnumerator> e = Ref<IEnumerable>(collection)->GetEnumerator();
    // Snapshot first: the collection may be this list.
    Ref<ObjectList> items = New<ObjectList>();
    // Every element is fetched before m_List changes, so an enumeration that throws midway leaves
    // the list as it was. With [1, 2] appended to itself, items ends as [1, 2] and the list as [1,
    // 2, 1, 2].
    while (e->MoveNext())
        items->Add(e->get_Current());
    m_List->AddRange(items->ToArray());
}

void ArrayList::Insert(int32_t index, ObjectRef value) { m_List->Insert(index, value); }
void ArrayList::Remove(ObjectRef value) { m_List->Remove(value); }
void ArrayList::RemoveAt(int32_t index) { m_List->RemoveAt(index); }
void ArrayList::Clear() { m_List->Clear(); }
bool ArrayList::Contains(ObjectRef value) { return m_List->Contains(value); }
int32_t ArrayList::IndexOf(ObjectRef value) { return m_List->IndexOf(value); }
Ref<Array<ObjectRef>> ArrayList::ToArray() { return m_List->ToArray(); }
void ArrayList::Reverse() { m_List->Reverse(); }

void ArrayList::Sort()
{
    // List sorts through a Comparison delegate, so CompareObjects is wrapped in one; its throw for
    // elements without an order starts inside the sort.
    Ref<System::Comparison<ObjectRef>> order = System::Comparison<ObjectRef>::Create([](ObjectRef a, ObjectRef b) { return CompareObjects(a, b); });
    m_List->Sort(order);
}

void ArrayList::Sort(Ref<IComparer> comparer)
{
    if (comparer.Get() == nullptr)
    {
        Sort();
        return;
    }
    // The lambda captures its own reference to the comparer, so the delegate does not depend on
    // the lifetime of the parameter.
    Ref<System::Comparison<ObjectRef>> order =
        System::Comparison<ObjectRef>::Create([comparer](ObjectRef a, ObjectRef b) { return comparer->Compare(a, b); });
    m_List->Sort(order);
}

Ref<ArrayList::ArrayListEnumerator> ArrayList::GetEnumerator() { return New<ArrayListEnumerator>(m_List->GetEnumerator()); }

bool ArrayList::ArrayListEnumerator::MoveNext() { return m_Inner->MoveNext(); }
ObjectRef ArrayList::ArrayListEnumerator::get_Current() { return m_Inner->get_Current(); }
void ArrayList::ArrayListEnumerator::Reset() { m_Inner->Reset(); }

QUORAX_REGISTER(System::Collections::ArrayList, kCorlib)
{
    QUORAX_FIELD(m_List, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(get_Capacity);
    QUORAX_METHOD(set_Capacity);
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(AddRange);
    QUORAX_METHOD(Insert);
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(RemoveAt);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(Contains);
    QUORAX_METHOD(IndexOf);
    QUORAX_METHOD(ToArray);
    QUORAX_METHOD(Reverse);
    // Sort has two signatures, so each is registered by its type; the bare name would be
    // ambiguous.
    QUORAX_OVERLOAD(Sort, void());
    QUORAX_OVERLOAD(Sort, void(Ref<IComparer>));
    QUORAX_METHOD(GetEnumerator);
    QUORAX_NESTED(System::Collections::ArrayList::ArrayListEnumerator);
}

QUORAX_REGISTER(System::Collections::ArrayList::ArrayListEnumerator, kCorlib)
{
    QUORAX_FIELD(m_Inner, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
}
