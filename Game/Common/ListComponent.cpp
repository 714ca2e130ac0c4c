#include "Game/Common/ListComponent.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void ListComponent::SetSingle(Ref<System::Object> value)
    {
        if (entries.Get() == nullptr)
            entries = New<EntryList>();
        entries->Clear();
        entries->Add(value);
    }
}

QUORAX_REGISTER(game::ListComponent, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetSingle);
}
