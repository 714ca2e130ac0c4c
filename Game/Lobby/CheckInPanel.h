#pragma once
// [SECTION] CheckInPanel: the lobby's daily check-in panel, opened by the LobbyController
// (its data). It shows the streak as day labels coloured by DailyState's streak, sends the
// check-in request (60018, only when not checked in today) and handles the answer: the first
// reply value v is the streak (0..10; a reward in the second value goes to the reward panel
// and the player's coins), v - 10 above that (no reward), -1 or another negative a notice.
// Two tabs hold lists: the activities (the static activity keys, each with a read mark in the
// shared settings table under the activity item name + its id, the entry's index) and the
// notices (the picture catalogue's entries; a click shows the item's picture 558 wide).
// Clicks and bindings are dispatched by the item's first key part (names in DialogTexts.h);
// clicks answer false unless an input lock is set. An activity item's binding is chosen by
// its second name part (its sub-key). Main thread only.

#include "Game/GameImages.h"
#include "Game/Common/PanelBase.h"

namespace MorvaEngine
{
    class RectTransform;
    namespace UI
    {
        class Image;
        class Text;
        class Toggle;
    }
}

namespace game
{
    class ListView;
    class PictureEntry;
    class PackHead;
    class UiItem;

    class CheckInPanel final : public PanelBase
    {
        QUORAX_CLASS(CheckInPanel, "", "CheckInPanel", PanelBase)
        QUORAX_CCTOR(CheckInPanel)

    public:
        using StringRef = Ref<System::String>;
        using ActionTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        template<class T> using ListOf = System::Collections::Generic::List<T>;
        static constexpr int32_t kCheckInId = 60018;  // game 6, code 18
        static constexpr int32_t kRefusedValue = -1;
        static constexpr int32_t kStreakLimit = 11;
        static constexpr float kPictureWidth = 558.0f;
        static constexpr int32_t kDayValues[7] = { 100, 200, 300, 400, 500, 600, 1000 };

        CheckInPanel() {}
        void Open();
        void RefreshDays();
        void ShowActivities();
        void ShowNotices();
        void ShowDetail(int32_t index);
        void ShowPicture(Ref<PictureEntry> item);
        void RequestCheckIn();
        void OnCheckInReply(Ref<PackHead> reply, Ref<System::String> status);
        bool OnClick(Ref<UiItem> item);
        bool BindItem(Ref<UiItem> item);

        // The activities the panel lists (made at class initialisation).
        static Ref<ListOf<StringRef>> get_ActivityKeys();
        // The read-mark key of an activity and whether it is unread (no value or the unread value).
        static StringRef ActivityKey(int32_t id);
        static bool IsActivityUnread(int32_t id);
        static void ResetForTests();

        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> tabToggles;
        Ref<ListView> activityList;
        Ref<ListView> noticeList;
        Ref<ListOf<Ref<MorvaEngine::GameObject>>> tabPages;
        Ref<ListOf<Ref<MorvaEngine::UI::Text>>> dayLabels;
        Ref<ListOf<Ref<MorvaEngine::GameObject>>> detailPages;
        Ref<MorvaEngine::UI::Image> noticePicture;
        Ref<MorvaEngine::RectTransform> pictureFrame;
        int32_t selectedTab;
        Ref<ListOf<StringRef>> activityKeys;

        static inline Ref<Array<int32_t>> dayTable;  // read by nothing in the client
        static inline Ref<ListOf<StringRef>> activityKeyList;
        static inline Ref<ActionTable> clickActions;
        static inline Ref<ActionTable> bindActions;

    private:
        static void ShowOnly(Ref<ListOf<Ref<MorvaEngine::GameObject>>> pages, int32_t index);
        void MarkActivityRead(Ref<UiItem> item);
        void BindActivity(Ref<UiItem> item, Ref<Array<StringRef>> parts);
    };
}
