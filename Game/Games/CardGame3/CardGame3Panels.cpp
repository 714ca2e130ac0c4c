/*
 * Runs the review, trend and auto-bet panels, the player list, and the seat queries and messages
 * behind them. Opening one of the three panels hides the other two. The auto-bet code shares
 * areaBetFlags, autoBetOn and the amount field: area clicks set the flags, StartAutoBet checks the
 * amount and locks the inputs, and StopAutoBet unlocks them. LoadPlayerNames has to fill
 * playerNames before ShowPlayerList shows anything. Seat numbers from MyIndex count from 1, while
 * the seat helpers take indexes from 0, hence the index + 1 and index - 1 conversions.
 */
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include <algorithm>

#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::cardgame3
{
    using System::String;
    using MorvaEngine::Vector3;

    namespace
    {
        // The engine's own conversion to bool decides whether an object is usable; Shown, ShowIf,
        // Tint and SetSprite ask it before touching one.
        bool IsLive(Ref<MorvaEngine::Object> object) { return MorvaEngine::Object::op_Implicit(object); }

        bool Shown(Ref<MorvaEngine::GameObject> panel) { return IsLive(panel) && panel->get_activeSelf(); }

        void ShowIf(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (IsLive(object))
                object->SetActive(visible);
        }

        // An index outside the array gives null instead of a read past its end; callers pass the
        // result to ShowIf or SetSprite, which check it.
        Ref<MorvaEngine::GameObject> At(Ref<Array<Ref<MorvaEngine::GameObject>>> objects, int32_t index)
        {
            return objects.Get() != nullptr && index >= 0 && index < objects->get_Length() ? objects->at(index) : nullptr;
        }

        void Tint(Ref<MorvaEngine::UI::Graphic> graphic, float level)
        {
            if (IsLive(graphic))
                graphic->set_color(MorvaEngine::Color(level, level, level, 1.0f));
        }

        void SetSprite(Ref<MorvaEngine::GameObject> target, StringRef name)
        {
            if (IsLive(target))
                GameUi::SetRendererSprite(target->GetComponent<MorvaEngine::SpriteRenderer>(), name, false, nullptr,
                                          CardGame3Rules::kSpriteKind);
        }

        StringRef Named(const char* prefix, int32_t n) { return String::Concat(Text(prefix), System::ToString(n)); }
    }

    // [SECTION] The three panels
    void CardGame3Rules::ToggleReviewPanel()
    {
        ShowIf(viewRefF, false);
        ShowIf(viewRefG, false);
        if (Shown(viewRefE))
        {
            viewRefE->SetActive(false);
            return;
        }
        ShowIf(viewRefE, true);
        // A review already held is drawn at once. Otherwise it is requested, and entry 1 of
        // viewRefT is shown as a placeholder, which ShowRoundReview hides again when it has cards
        // to draw.
        if (HasRoundReview())
            ShowRoundReview(roundReview);
        else
        {
            RequestRoundReview();
            ShowIf(At(viewRefT, 1), true);
        }
    }

    namespace
    {
        // Closing: scaled up a little, then the view's close animation; opening: shown from
        // the start scale, then the view's open animation to the target scale.
        void TogglePanel(Ref<CardGame3View> view, Ref<MorvaEngine::GameObject> panel, bool fromSmall, Vector3 target)
        {
            if (!IsLive(panel))
                return;
            if (panel->get_activeSelf())
            {
                panel->get_transform()->set_localScale(Vector3(CardGame3Rules::kSelectedScale, CardGame3Rules::kSelectedScale,
                                                               CardGame3Rules::kSelectedScale));
                // The panel is not deactivated here; closing it is handed to the view.
                if (view.Get() != nullptr)
                    view->ClosePanel(panel);
                return;
            }
            panel->SetActive(true);
            if (fromSmall)
                panel->get_transform()->set_localScale(Vector3(CardGame3Rules::kPanelStartScale, CardGame3Rules::kPanelStartScale,
                                                               CardGame3Rules::kPanelStartScale));
            if (view.Get() != nullptr)
                view->OpenPanel(panel, target);
        }
    }

    // Unlike ToggleReviewPanel, this neither draws a review nor requests one.
    void CardGame3Rules::ToggleReviewPanelAnimated()
    {
        ShowIf(viewRefF, false);
        ShowIf(viewRefG, false);
        TogglePanel(get_View(), viewRefE, false, Vector3(1.0f, 1.0f, 1.0f));
    }

    void CardGame3Rules::ToggleTrendPanel()
    {
        ShowIf(viewRefE, false);
        ShowIf(viewRefG, false);
        // The page is chosen before opening, so the panel starts at the page of the current round
        // count; closing leaves pageIndex alone.
        if (!Shown(viewRefF))
            pageIndex = TrendPageFor(State().roundCount);
        TogglePanel(get_View(), viewRefF, true, Vector3(1.0f, 1.0f, 1.0f));
    }

    void CardGame3Rules::ToggleAutoBetPanel()
    {
        ShowIf(viewRefE, false);
        ShowIf(viewRefF, false);
        TogglePanel(get_View(), viewRefG, true, Vector3(kAutoBetPanelScale, kAutoBetPanelScale, 1.0f));
    }

    void CardGame3Rules::ShowRoundReview(const RoundReviewRecord& record)
    {
        // A record without cards changes nothing on screen, while one that starts with
        // kReviewNoneByte switches to the placeholder.
        if (record.cards.Get() == nullptr || record.cards->get_Length() == 0)
            return;
        if (record.cards->at(0) == kReviewNoneByte)
        {
            ShowIf(At(viewRefT, 0), false);
            ShowIf(At(viewRefT, 1), true);
            return;
        }
        ShowIf(At(viewRefT, 1), false);
        // Rows 1..4 are the areas (cards 0..19, types 0..3), row 0 the banker (cards 20..24, type 4).
        for (int32_t row = 0; row < kHandCount; ++row)
        {
            // kHandCount is both the number of rows and the cards in a row, 5 each: row 2 starts
            // at card (2 - 1) * 5 = 5, and row 0 at 4 * 5 = 20.
            const int32_t first = row == 0 ? kAreaCount * kHandCount : (row - 1) * kHandCount;
            // A record that ends early leaves the remaining card sprites as they were.
            for (int32_t k = 0; k < kHandCount && first + k < record.cards->get_Length(); ++k)
                SetSprite(As<MorvaEngine::GameObject>(cardGrid->at(row)->at(k)), Named(texts::kCardSpritePrefix, record.cards->at(first + k)));
            const int32_t type = row == 0 ? kAreaCount : row - 1;
            if (type < record.handTypes->get_Length())
                SetSprite(At(viewRefU, row), Named(texts::kHandTypeSpritePrefix, record.handTypes->at(type)));
        }
        ShowIf(At(viewRefT, 0), true);
    }

    // [SECTION] Auto-bet
    void CardGame3Rules::ToggleAutoBetArea(int32_t area)
    {
        if (area < 1 || area > kAreaCount)
            return;
        // The flag is 0 or 1 and flips with each call; the sprite name takes the area number
        // counted from 1, though the arrays count from 0.
        const bool selected = areaBetFlags->at(area - 1) == 0;
        areaBetFlags->at(area - 1) = selected ? 1 : 0;
        SetSprite(At(viewRefH, area - 1), Named(selected ? texts::kAreaSelectedSprite : texts::kAreaSprite, area));
    }

    namespace
    {
        int32_t SelectedAreas(Ref<Array<int32_t>> flags)
        {
            int32_t n = 0;
            for (int32_t area = 0; area < kAreaCount; ++area)
                n += flags->at(area) > 0 ? 1 : 0;
            return n;
        }
    }

    void CardGame3Rules::StartAutoBet()
    {
        if (autoBetOn || !IsLive(autoBetAmountField))
            return;
        const int32_t n = SelectedAreas(areaBetFlags);
        StringRef text = autoBetAmountField->get_text();
        if (text.Get() == nullptr || text->get_Length() == 0)
            return;
        // A text that is no number reads as 0, which becomes the smallest bet.
        int32_t amount = GameUtil::ParseIntOr(text, 0);
        // Anything below one unit is raised to kBetUnit, and the rest is rounded down to a
        // multiple of it.
        amount = amount < kBetUnit ? kBetUnit : amount / kBetUnit * kBetUnit;
        // The corrected amount goes back into the field before the limits are checked, so the
        // player sees it even when the start is refused.
        autoBetAmountField->set_text(System::ToString(amount));
        if (amount < 1 || amount > kMaxAutoBet || n == 0)
            return;
        // This division relies on the n == 0 exit above. Dividing the limit also avoids the
        // overflow that amount * n could cause. With a limit of 1000 and 3 areas, up to 333 per
        // area passes.
        if (MaxBet() / n < amount)
        {
            ShowIf(timedObjectB, true);
            hideTicksB = kWarningTicks;
            return;
        }
        autoBetAmountField->set_interactable(false);
        if (IsLive(autoBetToggle))
            autoBetToggle->set_interactable(false);
        // The flag is set before AutoBetTick runs, so the first tick already sees auto-bet as on.
        // Without a seat the tick is skipped but auto-bet stays on.
        autoBetOn = true;
        if (MyIndex() > 0)
        {
            if (IsLive(autoBetToggle) && autoBetToggle->get_isOn())
                autoBetRounds = 0;
            AutoBetTick();
        }
        // With the panel open, this toggle takes the closing branch of TogglePanel.
        ToggleAutoBetPanel();
        Tint(viewRefI, kGreyTint);
    }

    void CardGame3Rules::StopAutoBet()
    {
        if (!autoBetOn)
            return;
        autoBetOn = false;
        if (IsLive(autoBetAmountField))
            autoBetAmountField->set_interactable(true);
        if (IsLive(autoBetToggle))
            autoBetToggle->set_interactable(true);
        // GetMyNumber gives -1 without a seat, so the exit code is passed on just for a seat whose
        // auto-play number is positive.
        if (GetMyNumber(kAutoPlayKind) > 0)
            PassExitCode(kAutoPlayExitCode);
        Tint(viewRefI, 1.0f);
    }

    // Rebuilds the auto-bet state from lastFive without going through StartAutoBet, so no limit is
    // checked and no tick is run. The panel is active while its controls are filled in and hidden
    // again at the end.
    void CardGame3Rules::RestoreAutoBet()
    {
        if (GetMyNumber(kAutoPlayKind) == 0)
            return;
        LevelLog::Info(Text(texts::kRestoreAutoBetLog));
        autoBetOn = true;
        ShowIf(viewRefG, true);
        if (IsLive(autoBetToggle))
            autoBetToggle->set_isOn(true);
        int32_t amount = 0;
        for (int32_t area = 0; area < kAreaCount; ++area)
            if (lastFive->at(area) > 0)
            {
                // Areas with a zero bet keep the flag they had, and the last area with a bet
                // supplies the amount: 0, 200, 0, 300 marks areas 2 and 4 and shows 300.
                areaBetFlags->at(area) = 1;
                SetSprite(At(viewRefH, area), Named(texts::kAreaSelectedSprite, area + 1));
                amount = lastFive->at(area);
            }
        if (IsLive(autoBetAmountField))
        {
            autoBetAmountField->set_text(System::ToString(amount));
            autoBetAmountField->set_interactable(false);
        }
        if (IsLive(autoBetToggle))
        {
            // The slot after the four area bets is no bet; it decides whether the toggle is
            // enabled.
            autoBetToggle->set_enabled(lastFive->at(kAreaCount) != 0);
            autoBetToggle->set_interactable(false);
        }
        Tint(viewRefI, kGreyTint);
        ShowIf(viewRefG, false);
    }

    void CardGame3Rules::PrevTrendPage()
    {
        if (pageIndex > 1)
            --pageIndex;
    }

    void CardGame3Rules::NextTrendPage()
    {
        if (pageIndex < kTrendPages)
            ++pageIndex;
    }

    int32_t CardGame3Rules::TrendPageFor(int32_t roundCount)
    {
        // Rounds up, so a full page still counts as one and the next round begins page 2; no
        // rounds at all also gives page 1.
        return roundCount <= 0 ? 1 : (roundCount + kTrendPageRounds - 1) / kTrendPageRounds;
    }

    void CardGame3Rules::RequestRoundReview()
    {
        const int32_t index = MyIndex();
        // Reading the record out of a new array of its layout size starts it from zero bytes; the
        // seat and player id are then filled in.
        RoundReviewRecord request = GameUtil::BytesToStruct<RoundReviewRecord>(Array<uint8_t>::New(records::LayoutOf<RoundReviewRecord>::kSize));
        request.seat = index;
        request.playerId = GetSeatAttribute(index - 1, kPlayerIdKind);
        SendRecordBytes(GameUtil::StructToBytes(request));
    }

    // Splits MaxBet evenly over the selected areas and returns the amount for one area. With no
    // area selected it returns 0 and leaves the field untouched.
    int32_t CardGame3Rules::FillEvenBet()
    {
        int32_t areas = 0;
        for (int32_t area = 0; area < kAreaCount; ++area)
            areas += areaBetFlags->at(area) > 0 ? 1 : 0;
        if (areas == 0)
            return 0;
        int32_t amount = MaxBet() / areas;
        // A share below one unit becomes 0 here, whereas StartAutoBet raises it to kBetUnit. A
        // limit of 1000 over 3 areas gives 333 before rounding down.
        amount = amount < kBetUnit ? 0 : amount / kBetUnit * kBetUnit;
        if (MorvaEngine::Object::op_Implicit(autoBetAmountField))
            autoBetAmountField->set_text(System::ToString(amount));
        return amount;
    }

    void CardGame3Rules::LoadPlayerNames()
    {
        // The server's count is checked against the list's 200 names.
        const int32_t count = std::clamp(nameList.count, 0, kSeatCount);
        // The last of the kPositions seat states is my own; RefreshMyValue writes my score to the
        // same entry.
        StringRef mine = get_SeatStates()->at(kPositions - 1).nickname;
        for (int32_t i = 0; i < count; ++i)
        {
            Bytes name = Array<uint8_t>::New(kNameBytes);
            for (int32_t k = 0; k < kNameBytes; ++k)
                name->at(k) = nameList.names->at(i * kNameBytes + k);
            playerNames->at(i) = DecodeText(name);
            // Moves my own name to the front by swapping it with the first: A, B, me becomes me,
            // B, A. At i = 0 it is already there.
            if (i > 0 && mine.Get() != nullptr && String::op_Equality(playerNames->at(i), mine))
            {
                playerNames->at(i) = playerNames->at(0);
                playerNames->at(0) = mine;
            }
        }
        playerNameCount = count;
    }

    void CardGame3Rules::ShowPlayerList(bool show)
    {
        // Until LoadPlayerNames has stored a positive count, both showing and hiding do nothing.
        if (playerNameCount <= 0)
            return;
        Ref<CardGame3View> view = get_View();
        if (!show)
        {
            if (IsLive(noticeLabel))
                noticeLabel->set_text(Text(texts::kListClosedText));
            if (view.Get() != nullptr)
                view->HidePlayerListPanel();
            return;
        }
        if (IsLive(noticeLabel))
            noticeLabel->set_text(Text(texts::kListOpenText));
        noticeClearTicks = kNoticeTicks;
        Texts shown = Array<StringRef>::New(playerNameCount);
        for (int32_t i = 0; i < playerNameCount; ++i)
        {
            StringRef name = playerNames->at(i);
            // Null names are replaced by empty ones, so the view gets an array without nulls.
            shown->at(i) = name.Get() != nullptr ? name : String::Empty();
        }
        if (view.Get() != nullptr)
        {
            view->FillPlayerList(shown);
            view->ShowPlayerListPanel();
        }
    }

    void CardGame3Rules::SendSeatNotice()
    {
        // Nothing is sent while the stored guard equals the one in the state. Sending does not
        // update seatNoticeGuard here.
        if (seatNoticeGuard == State().noticeGuard)
            return;
        SeatNoticeRecord notice{};
        notice.seat = MyIndex();
        SendRecordBytes(GameUtil::StructToBytes(notice));
    }

    void CardGame3Rules::SendSeatPair()
    {
        // The braces zero the record, so fields other than seat go out as zero.
        SeatPairRecord pair{};
        pair.seat = MyIndex();
        SendRecordBytes(GameUtil::StructToBytes(pair));
    }

    void CardGame3Rules::SendSeatTriple()
    {
        SeatTripleRecord triple{};
        triple.seat = MyIndex();
        SendRecordBytes(GameUtil::StructToBytes(triple));
    }

    bool CardGame3Rules::IsMeBanker()
    {
        SeatRecord* mine = MySeatRecord();
        // The banker is matched by player id, not by seat number, and without a seat record the
        // answer is false.
        return mine != nullptr && State().bankerId == mine->playerId;
    }

    void CardGame3Rules::RequestExit()
    {
        // Between rounds the exit goes through at once; in any other phase the player gets a
        // prompt instead.
        if (State().phase == kBetweenRounds)
            OnExitClicked();
        else
            ShowPrompt(Text(texts::kLeavePrompt));
    }

    void CardGame3Rules::OnExitClicked()
    {
        LevelLog::Warning(Text(texts::kExitLog));
        PassExitCode(GetMyNumber(kStateKind) == kBankerState ? kExitBanker : kExitPlayer);
    }

    // [SECTION] Seat helpers
    bool CardGame3Rules::IsSeatTaken(int32_t index)
    {
        // My own seat counts as taken without a lookup. Another seat needs both a player id and a
        // state number of 0 or more.
        if (index + 1 == MyIndex())
            return true;
        const int32_t id = GetPlayerIdAt(index);
        return id >= 0 && GetPlayerNumber(id, kStateKind) >= 0;
    }

    StringRef CardGame3Rules::GetSeatText(int32_t index, int32_t kind)
    {
        // My own seat uses the cached player id instead of looking it up by index.
        return GetPlayerText(index + 1 == MyIndex() ? CachedPlayerId() : GetPlayerIdAt(index), kind);
    }

    int32_t CardGame3Rules::GetMyNumber(int32_t kind)
    {
        const int32_t index = MyIndex();
        // Without a seat the result is -1, which callers have to tell apart from a real value such
        // as 0.
        return index <= 0 ? -1 : GetSeatAttribute(index - 1, kind);
    }

    void CardGame3Rules::RefreshMyValue(int32_t kind)
    {
        const int32_t value = GetMyNumber(kind);
        // A result of -1 is not stored, so the score shown before stays in place when there is no
        // seat.
        if (kind == kCoinsOfSeat && value != -1)
            get_SeatStates()->at(kPositions - 1).score = value;
    }

    // Shares its sprite prefix with the hand types in ShowRoundReview, so a change to that prefix
    // affects both.
    void CardGame3Rules::SetNumberSprite(Ref<MorvaEngine::GameObject> target, int32_t n) { SetSprite(target, Named(texts::kHandTypeSpritePrefix, n)); }

    // Uses the same default encoding as the first half of EncodeTextBytes, but returns the raw
    // bytes without cutting them at a zero.
    CardGame3Rules::Bytes CardGame3Rules::TextToBytes(StringRef text) { return System::Text::Encoding::get_Default()->GetBytes(text); }
}
