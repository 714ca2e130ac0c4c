// [SECTION] The metadata of the non-generic collection interfaces.
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/CorlibName.h"

QUORAX_REGISTER(System::IDisposable, kCorlib)
{
    QUORAX_METHOD(Dispose);
}

QUORAX_REGISTER(System::Collections::IEnumerator, kCorlib)
{
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(System::Collections::IEnumerable, kCorlib)
{
    QUORAX_METHOD(GetEnumerator);
}

QUORAX_REGISTER(System::Collections::ICollection, kCorlib)
{
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(get_SyncRoot);
    QUORAX_METHOD(get_IsSynchronized);
}

QUORAX_REGISTER(System::Collections::IList, kCorlib)
{
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Contains);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(IndexOf);
    QUORAX_METHOD(Insert);
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(RemoveAt);
    QUORAX_METHOD(get_IsReadOnly);
    QUORAX_METHOD(get_IsFixedSize);
}

QUORAX_REGISTER(System::Collections::DictionaryEntry, kCorlib)
{
    QUORAX_FIELD(_key, QUORAX_PRIVATE);
    QUORAX_FIELD(_value, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Key);
    QUORAX_METHOD(get_Value);
}

QUORAX_REGISTER(System::Collections::IDictionaryEnumerator, kCorlib)
{
    QUORAX_METHOD(get_Key);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(get_Entry);
}

QUORAX_REGISTER(System::Collections::IDictionary, kCorlib)
{
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Contains);
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_METHOD(get_Keys);
    QUORAX_METHOD(get_Values);
    QUORAX_METHOD(get_IsReadOnly);
    QUORAX_METHOD(get_IsFixedSize);
}

QUORAX_REGISTER(System::Collections::IComparer, kCorlib)
{
    QUORAX_METHOD(Compare);
}

QUORAX_REGISTER(System::Collections::IEqualityComparer, kCorlib)
{
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
}
