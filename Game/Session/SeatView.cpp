/*
 * Draws one seat: a base that builds and rebuilds a player's figure, and a derived seat that fills
 * labels, picture, badges and marks from a player record. PlayerSeatView::Show stores the record
 * and hands it to ShowPlayer, which redraws the widgets and ends with UpdateFigure. That call
 * starts the RebuildFigure coroutine when the figure's kind or parts differ from the last accepted
 * request. The flags visible, compact and hideAvatar are shared by these steps, so set them before
 * showing a record. Between coroutine steps, busy keeps a second rebuild from starting.
 */
#include "Game/Session/SeatView.h"

#include "Game/Common/AvatarRequest.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/AvatarCache.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Coroutine.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using StringRef = Ref<System::String>;

    namespace
    {
        // [SECTION] The player record's fields the seat reads
        int32_t FigureKind(const Ref<PlayerInfo>& p) { return p->AvatarKind; }
        // Callers pass 0 to 2, so a record that reaches the figure code needs at least three
        // entries in Slots.
        int32_t FigurePart(const Ref<PlayerInfo>& p, int32_t i) { return p->Slots->at(i); }
        int32_t FirstState(const Ref<PlayerInfo>& p) { return p->Kind; }
        int32_t SecondState(const Ref<PlayerInfo>& p) { return p->State; }
        int32_t NumberField(const Ref<PlayerInfo>& p) { return p->Counter; }
        int32_t MarkCode(const Ref<PlayerInfo>& p) { return p->Marks->at(0); }
        bool FlagField(const Ref<PlayerInfo>& p) { return p->FlagB; }

        // Uses the engine's own conversion to bool instead of a plain null test; the optional
        // scene references here go through it before they are used.
        bool SeatRefLive(const Ref<Object>& o) { return Object::op_Implicit(o); }

        void SetIfLive(const Ref<MorvaEngine::GameObject>& o, bool active)
        {
            if (SeatRefLive(o))
                o->SetActive(active);
        }

        void SetTextIfDifferent(const Ref<MorvaEngine::UI::Text>& label, const StringRef& text)
        {
            // The live test comes first because get_text needs a label; equal text is then left
            // alone, so redrawing an unchanged record does not write to the label.
            if (SeatRefLive(label) && !System::String::op_Equality(label->get_text(), text))
                label->set_text(text);
        }
    }

    // [SECTION] SeatView
    SeatView::SeatView()
        : visible(true), figureTemplate(New<AvatarRequest>()), busy(false), lastPart1(kNoPart), lastPart2(kNoPart), lastPart3(kNoPart),
          lastKind(kNoKind), figureScale(kFigureScale, kFigureScale, kFigureScale), seated(false), hideAvatar(false), compact(false),
          state(0), shownSlot(-1)
    {
    }

    void SeatView::SetVisible(bool value)
    {
        // The flag is kept even when there is no figure behaviour, because ShowPlayer reads it on
        // the next redraw.
        visible = value;
        if (SeatRefLive(figureBehaviour))
            figureBehaviour->set_enabled(value);
    }

    void SeatView::SetAnimInt(int32_t id, int32_t value)
    {
        if (SeatRefLive(animator))
            animator->SetInteger(id, value);
    }

    void SeatView::SetCompact(bool value)
    {
        compact = value;
        SetIfLive(compactLayout, value);
        SetIfLive(fullLayout, !value);
    }

    void SeatView::Show(Ref<PlayerInfo> record, int32_t slot)
    {
        shownRecord = record;
        shownSlot = slot;
        // The base activates the seat whatever the record is; PlayerSeatView's override leaves
        // that to ShowPlayer, which hides the seat for a null record.
        get_gameObject()->SetActive(true);
    }

    void SeatView::UpdateFigure(Ref<PlayerInfo> player)
    {
        // A seat without a figure anchor (a flat seat panel) has nowhere to build one.
        if (busy || player.Get() == nullptr || !SeatRefLive(anchor))
            return;
        // All four values must match to skip the work. If the last request was kind 2 with parts
        // 5, 6, 7 and the record now has 5, 8, 7, part 2 alone starts a rebuild.
        const int32_t kind = FigureKind(player);
        const int32_t part1 = FigurePart(player, 0), part2 = FigurePart(player, 1), part3 = FigurePart(player, 2);
        if (kind == lastKind && part1 == lastPart1 && part2 == lastPart2 && part3 == lastPart3)
            return;
        // Set before the coroutine starts, so no other call can get in between. A call dropped
        // while busy does not reach the last values, so a later call with that record still sees
        // the difference and rebuilds.
        busy = true;
        lastKind = kind;
        lastPart1 = part1;
        lastPart2 = part2;
        lastPart3 = part3;
        BaseFun::StartCoroutine(RebuildFigure(player));
    }

    Ref<System::Collections::IEnumerator> SeatView::RebuildFigure(Ref<PlayerInfo> player)
    {
        // On the first build there is no figure, so this step and its yield are skipped.
        if (figure.Get() != nullptr)
        {
            Object::Destroy(figure);
            // Both references are cleared before the yield, so SetAnimInt skips the destroyed
            // figure's animator while the new one is being assembled.
            figure = nullptr;
            animator = nullptr;
            co_yield Ref<System::Object>();
        }
        // The request carries the inputs to AssembleAvatar and brings the animator and avatar
        // back, so it has to outlive the yield below.
        Ref<AvatarRequest> request = New<AvatarRequest>();
        request->parent = anchor->get_transform();
        request->name = System::ToString(player->UserId);
        request->partId1 = FigurePart(player, 0);
        request->partId2 = FigurePart(player, 1);
        request->partId3 = FigurePart(player, 2);
        request->baseKind = FigureKind(player);
        request->scaleX = figureScale.x;
        request->scaleY = figureScale.y;
        request->scaleZ = figureScale.z;
        request->layer = kFigureLayer;
        co_yield BaseFun::StartCoroutine(GameUtil::AssembleAvatar(request));
        // The results are read only after the assembly coroutine has been waited for.
        animator = request->animator;
        figure = request->avatar;
        // Cleared last: a rebuild that started before figure was stored would not find the old
        // figure to destroy.
        busy = false;
    }

    // [SECTION] PlayerSeatView
    void PlayerSeatView::Show(Ref<PlayerInfo> record, int32_t slot)
    {
        shownRecord = record;
        shownSlot = slot;
        ShowPlayer(record);
    }

    void PlayerSeatView::ShowPlayer(Ref<PlayerInfo> p)
    {
        // Runs before the null check, so an empty seat is switched off and its widgets keep their
        // old content unseen.
        get_gameObject()->SetActive(p.Get() != nullptr);
        if (p.Get() == nullptr)
            return;
        // Only the normal layout depends on visible. With compact false and visible false both
        // layouts are off; with compact true the compact one shows either way.
        SetIfLive(fullLayout, !compact && visible);
        SetIfLive(compactLayout, compact);

        if (SeatRefLive(avatarImage))
        {
            // The picture is requested only when it will be seen, so figure mode and the compact
            // layout cause no cache lookup.
            const bool pictured = !hideAvatar && !compact;
            avatarImage->set_enabled(pictured);
            if (pictured)
                avatarImage->set_sprite(AvatarCache::get_Instance()->GetPicture(p->UserId, p->AvatarUrl, p->AvatarKind));
        }
        SetTextIfDifferent(nameLabel, p->Nickname);
        SetTextIfDifferent(compactNameLabel, p->Nickname);
        const StringRef amount = System::ToString(p->GetDisplayScore());
        SetTextIfDifferent(amountLabel, amount);
        SetTextIfDifferent(compactAmountLabel, amount);

        // The two badges test different fields, Kind against 1 and State against 3, so both, one
        // or neither can be on.
        if (SeatRefLive(badgeOne))
            badgeOne->set_enabled(FirstState(p) == kFirstBadgeState);
        if (SeatRefLive(badgeTwo))
            badgeTwo->set_enabled(SecondState(p) == kSecondBadgeState);

        // A negative number means there is nothing to show: -1 hides both labels, while 0 is shown
        // as "0".
        const int32_t number = NumberField(p);
        for (const Ref<TextLabel>& label : { numberLabel, secondNumberLabel })
        {
            if (!SeatRefLive(label))
                continue;
            if (number >= 0)
                label->SetText(System::ToString(number));
            label->get_gameObject()->SetActive(number >= 0);
        }
        SetIfLive(flagObject, FlagField(p));

        const bool figureShown = hideAvatar && visible;
        if (SeatRefLive(figureBehaviour))
        {
            figureBehaviour->set_enabled(figureShown);
            if (figureShown)
            {
                // Code 1 shows the first mark, code 2 the second, and any other code hides both.
                // The marks are left as they are while the figure is not shown.
                SetIfLive(markOne, MarkCode(p) == kFirstMark);
                SetIfLive(markTwo, MarkCode(p) == kSecondMark);
            }
        }
        // A virtual call, so it runs the override below, which builds a figure only in figure
        // mode.
        UpdateFigure(p);
    }

    void PlayerSeatView::UpdateFigure(Ref<PlayerInfo> player)
    {
        // The explicit SeatView:: is needed; an unqualified call would run this override again
        // without end.
        if (hideAvatar)
            SeatView::UpdateFigure(player);
    }
}

QUORAX_REGISTER(game::SeatView, game::kGameImage)
{
    QUORAX_FIELD(visible);
    QUORAX_FIELD(figureTemplate);
    QUORAX_FIELD(figureBehaviour);
    QUORAX_FIELD(figure);
    QUORAX_FIELD(animator);
    QUORAX_FIELD(anchor);
    QUORAX_FIELD(busy);
    QUORAX_FIELD(lastPart1);
    QUORAX_FIELD(lastPart2);
    QUORAX_FIELD(lastPart3);
    QUORAX_FIELD(lastKind);
    QUORAX_FIELD(figureScale);
    QUORAX_FIELD(seated);
    QUORAX_FIELD(hideAvatar);
    QUORAX_FIELD(compact);
    QUORAX_FIELD(state);
    QUORAX_FIELD(compactLayout);
    QUORAX_FIELD(fullLayout);
    QUORAX_FIELD(shownRecord);
    QUORAX_FIELD(shownSlot);
    QUORAX_FIELD(objects);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Visible);
    QUORAX_METHOD(set_Visible);
    QUORAX_METHOD(SetVisible);
    QUORAX_METHOD(UpdateFigure);
    QUORAX_METHOD(SetAnimInt);
    QUORAX_METHOD(SetSeated);
    QUORAX_METHOD(SetCompact);
    QUORAX_METHOD(SetState);
    QUORAX_METHOD(SetData);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(RebuildFigure);
}

// Lists only what this class declares or overrides; the inherited fields are listed under
// SeatView.
QUORAX_REGISTER(game::PlayerSeatView, game::kGameImage)
{
    QUORAX_FIELD(markOne);
    QUORAX_FIELD(markTwo);
    QUORAX_FIELD(avatarImage);
    QUORAX_FIELD(nameLabel);
    QUORAX_FIELD(compactNameLabel);
    QUORAX_FIELD(amountLabel);
    QUORAX_FIELD(compactAmountLabel);
    QUORAX_FIELD(badgeOne);
    QUORAX_FIELD(badgeTwo);
    QUORAX_FIELD(numberLabel);
    QUORAX_FIELD(secondNumberLabel);
    QUORAX_FIELD(flagObject);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowPlayer);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(UpdateFigure);
}
