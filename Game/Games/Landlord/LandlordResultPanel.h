#pragma once
// [SECTION] LandlordResultPanel: the end of a landlord round: one result row per seat (row 0
// the landlord's, winning or losing the amount times the other seats; rows 1 and up the
// others' in seat order, each the amount), the local player's win or lose banner with the
// landlord's or the farmer's picture, its sound, and six detail lines.
//   - The farmers won when the final play is not the landlord's. A missing player record
//     counts as no landlord; seats without a row are left out.
//   - SetDetails: p0 and p2 show 2 to their power (the shift taken modulo 32); either part
//     that is no decimal integer shows as it came (the texts are the server's).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
        class Text;
    }
}

namespace game
{
    class PlayerHand;
    class ResultRowItem;
}

namespace game::landlord
{
    class LandlordResultPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LandlordResultPanel, "", "LandlordResultPanel", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kShiftMask = 31;

        LandlordResultPanel() {}
        void Show(int32_t playerCount, Ref<PlayerHand> local, int32_t landlordSeat, Ref<PlayerHand> finalPlay, int32_t amount);
        void SetDetails(StringRef p0, StringRef p1, StringRef p2, StringRef p3, StringRef p4, int32_t value);
        static void PlayResultSound(bool win);
        static bool IsLandlord(const Ref<PlayerHand>& player);  // a landlord seat record with its flag set
        static StringRef PowerText(StringRef part);              // 2 to the part's power, or the part

        Ref<MorvaEngine::GameObject> winObject;
        Ref<MorvaEngine::UI::Image> winImage;
        Ref<MorvaEngine::GameObject> loseObject;
        Ref<MorvaEngine::UI::Image> loseImage;
        Ref<MorvaEngine::Sprite> landlordWinSprite;
        Ref<MorvaEngine::Sprite> landlordLoseSprite;
        Ref<MorvaEngine::Sprite> farmerWinSprite;
        Ref<MorvaEngine::Sprite> farmerLoseSprite;
        Ref<Array<Ref<ResultRowItem>>> seatRows;
        Ref<MorvaEngine::UI::Text> amountText;
        Ref<MorvaEngine::UI::Text> detailText4;
        Ref<MorvaEngine::UI::Text> detailText1;
        Ref<MorvaEngine::UI::Text> detailText2;
        Ref<MorvaEngine::UI::Text> detailText0;
        Ref<MorvaEngine::UI::Text> detailText3;
    };
}
