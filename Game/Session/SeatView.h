#pragma once
// [SECTION] SeatView: one player's place at a table. The base owns the player's optional 3D
// figure (built from the figure kind and three part ids under the anchor) and its animator,
// and what the seat view group sets on every seat: the seated flag, the hide-avatar (figure
// mode) flag, the compact layout, a per-seat state value and the record shown in a slot.
//   - UpdateFigure rebuilds the figure on the shared coroutine runner only when the kind or
//     a part id changed since the last request; while a rebuild runs (busy) requests are
//     dropped, not queued. The last kind and part ids start at -1 and -2, so the first request
//     always builds. A seat without a live anchor (or no player) builds nothing.
//   - SetAnimInt reaches the figure's animator only while one exists.
// [SECTION] PlayerSeatView: the player record itself in the normal or compact layout:
// nickname, shown amount, avatar picture (outside figure mode and compact layout) or figure,
// badges, number labels, marks and flag object. Unset optional references are skipped; the
// layouts, the figure behaviour and the marks are scene data, skipped as well when missing.
// The player record's fields read are named once, in PlayerSeatView.cpp. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Animator;
    namespace UI
    {
        class Text;
    }
}

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class AvatarRequest;
    class GameImage;
    class PlayerInfo;
    class TextLabel;

    class SeatView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatView, "", "SeatView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kNoKind = -1;
        static constexpr int32_t kNoPart = -2;
        static constexpr float kFigureScale = 10.0f;
        static constexpr int32_t kFigureLayer = 8;

        SeatView();
        // The seat's per-seat state value and its data record; the tables' own seat views
        // show them (the base keeps the state and has no record to show).
        virtual void SetState(int32_t value) { state = value; }
        virtual void SetData(Ref<System::Object> data) { (void)data; }
        bool get_Visible() { return visible; }
        void set_Visible(bool value) { visible = value; }
        virtual void SetVisible(bool value);
        virtual void UpdateFigure(Ref<PlayerInfo> player);
        void SetAnimInt(int32_t id, int32_t value);
        void SetSeated(bool value) { seated = value; }
        // Shows the compact layout or the normal one.
        void SetCompact(bool value);
        // Keeps the record and the slot it is shown in, and shows the seat.
        virtual void Show(Ref<PlayerInfo> record, int32_t slot);
        Ref<System::Collections::IEnumerator> RebuildFigure(Ref<PlayerInfo> player);

        bool visible;
        Ref<AvatarRequest> figureTemplate;
        Ref<MorvaEngine::Behaviour> figureBehaviour;
        Ref<MorvaEngine::GameObject> figure;
        Ref<MorvaEngine::Animator> animator;
        Ref<MorvaEngine::Component> anchor;
        bool busy;
        int32_t lastPart1;
        int32_t lastPart2;
        int32_t lastPart3;
        int32_t lastKind;
        MorvaEngine::Vector3 figureScale;
        bool seated;
        bool hideAvatar;
        bool compact;
        int32_t state;
        Ref<MorvaEngine::GameObject> compactLayout;
        Ref<MorvaEngine::GameObject> fullLayout;
        Ref<PlayerInfo> shownRecord;
        int32_t shownSlot;
        Ref<Array<Ref<MorvaEngine::GameObject>>> objects;  // scene data; the first is the seat's visible object
    };

    class PlayerSeatView : public SeatView
    {
        QUORAX_CLASS(PlayerSeatView, "", "PlayerSeatView", SeatView)

    public:
        static constexpr int32_t kFirstBadgeState = 1;
        static constexpr int32_t kSecondBadgeState = 3;
        static constexpr int32_t kFirstMark = 1;
        static constexpr int32_t kSecondMark = 2;

        PlayerSeatView() {}
        void ShowPlayer(Ref<PlayerInfo> player);
        void Show(Ref<PlayerInfo> record, int32_t slot) override;
        void UpdateFigure(Ref<PlayerInfo> player) override;

        Ref<MorvaEngine::GameObject> markOne;
        Ref<MorvaEngine::GameObject> markTwo;
        Ref<GameImage> avatarImage;
        Ref<MorvaEngine::UI::Text> nameLabel;
        Ref<MorvaEngine::UI::Text> compactNameLabel;
        Ref<MorvaEngine::UI::Text> amountLabel;
        Ref<MorvaEngine::UI::Text> compactAmountLabel;
        Ref<MorvaEngine::Behaviour> badgeOne;
        Ref<MorvaEngine::Behaviour> badgeTwo;
        Ref<TextLabel> numberLabel;
        Ref<TextLabel> secondNumberLabel;
        Ref<MorvaEngine::GameObject> flagObject;
    };
}
