#pragma once
// [SECTION] ListComponent: a scene component holding a list of entries to show. SetSingle
// makes the value its only entry and shows it: the component's list view (listView, when the
// scene gives one) is filled with that one entry. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ListView;

    class ListComponent : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ListComponent, "", "ListComponent", MorvaEngine::ManagedBehaviour)

    public:
        using EntryList = System::Collections::Generic::List<Ref<System::Object>>;

        ListComponent() {}
        void SetSingle(Ref<System::Object> value);

        Ref<EntryList> entries;
        Ref<ListView> listView;
    };
}
