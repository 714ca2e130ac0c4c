/*
 * Fills the panel shown when a landlord round ends. Show works out which side won from the final
 * play, then uses that one result for the seat rows, the banner, its picture and the sound.
 * SetDetails writes the text lines separately and shares no state with Show, so the two can be
 * called in either order.
 */
#include "Game/Games/Landlord/LandlordResultPanel.h"

#include "Game/Common/GameSound.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/UI/ResultRowItem.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::landlord
{
    using System::String;

    namespace
    {
        Ref<String> ResultPanelText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        void ResultPanelLine(const Ref<MorvaEngine::UI::Text>& label, const char* prefix, Ref<String> value)
        {
            label->set_text(String::Concat(ResultPanelText(prefix), value));
        }
    }

    bool LandlordResultPanel::IsLandlord(const Ref<PlayerHand>& player)
    {
        // The cast gives null for a missing player as well as for a hand of another type, so both
        // count as no landlord.
        Ref<LandlordHand> hand = As<LandlordHand>(player);
        return hand.Get() != nullptr && hand->IsLandlord;
    }

    void LandlordResultPanel::Show(int32_t playerCount, Ref<PlayerHand> local, int32_t landlordSeat, Ref<PlayerHand> finalPlay, int32_t amount)
    {
        const bool farmersWon = !IsLandlord(finalPlay);
        // With no row array the count is 0: no row is filled, but the banner and sound still come.
        const int32_t rows = seatRows.Get() != nullptr ? seatRows->get_Length() : 0;
        int32_t next = 1;
        for (int32_t seat = 0; seat < playerCount; ++seat)
        {
            const bool landlord = seat == landlordSeat;
            // next moves on only for the other seats. With the landlord at seat 1 of three, seats
            // 0, 1 and 2 go to rows 1, 0 and 2.
            const int32_t row = landlord ? 0 : next++;
            // The amount is passed without a sign and the flag tells win from loss. For three
            // players and an amount of 10, the landlord's row gets 20 and each other row 10.
            if (row < rows)
                seatRows->at(row)->Fill(seat, landlord ? !farmersWon : farmersWon, (float)(landlord ? amount * (playerCount - 1) : amount));
        }
        const bool localLandlord = IsLandlord(local);
        // A local player who is not the landlord shares the farmers' result, whichever farmer made
        // the final play.
        const bool won = localLandlord ? !farmersWon : farmersWon;
        winObject->SetActive(won);
        loseObject->SetActive(!won);
        if (won)
            winImage->set_sprite(localLandlord ? landlordWinSprite : farmerWinSprite);
        else
            loseImage->set_sprite(localLandlord ? landlordLoseSprite : farmerLoseSprite);
        PlayResultSound(won);
    }

    void LandlordResultPanel::PlayResultSound(bool win)
    {
        GameSound::get_Instance()->Play(ResultPanelText(win ? texts::kWinSound : texts::kLoseSound), GameSound::kEffectsChannel, 1.0f);
    }

    Ref<String> LandlordResultPanel::PowerText(Ref<String> part)
    {
        // A null or unreadable part is returned unchanged, so the line still shows what came in.
        int32_t shift = 0;
        if (part.Get() == nullptr || !System::TryParse<int32_t>(part, shift))
            return part;
        // The part 3 gives 8, and 33 gives 2 because the mask leaves a shift of 1. Masking also
        // keeps negative or large parts within the range C++ allows for a 32-bit shift.
        return System::ToString((int32_t)(1u << (shift & kShiftMask)));
    }

    void LandlordResultPanel::SetDetails(StringRef p0, StringRef p1, StringRef p2, StringRef p3, StringRef p4, int32_t value)
    {
        ResultPanelLine(detailText0, texts::kMultiplierPrefix, PowerText(p0));
        ResultPanelLine(detailText1, texts::kBidPrefix, p1);
        ResultPanelLine(detailText2, texts::kBombPrefix, PowerText(p2));
        ResultPanelLine(detailText3, texts::kAmountPartPrefix, p3);
        ResultPanelLine(detailText4, texts::kSpringPrefix, p4);
        ResultPanelLine(amountText, texts::kAmountPrefix, System::ToString(value));
    }
}

QUORAX_REGISTER(game::landlord::LandlordResultPanel, game::kGameImage)
{
    QUORAX_FIELD(winObject);
    QUORAX_FIELD(winImage);
    QUORAX_FIELD(loseObject);
    QUORAX_FIELD(loseImage);
    QUORAX_FIELD(landlordWinSprite);
    QUORAX_FIELD(landlordLoseSprite);
    QUORAX_FIELD(farmerWinSprite);
    QUORAX_FIELD(farmerLoseSprite);
    QUORAX_FIELD(seatRows);
    QUORAX_FIELD(amountText);
    QUORAX_FIELD(detailText4);
    QUORAX_FIELD(detailText1);
    QUORAX_FIELD(detailText2);
    QUORAX_FIELD(detailText0);
    QUORAX_FIELD(detailText3);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(SetDetails);
    QUORAX_METHOD(PlayResultSound);
    QUORAX_METHOD(IsLandlord);
    QUORAX_METHOD(PowerText);
}
