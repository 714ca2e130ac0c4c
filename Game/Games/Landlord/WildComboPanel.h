#pragma once
// [SECTION] WildComboPanel: the wild-card table's chooser. It names the round's wild weight
// (label and notice) and, when the raised cards' wild cards read in several ways, lists the
// readings as rows of card images (CardImageRow), kRows at most, stacked upward from kFirstRowY
// by kRowStep. A reading is an option text: '-'-separated weights, one per wild card of the
// selection in list order. A row's click item carries its option as the third name part (the
// view's chooser click reads it there); the row shows a copy of the selection with the wild
// cards read that way, highest weight first. Extra values are ignored, missing ones leave the
// remaining wild cards as they are; a part that is no 16-bit number is skipped.

#include "Game/Common/CardListUtil.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class GameObject;
    class Sprite;
    namespace UI
    {
        class Text;
    }
}

namespace game::landlord
{
    class CardImageRow;

    class WildComboPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(WildComboPanel, "", "WildComboPanel", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kRows = 7;
        static constexpr float kFirstRowY = 32.0f;
        static constexpr float kRowStep = 52.0f;
        static constexpr int32_t kOptionPart = 2;  // the click item's name part holding the option

        WildComboPanel() {}

        void Build();
        void ShowWild(int32_t weight);
        void ShowOptions(Ref<CardList> selection, Ref<Texts> options);
        static Ref<System::String> GetWeightName(int32_t weight);
        // The selection's copy with its wild cards read as the option says, highest weight first.
        static Ref<CardList> ReadOption(Ref<CardList> selection, Ref<System::String> option);

        Ref<MorvaEngine::GameObject> panelObject;
        Ref<Array<Ref<CardImageRow>>> rows;
        Ref<MorvaEngine::GameObject> rowPrefab;
        Ref<MorvaEngine::UI::Text> wildLabel;
        Ref<Array<Ref<MorvaEngine::Sprite>>> cardSprites;
        Ref<MorvaEngine::GameObject> cardImagePrefab;
    };
}
