#pragma once
// [SECTION] ListComponent, first cut: a scene component holding a list of entries to show.
// SetSingle makes the value its only entry; how the entries are shown comes with the scene
// helpers.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ListComponent : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ListComponent, "", "ListComponent", MorvaEngine::ManagedBehaviour)

    public:
        using EntryList = System::Collections::Generic::List<Ref<System::Object>>;

        ListComponent() {}
        void SetSingle(Ref<System::Object> value);

        Ref<EntryList> entries;
    };
}
