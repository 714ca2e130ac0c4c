#pragma once
// [SECTION] ListOps: two operations on any indexable list, used where tiles and cards are
// rearranged. Errors are the list's own: a null list raises NullReferenceException, an
// empty list or an index outside it the list's error (ArgumentOutOfRangeException for
// List<T>).
//   ListOps::Swap<int32_t>(list, 0, 3);

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace game
{
    class ListOps final : public System::Object
    {
        QUORAX_CLASS(ListOps, "", "ListOps", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // Removes the element at count - 1.
        template<class T>
        static void RemoveLast(Ref<System::Collections::Generic::IList<T>> list)
        {
            const int32_t count = Ref<System::Collections::Generic::ICollection<T>>(list)->get_Count();
            list->RemoveAt(count - 1);
        }

        // Reads i, then j; writes j's element at i, then i's at j.
        template<class T>
        static void Swap(Ref<System::Collections::Generic::IList<T>> list, int32_t i, int32_t j)
        {
            T first = list->get_Item(i);
            T second = list->get_Item(j);
            list->set_Item(i, second);
            list->set_Item(j, first);
        }
    };
}
