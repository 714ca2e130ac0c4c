#pragma once
// [SECTION] Game5TableView: the table view of card table game 5 (five seats). It owns the
// table's scene objects, makes the rules object (Game5Rules) when none is current and binds
// the objects into it, runs the rules' tick (0.1 s after Awake, then every second), reads
// clicks, keys and the mouse, and shows what the rules decide.
//   - Hooks of TableViewBase: the table start allocates and creates the 88 hand cards, then
//     binds the rules, before the rules start; the round end shows the result
//     (ShowGameResult), closing the result prepares the next deal (ResetForNextDeal); the
//     play objects go home with the seat views (ResetPlayAnimPositions).
//   - Hand cards (Game5HandCards.cpp): 88 objects at local x 0, 25, ... 2175, scale
//     (38, 33.5, 1), a depth stepping down by 0.1 from 7.5 and restarting at 5.5 below -2.
//     A click raises the card's whole group, fanned out right by the rules' CardSpacing, and
//     lowers a group raised before.
//   - Plays (Game5PlayView.cpp): laid out at once with the quick display or the top camera;
//     else the seat's play animation runs and CheckPlayAnimation, run from Update while a
//     play is shown, lays the cards out at frames 16-18 and ends the play from frame 19 (30
//     frames per unit of normalized time), clearing playText so the end runs once.
//   - Clicks (Game5ViewInput.cpp): the item's key through a 20-key table; chat and phrases
//     leave as table requests (5030); a typed separator is removed from chat, so the text
//     cannot pass for another name part.
//   - The result, the first-player draw, the delayed actions and the information items
//     (Game5ViewResult.cpp).
// From the end of Start until OnDestroy the view is the request API's table view, so the
// router's table messages reach the rules, and the scene's items click through the game's
// event hub (they sit in no panel whose screen is the view).
// A scene file cannot hold arrays of arrays: it gives the played slots and the face-up rows
// flat, seat by seat (playedSlotCells, seatCardCells), and Awake cuts them into the rows when
// the rows are unset. It also gives the rules' own scene objects (finishPictures, seatLabels,
// countdownLabel; the table camera), bound with the rest; the information items under
// infoItemRoots are filled on every tick and when the result shows.
// The engine calls Awake, Start, Update, OnDestroy, OnTick, EndFirstPlayerDraw and the slide
// completions by name through the class's registered methods.
// Main thread only.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class Component;
    class TextMesh;
    namespace UI
    {
        class InputField;
        class Scrollbar;
    }
}

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class CardMesh;
    class ItemList;
    class ListView;
    class VoiceButton;
}

namespace game::cardgame5
{
    class Game5Rules;
    class HandCard;

    // Delayed clean-ups (DelayedAction's kind).
    enum class Game5Delay : int32_t
    {
        ShowItem = 1,
        LookUp = 4,
        HideDelayed = 5,
        HideGrades = 8,
        StopMarker = 9,
        ResetScroll = 99,
    };

    struct Game5ViewNumbers
    {
        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kHandCards = 88;
        static constexpr int32_t kHandStep = 25;
        static constexpr float kInitialDepth = 7.5f;
        static constexpr float kDepthStep = 0.1f;
        static constexpr float kDepthFloor = -2.0f;
        static constexpr float kDepthRestart = 5.5f;
        static constexpr float kLift = 35.0f;
        static constexpr int32_t kStageCode = 3;
        static constexpr float kFirstTick = 0.1f;
        static constexpr float kTickRate = 1.0f;
        static constexpr float kSlotRise = 0.014f;
        static constexpr int32_t kRowColumns = 15;
        static constexpr int32_t kFramesPerUnit = 30;
        static constexpr int32_t kPlayAnimStart = 3;
        static constexpr int32_t kStateSeated = 2, kStateWaiting = 1;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr int32_t kRulesObjects = 8;
        static constexpr int32_t kDrawFlips = 20;
    };

    class Game5TableView : public TableViewBase
    {
        QUORAX_CLASS(Game5TableView, "CardGame5", "Game5TableView", TableViewBase)

    public:
        using N = Game5ViewNumbers;
        using ObjectRow = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using Vectors = Ref<Array<MorvaEngine::Vector3>>;
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        using IteratorRef = Ref<System::Collections::IEnumerator>;

        Game5TableView();

        // [SECTION] Life cycle
        void Awake();
        void Start();
        void Update();
        void OnDestroy();
        void OnTick();
        void LoadTableItems(int32_t n);
        void OnSessionClosed() {}
        void OnHubClick(Ref<UiItem> item, StringRef text);  // the scene's items, through the game's event hub
        void CutSceneRows();
        void RefreshInfoItems();
        // The table start: the pool, then the binding (before the rules start).
        void StartTable();
        void BindRules();
        void RefreshSeats();
        // The router's seams: table messages go to the rules, seat refreshes to RefreshSeats.
        void OnTableMessage(StringRef text) override;
        void RefreshSeat(int32_t seat) override;
        int32_t get_PlayerCount() { return N::kSeats; }
        int32_t get_SeatCount() { return N::kSeats; }
        int32_t SeatCount() override { return N::kSeats; }

        // [SECTION] What the rules call
        virtual void ShowSeatText(int32_t seatIndex, StringRef text);
        void FinishIfItemReady();
        virtual void SetSeatState(int32_t viewPosition, int32_t kind, int32_t variant);
        virtual void CloseResult();  // the finish operation: the next deal
        void OnRoundEnd() override;  // the game is over: the result
        virtual void ShowSeatRecordText(StringRef text);
        void ResetStage() { stageCode = N::kStageCode; }
        void HideExtraPanel();
        void ShowMyInfoItem();
        void TryStartRoomTimer();

        // [SECTION] Hand cards (Game5HandCards.cpp)
        float DefaultCardDepth() override { return N::kDepthRestart; }
        float get_CardDepthReset() { return N::kDepthRestart; }
        MorvaEngine::Vector3 CardScale() override;
        void AllocHandCards();
        void CreateHandCards();
        void CreateHandCard(int32_t a, int32_t b, int32_t c, Ref<MorvaEngine::Transform> parent, int32_t flag, ObjectRef& card, float y);
        void OnHandCardClicked(Ref<HandCard> card);

        // [SECTION] Plays and effects (Game5PlayView.cpp)
        virtual void ShowPlay(int32_t seat, StringRef cardText, StringRef modeText);
        void CheckPlayAnimation();
        void LayoutPlayedCards();
        void ResetPlayAnimPositions();
        void ShowSeatCards(bool show);
        void ShowPlayGrade(int32_t seatNumber, int32_t grade);
        void HideGradeEffects();
        virtual void PlaySeatAnim(int32_t seatNumber, int32_t value);
        void StopSeatAnims();
        void ShowSeatFlags();
        void ClearTableItemAnim();
        void ResetAllAnims();
        static int32_t PlayGrade(int32_t count);  // 0: no grade

        // [SECTION] Input (Game5ViewInput.cpp)
        void OnClick(Ref<UiItem> item, StringRef data);
        void OnConfirmAnswered(int32_t answer, Ref<System::Object> box);
        void OnViewToggleClicked(Ref<UiItem> item);
        void ToggleViewMode();
        void SlidePanelOut(ObjectRef panel);
        void OnSlideInDone(ObjectRef moved);
        void OnSlideOutDone(ObjectRef moved);
        static void LeaveTable();
        static void GoBack() { LeaveTable(); }  // the back action
        void HandleInput();
        void SendChat(Ref<UiItem> toggle);
        // The chat request's text: nickname, separator, the typed text without separators, suffix.
        static StringRef ChatText(StringRef nickname, StringRef typed);
        void SendPhrase(Ref<UiItem> item);

        // [SECTION] Result and timed work (Game5ViewResult.cpp)
        void ShowGameResult();
        // The won or lost banner, once the round's result has made the user's line (the
        // round's end, which shows the result, comes before it).
        virtual void ShowResultBanner(bool lost);
        void SetFirstSeatAnim(int32_t value);  // the user's seat view
        void ResetForNextDeal();
        IteratorRef FirstPlayerDraw(int32_t seat);
        virtual void StartFirstPlayerDraw(int32_t seat);
        void EndFirstPlayerDraw(int32_t seat);
        IteratorRef CountdownLater();
        virtual void StartCountdownLater();
        IteratorRef SendStateLaterRoutine();
        virtual void SendStateLater();  // a pass after one second
        IteratorRef DelayedAction(int32_t kind, int32_t index, float delay);
        void RunDelayedAction(Game5Delay kind, int32_t index);
        static StringRef FormatSigned(int32_t value);
        void OnInfoItemRefresh(Ref<UiItem> item);

        // [SECTION] Scene references (in the scene's order) and state
        ObjectRef chatLogPanel;
        ObjectRef delayHideObject;
        Ref<SettingsMenu> settingsMenu;
        Ref<MorvaEngine::Component> seatedStateObject;
        Ref<MorvaEngine::Component> waitStateObject;
        ObjectRef readyStateObject;
        Ref<MorvaEngine::TextMesh> tableNumberText;
        ObjectRef extraPanel;
        ObjectRef tableMaterialObject;
        Ref<MorvaEngine::Component> animationRelay;
        Ref<MorvaEngine::UI::InputField> chatInput;
        Ref<ListView> phraseList;
        ObjectRef phrasePanel;
        ObjectRef autoPlayOverlay;
        ObjectRef lastToggleItem;
        bool viewMode;
        int32_t playSeat;
        StringRef playText;
        Ref<CardMesh> drawCard;
        Ref<Array<MeshRow>> seatCardRows;
        ObjectRef winBanner, loseBanner;
        Ref<Array<MeshRow>> playedSlotRows;
        ObjectRow resultHideObjects;
        ObjectRow seatAnchors;
        ObjectRow rulesObjects;
        Ref<MorvaEngine::Transform> handCardParent;
        Ref<MorvaEngine::Camera> tableCamera;
        Ref<Array<Ref<MorvaEngine::Animator>>> playAnimObjects;
        Vectors playAnimHome;
        Ref<Array<Vectors>> playedSlotHome, playedSlotAngles;
        ObjectRef resultPanel, resultLabel;
        ObjectRow handCards;
        ObjectRef handCardPrefab;
        ObjectRow seatMarkerObjects;
        Ref<Array<Ref<MorvaEngine::Animator>>> seatMarkerAnimators;
        ObjectRow gradeEffects1, gradeEffects2, gradeEffects3, gradeEffects4;
        Ref<MorvaEngine::UI::Scrollbar> scrollBar;
        Ref<UiItem> chatToggleItem, phraseToggleItem, extraToggleItem;
        ObjectRef extraToggleTarget;
        ObjectRow seatFlags;
        ObjectRow seatAnchorsTop, seatAnchorsTilt, seatInfoAnchors, seatInfoTop, seatInfoTilt;
        Ref<VoiceButton> voiceButton;
        Ref<Array<Ref<UiItem>>> seatTextStacks;  // the seats' message items
        Ref<MorvaEngine::Component> confirmButton;
        ObjectRef tableItemParent;
        Ref<ItemList> tableItems;
        int32_t stageCode;
        MorvaEngine::Vector3 drawCardHome;
        bool earlyStepDone, layoutStepDone;
        int32_t playAnimHash;
        int32_t seatMarkerHash;
        // What a scene file gives in place of the rows above and the rules' own objects.
        MeshRow playedSlotCells, seatCardCells;  // seat by seat, the same count to each seat
        ObjectRow finishPictures;                // by view position - 1
        Ref<Array<Ref<UiItem>>> seatLabels;      // by view position - 1: cards left or a pass
        Ref<UiItem> countdownLabel;
        ObjectRow infoItemRoots;

        static Ref<KeyTable> ClickKeys();
        static Ref<KeyTable> InfoKeys();
        static inline Ref<KeyTable> clickKeys;
        static inline Ref<KeyTable> infoKeys;

    private:
        Ref<Game5Rules> Rules();
        Ref<Array<ObjectRow>> GradeRows();
        Ref<System::Action<>> m_SessionHandler;
        bool m_HubBound = false;
    };
}
