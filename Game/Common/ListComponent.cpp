/*
 * Reduces a list component to a single value, updating the stored entries first and then the view.
 */
#include "Game/Common/ListComponent.h"

#include "Game/Common/ListView.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void ListComponent::SetSingle(Ref<System::Object> value)
    {
        // The list may not exist yet, so it is made on demand.
        if (entries.Get() == nullptr)
            entries = New<EntryList>();
        entries->Clear();
        entries->Add(value);
        // Without a view the entries are still updated; only the display is skipped.
        if (!MorvaEngine::Object::op_Implicit(listView))
            return;
        Ref<Array<Ref<System::Object>>> shown = Array<Ref<System::Object>>::New(1);
        shown->at(0) = value;
        ListViewUtil::Fill(listView, shown, nullptr, 0);
    }
}

QUORAX_REGISTER(game::ListComponent, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_FIELD(listView);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetSingle);
}
