// [SECTION] Hashtable over a Dictionary of objects.
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/CorlibName.h"

using namespace quorax;
using System::Collections::Hashtable;
using ObjectRef = Hashtable::ObjectRef;

namespace System::Collections
{
    // A non-generic equality comparer seen as the Dictionary's generic one.
    class HashtableKeyComparer final : public Object
    {
        QUORAX_CLASS(HashtableKeyComparer, "System.Collections", "HashtableKeyComparer", Object, Generic::IEqualityComparer<quorax::Ref<Object>>)

    public:
        explicit HashtableKeyComparer(quorax::Ref<IEqualityComparer> inner) : m_Inner(inner) {}
        using Object::Equals;
        using Object::GetHashCode;
        bool Equals(quorax::Ref<Object> x, quorax::Ref<Object> y) { return m_Inner->Equals(x, y); }
        int32_t GetHashCode(quorax::Ref<Object> obj) { return m_Inner->GetHashCode(obj); }

    private:
        quorax::Ref<IEqualityComparer> m_Inner;
    };
}

namespace
{
    Ref<Hashtable::Table> MakeTable(int32_t capacity, Ref<System::Collections::IEqualityComparer> comparer)
    {
        Ref<System::Collections::Generic::IEqualityComparer<ObjectRef>> keys;
        if (comparer.Get() != nullptr)
            keys = New<System::Collections::HashtableKeyComparer>(comparer);
        return New<Hashtable::Table>(capacity, keys);
    }
}

Hashtable::Hashtable() : m_Table(MakeTable(0, nullptr)) {}
Hashtable::Hashtable(int32_t capacity) : m_Table(MakeTable(capacity, nullptr)) {}
Hashtable::Hashtable(Ref<IEqualityComparer> equalityComparer) : m_Table(MakeTable(0, equalityComparer)) {}
Hashtable::Hashtable(int32_t capacity, Ref<IEqualityComparer> equalityComparer) : m_Table(MakeTable(capacity, equalityComparer)) {}

int32_t Hashtable::get_Count() { return m_Table->get_Count(); }

ObjectRef Hashtable::get_Item(ObjectRef key)
{
    ObjectRef value;
    m_Table->TryGetValue(key, value);
    return value;
}

void Hashtable::set_Item(ObjectRef key, ObjectRef value) { m_Table->set_Item(key, value); }

void Hashtable::Add(ObjectRef key, ObjectRef value)
{
    if (key.Get() != nullptr && m_Table->ContainsKey(key))
    {
        ObjectRef present;
        for (const Table::Pair& pair : *m_Table)
            if (m_Table->get_Comparer()->Equals(pair.key, key))
                present = pair.key;
        Ref<String> parts[] = { QUORAX_STR("Item has already been added. Key in dictionary: '"), present->ToString(),
                                QUORAX_STR("'  Key being added: '"), key->ToString(), QUORAX_STR("'") };
        Ref<quorax::Array<Ref<String>>> text = quorax::Array<Ref<String>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            text->data()[i] = parts[i];
        Throw(New<ArgumentException>(String::Concat(text)));
    }
    m_Table->Add(key, value);
}

bool Hashtable::Contains(ObjectRef key) { return m_Table->ContainsKey(key); }
bool Hashtable::ContainsKey(ObjectRef key) { return m_Table->ContainsKey(key); }
bool Hashtable::ContainsValue(ObjectRef value) { return m_Table->ContainsValue(value); }
void Hashtable::Remove(ObjectRef key) { m_Table->Remove(key); }
void Hashtable::Clear() { m_Table->Clear(); }

Ref<System::Collections::ArrayList> Hashtable::get_Keys()
{
    Ref<ArrayList> keys = New<ArrayList>(m_Table->get_Count());
    for (const Table::Pair& pair : *m_Table)
        keys->Add(pair.key);
    return keys;
}

Ref<System::Collections::ArrayList> Hashtable::get_Values()
{
    Ref<ArrayList> values = New<ArrayList>(m_Table->get_Count());
    for (const Table::Pair& pair : *m_Table)
        values->Add(pair.value);
    return values;
}

Ref<Hashtable::HashtableEnumerator> Hashtable::GetEnumerator() { return New<HashtableEnumerator>(m_Table->GetEnumerator()); }

bool Hashtable::HashtableEnumerator::MoveNext()
{
    m_OnEntry = m_Inner->MoveNext();
    return m_OnEntry;
}

System::Collections::DictionaryEntry Hashtable::HashtableEnumerator::get_Entry()
{
    if (!m_OnEntry)
        quorax::collections::ThrowEnumerationNotRunning();
    const Table::Pair pair = m_Inner->get_Current();
    return DictionaryEntry{ pair.key, pair.value };
}

System::Collections::DictionaryEntry Hashtable::HashtableEnumerator::get_Current() { return get_Entry(); }
ObjectRef Hashtable::HashtableEnumerator::get_Key() { return get_Entry()._key; }
ObjectRef Hashtable::HashtableEnumerator::get_Value() { return get_Entry()._value; }

void Hashtable::HashtableEnumerator::Reset()
{
    m_Inner->Reset();
    m_OnEntry = false;
}

QUORAX_REGISTER(System::Collections::Hashtable, kCorlib)
{
    QUORAX_FIELD(m_Table, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_CONSTRUCTOR(Ref<System::Collections::IEqualityComparer>);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Contains);
    QUORAX_METHOD(ContainsKey);
    QUORAX_METHOD(ContainsValue);
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(get_Keys);
    QUORAX_METHOD(get_Values);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_NESTED(System::Collections::Hashtable::HashtableEnumerator);
}

QUORAX_REGISTER(System::Collections::Hashtable::HashtableEnumerator, kCorlib)
{
    QUORAX_FIELD(m_Inner, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnEntry, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(get_Key);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(get_Entry);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(System::Collections::HashtableKeyComparer, kCorlib)
{
    QUORAX_FIELD(m_Inner, QUORAX_PRIVATE);
}
