#pragma once
// [SECTION] MatchPanel (image "baseUI"): the lobby's panel of timed matches. A match runs in
// slots on given weekdays and times of day; the panel fetches the matches (60032 [-1]), the
// live and last rankings of the selected match (60033 [id, 0] and [id, 1]) and the server
// time (60035) over HTTP, and shows rankings, prizes and the schedule through bound items and
// list views. Clicks and bindings are dispatched by the item's first name part through
// tables built once from MatchTexts.h (name i is action i).
//   - Weekday digits: day of week + 1 (Sunday 1). A slot is open when today's digit is in its
//     weekdays and the time of day, moved to 2000-01-01 without milliseconds, is at or after
//     its start and before its end. All of it runs on the local clock.
//   - Four coroutines resume once a second from Start: the watcher (open and close notices),
//     the countdown to the end of today's open slot, the request scheduler and the popup.
//   - A slot without prize tiers has the no-prize text as its top prize.
// Main thread only; the statics are one per process (ResetForTests puts them back).

#include "Game/Common/ItemPanelBase.h"
#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Component;
    namespace UI
    {
        class Image;
        class Text;
        class Toggle;
    }
}

namespace game
{
    class LinkTextSource;
    class ListView;
    class PackHead;
    class UiItem;

    class RankEntry final : public System::Object
    {
        QUORAX_CLASS(RankEntry, "", "RankEntry", System::Object)

    public:
        RankEntry() : UserId(0), Score(0), Place(0) {}
        RankEntry(int32_t userId, int32_t score, Ref<System::String> nickname, int32_t place)
            : UserId(userId), Score(score), Nickname(nickname), Place(place)
        {
        }
        int32_t UserId;
        int32_t Score;
        Ref<System::String> Nickname;
        int32_t Place;  // set on receipt
    };

    class PrizeTier final : public System::Object
    {
        QUORAX_CLASS(PrizeTier, "", "PrizeTier", System::Object)

    public:
        PrizeTier() : PlaceCount(0), AmountA(0), AmountB(0) {}
        PrizeTier(int32_t placeCount, int32_t amountA, int32_t amountB) : PlaceCount(placeCount), AmountA(amountA), AmountB(amountB) {}
        int32_t PlaceCount;
        int32_t AmountA;
        int32_t AmountB;
    };

    class MatchSlot final : public System::Object
    {
        QUORAX_CLASS(MatchSlot, "", "MatchSlot", System::Object)

    public:
        MatchSlot() {}
        MatchSlot(System::DateTime start, System::DateTime end, Ref<System::String> weekdays, Ref<Array<Ref<PrizeTier>>> tiers)
            : StartTime(start), EndTime(end), Weekdays(weekdays), Tiers(tiers)
        {
        }
        System::DateTime StartTime;  // only the time of day counts
        System::DateTime EndTime;
        Ref<System::String> Weekdays;  // digits 1..7, 1 Sunday
        Ref<Array<Ref<PrizeTier>>> Tiers;
    };

    class MatchInfo final : public System::Object
    {
        QUORAX_CLASS(MatchInfo, "", "MatchInfo", System::Object)

    public:
        MatchInfo() : MatchId(0) {}
        MatchInfo(int32_t matchId, Ref<Array<Ref<MatchSlot>>> slots) : MatchId(matchId), Slots(slots) {}
        int32_t MatchId;
        Ref<Array<Ref<MatchSlot>>> Slots;
    };

    class ServerTimeReply final : public System::Object
    {
        QUORAX_CLASS(ServerTimeReply, "", "ServerTimeReply", System::Object)

    public:
        ServerTimeReply() {}
        explicit ServerTimeReply(System::DateTime now) : Now(now) {}
        System::DateTime Now;
    };

    class PrizeEntry final : public System::Object
    {
        QUORAX_CLASS(PrizeEntry, "", "PrizeEntry", System::Object)

    public:
        PrizeEntry() {}
        PrizeEntry(Ref<System::String> placeText, Ref<System::String> prizeText) : PlaceText(placeText), PrizeText(prizeText) {}
        Ref<System::String> PlaceText;
        Ref<System::String> PrizeText;
    };

    class ScheduleEntry final : public System::Object
    {
        QUORAX_CLASS(ScheduleEntry, "", "ScheduleEntry", System::Object)

    public:
        ScheduleEntry() {}
        ScheduleEntry(Ref<System::String> weekdayText, Ref<System::String> timeText, Ref<System::String> prizeText)
            : WeekdayText(weekdayText), TimeText(timeText), PrizeText(prizeText)
        {
        }
        Ref<System::String> WeekdayText;
        Ref<System::String> TimeText;
        Ref<System::String> PrizeText;
    };

    class ScheduledRequest final : public System::Object
    {
        QUORAX_CLASS(ScheduledRequest, "", "ScheduledRequest", System::Object)

    public:
        ScheduledRequest() : Kind(0), Period(0), Repeat(false), Countdown(0) {}
        ScheduledRequest(int32_t kind, int32_t period, bool repeat, int32_t countdown)
            : Kind(kind), Period(period), Repeat(repeat), Countdown(countdown)
        {
        }
        int32_t Kind;
        int32_t Period;  // in passes of the scheduler
        bool Repeat;
        int32_t Countdown;
    };

    class MatchPanel final : public ItemPanelBase
    {
        QUORAX_CLASS(MatchPanel, "", "MatchPanel", ItemPanelBase)
        QUORAX_CCTOR(MatchPanel)

    public:
        using StringRef = Ref<System::String>;
        using RankArray = Array<Ref<RankEntry>>;
        using MatchList = System::Collections::Generic::List<Ref<MatchInfo>>;
        using PrizeList = System::Collections::Generic::List<Ref<PrizeEntry>>;
        using ScheduleList = System::Collections::Generic::List<Ref<ScheduleEntry>>;
        using RequestList = System::Collections::Generic::List<Ref<ScheduledRequest>>;
        using OpenStateTable = System::Collections::Generic::Dictionary<int32_t, bool>;
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        using Routine = ItemPanelBase::Routine;

        MatchPanel();

        // What the lobby lends the panel, set by the lobby at start-up: the platform's table
        // bound and released events, joined at Start and left at destroy (a null handler is
        // not left). Unset: logged, and the panel hears neither.
        struct LobbyHooks
        {
            void (*listenToTable)(Ref<System::Action<>> bound, Ref<System::Action<>> released);
            void (*stopListening)(Ref<System::Action<>> bound, Ref<System::Action<>> released);
        };
        static inline LobbyHooks lobbyHooks{};  // all null until the lobby registers

        // [SECTION] The lobby's entries
        // The panel from its prefab under the root's UI root, hidden; a prefab that does not load
        // (logged by the loader) leaves it absent.
        static void EnsureCreated();
        static Ref<MatchPanel> get_Instance();
        static void ShowPanel();
        static bool IsFeatureEnabled();
        static void EnsureInitialised();
        void SetMyUserId();
        void SelectMatch(int32_t matchId);
        void ClearSelection() { selectedMatchId = -1; }
        Ref<OpenStateTable> get_OpenStates() { return openStates; }
        void set_OpenStates(Ref<OpenStateTable> value) { openStates = value; }
        Ref<RequestList> get_RequestSchedule() { return requestSchedule; }
        void set_RequestSchedule(Ref<RequestList> value) { requestSchedule = value; }
        int32_t get_ExtraNumber() { return extraNumber; }
        void set_ExtraNumber(int32_t value) { extraNumber = value; }

        // [SECTION] Panel overrides
        void Start();
        void OnDestroy();
        void Show(Ref<Array<Ref<System::Object>>> arguments) override;
        void RefreshAll() override;
        void BindItem(Ref<UiItem> item) override;
        bool OnItemClick(Ref<UiItem> item, Ref<System::Object> data) override;
        void StartRoutine() override { ItemPanelBase::StartRoutine(); }
        // Rebinds the items under the component's object.
        bool RebindUnder(Ref<MorvaEngine::Component> component);

        // [SECTION] Requests and replies
        void SendRequest(int32_t kind);
        void SendRanking(int32_t which);
        void SendMatches();
        void SendServerTime();
        void OnRankAReply(Ref<PackHead> header, StringRef reply);
        void OnRankBReply(Ref<PackHead> header, StringRef reply);
        void OnServerTimeReply(Ref<PackHead> header, StringRef reply);
        void OnMatchesReply(Ref<PackHead> header, StringRef reply);
        static void StoreRankListA(Ref<RankArray> list);
        static void StoreRankListB(Ref<RankArray> list);
        void ResetState();

        // [SECTION] Lists and tabs
        void ShowRankA();
        void ShowRankB();
        void SwitchTab(int32_t k);
        void BuildPrizeList();
        void ShowSchedule();
        bool IsToggleOn(int32_t index);
        void OnLinkClicked(StringRef link);
        static StringRef PlaceText(int32_t first, int32_t count);
        static StringRef PrizeText(int32_t amountA, int32_t amountB);

        // [SECTION] Slots and timing
        static bool IsSlotOpen(Ref<MatchSlot> slot, System::DateTime now);
        static int32_t OpenSlotIndex(Ref<Array<Ref<MatchSlot>>> slots);
        Ref<MatchSlot> FindOpenSlot(int32_t matchId);
        System::DateTime TodayEndTime();
        void FormatSlot(Ref<MatchSlot> slot, StringRef& weekdayText, StringRef& timeText, StringRef& prizeText);
        static StringRef DayName(char16_t digit);
        static StringRef FormatTopPrize(int32_t amountA, int32_t amountB);
        static StringRef MatchName(int32_t matchId, int32_t value);
        static int32_t UserInRankListB();
        void ScheduleRequest(int32_t kind, int32_t period, bool repeat);
        void RegisterRequests();
        void RunSchedulerPass();
        void WatchOnce();
        void CountdownOnce();
        void PopupOnce();
        void OnTableBound();
        void HideInfoPopup();
        void RequestLastRanking();  // run 5 s after a match closed
        int32_t FindMatchIndex(int32_t matchId);
        System::DateTime ServerNow();
        bool IsServerDayListed(StringRef weekdays);
        static StringRef FormatCount(int32_t count, int32_t total);
        static StringRef FormatTriple(int32_t a, int32_t b, int32_t c);
        static char16_t WeekdayDigit(System::DateTime date);
        static System::DateTime TimeOfDay(System::DateTime date);  // on 2000-01-01, no milliseconds

        static void ResetForTests();

        // [SECTION] Instance state
        Ref<MorvaEngine::GameObject> infoPopup;
        Ref<MorvaEngine::UI::Text> statusText;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> tabToggles;
        Ref<Array<Ref<MorvaEngine::GameObject>>> listBMarkers;
        Ref<MorvaEngine::Component> listAExtra;
        Ref<MorvaEngine::Component> listBExtra;
        Ref<ListView> listAView;
        Ref<ListView> listBView;
        Ref<ListView> prizeView;
        Ref<ListView> scheduleView;
        Ref<LinkTextSource> linkSource;
        Ref<Array<Ref<MorvaEngine::GameObject>>> tabs;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> countdownTexts;
        Ref<MorvaEngine::UI::Image> avatarImage;
        int32_t extraNumber;
        Ref<MatchSlot> currentSlot;
        Ref<PrizeList> prizeEntries;
        Ref<ScheduleList> scheduleEntries;
        Ref<OpenStateTable> openStates;
        int32_t selectedMatchId;
        int32_t myUserId;
        System::DateTime serverTime;
        float serverTimeReceivedAt;
        bool serverTimeKnown;
        Ref<System::Action<>> onOpenStateChanged;
        Ref<RequestList> requestSchedule;
        bool infoPopupPending;

        // [SECTION] Statics
        static inline bool featureEnabled;
        static inline Ref<RankArray> rankListA;
        static inline int32_t myRankA = -1;
        static inline int32_t myScoreA;
        static inline Ref<RankArray> rankListB;
        static inline int32_t myRankB = -1;
        static inline int32_t myScoreB;
        static inline Ref<MatchList> matches;
        static inline Ref<MatchPanel> instance;
        static inline Ref<System::String> rankAtlas;
        static inline Ref<System::String> stateAtlas;
        static inline Ref<NameTable> bindNames;
        static inline Ref<NameTable> clickNames;

    private:
        Routine WatcherRoutine();
        Routine CountdownRoutine();
        Routine SchedulerRoutine();
        Routine PopupRoutine();
        bool IsMatchOpen(int32_t matchId, bool& known);
        static int32_t MyId();
        static bool StoreRankList(Ref<RankArray> list, Ref<RankArray>& target, int32_t& rank, int32_t& score);
        static int32_t NameIndex(Ref<UiItem> item, Ref<NameTable>& table, const char* const* names, int32_t count);
        static void FillList(Ref<ListView> view, Ref<Array<Ref<System::Object>>> items);
        Ref<System::Action<>> tableBoundHandler;
        Ref<System::Action<>> tableReleasedHandler;
        Ref<System::Action<StringRef>> linkHandler;
    };
}
