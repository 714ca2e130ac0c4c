// The 108-card rules' bidding and table requests: the bid choice, bids, passes and the trump
// suit, the declarer's concession, multipliers and score steps, the bid-reached notice,
// leaving the table and the ready request.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> BidText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kLowBidMark = 45;
        constexpr int32_t kThreePlayerHighMark = 70;
        constexpr int32_t kLowRuleHighMark = 75;
        constexpr int32_t kFourPlayerHighMark = 85;
        constexpr int32_t kBidReachedCountdown = 2;
        constexpr int32_t kVoiceNumberKind = 5;  // the player attribute voice names use
        // Player states are compared as plain integers. kRunningState reuses the rules' own
        // constant, so SendReadyIfIdle and the check in LeaveTable agree on what a running game
        // is.
        enum PlayerState : int32_t
        {
            kWaitingState = 2,
            kReadyState = 3,
            kRunningState = TwoDeckRules::kRunningGameState,
        };
    }

    // [SECTION] The bid choice
    void TwoDeckRules::ShowBidChoice(Ref<TwoDeckTableView> view)
    {
        // The number and the tier picture both come from selectedBid, so a caller stores the new
        // choice before calling.
        view->bidValueText->SetText(System::ToString(view->selectedBid));
        GameUtil::SetItemVisual(view->bidTierImage, MultiplierName(BidMultiplier(view->selectedBid)), System::String::Empty(), false, nullptr);
    }

    void TwoDeckRules::RaiseBidChoice()
    {
        LevelLog::Info(BidText(texts::kRaiseBidInfo));
        // The limit is exclusive. A standing bid must be undercut; with none, one step is added to
        // the seat's own limit so that the limit itself can still be chosen.
        const int32_t limit = record.bid != 0 ? record.bid : BySeat(record.bidLimits, record.turnSeat) + kBidStep;
        Ref<TwoDeckTableView> view = get_View108();
        if (view->selectedBid + kBidStep >= limit)
            return;
        view->selectedBid += kBidStep;
        ShowBidChoice(view);
    }

    void TwoDeckRules::LowerBidChoice()
    {
        LevelLog::Info(BidText(texts::kLowerBidInfo));
        Ref<TwoDeckTableView> view = get_View108();
        if (view->selectedBid <= kMinBid)
            return;
        view->selectedBid -= kBidStep;
        ShowBidChoice(view);
    }

    // Lower bids multiply more. With three players 40 gives 4, 45 and 65 give 2, and 70 gives 1;
    // with four, 80 gives 2, but 1 when lowThresholdRule is 1.
    int32_t TwoDeckRules::BidMultiplier(int32_t value)
    {
        if (value == 0)
            return 1;
        if (value < kLowBidMark)
            return 4;
        const int32_t high = record.playerCount == kThreePlayers ? kThreePlayerHighMark
                             : lowThresholdRule == 1               ? kLowRuleHighMark
                                                                   : kFourPlayerHighMark;
        return value < high ? 2 : 1;
    }

    // Zero is caught here because a record without a bid counts as 4, while BidMultiplier(0)
    // returns 1.
    int32_t TwoDeckRules::RecordMultiplier() { return record.bid == 0 ? 4 : BidMultiplier(record.bid); }

    Ref<System::String> TwoDeckRules::MultiplierName(int32_t multiplier)
    {
        return BidText(multiplier == 2 ? texts::kMultiplierDouble : multiplier == 4 ? texts::kMultiplierQuadruple : texts::kMultiplierSingle);
    }

    // [SECTION] Bids, the trump suit and the concession
    void TwoDeckRules::SendBid(int32_t value)
    {
        // This refers to the seat's entry inside the record, so the later assignment changes what
        // SendRecord sends. A seat that has passed can't bid again.
        int32_t& own = BySeat(record.bids, record.turnSeat);
        if (own == kPass)
            return;
        // A pass needs a standing bid; a number must lie from kMinBid to kMaxBid. Whether it
        // undercuts the standing bid isn't checked here.
        if (value == kPass ? record.bid == 0 : value < kMinBid || value > kMaxBid)
            return;
        record.recordType = kBidding;
        own = value;
        SendRecord();
    }

    void TwoDeckRules::SendTrump(int32_t suit)
    {
        if (suit < 1 || suit > 4)
            return;
        record.trumpSuit = (uint8_t)suit;
        record.recordType = kTrumpChoice;
        SendRecord();
    }

    void TwoDeckRules::SendHighBidRequest()
    {
        // Only a bid at or above the threshold may be conceded: where the threshold is 85, a bid
        // of 85 goes through and 80 is ignored.
        if (record.bid < HighBidThreshold())
            return;
        record.recordType = kHandResult;
        SendRecord();
    }

    void TwoDeckRules::CheckBidReached()
    {
        // Points equal to the bid already count as reached. The bidReachedShown flag keeps later
        // calls from repeating the sound and the effect.
        if (bidReachedShown != 0 || record.attackerPoints < record.bid)
            return;
        GameSound::get_Instance()->Play(BidText(texts::kBidReachedSound), GameSound::kEffectsChannel, 1.0f);
        bidEffects->at(kBidReachedEffect)->SetActive(true);
        bidReachedShown = 1;
        bidReachedState = kBidReachedCountdown;
    }

    // [SECTION] Leaving and the ready request
    void TwoDeckRules::LeaveTable()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::PlayerList> players = api->get_Players();
        // A missing player list ends the loop at once, and empty entries are skipped. One player
        // in a running game is enough to show the prompt instead of leaving.
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            if (player.Get() != nullptr && player->State == kRunningGameState)
            {
                GameUtil::ShowPrompt();
                return;
            }
        }
        api->GoBack();
        const int32_t voice = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kVoiceNumberKind);
        StringRef line = System::String::Concat(System::String::Concat(BidText(texts::kLeaveVoicePrefix), GameKey(), BidText(texts::kLeaveVoiceSeparator)),
                                                System::ToString(voice), BidText(texts::kLeaveVoiceSuffix));
        GameSound::get_Instance()->Play(line, GameSound::kEffectsChannel, 1.0f);
    }

    void TwoDeckRules::SendReadyIfIdle()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        const int32_t state = api->get_MyPlayer()->State;
        switch (state)
        {
            case kWaitingState:
            case kReadyState:
                api->SendLeaveLogged();
                break;
            case kRunningState:
                LevelLog::Warning(BidText(texts::kReadyInGameWarning));
                break;
            default:
                LevelLog::Error(System::String::Concat(BidText(texts::kReadyStateError), System::ToString(state)));
                break;
        }
    }

    // Counts half-bid steps above the bid. For a bid of 80, 119 points give 0, 120 give 1, 160
    // give 2 and 200 give 3.
    int32_t TwoDeckRules::ScoreSteps(int32_t points, int32_t bid)
    {
        if (bid <= 0)
            return 0;
        const int32_t d = points - bid;
        // This also returns 0 for points below the bid, so the divisions that follow never see a
        // negative difference.
        if (d < bid / 2)
            return 0;
        const int32_t q = d / bid;
        const int32_t r = d - q * bid;
        if (r < 1)
            return 2 * q;
        constexpr int32_t kRound = 10, kHalfUp = 5;
        // A bid that isn't a multiple of ten gets a larger half: 75 gives 40, not 37. With 112
        // points the difference of 37 passes the early test but still scores 0; 115 points score
        // 1.
        const int32_t half = bid % kRound == 0 ? bid / 2 : (bid + kHalfUp) / 2;
        return 2 * q + r / half;
    }
}
