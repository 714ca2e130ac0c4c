#pragma once
// Gives a room rules form its controls: toggles (the rounds four, the groups of their sizes)
// and the ratio input with the given text, each made by the caller's fixture.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Requests/RoomRulesForm.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_rules_form_test
{
    using quorax::Array;
    using quorax::New;
    using quorax::Ref;

    // newToggle(): a new toggle; newInput(): a new input field.
    template<class NewToggle, class NewInput>
    void GiveControls(Ref<game::RoomRulesForm> form, const char* ratio, NewToggle newToggle, NewInput newInput)
    {
        const auto group = [&](int32_t n) {
            game::RoomRulesForm::ToggleArray g = Array<Ref<MorvaEngine::UI::Toggle>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                g->at(i) = newToggle();
            return g;
        };
        form->RoundsToggles = New<game::RoomOptionHelper::ToggleList>();
        for (int i = 0; i < 4; ++i)
            form->RoundsToggles->Add(newToggle());
        form->CommonOptionToggle = newToggle();
        form->SecondOptionToggle = newToggle();
        form->RatioInput = newInput();
        form->RatioInput->set_text(Ref<System::String>(QuoraxStringNew(ratio)));
        form->Rule0Toggle = newToggle();
        form->Rule1Group = group(4);
        form->Rule2Toggle = newToggle();
        form->Rule3Toggle = newToggle();
        form->Rule4Group = group(2);
        form->Rule5Group = group(2);
        form->Rule6Toggle = newToggle();
        form->Rule7Toggle = newToggle();
        form->Rule8Toggle = newToggle();
        form->FlagToggle = newToggle();
    }
}
