// The two-deck table view's per-frame update (seat display, chat on Enter, presses and right
// clicks), the chat send and chat lines, and the play animation with the trick layout.
#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Texture.h"

#include <algorithm>
#include <limits>

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Tween.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"
#include "Game/Session/SeatView.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Game/Common/ListView.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        using StringRef = TableViewBase::StringRef;
        using MorvaEngine::Vector3;

        StringRef ViewPlayText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        bool PlayLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        // One play variant's clip: frames per unit of normalized time, the start and settle
        // windows, the end frame and the holder offset per view position (a negative sign is
        // folded into the offset: the begin step adds it, the end step takes it off).
        struct PlayClip
        {
            // Multiplies the animator's normalized time to get a frame number: at 25, a time of
            // 0.58 gives 14.5, which is cut to frame 14. The windows below are counted in these
            // frames, and both of their ends belong to them.
            float framesPerUnit;
            int32_t startFirst, startLast;
            int32_t settleFirst, settleLast;
            int32_t endFrame;
            // Chooses whether the offset is added to the holder's world position or to its local
            // one.
            bool world;
            Vector3 offsets[TwoDeckRules::kSeats];
            // Without this flag EndPlayAnim leaves the holder where it is, as for seat 3 in the
            // third clip.
            bool hasOffset[TwoDeckRules::kSeats];
        };
        // Variants count from 1, so variant v uses row v - 1. Each row needs its windows in rising
        // order with endFrame behind the settle window, because WatchPlayAnim tests them in that
        // order.
        const PlayClip kClips[TwoDeckTableView::kPlayVariants] = {
            { 25, 1, 9, 13, 15, 16, false,
              { Vector3(0.56f, 0, -0.21f), Vector3(-1.21f, 0, -3.15f), Vector3(1.58f, 0, -0.28f), Vector3(1.42f, 0, -1.2633f) },
              { true, true, true, true } },
            { 28, 1, 9, 14, 18, 20, false,
              { Vector3(0.657f, -0.317f, 0.847f), Vector3(-2.43f, 0, -2.7f), Vector3(2.17f, -4.32f, -4.15f), Vector3(2.18f, 0, -0.7133f) },
              { true, true, true, true } },
            { 30, 1, 11, 16, 18, 19, true,
              { Vector3(1.0026f, 0, -0.52f), Vector3(-1.16f, 0, -0.45f), Vector3(1.47f, 0, 0), Vector3(0, 0, 0) },
              { true, true, true, false } },
            { 40, 1, 11, 16, 19, 21, false,
              { Vector3(4.03f, 0, -1.52f), Vector3(-0.4f, 0, 1.6f), Vector3(-3.13f, 0, 2.43f), Vector3(0.4f, 0, -3.77f) },
              { true, true, true, true } },
        };
        constexpr int32_t kTurnedVariant = 2, kTurnedSeat = 2;  // variant 2 also turns seat 2's holder
        const Vector3 kTurnOffset(0.0f, 3.734f, 0.0f);

        constexpr float kTrickRowHeight = 3.7f;
        constexpr float kTrickCardRise = 0.01f;
        // Multiplied by a whole number from -3 to 3, so a card is shifted by at most 0.06 either
        // way.
        constexpr float kTrickJitterStep = 0.02f;
        constexpr int32_t kJitterLow = -3, kJitterEnd = 4;  // -3 .. 3
        constexpr float kTrickSlideTime = 0.2f;
        constexpr float kTrickSlide = 0.2f;
        constexpr int32_t kFullRowCount = 9;  // from this many cards the row starts at slot 0
    }

    // [SECTION] Per frame
    void TwoDeckTableView::SeatTalkStep(int32_t seat, bool active)
    {
        variantFlag = active;
        // Stored one higher than the seat, so that 0 can mean no seat. Update subtracts the one
        // again.
        variantCounter = seat + 1;
        if (!active)
            return;
        Ref<Array<Ref<MorvaEngine::Material>>> materials = get_TalkMaterials();
        if (seat < 0 || seat >= materials->get_Length() || !PlayLive(materials->at(seat)))
            return;
        Ref<MorvaEngine::Material> material = materials->at(seat);
        // Counts the calls that get this far and changes the picture on every kTalkFrameStep-th
        // one. Calls that returned above, for an inactive seat or a missing material, do not
        // advance the counter.
        if (++talkCounter % kTalkFrameStep != 0)
            return;
        Ref<Array<Ref<MorvaEngine::Texture>>> frames = seat < get_TalkFrames()->get_Length() ? get_TalkFrames()->at(seat) : nullptr;
        // A missing frame array or a frame past its end leaves the present texture in place, so a
        // seat with fewer pictures does no harm.
        auto show = [&](int32_t frame) {
            if (frames.Get() != nullptr && frame < frames->get_Length())
                material->set_texture(frames->at(frame));
        };
        show(talkCounter % kTalkFrames);
        // Reached on the stepped calls only, so the talk ends at the first multiple of
        // kTalkFrameStep that is not below kTalkEnd.
        if (talkCounter < kTalkEnd)
            return;
        // Clearing both fields stops Update from driving the seat again, and the zeroed counter
        // lets the next talk start from its beginning. The material returns to its first picture.
        variantCounter = 0;
        variantFlag = false;
        talkCounter = 0;
        show(0);
    }

    // Runs the work that is due on every frame first and leaves early once no left release on the
    // player's own turn is left to handle. Anything that must happen each frame therefore belongs
    // above that return.
    void TwoDeckTableView::Update()
    {
        RefreshSeatDisplay();
        // Keeps a running talk going from frame to frame until SeatTalkStep clears the flag and
        // the counter.
        if (variantFlag && variantCounter >= 1)
            SetVariantState(variantCounter - 1, true);
        if (MorvaEngine::Input::GetKeyDownInt(kReturnKey) || MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey))
            SendChatInput();
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        const TableRecord& record = rules->record;
        const int32_t mySeat = rules->mySeatValue;
        if (MorvaEngine::Input::GetMouseButtonUp(kRightButton) && record.turnSeat == mySeat)
            rules->SubmitRaised();
        // A left press on the kitty shows it again, for the declarer during play and while picking
        // is not locked. The hit object is recognised by its name, so renaming it in the scene
        // breaks this.
        if (MorvaEngine::Input::GetMouseButtonDown(kLeftButton) && !pickLock && record.recordType == TwoDeckRules::kPlay &&
            record.declarerSeat == mySeat && PlayLive(tableCamera))
        {
            MorvaEngine::RaycastHit hit{};
            if (MorvaEngine::Physics::Raycast(tableCamera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition()), hit))
                if (Ref<MorvaEngine::Collider> collider = hit.get_collider(); PlayLive(collider) &&
                                                                             System::String::Equals(collider->get_gameObject()->get_name(), ViewPlayText(texts::kKittyObjectName)))
                    rules->ShowKittyAgain();
        }
        // The picker may take a release after this view in the same frame: the burial button
        // is looked at again on the frame after, so the eighth card's own release counts.
        const bool burialTurn = record.recordType == TwoDeckRules::kBurial && record.turnSeat == mySeat;
        // The flag is read and then cleared at once, so a release gives one extra refresh on the
        // next frame. If the turn has passed by then, the request is dropped and does not linger.
        const bool burialPending = burialRefreshPending;
        burialRefreshPending = false;
        if (burialTurn && burialPending)
            RefreshBuryButton();
        const bool playTurn = record.recordType == TwoDeckRules::kPlay && record.turnSeat == mySeat;
        // The same one-frame repeat for the play button, with a flag of its own so that burial and
        // play do not disturb each other.
        const bool playPending = playRefreshPending;
        playRefreshPending = false;
        if (playTurn && playPending)
            rules->RefreshPlayButton();
        // From here on just the left release on the player's own turn matters.
        if (!MorvaEngine::Input::GetMouseButtonUp(kLeftButton) || record.turnSeat != mySeat)
            return;
        if (record.recordType == TwoDeckRules::kBurial)
        {
            // Looked at now for the case that the picker has already run this frame, and marked
            // for the next frame for the case that it has not.
            RefreshBuryButton();
            burialRefreshPending = true;
            return;
        }
        if (record.recordType != TwoDeckRules::kPlay)
            return;
        Ref<MorvaEngine::Camera> camera;
        int32_t layerMask = 0;
        // Without a live camera there is nothing to cast from, and the release is ignored.
        if (!HandRayCamera(camera, layerMask))
            return;
        MorvaEngine::RaycastHit hit{};
        if (!MorvaEngine::Physics::Raycast(camera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition()), hit,
                                           std::numeric_limits<float>::infinity(), layerMask))
            return;
        Ref<MorvaEngine::Collider> collider = hit.get_collider();
        if (!PlayLive(collider))
            return;
        // The play button is refreshed only if the hit object carries a card. Another object on
        // the hand's layer is reported as an error, and no refresh is set for the next frame.
        if (PlayLive(collider->get_gameObject()->GetComponent<CardItem>()))
        {
            rules->RefreshPlayButton();
            playRefreshPending = true;
        }
        else
            LevelLog::Error(System::String::Concat(ViewPlayText(texts::kNotACardError), collider->get_gameObject()->get_name()));
    }

    // Fills both outputs together, because the camera and the mask have to match. Without a live
    // picker it falls back to the UI camera and the UI layer, and returns false if that camera is
    // missing too.
    bool TwoDeckTableView::HandRayCamera(Ref<MorvaEngine::Camera>& camera, int32_t& layerMask)
    {
        // The hand's cards are hit where the picker that raises them casts: its camera and layer.
        if (Ref<CardPicker> picker = CardPicker::Current; PlayLive(picker) && PlayLive(picker->RayCamera))
        {
            camera = picker->RayCamera;
            // Turns the layer number into a mask with one bit: a masked layer of 5 gives 1 << 5 =
            // 32. The and with kLastLayer limits the shift count.
            layerMask = 1 << (picker->PickLayer & kLastLayer);
            return true;
        }
        Ref<GameRoot> root = GameRoot::get_Instance();
        camera = PlayLive(root) ? root->uiCamera : Ref<MorvaEngine::Camera>();
        layerMask = kUiLayerMask;
        return PlayLive(camera);
    }

    // The button is ready once HasEightRaised reports true. Until then it gets the not-ready flag
    // and state 1, afterwards state 0.
    void TwoDeckTableView::RefreshBuryButton()
    {
        const Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        const bool notReady = !rules->HasEightRaised();
        rules->SetSeatReady(buryButton->get_gameObject(), notReady, notReady ? 1 : 0, true);
    }

    void TwoDeckTableView::RefreshSeatDisplay()
    {
        Ref<PlayerInfo> me = GetMyPlayer();
        // Without a player the state counts as 0, and further down the place and the table value
        // count as -1, so the display still runs through.
        const int32_t state = me.Get() != nullptr ? me->State : 0;
        if (TwoDeckRules::IsSeatedTable())
        {
            if (PlayLive(readyMark))
                readyMark->get_gameObject()->SetActive(state == kReadyState);
        }
        else
        {
            if (!PlayLive(readyMarkUnseated))
                LevelLog::Error(ViewPlayText(texts::kNoReadyMarkError));
            else
                readyMarkUnseated->SetActive(state == kReadyState);
            // This mark is only ever switched off here, as soon as the player is in another state
            // than waiting.
            if (state != kWaitingState && PlayLive(waitingMark))
                waitingMark->get_gameObject()->SetActive(false);
        }
        if (seatGroup.Get() == nullptr)
            return;
        if (me.Get() == nullptr)
            LevelLog::Info(ViewPlayText(texts::kNoPlayerInfo));
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
        {
            seatGroup->ShowPlayer(me.Get() != nullptr ? me->Place : -1, i);
            // The table value belongs to view 0, so the label is dealt with once per frame, right
            // after that view has been shown.
            if (i != 0 || !PlayLive(tableValueLabel))
                continue;
            Ref<SeatView> first = seatGroup->Views->at(0);
            const int32_t value = me.Get() != nullptr ? me->TableValue : -1;
            // Shown if the top view is off, view 0 is missing or has state 0, and the value is not
            // negative. A value of 0 is thus displayed, while the -1 of a missing player hides the
            // label.
            const bool shown = !topView && !(first.Get() != nullptr && first->state != 0) && value >= 0;
            tableValueLabel->get_gameObject()->SetActive(shown);
            if (shown)
                tableValueLabel->SetText(System::ToString(value));
        }
    }

    // [SECTION] Chat
    bool TwoDeckTableView::SendChatInput()
    {
        if (!PlayLive(chatInput))
            return false;
        StringRef text = chatInput->get_text();
        if (System::String::IsNullOrEmpty(text))
            return false;
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        // Sending needs a counter below 1, and a sent message sets it to kChatCooldown. During the
        // cooldown a notice is added to the local chat lines and no request goes out.
        if (rules->chatCooldown < 1)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            StringRef message = System::String::Concat(me.Get() != nullptr ? me->Nickname : StringRef(), ViewPlayText(texts::kChatSeparator), text,
                                                       ViewPlayText(texts::kChatEnd));
            GameUtil::SendTableRequest(message, 0);
            rules->chatCooldown = kChatCooldown;
        }
        else
            AppendChatLine(ViewPlayText(texts::kChatCooldownText));
        // Cleared on both paths, so the next press of Enter does not handle the same text again.
        chatInput->set_text(System::String::Empty());
        // The toggle's text is set to on together with opening the panel, so that the two agree.
        if (PlayLive(chatToggleItem))
            if (Ref<UiItem> toggle = chatToggleItem->GetComponent<UiItem>(); PlayLive(toggle))
                toggle->stateText = ViewPlayText(texts::kOnText);
        if (PlayLive(chatPanel))
            chatPanel->SetActive(true);
        // More cards laid out than the wide layout allows start the layout ticks, now that the
        // chat panel is open.
        if (rules->wideLayoutLimit < rules->laidOutCount)
            rules->layoutTicks = kLayoutTicks;
        return true;
    }

    void TwoDeckTableView::AppendChatLine(StringRef text)
    {
        if (chatLines.Get() == nullptr)
            chatLines = New<TextList>();
        chatLines->Add(text);
        if (PlayLive(chatList))
        {
            // The list view is filled from an array of plain objects, so the whole history is
            // copied for each new line. The cost grows with the number of lines.
            Ref<Array<Ref<System::Object>>> lines = Array<Ref<System::Object>>::New(chatLines->get_Count());
            for (int32_t i = 0; i < chatLines->get_Count(); ++i)
                lines->at(i) = chatLines->get_Item(i);
            ListViewUtil::Fill(chatList, lines, nullptr, 1);
        }
        if (PlayLive(chatScroll))
            if (Ref<MorvaEngine::UI::Scrollbar> bar = chatScroll->GetComponent<MorvaEngine::UI::Scrollbar>(); PlayLive(bar))
                bar->set_value(0.0f);
    }

    // [SECTION] The play animation
    void TwoDeckTableView::BeginPlayAnim(int32_t variant)
    {
        playStartFired = false;
        playSettleFired = false;
        for (int32_t i = 0; i < playedSlots->get_Length() && i < playAnimPositions->get_Length(); ++i)
        {
            Ref<MorvaEngine::Transform> t = playedSlots->at(i)->get_transform();
            t->set_localPosition(playAnimPositions->at(i));
            t->set_localEulerAngles(playAnimAngles->at(i));
        }
        EndPlayAnim(-variant);
    }

    // A negative variant applies the offset (the begin step), a positive one takes it off.
    void TwoDeckTableView::EndPlayAnim(int32_t variant)
    {
        const int32_t k = variant < 0 ? -variant : variant;
        // Variant -1 at seat 0 moves the holder by (0.56, 0, -0.21), and variant 1 moves it back
        // by the same amount. The two cancel out only if shownSeat has not changed in between.
        const float sign = variant < 0 ? 1.0f : -1.0f;
        const int32_t s = shownSeat;
        // Also covers variant 0, for which k is 0 and kClips has no row.
        if (k < 1 || k > kPlayVariants || s < 0 || s >= TwoDeckRules::kSeats || s >= playedSlots->get_Length())
            return;
        const PlayClip& clip = kClips[k - 1];
        if (!clip.hasOffset[s])
            return;
        Ref<MorvaEngine::Transform> t = playedSlots->at(s)->get_transform();
        const Vector3 d = clip.offsets[s] * sign;
        if (clip.world)
            t->set_position(t->get_position() + d);
        else
            t->set_localPosition(t->get_localPosition() + d);
        if (k == kTurnedVariant && s == kTurnedSeat)
            t->set_localEulerAngles(t->get_localEulerAngles() + kTurnOffset * sign);
    }

    // Meant to be polled while the animation plays. For variant 1, frame 5 shows the seat's cards,
    // frame 12 lies between the windows and does nothing, frame 14 lays out the trick, and frame
    // 17 ends the animation.
    void TwoDeckTableView::WatchPlayAnim(int32_t variant)
    {
        if (shownCardsCount == 0 || variant < 1 || variant > kPlayVariants)
            return;
        const PlayClip& clip = kClips[variant - 1];
        Ref<MorvaEngine::Animator> holder = playedSlots->at(shownSeat);
        const int32_t f = (int32_t)(holder->GetCurrentAnimatorStateInfo(0).get_normalizedTime() * clip.framesPerUnit);
        if (f >= clip.startFirst && f <= clip.startLast)
        {
            // Several polls can fall into the same window; the flag makes the step happen once.
            if (!playStartFired)
            {
                playStartFired = true;
                ShowSeatCards(true);
            }
            return;
        }
        if (f >= clip.settleFirst && f <= clip.settleLast)
        {
            if (!playSettleFired)
            {
                playSettleFired = true;
                ShowSeatCards(false);
                LayOutShownCards();
            }
            return;
        }
        if (f < clip.endFrame)
            return;
        holder->SetInteger(playAnimHash, 0);
        holder->get_gameObject()->SetActive(false);
        // With slow frames no poll may have hit the settle window, so the layout is made up for
        // here. Otherwise the played cards would not be laid out at all.
        if (!playSettleFired)
            LayOutShownCards();
    }

    // Centres a short row around the middle slots: 1 or 2 cards start at slot 3, 3 or 4 at slot 2,
    // 5 or 6 at slot 1, and 7 or more at slot 0. Five cards give 4 - 6 / 2 = 1.
    int32_t TwoDeckTableView::FirstTrickSlot(int32_t count)
    {
        if (count >= kFullRowCount)
            return 0;
        if (count == 8)
            return 0;
        if (count <= 2)
            return 3;
        return 4 - (count + 1) / 2;
    }

    void TwoDeckTableView::LayOutShownCards()
    {
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        const int32_t s = shownSeat;
        if (s < 0 || s >= TwoDeckRules::kSeats)
            return;
        const int32_t slots = trickSlotRow1->get_Length();
        // More cards than slots are cut off, so the row is never overrun.
        const int32_t count = std::min(shownCardsCount, slots);
        if (rules->endFlag)
            LevelLog::Error(System::String::Concat(ViewPlayText(texts::kEndFlagError), System::DateTime::get_Now().ToString()));
        const TwoDeckRules::Components& row = rules->trickSlots[s];
        // The whole row goes back to its stored poses first, since jitter, height and slide of the
        // last trick have moved the slots. This also happens when there are no cards to lay out.
        for (int32_t i = 0; i < slots && i < row->get_Length(); ++i)
        {
            Ref<MorvaEngine::Transform> t = row->at(i)->get_transform();
            t->set_localPosition(cardLocalPositions->at(s)->at(i));
            t->set_localEulerAngles(cardLocalAngles->at(s)->at(i));
        }
        if (count < 1)
            return;
        const int32_t first = FirstTrickSlot(count);
        // Seats 1 and 3 get their jitter along x, seats 0 and 2 along z.
        const bool sideways = s == 1 || s == 3;
        const Vector3 slide = s == 0 ? Vector3(0, 0, kTrickSlide) : s == 1 ? Vector3(-kTrickSlide, 0, 0) : s == 2 ? Vector3(0, 0, -kTrickSlide)
                                                                                                     : Vector3(kTrickSlide, 0, 0);
        for (int32_t j = 0; j < count && first + j < row->get_Length(); ++j)
        {
            ComponentRef slot = row->at(first + j);
            // The image name is the index plus one, so index 0 asks for image "1".
            SetCardFace(System::ToString(CardImageIndex(shownCards.cards->at(j)) + 1), slot, true);
            const int32_t n = MorvaEngine::Random::Range(kJitterLow, kJitterEnd);
            Ref<MorvaEngine::Transform> t = slot->get_transform();
            const Vector3 p = t->get_localPosition();
            // Replaces the slot's stored height, and each further card lies 0.01 higher so that it
            // covers the one before: the third card, j = 2, is at 3.72.
            const float y = kTrickRowHeight + kTrickCardRise * (float)j;
            t->set_localPosition(sideways ? Vector3(p.x + kTrickJitterStep * (float)n, y, p.z) : Vector3(p.x, y, p.z + kTrickJitterStep * (float)n));
            // Read after the jitter and height have been set, because the slide's goal is derived
            // from this position. At seat 1 the slide is (-0.2, 0, 0), so the card travels 0.2
            // towards positive x.
            const Vector3 w = t->get_position();
            Tween::MoveToPosition(slot->get_gameObject(), w - slide, kTrickSlideTime);
        }
    }
}
