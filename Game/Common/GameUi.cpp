#include "Game/Common/GameUi.h"

#include "Game/Common/CallRecord.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void GameUi::ShowMessageBox(Ref<String> title, Ref<String> text, Ref<String>, int32_t value, int32_t mode, ObjectArray)
    {
        (void)title;
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(7);
        parts->at(0) = QUORAX_STR("GameUi.ShowMessageBox(");
        parts->at(1) = System::ToString(mode);
        parts->at(2) = QUORAX_STR(",");
        parts->at(3) = System::ToString(value);
        parts->at(4) = QUORAX_STR(",");
        parts->at(5) = text;
        parts->at(6) = QUORAX_STR(")");
        CallRecord::Add(String::Concat(parts));
    }

    void GameUi::HideAllPanels() { CallRecord::Add(QUORAX_STR("GameUi.HideAllPanels()")); }

    void GameUi::SetItemVisual(Ref<MorvaEngine::Component>, Ref<String> text, int32_t mode)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("GameUi.SetItemVisual("), text, QUORAX_STR(","),
                                       String::Concat(System::ToString(mode), QUORAX_STR(")"))));
    }
}

QUORAX_REGISTER(game::GameUi, game::kGameImage)
{
    QUORAX_METHOD(ShowMessageBox);
    QUORAX_METHOD(HideAllPanels);
    QUORAX_METHOD(SetItemVisual);
}
