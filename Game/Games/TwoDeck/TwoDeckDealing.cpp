// The 108-card rules' deal and bidding updates: the new deal's hand, every seat's bid or pass
// with its voice line and call effect, the bid panel's three descending values on the user's
// turn, the bonus hint and the voice lines' names.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include "Game/UI/CardPicker.h"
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
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> DealText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kVoiceKind = 5;  // the player attribute that names a speaker's voice
        constexpr int32_t kFirstCallEffect = 0;
        constexpr int32_t kLaterCallEffect = 1;
        constexpr int32_t kDealVoiceChance = 50;  // a draw of 1-99 above this plays the deal line
        constexpr int32_t kThirdSeatView = 2;     // the seat view element across the table
        constexpr int32_t kSeatViewIdle = 0;
        constexpr int32_t kSeatViewWaiting = 1;
        constexpr int32_t kOpeningLimitShownBelow = 80;
        constexpr int32_t kBidChoices = 3;
        // The two step totals feed only the count that OnBidding logs; they don't limit what can
        // be bid.
        constexpr int32_t kSeatedThreePlayerSteps = 16;
        constexpr int32_t kBidSteps = 24;
        constexpr int32_t kHalfBidMark = 45;  // tier 2 from here up to the threshold, tier 4 below
        constexpr int32_t kThreePlayerThreshold = 70;
        constexpr int32_t kSeatedThreePlayerThreshold = 65;
        constexpr int32_t kLowRuleThreshold = 75;
        constexpr int32_t kFourPlayerThreshold = 85;

    }

    // [SECTION] Voice lines
    void TwoDeckRules::PlayLine(StringRef name) { GameSound::get_Instance()->Play(name, GameSound::kEffectsChannel, 1.0f); }

    // Joins prefix, game key, separator, speaker number and line in that order. Nothing is put
    // between speaker and line, so a line that needs a separator there must bring its own, as the
    // spoken bid numbers do.
    Ref<System::String> TwoDeckRules::VoiceName(const char* prefix, int32_t speaker, StringRef line)
    {
        return System::String::Concat(System::String::Concat(DealText(prefix), GameKey(), DealText(texts::kVoiceSeparator)), System::ToString(speaker),
                                      line);
    }

    int32_t TwoDeckRules::ViewSeatCount()
    {
        const Ref<TwoDeckTableView> view = get_View108();
        // Without a table view the count falls back to the rules' playerCount, so player lookups
        // still get a seat count.
        return view.Get() != nullptr ? view->SeatCount() : playerCount;
    }

    // Views count from 1 and positions from 0. In a three-player game view 4 maps to position 2,
    // because the plain subtraction would give 3, one past the last of three positions.
    int32_t TwoDeckRules::PlayerPosition(int32_t view)
    {
        constexpr int32_t kUnusedThreePlayerView = 4, kThreePlayerPrevious = 2;
        return playerCount == kThreePlayers && view == kUnusedThreePlayerView ? kThreePlayerPrevious : view - 1;
    }

    // The result can be null, so test it before use, as OnBidding does.
    Ref<PlayerInfo> TwoDeckRules::PlayerAtView(int32_t view)
    {
        return RequestApi::get_Instance()->GetPlayerAtView(PlayerPosition(view), ViewSeatCount(), true);
    }

    // [SECTION] Thresholds and tiers
    int32_t TwoDeckRules::HighBidThreshold()
    {
        // The result is the lowest bid that counts as high: 65 or 70 with three players, depending
        // on the seated table, otherwise 75 or 85, depending on lowThresholdRule.
        if (playerCount == kThreePlayers)
            return IsSeatedTable() ? kSeatedThreePlayerThreshold : kThreePlayerThreshold;
        return lowThresholdRule != 0 ? kLowRuleThreshold : kFourPlayerThreshold;
    }

    // Rates the record's standing bid, not the bid of a particular seat. With a threshold of 85, a
    // bid of 85 gives 0, while 80 and 45 give 2.
    int32_t TwoDeckRules::BidTier()
    {
        const int32_t b = record.bid;
        // The range is tested first so that a value under kMinBid gives 0 and doesn't fall through
        // to tier 4.
        if (b >= HighBidThreshold() || b < kMinBid)
            return 0;
        return b >= kHalfBidMark ? 2 : 4;
    }

    // [SECTION] The deal and the bidding
    void TwoDeckRules::OnDeal()
    {
        // The picker is reset by hand because LayoutHand skips its own reset when keepSelection is
        // true.
        CardPicker::Current->ResetSelection();
        LayoutHand(1, true, CardList::Create());
        RefreshKitty(false);
        // The upper bound is excluded, so the draws 51 to 99 play the line, 49 of the 99 possible
        // ones.
        if (MorvaEngine::Random::Range(1, 100) > kDealVoiceChance)
        {
            const int32_t voice = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kVoiceKind);
            PlayLine(VoiceName(texts::kPlayVoicePrefix, voice, DealText(texts::kDealLine)));
        }
        OnBidding();
    }

    // Rebuilds the whole bidding display from the record, so it can run on every update. Sounds
    // and call effects are the exception: they start only where a seat's bid differs from the one
    // remembered in shownBids.
    void TwoDeckRules::OnBidding()
    {
        // A negative value means the user's seat isn't known yet. It must be settled before
        // LayoutHand, which picks the hand by that seat.
        if (mySeatValue < 0)
            RefreshMySeat();
        // Both call effects go off on each update, so one switched on further down lasts only
        // until the next update.
        bidEffects->at(kFirstCallEffect)->SetActive(false);
        bidEffects->at(kLaterCallEffect)->SetActive(false);
        LayoutHand(1, true, CardList::Create());
        RefreshKitty(false);
        record.recordType = kBidding;
        phaseObjects->at(0)->SetActive(true);
        // The seat loop below only switches markers on, so all of them are cleared first. One
        // index serves both arrays, which therefore need matching lengths.
        for (int32_t i = 0; i < passMarkers->get_Length(); ++i)
        {
            passMarkers->at(i)->get_gameObject()->SetActive(false);
            bidValueMarkers->at(i)->SetActive(false);
        }
        bidPanel->SetActive(false);
        for (int32_t s = 1; s <= playerCount && s <= TableRecord::kSeatCount; ++s)
        {
            const int32_t bid = BySeat(record.bids, s);
            // Zero means the seat hasn't spoken in this bidding, so its markers stay hidden.
            if (bid == 0)
                continue;
            const int32_t v = SeatToView(s);
            const Ref<PlayerInfo> player = PlayerAtView(v);
            // Skipping here leaves shownBids untouched, so the bid is still announced by a later
            // update once the player can be found.
            if (player.Get() == nullptr)
                continue;
            int32_t& shown = BySeat(shownBids, s);
            if (bid == kPass)
            {
                // Views count from 1 and the marker arrays from 0, hence the subtraction here and
                // for the bid values.
                const ComponentRef& marker = passMarkers->at(v - 1);
                marker->get_gameObject()->SetActive(true);
                GameUtil::SetItemVisual(marker->GetComponent<UiItem>(), DealText(texts::kPassImage), System::String::Empty(), false, nullptr);
                // The pass picture is set on every update, the voice line only when the pass is
                // new.
                if (shown != kPass)
                    PlayLine(VoiceName(texts::kPassVoicePrefix, player->Attr5, DealText(texts::kPassLine)));
            }
            else
            {
                const ObjectRef& marker = bidValueMarkers->at(v - 1);
                marker->SetActive(true);
                if (shown != bid)
                {
                    if (Ref<TextLabel> text = marker->GetComponentInChildren<TextLabel>(true); MorvaEngine::Object::op_Implicit(text))
                        text->SetText(System::ToString(bid));
                    // Bids outside tiers 2 and 4 are spoken as a number. The others get a call
                    // effect and a call line instead.
                    if (BidTier() < 2)
                        PlayLine(VoiceName(texts::kPlayVoicePrefix, player->Attr5,
                                           System::String::Concat(DealText(texts::kVoiceSeparator), System::ToString(bid), DealText(texts::kNumberEnd))));
                    else if (bidEffectCount != 0)
                    {
                        // A non-zero count means the first call has been used, so further low bids
                        // take the later effect.
                        bidEffects->at(kLaterCallEffect)->SetActive(true);
                        PlayLine(VoiceName(texts::kPlayVoicePrefix, player->Attr5, DealText(texts::kLaterCallLine)));
                    }
                    else
                    {
                        bidEffects->at(kFirstCallEffect)->SetActive(true);
                        PlayLine(VoiceName(texts::kPlayVoicePrefix, player->Attr5, DealText(texts::kFirstCallLine)));
                        ++bidEffectCount;
                    }
                }
            }
            // Remembering the bid last lets the comparisons above see the old value. Without this
            // line each update would repeat the voice lines.
            shown = bid;
        }
        const int32_t v = SeatToView(record.turnSeat);
        const Ref<TwoDeckTableView> view = get_View108();
        // Only a table with more than three players that isn't a seated one has the view across
        // the table whose state is switched below.
        const bool crossSeatShown = !IsSeatedTable() && playerCount > kThreePlayers;
        // View 1 is the user's own seat, so the bid panel opens only on the user's turn.
        if (v == 1)
        {
            if (crossSeatShown)
                view->seatGroup->SetStateAt(kThirdSeatView, kSeatViewIdle);
            phaseObjects->at(0)->SetActive(false);
            bidPanel->SetActive(true);
            LevelLog::Info(System::String::Concat(DealText(texts::kUserBidsInfo), System::ToString(record.bid)));
            if (MorvaEngine::Object::op_Implicit(view->bidLowerButton))
                view->bidLowerButton->set_interactable(record.bid != 0);
            if (record.bid != 0)
            {
                // Each step the standing bid lies above kMinBid takes one off the total: two steps
                // above leaves 22, or 14 at a seated three-player table.
                const int32_t steps = (playerCount == kThreePlayers && IsSeatedTable() ? kSeatedThreePlayerSteps : kBidSteps) - (record.bid - kMinBid) / kBidStep;
                LevelLog::Info(System::String::Concat(DealText(texts::kBidStepsInfo), System::ToString(steps)));
            }
            ShowBidChoices();
        }
        else if (crossSeatShown)
            view->seatGroup->SetStateAt(kThirdSeatView, kSeatViewWaiting);
        // This runs for whichever seat has the turn, the user's included.
        RequestApi::get_Instance()->SetPlayerValueAtView(PlayerPosition(v), kTurnValue, ViewSeatCount());
    }

    // [SECTION] The bid panel
    void TwoDeckRules::ShowBidChoices()
    {
        const Ref<TwoDeckTableView> view = get_View108();
        // The panel needs its value text and exactly three choice buttons. Otherwise selectedBid
        // and the labels keep their earlier state.
        if (!MorvaEngine::Object::op_Implicit(view->bidValueText) || view->bidChoiceButtons.Get() == nullptr ||
            view->bidChoiceButtons->get_Length() != kBidChoices)
            return;
        const int32_t limit = BySeat(record.bidLimits, record.turnSeat);
        // The opening proposal is the highest choice allowed: one step under the standing bid, or
        // the seat's limit when nobody has bid. RaiseBidChoice therefore does nothing until the
        // choice has been lowered.
        const int32_t proposed = record.bid != 0 ? record.bid - kBidStep : limit;
        view->selectedBid = proposed;
        LevelLog::Error(System::String::Concat(DealText(texts::kProposedBidText), System::ToString(proposed)));
        ShowBidChoice(view);
        if (const Ref<TextLabel> label = As<TextLabel>(openingLimitLabel); MorvaEngine::Object::op_Implicit(label))
        {
            // A limit of 75 shows the label, while 80 hides it.
            const bool shown = limit < kOpeningLimitShownBelow;
            label->get_gameObject()->SetActive(shown);
            if (shown)
                label->SetText(System::String::Format(DealText(texts::kOpeningLimitFormat), Box(limit), DealText(texts::kOpeningLimitEnd)));
        }
        // The buttons run downward from the proposal: the proposal itself, one step less and two
        // steps less.
        for (int32_t i = 0; i < kBidChoices; ++i)
            SetBidButton(view->bidChoiceButtons->at(i), proposed - kBidStep * i);
    }

    void TwoDeckRules::SetBidButton(Ref<TextLabel> label, int32_t value)
    {
        if (!MorvaEngine::Object::op_Implicit(label))
            return;
        const Ref<MorvaEngine::Transform> parent = label->get_transform()->get_parent();
        const Ref<System::String> text = System::ToString(value);
        if (parent.Get() != nullptr)
        {
            // The label's parent is hidden for values of zero or less. If the proposal is two
            // steps, the third button's value is 0 and it disappears.
            parent->get_gameObject()->SetActive(value > 0);
            if (Ref<UiItem> item = parent->GetComponent<UiItem>(); MorvaEngine::Object::op_Implicit(item))
                item->stateText = text;
        }
        label->SetText(text);
    }

    // Picks a hint from two seat values. With a at 1 and c at 0 the first hint shows; raising
    // either value to 2 selects the second.
    void TwoDeckRules::RefreshSeatBonusHint()
    {
        const int32_t m = mySeatValue;
        const int32_t a = BySeat(record.seatValuesA, m);
        const int32_t c = BySeat(record.seatValuesC, m);
        const Ref<Array<ObjectRef>>& hints = get_View108()->bonusHints;
        // Once the seat has bid or passed, or when both values are below 1, both hints are hidden.
        if (BySeat(record.bids, m) != 0 || (a < 1 && c < 1))
        {
            hints->at(0)->SetActive(false);
            hints->at(1)->SetActive(false);
        }
        else if (a <= 1 && c < 2)
            hints->at(0)->SetActive(true);
        else
            hints->at(1)->SetActive(true);
    }
}
