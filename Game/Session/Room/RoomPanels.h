#pragma once
// [SECTION] The room screen's panels.
//   - RoomStatusItem: the round counter (Mode 1) or the member counter (Mode 0) of the room
//     the user is in, with a waiting mark; outside a room, the user's card count. The mode's
//     sprite is read with checked access (a Mode outside ModeSprites raises).
//   - RoomInfoPanel: the room's information panel; so far its tab count (3 for the game types
//     1001 and 1005, else 1).
//   - RoomTimesPanel: the room's times; so far FormatTime (month, day, hour and minute in
//     decimal without padding; the minute 0 unless asked for).
//   - ResultPanel, first cut: the end-of-room result panel; Show activates it and records
//     "ResultPanel.Show(<count>)" (its layouts come with the room panels).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Text;
    class Image;
}

namespace game
{
    class SeatScore;

    class RoomStatusItem : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomStatusItem, "", "RoomStatusItem", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kWatchSeconds = 0.2f;

        RoomStatusItem() {}
        void Show(bool show, int32_t mode);
        void Refresh();  // needs SessionController.Instance
        void ShowCounts();
        void HideWaitingMark();
        void SetPosition(float x, float y);
        void StartWatcher();

        int32_t Mode;
        Ref<MorvaEngine::UI::Text> CountText;
        Ref<MorvaEngine::UI::Text> CardText;
        Ref<MorvaEngine::UI::Text> TotalText;
        Ref<MorvaEngine::GameObject> InRoomGroup;
        Ref<Array<Ref<MorvaEngine::Sprite>>> ModeSprites;
        Ref<MorvaEngine::UI::Image> ModeImage;
        Ref<MorvaEngine::GameObject> WaitingMark;

    private:
        Ref<System::Collections::IEnumerator> Watch();
    };

    class ResultPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ResultPanel, "", "ResultPanel", MorvaEngine::ManagedBehaviour)

    public:
        ResultPanel() {}
        void Show(Ref<Array<Ref<SeatScore>>> scores);
    };

    class RoomInfoPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomInfoPanel, "", "RoomInfoPanel", MorvaEngine::ManagedBehaviour)

    public:
        RoomInfoPanel() {}
        static int32_t TabCount();  // needs SessionController.Instance
    };

    class RoomTimesPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomTimesPanel, "", "RoomTimesPanel", MorvaEngine::ManagedBehaviour)

    public:
        RoomTimesPanel() {}
        static Ref<System::String> FormatTime(System::DateTime time, bool withMinutes);
    };
}
