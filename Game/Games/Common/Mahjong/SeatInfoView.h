#pragma once
// [SECTION] SeatInfoView: the on-screen plate of one seat at a 136-tile table: avatar, nickname,
// score, marker icons, status icon, two number labels, a highlight and a speech-bubble area.
// Bind draws a SeatPlayer; an unseated model (or none) hides the plate and leaves the old
// texts as they are. The avatar comes from the avatar cache, which calls OnAvatarLoaded when
// a picture arrives; only the shown user's picture is taken (the session's seat picture while
// a table resumes). The room marker shows, outside a seated session, while the room's vote
// is open with 2 or 3 members and the model's member (through the room's seat order) has
// voted. Unset references are skipped.
// [SECTION] SeatInfoList: the table's plates, one per screen position (0 = bottom), with the
// operations the table calls on all of them; ResetOffset puts the list back at the local
// position it woke at. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Action.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Animator;
    namespace UI
    {
        class Text;
    }
}

namespace game
{
    class GameImage;
    class MahjongTable;
    class SeatPlayer;
    class TextLabel;

    // The content a shown bubble lifts, unless its position is fixed.
    class BubbleLift : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(BubbleLift, "", "BubbleLift", MorvaEngine::ManagedBehaviour)

    public:
        BubbleLift() {}
        bool fixedPosition;
    };

    class SeatInfoView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatInfoView, "", "SeatInfoView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kNoUser = -1;
        static constexpr int32_t kMarkerMembersLow = 2;   // members shown by the marker: 2..3
        static constexpr int32_t kMarkerMembersHigh = 4;
        static constexpr int32_t kVoted = 1;

        SeatInfoView() { shownUserId = kNoUser; }
        void OnEnable() { RegisterAvatarCallback(); }   // engine message
        void OnDisable() { UnregisterAvatarCallback(); }  // engine message

        void Bind(Ref<SeatPlayer> value);
        void OnAvatarLoaded(int32_t userId);
        void RefreshAvatar(int32_t userId);
        void RegisterAvatarCallback();
        void UnregisterAvatarCallback();
        void UpdateRoomMarker(Ref<SeatPlayer> value);
        void SetCoinText(int32_t value);
        void SetName(Ref<System::String> text);
        void SetSlotValue(int32_t value);
        void SetHandScore(int32_t value);
        void ShowBubble(bool show);
        void PlayHighlight();
        void SetDimmer(bool on);
        void SetExtraObject(bool on);
        void SetExtraIconA(bool on);
        void SetMarkA(bool on);
        void SetMarkC(bool on);
        void SetMarkB(bool on);
        void SetStatus(bool on);
        void SetExtraIconB(bool on);
        // The bubble area's timed text (the bubble sizes itself to the text).
        void ShowBubbleText(Ref<System::String> text, float seconds);

        Ref<MorvaEngine::GameObject> root;
        Ref<BubbleLift> lifted;
        Ref<GameImage> avatar;
        int32_t shownUserId;
        Ref<MorvaEngine::Behaviour> extraIconA;
        Ref<MorvaEngine::Behaviour> markAIcon;
        Ref<MorvaEngine::Behaviour> markCIcon;
        Ref<MorvaEngine::Behaviour> markBIcon;
        Ref<TextLabel> slotValueLabel;
        Ref<MorvaEngine::UI::Text> nameText;
        Ref<MorvaEngine::UI::Text> roomText;
        Ref<MorvaEngine::GameObject> roomMarker;
        Ref<MorvaEngine::UI::Text> coinText;
        Ref<MorvaEngine::Animator> highlight;
        Ref<MorvaEngine::GameObject> statusIcon;
        Ref<MorvaEngine::Behaviour> extraIconB;
        Ref<MorvaEngine::Component> extraObject;
        Ref<MorvaEngine::Behaviour> dimmer;
        Ref<MorvaEngine::UI::Text> handScoreText;
        Ref<MorvaEngine::GameObject> bubble;
        Ref<SeatPlayer> model;

    private:
        Ref<System::Action<int32_t>> avatarHandler;
    };

    class SeatInfoList : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatInfoList, "", "SeatInfoList", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kBubbleSeconds = 2.5f;

        SeatInfoList() {}
        void Awake();  // engine message: the rest position
        void ResetOffset();
        // The plates' entry, which the table waits for before it binds them again; no Part
        // gives the list an entry of its own, so the base ends at once.
        virtual Ref<System::Collections::IEnumerator> PlayEntry();
        void RefreshRoomMarkers();
        void BindAll();
        void MarkTurnView(int32_t position);
        void DimView(int32_t position);
        void ShowBubbleFrames(bool show);
        void ShowBubbleAll(Ref<System::String> text);
        void ShowBubbleText(int32_t position, Ref<System::String> text, float seconds);
        void RefreshIndicators();
        // Extra icon A on at the position, off elsewhere.
        void MarkDealer(int32_t position);

        Ref<MahjongTable> owner;
        Ref<Array<Ref<SeatInfoView>>> views;
        MorvaEngine::Vector3 restPosition;

    private:
        Ref<SeatInfoView> ViewAt(int32_t position);
    };
}
