/*
 * Fills the seat panels of a mahjong table from their SeatPlayer models and keeps avatars, marks,
 * bubbles and the room vote marker up to date. SeatInfoList reaches the seats through its owner
 * and pairs view i with seat entry i, so both arrays must share one order. Bind stores the model
 * and the user id before it asks for the avatar, because a picture that arrives later is accepted
 * only for the id still shown. Widget references are tested before use, so a view may lack some of
 * its widgets.
 */
#include "Game/Games/Common/Mahjong/SeatInfoView.h"

#include "Game/Common/GameImage.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using System::String;
    using namespace table_texts;

    namespace seat_info_view
    {
        Ref<String> SeatText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // A label the view does not have is skipped, so the setters below need no test of their
        // own.
        void SetLabel(Ref<MorvaEngine::UI::Text> label, Ref<String> text)
        {
            if (Object::op_Implicit(label))
                label->set_text(text);
        }

        void Enable(Ref<MorvaEngine::Behaviour> behaviour, bool on)
        {
            if (Object::op_Implicit(behaviour))
                behaviour->set_enabled(on);
        }

        // Switches a whole object with its children, where Enable above switches a single
        // component and leaves its object active.
        void Activate(Ref<MorvaEngine::GameObject> object, bool on)
        {
            if (Object::op_Implicit(object))
                object->SetActive(on);
        }

        Ref<String> Number(int32_t value) { return System::ToString(value); }

        // Gives null both without a request API and, through the caller's own test, lets an
        // unknown user be treated the same way.
        Ref<PlayerInfo> FindRecord(int32_t userId)
        {
            Ref<RequestApi> api = RequestApi::get_Instance();
            return api.Get() != nullptr ? api->FindPlayerByUserId(userId) : Ref<PlayerInfo>();
        }

        // Without a resume state the table counts as live, not as playback.
        bool Resuming()
        {
            Ref<ResumeState> resume = ResumeState::get_Instance();
            return resume.Get() != nullptr && resume->isPlayback;
        }
    }
    using namespace seat_info_view;

    // [SECTION] SeatInfoView
    void SeatInfoView::Bind(Ref<SeatPlayer> value)
    {
        // Stored before the empty-seat return, so a view whose seat was emptied does not keep the
        // former player as its model.
        model = value;
        if (value.Get() == nullptr || !value->IsSeated())
        {
            Activate(root, false);
            return;
        }
        if (Object::op_Implicit(root) && !root->get_activeSelf())
            root->SetActive(true);
        // Has to be set before RefreshAvatar, which ignores an id other than shownUserId. The
        // model is needed by then too, since playback looks the picture up by the model's seat.
        shownUserId = value->get_userId();
        RefreshAvatar(shownUserId);
        SetMarkA(value->get_markA());
        SetMarkC(value->get_markC());
        SetMarkB(value->get_markB());
        SetCoinText(value->GetScore());
        SetStatus(value->get_statusFlag());
        SetName(value->get_nickname());
        SetSlotValue(value->get_slotValue());
        SetHandScore(value->get_handScore());
        UpdateRoomMarker(value);
    }

    void SeatInfoView::OnAvatarLoaded(int32_t userId)
    {
        // The cache reports pictures by user id, and the view may have been bound to someone else
        // while one was loading. A view showing user 7 ignores the report for user 5.
        if (userId == shownUserId)
            RefreshAvatar(userId);
    }

    void SeatInfoView::RefreshAvatar(int32_t userId)
    {
        if (userId != shownUserId || !Object::op_Implicit(avatar))
            return;
        // In playback the picture comes from the session by seat number. The branch returns even
        // when the session or model is absent, so playback does not fall through to the player
        // records and the cache.
        if (Resuming())
        {
            Ref<SessionController> session = SessionController::Instance;
            if (Object::op_Implicit(session) && model.Get() != nullptr)
                avatar->set_sprite(As<MorvaEngine::Sprite>(session->AvatarAtSeat(model->get_seat())));
            return;
        }
        Ref<PlayerInfo> record = FindRecord(userId);
        Ref<AvatarCache> cache = AvatarCache::get_Instance();
        // Without a record or a cache the avatar keeps the sprite it already has.
        if (record.Get() == nullptr || cache.Get() == nullptr)
            return;
        avatar->set_sprite(cache->GetPicture(record->UserId, record->AvatarUrl, record->AvatarKind));
    }

    void SeatInfoView::RegisterAvatarCallback()
    {
        Ref<AvatarCache> cache = AvatarCache::get_Instance();
        if (cache.Get() == nullptr)
            return;
        // Made once and kept, so that UnregisterAvatarCallback can hand the cache the same handler
        // that was added here.
        if (avatarHandler.Get() == nullptr)
            avatarHandler = AvatarCache::ReadyHandler::Bind<&SeatInfoView::OnAvatarLoaded>(Ref<SeatInfoView>(this));
        cache->add_PictureReady(avatarHandler);
    }

    void SeatInfoView::UnregisterAvatarCallback()
    {
        Ref<AvatarCache> cache = AvatarCache::get_Instance();
        // A view that never registered has no handler, and there is nothing to remove.
        if (cache.Get() != nullptr && avatarHandler.Get() != nullptr)
            cache->remove_PictureReady(avatarHandler);
    }

    void SeatInfoView::UpdateRoomMarker(Ref<SeatPlayer> value)
    {
        Ref<SessionController> session = SessionController::Instance;
        // While the session reports itself seated the marker is left exactly as it is, neither
        // shown nor hidden. The same holds below for a missing room or an empty seat.
        if (Object::op_Implicit(session) && session->get_IsSeated())
            return;
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        Ref<RoomInfo> room = rooms.Get() != nullptr ? rooms->CurrentRoom : Ref<RoomInfo>();
        if (room.Get() == nullptr || value.Get() == nullptr || !value->IsSeated())
            return;
        const int32_t members = room->CountMembers();
        const int32_t seat = value->get_seat();
        // Votes are stored by member index, not by seat. MemberSeats translates when it covers the
        // seat: with entries 0, 2, 1, 3, seat 2 reads the vote of member 1. Otherwise the seat
        // number itself serves as the index.
        int32_t member = seat;
        if (room->MemberSeats.Get() != nullptr && seat >= 0 && seat < room->MemberSeats->get_Length())
            member = room->MemberSeats->at(seat);
        // The index is range-checked again because it may come from MemberSeats, whose entries
        // need not fit MemberVotes. An index outside the array counts as not voted.
        const bool voted = room->MemberVotes.Get() != nullptr && member >= 0 && member < room->MemberVotes->get_Length() &&
                           room->MemberVotes->at(member) == kVoted;
        // The member count is a half-open range: the low bound still shows the marker, the high
        // bound no longer does. An open vote and this member's own vote are required as well.
        const bool shown = room->VoteOpen && members >= kMarkerMembersLow && members < kMarkerMembersHigh && voted;
        Activate(roomMarker, shown);
        // A hidden marker keeps its old text; the text is rebuilt and logged on each update that
        // shows it.
        if (!shown)
            return;
        Ref<String> text = String::Format(SeatText(kRoomMarkerFormat), Number(members));
        SetLabel(roomText, text);
        MorvaEngine::Debug::Log(text);
    }

    // Coins go through the shortening formatter, while the hand score below is written as a full
    // number.
    void SeatInfoView::SetCoinText(int32_t value)
    {
        SetLabel(coinText, AmountFormat::ToShortText(value));
    }

    void SeatInfoView::SetName(Ref<String> text) { SetLabel(nameText, text); }

    void SeatInfoView::SetSlotValue(int32_t value)
    {
        if (!Object::op_Implicit(slotValueLabel))
            return;
        // Zero has a text of its own without the prefix; any other value, negative ones included,
        // is the prefix followed by the number.
        slotValueLabel->SetText(value == 0 ? SeatText(kSlotZeroText) : String::Concat(SeatText(kSlotPrefix), Number(value)));
    }

    void SeatInfoView::SetHandScore(int32_t value) { SetLabel(handScoreText, Number(value)); }

    void SeatInfoView::ShowBubble(bool show)
    {
        Activate(bubble, show);
        // Showing the bubble also moves the lifted content up, unless that content is marked
        // fixedPosition. Hiding ends here and moves nothing.
        if (!show || !Object::op_Implicit(lifted) || lifted->fixedPosition || !Object::op_Implicit(bubble))
            return;
        Ref<MorvaEngine::RectTransform> area = As<MorvaEngine::RectTransform>(bubble->get_transform());
        if (!Object::op_Implicit(area))
            return;
        Ref<MorvaEngine::Transform> content = lifted->get_transform();
        MorvaEngine::Vector3 at = content->get_localPosition();
        // Only y changes, by the bubble's height: content at y 10 with a bubble 40 high goes to
        // 50.
        content->set_localPosition(MorvaEngine::Vector3(at.x, at.y + area->get_rect().get_height(), at.z));
    }

    void SeatInfoView::PlayHighlight()
    {
        if (Object::op_Implicit(highlight))
            highlight->Play(SeatText(kHighlightState));
    }

    void SeatInfoView::SetDimmer(bool on)
    {
        Enable(dimmer, on);
        // White is the neutral tint, so clearing the dimmer also gives the avatar back its own
        // colours. Switching the dimmer on leaves the tint alone.
        if (!on && Object::op_Implicit(avatar))
            avatar->set_color(MorvaEngine::Color::get_white());
    }

    void SeatInfoView::SetExtraObject(bool on)
    {
        // The dimmer is cleared for both values of on. A view that should be dim must therefore be
        // dimmed after this call, not before.
        SetDimmer(false);
        if (Object::op_Implicit(extraObject))
            extraObject->get_gameObject()->SetActive(on);
    }

    void SeatInfoView::SetExtraIconA(bool on) { Enable(extraIconA, on); }
    void SeatInfoView::SetMarkA(bool on) { Enable(markAIcon, on); }
    void SeatInfoView::SetMarkC(bool on) { Enable(markCIcon, on); }
    void SeatInfoView::SetMarkB(bool on) { Enable(markBIcon, on); }
    void SeatInfoView::SetStatus(bool on) { Activate(statusIcon, on); }
    void SeatInfoView::SetExtraIconB(bool on) { Enable(extraIconB, on); }

    void SeatInfoView::ShowBubbleText(Ref<String> text, float seconds)
    {
        if (!Object::op_Implicit(bubble))
            return;
        // This method does not activate the bubble object itself; it only passes the text and
        // duration to the TipBubble found on it.
        Ref<TipBubble> tip = bubble->GetComponent<TipBubble>();
        if (Object::op_Implicit(tip))
            tip->Show(text, seconds);
    }

    // [SECTION] SeatInfoList
    Ref<SeatInfoView> SeatInfoList::ViewAt(int32_t position)
    {
        // A missing array, a position out of range and an empty slot all give null, so callers can
        // pass an unchecked position and test only the result.
        if (views.Get() == nullptr || position < 0 || position >= views->get_Length())
            return nullptr;
        Ref<SeatInfoView> view = views->at(position);
        // Turns a reference that fails the engine's object test into a plain null, which is why
        // the callers' simple Get() test is enough.
        return Object::op_Implicit(view) ? view : Ref<SeatInfoView>();
    }

    // ResetOffset returns to the position saved here, so it is meaningful only after Awake has
    // run.
    void SeatInfoList::Awake() { restPosition = get_transform()->get_localPosition(); }

    void SeatInfoList::ResetOffset() { get_transform()->set_localPosition(restPosition); }

    Ref<System::Collections::IEnumerator> SeatInfoList::PlayEntry() { co_return; }

    void SeatInfoList::RefreshRoomMarkers()
    {
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        if (rooms.Get() == nullptr || rooms->CurrentRoom.Get() == nullptr || owner.Get() == nullptr)
            return;
        Ref<TileSeatBoard> panels = As<TileSeatBoard>(owner->seatPanels);
        if (panels.Get() == nullptr || panels->seats.Get() == nullptr)
            return;
        // Views past the end of the seat array are skipped here and keep their marker, unlike in
        // BindAll.
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            if (Ref<SeatInfoView> view = ViewAt(i); view.Get() != nullptr && i < panels->seats->get_Length())
                view->UpdateRoomMarker(panels->seats->at(i));
    }

    void SeatInfoList::BindAll()
    {
        Ref<TileSeatBoard> panels = owner.Get() != nullptr ? As<TileSeatBoard>(owner->seatPanels) : Ref<TileSeatBoard>();
        if (panels.Get() == nullptr || panels->seats.Get() == nullptr)
            return;
        // A view without a matching seat is bound to null, which hides it: with four views and
        // three seats, view 3 disappears instead of keeping an earlier player.
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            if (Ref<SeatInfoView> view = ViewAt(i); view.Get() != nullptr)
                view->Bind(i < panels->seats->get_Length() ? panels->seats->at(i) : Ref<SeatPlayer>());
        RefreshRoomMarkers();
    }

    void SeatInfoList::MarkTurnView(int32_t position)
    {
        // Visits all views so that the previous turn mark goes off as the new one comes on; a
        // position such as -1 matches none and clears them all. Through SetExtraObject this also
        // removes each view's dimmer, so DimView has to follow this call.
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            if (Ref<SeatInfoView> view = ViewAt(i); view.Get() != nullptr)
                view->SetExtraObject(i == position);
    }

    void SeatInfoList::DimView(int32_t position)
    {
        // Dims one view and leaves the others as they are, so several can be dim at once until
        // MarkTurnView clears them.
        if (Ref<SeatInfoView> view = ViewAt(position); view.Get() != nullptr)
            view->SetDimmer(true);
    }

    void SeatInfoList::ShowBubbleFrames(bool show)
    {
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            if (Ref<SeatInfoView> view = ViewAt(i); view.Get() != nullptr)
                view->ShowBubble(show);
    }

    void SeatInfoList::ShowBubbleAll(Ref<String> text)
    {
        // Goes by position through ShowBubbleText, which drops the empty slots, so the loop needs
        // no view test.
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            ShowBubbleText(i, text, kBubbleSeconds);
    }

    void SeatInfoList::ShowBubbleText(int32_t position, Ref<String> text, float seconds)
    {
        if (Ref<SeatInfoView> view = ViewAt(position); view.Get() != nullptr)
            view->ShowBubbleText(text, seconds);
    }

    void SeatInfoList::RefreshIndicators()
    {
        if (owner.Get() == nullptr)
            return;
        // The indicator is set on the table, not on the view; the view only decides whether
        // position i takes part.
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            if (ViewAt(i).Get() != nullptr)
                owner->SetSeatIndicator(i, MahjongTable::kIndicatorB, owner->SeatByteF(i));
    }

    void SeatInfoList::MarkDealer(int32_t position)
    {
        // The icon is switched for each view, so a dealer change clears the old one in the same
        // pass. Dimmers and turn marks are not touched.
        for (int32_t i = 0; views.Get() != nullptr && i < views->get_Length(); ++i)
            if (Ref<SeatInfoView> view = ViewAt(i); view.Get() != nullptr)
                view->SetExtraIconA(i == position);
    }
}

QUORAX_REGISTER(game::BubbleLift, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    // Read by ShowBubble: content with this set stays in place when the bubble appears.
    QUORAX_FIELD(fixedPosition);
}

QUORAX_REGISTER(game::SeatInfoView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(root);
    QUORAX_FIELD(lifted);
    QUORAX_FIELD(avatar);
    QUORAX_FIELD(shownUserId);
    QUORAX_FIELD(extraIconA);
    QUORAX_FIELD(markAIcon);
    QUORAX_FIELD(markCIcon);
    QUORAX_FIELD(markBIcon);
    QUORAX_FIELD(slotValueLabel);
    QUORAX_FIELD(nameText);
    QUORAX_FIELD(roomText);
    QUORAX_FIELD(roomMarker);
    QUORAX_FIELD(coinText);
    QUORAX_FIELD(highlight);
    QUORAX_FIELD(statusIcon);
    QUORAX_FIELD(extraIconB);
    QUORAX_FIELD(extraObject);
    QUORAX_FIELD(dimmer);
    QUORAX_FIELD(handScoreText);
    QUORAX_FIELD(bubble);
    QUORAX_FIELD(model);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(OnAvatarLoaded);
    QUORAX_METHOD(RefreshAvatar);
    QUORAX_METHOD(UpdateRoomMarker);
    QUORAX_METHOD(SetSlotValue);
    QUORAX_METHOD(ShowBubble);
    QUORAX_METHOD(SetExtraObject);
}

QUORAX_REGISTER(game::SeatInfoList, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(owner);
    QUORAX_FIELD(views);
    QUORAX_FIELD(restPosition);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(ResetOffset);
    QUORAX_METHOD(PlayEntry);
    QUORAX_METHOD(BindAll);
    QUORAX_METHOD(MarkTurnView);
    QUORAX_METHOD(RefreshIndicators);
}
