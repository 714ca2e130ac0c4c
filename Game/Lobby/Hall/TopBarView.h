#pragma once
// [SECTION] TopBarView: the hall's top bar, the signed-in player at a glance: the nickname,
// its first character on the avatar circle, the coins in the short form the hall's item
// binders use (AmountFormat::ToShortText) and, where a screen spends them (the exchange), the
// points in full. It shows the request API's player each frame the player or the values
// changed (nothing without a player: the labels stay as they are; a label unset is skipped).
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class PlayerInfo;

    class TopBarView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TopBarView, "", "TopBarView", MorvaEngine::ManagedBehaviour)

    public:
        TopBarView() {}
        void OnEnable();  // engine messages
        void Update();
        // The first character of a nickname (a surrogate pair whole); empty for none.
        static Ref<System::String> FirstGlyph(Ref<System::String> nickname);

        Ref<MorvaEngine::UI::Text> nicknameLabel;
        Ref<MorvaEngine::UI::Text> initialLabel;
        Ref<MorvaEngine::UI::Text> coinsLabel;
        Ref<MorvaEngine::UI::Text> pointsLabel;

    private:
        void Show(bool always);

        Ref<PlayerInfo> m_Shown;
        Ref<System::String> m_ShownName;
        int64_t m_ShownCoins;
        int32_t m_ShownPoints;
    };
}
