#pragma once
// [SECTION] TwoDeckTableView: the view of the two-deck (108-card) table.
//   - Start-up (Awake, then Start): the current rules or new ones registered, the seat group
//     and the seat list, the one-second tick (first after 0.1 s), the 36 hand cards and the
//     scene objects handed to the rules; Start captures the trick slots' and the holders'
//     places, builds the history rows and opens in the top-down camera. Without a server
//     table (the user's attribute of kind 12 at 0 or less, and the user neither ready nor
//     playing at a table seated from the hall) there is no tick, start-up stops
//     after the phrase list, the table kind is 8 and the hand shows random faces 8-13 of
//     suits 1-4.
//   - Hand cards lie 25 apart from depth 3.8 down by 0.1 (the first is made from 3.9); the
//     table's own CardPicker (a child of the view) is made current before they go to it.
//   - Per frame: the seat display, the speaker step, Enter (13) or keypad Enter (271) sends
//     the chat input (5030, then 15 ticks of cooldown), a right click submits the raised
//     cards on the user's turn, a left press may re-show the kitty, a release refreshes the
//     burial or, on a hand card hit through the current picker's camera and layer, the play
//     button (each again on the next frame).
//   - Plays: a seat's holder with a random variant 1-4 (4 only for up to 3 cards); the clip's
//     begin, watch and end steps; the trick row is laid out at the settle moment or at the
//     clip's end (in the top-down camera straight away): 1 card in slot 3, 2 in 3-4, 3 in
//     2-4, ..., 8 in 0-7, 9 or more from 0.
//   - Clicks by action name (39 names, a table built once), then the hand card toggle.
//   - Delayed actions: one coroutine per action, a wait then the action of its kind number.
//   - Card image index: face - 1 + 13 x (suit - 1) for suits 1-4 (face 14 counts as 1), 52
//     the small joker, 53 the big joker, 54 the card back for the empty card and anything
//     else; image names use index + 1.
//   - The table colour: BindRulesObjects applies the saved colour to tableRenderers and makes
//     the view the colour service's listener (a saved colour recolours tableRenderers); the
//     colour click shows colorPanel and hands tableRenderers to colorPicker.
//   - The talk step (SetVariantState, SeatTalkStep): while a seat talks every 10th step
//     shows talk frame (step mod 3) of the seat on its talk material; at step 60 frame 0
//     and the talk ends. A seat without its material changes nothing.
//   - The records: the record panel's list (recordList) shows the rows of the request API's
//     record text (RecordRow JSON), recordEmpty shows instead when there are none.
// Main thread only.

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Action.h"

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class Transform;
    class Component;
    class GameObject;
    class TextMesh;
    class Sprite;
    namespace UI
    {
        class InputField;
        class Selectable;
        class Text;
    }
}

namespace System::Collections
{
    class IEnumerator;
}

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    class ItemList;
    class ListView;
    class RecordRow;
    class TextLabel;
    class UiItem;
}

namespace game::twodeck
{
    class CardCounter;

    // Follows the seat that plays: the view hands it that seat's played-cards holder.
    class ActorFocus : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ActorFocus, "TwoDeck", "ActorFocus", MorvaEngine::ManagedBehaviour)

    public:
        ActorFocus() {}
        Ref<MorvaEngine::Animator> target;
    };
}

namespace game::twodeck
{
    class TwoDeckTableView : public TableViewBase
    {
        QUORAX_CLASS(TwoDeckTableView, "TwoDeck", "TwoDeckTableView", TableViewBase)

    public:
        static constexpr int32_t kSmallJokerImage = 52;
        static constexpr int32_t kBigJokerImage = 53;
        static constexpr int32_t kCardBackImage = 54;

        static constexpr int32_t kPlayVariants = 4;
        static constexpr int32_t kShortPlayVariant = 4;  // only for plays of up to kShortPlayCards
        static constexpr int32_t kShortPlayCards = 3;

        static constexpr int32_t kHandCards = 36;
        static constexpr int32_t kHandCardSpacing = 25;
        static constexpr float kFirstCardDepth = 3.9f;
        static constexpr float kCardDepthReset = 3.5f;

        TwoDeckTableView();
        float DefaultCardDepth() override { return kCardDepthReset; }
        MorvaEngine::Vector3 CardScale() override { return MorvaEngine::Vector3(34.0f, 30.0f, 1.0f); }
        void AllocHandCards();
        // Hands the scene objects to the current rules and the hand cards to the card picker.
        void BindRulesObjects();
        // The repeating one-second tick: the current rules' countdowns, none without a server table.
        void Tick();
        void CreateHandCards();

        // [SECTION] Start-up, tear-down and the router (TwoDeckViewStart.cpp)
        using TextList = System::Collections::Generic::List<StringRef>;
        static constexpr float kFirstTick = 0.1f;
        static constexpr float kTickRate = 1.0f;
        static constexpr int32_t kPlayerAttributeKind = 12;  // no positive value: no server table
        static constexpr int32_t kVoiceSetKind = 5;
        static constexpr int32_t kReadyState = 2;             // the user's player state: ready
        static constexpr int32_t kWaitingState = 1;
        static constexpr int32_t kPlayingState = 4;           // the user's player state while a hand is on
        // A room's table counts its members; a table seated from the hall's level rows has no
        // room record, so it has the rules' player count.
        int32_t SeatCount() override;
        // No server table: the player record's attribute of kind 12 at 0 or less, unless the
        // player sits at a hall table (ready or playing), which that attribute does not mark.
        static bool IsStandalone(int32_t tableAttribute, int32_t playerState);
        static constexpr int32_t kSeatListAssetKind = 3;
        void Awake();
        void Start();
        void OnDestroy();
        void LoadSeatList();
        void OnTableMessage(StringRef text) override;
        void StartRoomTimer();    // the session's 5025 event
        void ShowWaitingMark();   // the seated state changed
        void RunHandEndStep();
        void SetSeatItemAnims(int32_t value);
        void SetSeatItemStates(bool state);
        void ShowSeatPlayers();
        void SetAllSeatStates(int32_t state);
        void ClearSeatStates();
        void ToggleCameraButton(Ref<UiItem> item);
        void MoveToSlidePosition1(ObjectRef object);
        void TweenToGoal();
        void MoveMarker(bool left);
        void CheckRoomQuota();
        // Switches between the top-down and the tilted camera; the declarer marks follow.
        void ToggleCameraMode();
        static inline Ref<TextList> chatLines;  // reset by every Awake

        // [SECTION] Per frame and the play animation (TwoDeckViewPlay.cpp)
        static constexpr int32_t kReturnKey = 13;
        static constexpr int32_t kKeypadEnterKey = 271;
        static constexpr int32_t kLeftButton = 0;
        static constexpr int32_t kRightButton = 1;
        static constexpr int32_t kUiLayerMask = 1 << 5;
        static constexpr int32_t kChatCooldown = 15;  // rules ticks
        static constexpr int32_t kLayoutTicks = 10;
        void Update();
        void RefreshSeatDisplay();
        // The bury button usable with exactly eight raised; on a release at the user's burial
        // and again on the next frame (the picker may raise the card after the view's Update).
        void RefreshBuryButton();
        bool burialRefreshPending = false;
        // The play button likewise: a release on a hand card and the frame after it.
        bool playRefreshPending = false;
        // The camera and layer mask a release on a hand card is looked for with: the current
        // picker's (the scene's hand cards are picked through it), else the root's UI camera on
        // the UI layer; false without a camera.
        bool HandRayCamera(Ref<MorvaEngine::Camera>& camera, int32_t& layerMask);
        static constexpr int32_t kLastLayer = 31;
        // The talk step of the base: SeatTalkStep.
        void SetVariantState(int32_t seat, bool active) override { SeatTalkStep(seat, active); }
        void SeatTalkStep(int32_t seat, bool active);
        static constexpr int32_t kTalkFrameStep = 10;
        static constexpr int32_t kTalkFrames = 3;
        static constexpr int32_t kTalkEnd = 60;
        void BeginPlayAnim1() { BeginPlayAnim(1); }
        void BeginPlayAnim2() { BeginPlayAnim(2); }
        void BeginPlayAnim3() { BeginPlayAnim(3); }
        void BeginPlayAnim4() { BeginPlayAnim(4); }
        void WatchPlayAnim1() { WatchPlayAnim(1); }
        void WatchPlayAnim2() { WatchPlayAnim(2); }
        void WatchPlayAnim3() { WatchPlayAnim(3); }
        void WatchPlayAnim4() { WatchPlayAnim(4); }
        void EndPlayAnim1() { EndPlayAnim(1); }
        void EndPlayAnim2() { EndPlayAnim(2); }
        void EndPlayAnim3() { EndPlayAnim(3); }
        void EndPlayAnim4() {}
        void BeginPlayAnim(int32_t variant);
        void WatchPlayAnim(int32_t variant);
        void EndPlayAnim(int32_t variant);
        // The shown cards into the shown seat's trick row (1 card in slot 3 ... 9 or more from 0).
        void LayOutShownCards();
        static int32_t FirstTrickSlot(int32_t count);
        // The chat send of Enter and of the chat button: false for an empty text.
        bool SendChatInput();
        void AppendChatLine(StringRef text);

        // [SECTION] Clicks (TwoDeckViewClick.cpp)
        void OnClick(Ref<UiItem> item, StringRef data);
        void OnHubClick(Ref<UiItem> item, StringRef text);  // the scene's items, through the game's event hub
        static void LeaveTable();
        static void QueryRecords(int32_t kind);  // 0: 60052 (the user's id), 1: 60053 (and the player id)
        // The record panel's list from the request API's record text; nothing without one.
        void ShowRecords();
        void HideColorPanel();
        // The colour service's listener: a saved colour recolours the table's renderers.
        void OnTableColourChanged(MorvaEngine::Color color);
        // The tricks of this hand, one page per trick: the last one first, -1 when closed.
        void PageHistory(bool back);
        void CloseHistory();
        void SendPhrase(Ref<UiItem> item);

        // [SECTION] Item binding (TwoDeckViewBinding.cpp): by the item's key (its action name),
        // argument 0 the view position or index
        void BindItem(Ref<UiItem> item);
        // A record row's item: its name, short amount or count by the item's key; without a
        // data holder the record list is shown first when it is not yet.
        void BindRecordRow(Ref<UiItem> item);

        // [SECTION] Effects, delayed actions and the hand end (TwoDeckViewEffects.cpp)
        enum DelayKind : int32_t
        {
            kShowOwnSeatItem = 1,
            kHidePhrase = 5,
            kTrickPoints = 6,
            kHideConcede = 7,
            kHideTrickSlots = 8,
            kKittySummary = 9,
            kHandResult = 10,
            kHidePointEffects = 11,
            kHidePairRun = 12,
            kHideSeatPopup = 13,
            kMoveSummary = 14,
            kHideSummary = 99,
        };
        virtual Ref<System::Collections::IEnumerator> DelayedAction(int32_t kind, int32_t argument, float seconds);
        void RunDelayedAction(int32_t kind, int32_t argument);
        void StartDelayed(int32_t kind, int32_t argument, float seconds);
        void ShowOutcomeEffect(int32_t broken, int32_t kind);
        void ShowSeatHint(ObjectRef item);
        void HideSeatHint(ObjectRef item);
        void BeginHandEnd();
        void ShowPointSummary();
        void ComputeKittyPoints();

        using ObjectArray = Ref<Array<Ref<MorvaEngine::GameObject>>>;
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;

        static int32_t CardImageIndex(Card card);
        // Shows or hides the card object; a shown one gets the face of image number - 1
        // (the decimal text of image index + 1).
        static void SetCardFace(StringRef imageNumber, Ref<MorvaEngine::Component> card, bool show);
        virtual void OnHandEnd();
        // The trick slots of row 1-4 back at their start-up places; the angles of rows 2-4 follow
        // the shown seat.
        virtual void PlaceSeatCards(int32_t row);
        virtual void SetNoTrumpMark(int32_t position, bool show);  // view position 0-3
        virtual void ResetTableView();
        // Shows the holder of view position 0-3 with a random play variant; the top-down camera
        // lays the cards straight into the trick area instead.
        virtual void ShowPlay(int32_t position, const CardList& cards);
        // The shown seat's card slots: the shown cards from the first slot on, the rest hidden.
        void ShowSeatCards(bool show);
        void SetSeatVariant(int32_t position, bool second, bool show);
        static int32_t SlotRank(int32_t a, int32_t b);
        virtual void ShowPointEffect(bool second);                // false: 40 above the bid, true: 80
        virtual void ShowPlayEffect(int32_t pairRun, int32_t trumpPlay);  // the run of pairs wins
        virtual void ShowSeatPopup(int32_t position);             // view position 1-4, for 3.2 s
        virtual void ShowBidText();  // the attackers' points on the bid label
        virtual void ShowPointsPopup();
        virtual void ResetSeatItemAnims();
        virtual void SetSeatState(int32_t, int32_t, bool) {}  // view position 1-4, state, on turn
        virtual void ShowOutcome(int32_t code);               // outcome code 97-103; others nothing
        virtual void EndHandState();
        virtual void ShowHandResult();
        // The result panel's bound items (names and amounts by view position) filled from the
        // hand's result as the panel shows.
        void BindResultItems();
        // The own seat's element (seat view 0) gets the state of the negated flag: true for a
        // compact hand row, false for a wide one.
        void ToggleOwnSeatState(bool compact);

        bool topView;  // the top-down camera; false: the tilted one
        int32_t selectedBid;
        Ref<TextLabel> bidValueText;
        Ref<UiItem> bidTierImage;
        Ref<MorvaEngine::Component> recordPanel;
        ObjectArray seatResultObjects;  // per view position 0-3
        Ref<Array<Ref<TextLabel>>> bidChoiceButtons;  // the bid panel's three value labels
        Ref<MorvaEngine::UI::Selectable> bidLowerButton;
        ObjectArray bonusHints;  // two
        Ref<MorvaEngine::GameObject> tweenTarget;
        Ref<MorvaEngine::GameObject> tweenHome;
        Ref<MorvaEngine::GameObject> kittyToggleObject;
        Ref<Array<Ref<MorvaEngine::Animator>>> playedSlots;  // per view position 1-4
        int32_t playAnimHash;
        // Local positions and Euler angles of the trick slots as found at start-up, one row
        // per view position.
        Ref<Array<Ref<Array<MorvaEngine::Vector3>>>> cardLocalPositions;
        Ref<Array<Ref<Array<MorvaEngine::Vector3>>>> cardLocalAngles;
        Ref<Array<Ref<Array<Ref<MorvaEngine::Component>>>>> seatCardObjects;  // per view position 0-3
        Ref<Array<ObjectArray>> seatVariants;  // per view position 0-3, two badges
        // A scene file holds no arrays of arrays: these rows' children, one row per view
        // position, become seatCardObjects, seatVariants and historyCards as the view wakes
        // (rows already set are kept).
        using TransformArray = Ref<Array<Ref<MorvaEngine::Transform>>>;
        TransformArray seatCardRows;
        TransformArray seatVariantRows;
        TransformArray historyRows;
        void TakeSceneRows();
        ObjectArray noTrumpMarks;              // per view position 0-3
        int32_t shownSeat;                     // view position 0-3 of the last play shown
        CardList shownCards;
        int32_t shownCardsCount;
        Ref<MorvaEngine::Transform> handCardParent;
        ObjectArray handCardObjects;
        bool standaloneMode;  // no server table: no rules tick, random hand faces
        // Scene objects the rules drive (BindRulesObjects).
        ObjectRef autoPlayMask;
        ObjectArray revealFrames;
        ComponentArray pointCardItems;
        ComponentRef buryButton;
        ComponentRef concedeButton;
        ComponentRef playButton;
        ComponentRef hintButton;
        ComponentRef trumpSuitItem;
        ComponentArray declarerMarks;
        ObjectRef trumpPanel;
        ObjectRef bidPanel;
        ComponentArray passMarkers;
        ComponentRef tableInfoObject;
        ComponentArray trickSlotRow1;
        ComponentArray trickSlotRow2;
        ComponentArray trickSlotRow3;
        ComponentArray trickSlotRow4;
        ComponentRef kittyPanel;
        ComponentArray kittySlots;
        ComponentRef readyMark;
        ObjectArray phaseObjects;
        ObjectArray bidMarkers;
        ObjectArray bidEffects;
        ObjectRef pointsPopup;
        ComponentRef openingBidLabel;
        ObjectArray extraObjects;

        // Start-up, per frame and clicks.
        ObjectRef chatPanel;
        ComponentRef waitingMark;
        ObjectRef readyMarkUnseated;
        Ref<MorvaEngine::TextMesh> seatNumberMesh;
        Ref<ActorFocus> actorFocus;
        Ref<MorvaEngine::UI::InputField> chatInput;
        Ref<ListView> phraseList;
        Ref<ListView> chatList;
        ObjectRef chatScroll;  // carries the chat list's scroll bar
        ObjectRef slidePanel;
        ObjectRef slideToggleItem;
        Ref<MorvaEngine::Camera> tableCamera;
        Ref<Array<Ref<Array<ComponentRef>>>> historyCards;  // per view position
        Ref<Array<Ref<Array<ComponentRef>>>> historyCardObjects;
        ObjectRef historyPanel;
        ObjectArray historyExtra;
        ObjectRef tableRoot;
        ObjectRef fourthSeatObject;
        ObjectRef trumpPlayEffect;
        Ref<TextLabel> tableValueLabel;
        ObjectRef seatListParent;
        Ref<ItemList> seatItems;
        ObjectRef scorePanel;
        bool playStartFired;
        bool playSettleFired;
        Ref<Array<MorvaEngine::Vector3>> slidePositions;
        ObjectRef tweenGoal;
        ObjectRef pointsPopupText;
        ObjectArray outcomeGroupA;  // three
        ObjectArray outcomeGroupB;  // two
        ObjectRef markerObject;
        ObjectRef concedePanel;
        Ref<Array<MorvaEngine::Vector3>> playAnimPositions;
        Ref<Array<MorvaEngine::Vector3>> playAnimAngles;
        ObjectArray pointEffects;  // 40 and 80 above the bid
        ObjectArray seatPopups;    // per view position
        ObjectRef pairRunEffect;
        ObjectRef scoreToggleItem;
        ObjectRef chatToggleItem;
        ObjectRef slideToggleItem2;
        ObjectRef bidLabel;
        ComponentArray topViewAnchors;
        ComponentArray tiltViewAnchors;
        ObjectRef settingsPanel;
        ComponentRef unseatedPanel;
        Ref<Array<Ref<MorvaEngine::Sprite>>> resultSpritesA;  // lost, won
        Ref<Array<Ref<MorvaEngine::Sprite>>> resultSpritesB;  // won, lost
        ComponentRef bidValueLabel;
        ComponentRef multiplierLabel;
        bool pickLock;
        float pickLockTime;
        ObjectRef summaryPanel;
        ObjectRef summaryText;
        ObjectRef cardCountPanel;
        Ref<CardCounter> cardCounter;
        Ref<ListView> recordList;  // the record panel's list and its empty-list object
        ObjectRef recordEmpty;
        ObjectRef seatNumberText;
        int32_t kittyPoints;
        int32_t kittyFactor;
        int32_t basePoints;
        StringRef clickSoundName;
        float lastRecordQuery;
        float recordQueryInterval;
        bool recordListFilled;

    private:
        Ref<System::Action<>> m_RoomTimerHandler;
        Ref<System::Action<>> m_SeatedHandler;
    };
}
