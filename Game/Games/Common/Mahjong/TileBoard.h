#pragma once
// [SECTION] TileBoard: the behaviour that owns every 3D object of a 136-tile table: the four
// seats' tile groups (PieceGroupSet, seven groups each, created on first use of get_Seats),
// the centre displays, the dice, the animated hand and the tile effects. It reads the round
// state from `round`, which is also the table's rules object.
//   - Seats are indexed 0..3 as the table's views show them (0 the user's own, at the
//     bottom). Groups by index: 0 hand, 1 wall, 2 discards, 3 a further row, 4 melds, 5
//     set-aside tiles, 6 the drawn tile.
//   - Wall index w: side (w mod count) div perSide, position w mod perSide, the remainder
//     taken non-negative; count and perSide from SeatUtil. GetWallPiece first adds count to
//     a negative w; GetWallCode and SetWallCode take w as it is (callers wrap it first).
//   - Binding, refreshing and restoring forward to the seats in order 0..3; a missing group
//     (its prefab could not be loaded) is skipped where the board walks every group.
//   - The groups are cloned from one prefab per slot and style at run time
//     (TileBoardBuild.cpp): names are prefix + slot kind + separator + style name (data
//     table 201, column slot + 2, row key style) + suffix. The first build clones, later builds
//     only reset; the own hand and drawn tiles live on their own layer. A board whose scene
//     lays the groups out itself (SeatTileRow) starts built and preloads no prefabs.
// The tints, the centre displays, the tile effect pool, the deal and draw flows, the dice and
// the animated hand have files of their own.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/Common/PieceGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class ParticleSystem;
    class Material;
    class Renderer;
    class Texture;
    namespace UI
    {
        class Text;
    }
}

namespace game
{
    class AnimatorTransformPlayer;
    class MahjongRoundState;
    class MahjongTable;
    class PieceGroupSet;
    class TableScene;
    class CameraRig;

    // A record of the tile effect pool: the effect instance and the piece it sits on (seat -1:
    // free, the instance parked at the effect parent's origin).
    class BoardEffect final : public System::Object
    {
        QUORAX_CLASS(BoardEffect, "", "BoardEffect", System::Object)

    public:
        BoardEffect() { seat = -1; }
        bool InUse() { return seat != -1; }
        void Release();
        void ReleaseIfUsed();
        // Onto the target's world pose; restart plays the effect from its start.
        void Attach(int32_t seatIndex, int32_t groupIndex, int32_t pieceIndex, Ref<PieceView> target, bool restart);

        int32_t slot;
        int32_t seat;
        int32_t group;
        int32_t piece;
        Ref<MorvaEngine::Animator> animator;
    };

    // Ten digit textures, index = digit.
    class DigitSet final : public System::Object
    {
        QUORAX_CLASS(DigitSet, "", "DigitSet", System::Object)

    public:
        DigitSet() {}
        Ref<Array<Ref<MorvaEngine::Texture>>> digits;
    };

    // One seat's parents: the anchor of each slot's group and the seat's root.
    class SeatAnchor final : public System::Object
    {
        QUORAX_CLASS(SeatAnchor, "", "SeatAnchor", System::Object)

    public:
        SeatAnchor() {}
        Ref<Array<Ref<MorvaEngine::Transform>>> slotAnchors;
        Ref<MorvaEngine::Transform> root;
    };

    class TileBoard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TileBoard, "", "TileBoard", MorvaEngine::ManagedBehaviour)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        using GameObjectList = System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>;
        using ObjectList = System::Collections::Generic::List<Ref<System::Object>>;

        static constexpr int32_t kSeatCount = 4;
        enum Group : int32_t
        {
            kHand = 0,
            kWall = 1,
            kDiscards = 2,
            kRow = 3,
            kMelds = 4,
            kSetAside = 5,
            kDrawn = 6,
        };
        static constexpr int32_t kOppositeSeat = 2;
        static constexpr float kOppositeMeldDepth = 1.2f;
        // Refresh arguments the board hands to the groups.
        static constexpr int32_t kRefreshPlain = 0;
        static constexpr int32_t kRefreshWall = 1;
        static constexpr int32_t kRefreshDrawn = 6;
        static constexpr uint8_t kNoHighlight = 255;
        static constexpr int32_t kEffectCount = 8;
        static constexpr int32_t kDieFaces = 6;
        static constexpr int32_t kOwnTileLayer = 11;
        static constexpr int32_t kStyleTable = 201;
        static constexpr int32_t kStyleColumnOffset = 2;  // table 201: a row per style, a column per slot from 2
        static constexpr int32_t kPrefabKind = 3;
        static constexpr float kShiftTime = 0.5f;
        static constexpr int32_t kShiftTileWidths = 2;
        static constexpr float kShiftedTurnDegrees = 10.0f;
        static constexpr float kLaidDownShift = 0.5f;  // the hand's step along the drawn tile's forward
        static constexpr float kMarkerInset = 0.01f;

        TileBoard();

        // [SECTION] Engine hooks
        void Start();
        void Update();
        void OnBoardIdle() {}  // declared by the board's type; nothing calls it

        // [SECTION] Seats and table
        Ref<MahjongTable> get_Table();
        Ref<Array<Ref<PieceGroupSet>>> get_Seats();
        void set_Seats(Ref<Array<Ref<PieceGroupSet>>> value) { seatSets = value; }
        int32_t get_ActorSeat() { return actorSeat; }
        void set_ActorSeat(int32_t position);

        // [SECTION] Binding, refreshing and restoring
        void BindSeatRecords();
        void BindMeldGroups(int32_t seat);  // -1: all four
        void BindSeats();
        void RefreshAll(int32_t argument);
        void RefreshSeat(int32_t argument, int32_t seat);
        void RestoreGroup(int32_t group, int32_t seat);
        void RestoreSeatGroups(int32_t seat);
        void RestoreGroupAllSeats(int32_t group);
        void RestoreAllGroups();
        void ClearAllValues();
        void DestroyAllGroups();
        void ClearHands();
        Ref<PieceView> GetGroupPiece(int32_t seat, int32_t group, int32_t k);
        Ref<PieceView> GetGroupPieceAlt(int32_t seat, int32_t group, int32_t k) { return GetGroupPiece(seat, group, k); }

        // [SECTION] The wall
        Ref<PieceView> GetWallPiece(int32_t w);
        int32_t GetWallCode(int32_t w);
        void SetWallCode(int32_t w, int32_t code);

        // [SECTION] Layout and laying down
        void ApplyLayout(bool alt);
        void SetSeatLaidDown(int32_t seat, bool down);
        void SetSeatLaidDownShifted(int32_t seat, bool down);
        void ShiftHand();

        // [SECTION] Group build (TileBoardBuild.cpp)
        Ref<MorvaEngine::GameObject> LoadSlotPrefab(int32_t style, int32_t slot);
        void LoadSlot(int32_t style, int32_t slot);
        void LoadAllSlots(int32_t style);
        void LoadHandSlot(int32_t style) { LoadSlot(style, kHand); }
        void LoadWallSlot(int32_t style) { LoadSlot(style, kWall); }
        void LoadDiscardSlot(int32_t style) { LoadSlot(style, kDiscards); }
        void LoadRowSlot(int32_t style) { LoadSlot(style, kRow); }
        void LoadMeldSlot(int32_t style) { LoadSlot(style, kMelds); }
        void LoadSetAsideSlot(int32_t style) { LoadSlot(style, kSetAside); }
        void LoadDrawnSlot(int32_t style) { LoadSlot(style, kDrawn); }
        Ref<MorvaEngine::GameObject> CloneUnder(Ref<MorvaEngine::GameObject> prefab, Ref<MorvaEngine::Transform> parent);
        static void SetLayerDeep(Ref<MorvaEngine::Transform> transform, int32_t layer);
        static void EnableCollidersDeep(Ref<MorvaEngine::Transform> transform);
        Routine PreloadSlots(int32_t style);
        Routine BuildFlow();
        void MarkPositivePieces(int32_t seat, int32_t group);
        void ClearSpawned();

        // [SECTION] Deal, draw and wall-break flows (TileBoardFlows.cpp). A seat takes part in
        // a deal only with a seat player; the wall codes are marked taken (kNoTile) only while
        // the seat set's wall flag is on. Wall indexes wrap by the non-negative remainder.
        static constexpr int32_t kDealPasses = 4;
        static constexpr int32_t kDealPassTiles = 4;
        static constexpr int32_t kDealLastTiles = 1;
        static constexpr float kDealGap = 0.05f;
        static constexpr float kSortPause = 0.5f;
        static constexpr float kTipPause = 0.2f;
        static constexpr float kTipDegrees = 90.0f;
        static constexpr float kOtherDrawPause = 0.1f;
        static constexpr float kDrawDrop = 0.5f;
        static constexpr float kDrawDropTime = 0.5f;
        static constexpr int32_t kStackHeight = 2;  // the pointer hops one stack of two tiles
        static constexpr float kBreakHopGap = 0.05f;
        static constexpr float kFlipTime = 0.5f;
        static constexpr float kBreakShowTime = 1.0f;
        static constexpr float kIndicatorLift = 1.0f;
        static constexpr float kIndicatorLiftTime = 0.5f;
        static constexpr float kIndicatorFlipPause = 1.0f;
        static constexpr int32_t kIndicatorCode = 14;  // the round's codes element of the indicator tile
        static constexpr float kWallSink = -0.5f;
        static constexpr float kWallSinkTime = 0.3f;
        static constexpr float kWallRiseTime = 0.2f;
        static constexpr float kWallRiseDelay = 0.5f;
        static constexpr float kWallSlide = 0.5f;
        static constexpr uint8_t kNoTile = 255;
        Routine DealOrDraw(bool draw);
        Routine DealFlow();
        Routine DrawFlow();
        Routine RevealBreak();
        Routine RevealIndicator();
        Routine SinkAndRaiseWalls();
        Ref<Array<Ref<PieceView>>> get_BreakPieces();
        void ClearBreakPieces() { breakPieces = nullptr; }
        // Turns the break pieces face up; the stage argument is the caller's and unused.
        void ShowBreakTiles(int32_t stage);
        void DealTiles(int32_t& position, int32_t pass, int32_t n, int32_t seat);
        static void StandUpPiece(Ref<PieceView> piece);
        void TipHands(float angle);
        static void FlipPiece(Ref<PieceView> piece, float seconds);
        bool WallTracking();          // the seat set's wall flag
        bool SeatHasPlayer(int32_t seat);
        bool HandAnimated();          // the table settings' animated hand switch

        // [SECTION] The dice (TileBoardDice.cpp): every die spins for kSpinTime along its
        // path, then turns to its face; the first die's turn clears diceRolling, and the roll
        // waits for that at most 30 polls of 0.1 s. Values outside 1-6 and values without a
        // die are skipped with an error line.
        static constexpr float kSpinTime = 0.5f;
        static constexpr float kPathExtra = 0.3f;
        static constexpr float kFaceTime = 0.5f;
        static constexpr int32_t kSpinDegrees = 180;
        Routine RollDice(Ref<Array<int32_t>> values, int32_t seat);
        void ClearDiceRolling() { diceRolling = false; }
        void CopyDiceRolling();  // into the wait routines' shared flag

        // [SECTION] The animated hand (TileBoardHand.cpp): ten registered states of handPlayer
        // report their frames to the board, which shows, fills and hides the held tiles and
        // frees the hand. Every flow ends when its tile is hidden or the hand is free, or after
        // 30 polls of 0.1 s with an error line.
        static constexpr int32_t kHandStates = 10;
        static constexpr int32_t kDiscardVariants = 3;
        static constexpr int32_t kTwoPlayerDiscardReference = 3;
        void RegisterHandStates();
        void OnHandStateBegin(int32_t hash) { (void)hash; }
        void OnHandStateEvent(int32_t hash, int32_t frame);
        void OnHandStateEnd(int32_t hash);
        void ShowHandModel(int32_t seat);
        void PlayHand(Ref<System::String> name, int32_t seat);
        void PlayHandAt(Ref<System::String> name, int32_t seat, MorvaEngine::Vector3 offset);
        MorvaEngine::Vector3 OffsetInHand(int32_t seat, int32_t k);
        MorvaEngine::Vector3 OffsetToDrawn(int32_t seat);
        MorvaEngine::Vector3 OffsetToDiscard(int32_t seat, int32_t n);
        MorvaEngine::Vector3 OffsetToWall(int32_t seat);
        Routine ThrowDiceFlow(int32_t seat);
        Routine ReachWallFlow(int32_t seat);
        virtual Routine HeldTileFlow(int32_t seat);
        Routine DrawnTileFlow(int32_t seat);
        Routine ArrangeHandFlow(int32_t seat, int32_t k);
        Routine DiscardHandFlow(int32_t seat);
        Routine SetAsideFlow(int32_t tile, int32_t seat);
        Routine WhileHandBusy();
        void CopyHandBusy();  // into the wait routines' shared flag

        // [SECTION] The tile effect pool (TileBoardEffects.cpp): kEffectCount records made
        // lazily from effectPrefab under effectParent, moved between wild tiles in the
        // discards and melds and onto the latest discard. A full pool logs and marks nothing;
        // a piece marked already is not marked again.
        static constexpr float kEffectWarmUp = 1.0f;
        static constexpr float kPreloadDelay = 5.0f;
        static constexpr float kPreloadGap = 1.0f;
        Routine PreloadEffects();
        Ref<BoardEffect> CreateEffect(int32_t slot);
        void ReleaseEffects();
        void ReleaseStaleEffects();
        Ref<BoardEffect> ClaimEffect(int32_t seat, int32_t group, int32_t piece);
        void MarkWildTiles();
        void MarkDiscardTile(int32_t seat, int32_t k);

        // [SECTION] Centre displays (TileBoardDisplays.cpp). The clock and its ticks run on
        // real time, one step a frame at most, down to 0; the displays 3 to 0 tick audibly
        // unless quiet, and the warning fires once per countdown (a start with new seconds or
        // a LightSeat arms it). Digits are textures set on
        // the digit materials under textureProperty; a clock value a digit set cannot show is
        // logged and left undrawn; a board without a clock or counter digit set draws no digits
        // (its value is kept). The counter shows its value modulo 1000; reaching
        // kTensionCount switches the music to the tension track.
        static constexpr int32_t kKeepClockSeconds = -1;  // StartClock: restart the second only
        static constexpr int32_t kTensionCount = 20;
        void ResetClockTextures();
        void StartClock(int32_t milliseconds, bool quiet);
        void ShowClock(bool on) { SetClockVisible(on); }
        void SetClockVisible(bool on);
        void SetClockActive(bool on);
        void ClockTick();
        void DrawClock(bool quiet);
        void SetCounter(int32_t value);
        void DrawCounter(int32_t value);
        int32_t get_Counter() { return counterValue; }
        void LightSeat(int32_t seat);
        void ResetLights();
        void SetSeatMarkers(int32_t mySeat);
        void SetExtraRenderers(bool on);
        void ShowEffectA();
        void ShowEffectB();
        void HideEffectAWhenDone();
        void HideEffectBWhenDone();
        // The break marker steps one tile width per stack along its side and turns a quarter
        // about its parent's up axis per side: wall index w lies on side w div perSide.
        void SaveBreakMarkerPose();
        void ResetBreakMarker();
        void MoveBreakMarker(int32_t w);
        void TurnBreakMarker(int32_t w);
        Routine PlaceBreakMarker(int32_t w);
        void PointAt(Ref<MorvaEngine::Transform> target);  // null parks it out of sight
        // The acting seat's last discard; none (parked) when the seat has thrown nothing.
        void PointAtLastDiscard();

        // [SECTION] Tints, selection and hand order (TileBoardTints.cpp). Codes compare with a
        // piece's value byte for byte; the wild codes are the first two bytes of `wild`.
        uint8_t get_HighlightCode() { return highlightCode; }
        void SetHighlightCode(int32_t code);  // its low byte; the same code again does nothing
        void ApplyHighlight();
        void TintPieces(Ref<System::Collections::Generic::List<Ref<PieceView>>> pieces);  // up to the first null
        void TintWildSeat(Ref<Array<int8_t>> wild, int32_t seat);
        void TintWild(Ref<Array<int8_t>> wild, bool everySeat);  // every seat with a seat player
        void TintWildForKind(int32_t kind, Ref<Array<int8_t>> wild);
        void TintCodeAndNext(int32_t code);
        void SelectHandTile(Ref<PieceView> piece);  // null lowers every own tile
        static void RaiseSelected(Ref<System::Collections::Generic::List<Ref<PieceView>>> pieces, Ref<PieceView> chosen);
        // Descending codes, the wild codes last (descending too).
        virtual void SortHand(Ref<System::Collections::Generic::List<int8_t>> codes, Ref<Array<int8_t>> wild);
        void RefreshTinted(int32_t kind, Ref<System::Collections::Generic::List<int8_t>> codes, Ref<Array<int8_t>> wild);
        void RefreshSeatTinted(int32_t kind, int32_t seat, Ref<Array<int8_t>> wild);
        void ShuffleOwnHand();
        void SortOwnHand();
        static void SortDescending(Ref<System::Collections::Generic::List<int8_t>> codes);
        static constexpr float kSelectedLift = 0.08f;

        // [SECTION] Fields, in declaration order; references are set on the board's prefab.
        Ref<TableScene> scene;
        Ref<Array<Ref<PieceGroupSet>>> seatSets;
        Ref<Array<MorvaEngine::Vector3>> meldPositions;
        Ref<Array<MorvaEngine::Vector3>> meldPositionsAlt;
        bool handShifted;
        Ref<MahjongRoundState> round;
        Ref<MorvaEngine::GameObject> markerPrefab;
        Ref<GameObjectList> spawned;
        uint8_t dealerTile;
        Ref<MorvaEngine::Material> ownTileMaterial;
        int32_t actorSeat;
        Ref<MorvaEngine::Material> lightNormal;
        Ref<MorvaEngine::Material> lightLit;
        Ref<Array<Ref<MorvaEngine::Renderer>>> directionLights;
        Ref<DigitSet> clockDigits;
        Ref<Array<Ref<MorvaEngine::Material>>> clockMaterials;
        Ref<MorvaEngine::GameObject> clockObject;
        Ref<Array<Ref<MorvaEngine::Renderer>>> clockRenderers;
        float clockTickTime;
        int32_t clockSeconds;
        int32_t claimSeconds;  // the last countdown's length, the claim time limit
        bool clockVisible;
        bool clockWarnArmed;
        Ref<System::Action<>> onClockWarning;
        Ref<Array<Ref<MorvaEngine::Renderer>>> seatMarkers;
        Ref<Array<Ref<MorvaEngine::Material>>> seatMarkerMaterials;
        bool built;
        Ref<Array<Ref<SeatAnchor>>> seatAnchors;
        Ref<Array<Ref<MorvaEngine::GameObject>>> slotPrefabs;
        Ref<Array<Ref<System::String>>> slotKinds;
        Ref<Array<Ref<PieceView>>> breakPieces;
        MorvaEngine::Color highlightColor;
        uint8_t highlightCode;
        MorvaEngine::Color wildColor;
        Ref<MorvaEngine::Transform> pointer;
        Ref<Array<Ref<MorvaEngine::GameObject>>> dice;
        int32_t throwSeat;
        Ref<Array<MorvaEngine::Vector3>> dieFaceEuler;
        bool diceRolling;
        int32_t drawnSeat;
        Ref<ObjectList> wallLifters;
        Ref<MorvaEngine::Animator> effectAnimA;
        Ref<MorvaEngine::Animator> effectAnimB;
        int32_t effectEndA;
        int32_t effectEndB;
        int32_t counterValue;
        Ref<Array<Ref<MorvaEngine::Material>>> counterMaterials;
        Ref<DigitSet> counterDigits;
        Ref<Array<Ref<MorvaEngine::Renderer>>> extraRenderers;
        Ref<System::String> textureProperty;
        Ref<MorvaEngine::Component> breakMarker;
        MorvaEngine::Vector3 breakMarkerRestPosition;
        MorvaEngine::Quaternion breakMarkerRestRotation;
        Ref<MorvaEngine::Transform> effectParent;
        Ref<MorvaEngine::GameObject> effectPrefab;
        Ref<Array<Ref<BoardEffect>>> effects;  // the tile effect pool
        Ref<AnimatorTransformPlayer> handPlayer;  // plays the hand animations
        Ref<PieceView> heldTileA;
        Ref<PieceView> heldTileExtra;
        Ref<PieceView> heldTileB;
        Ref<PieceView> heldTileC;
        Ref<MorvaEngine::Component> asideRigPivot;
        Ref<MorvaEngine::Component> asideRigReference;
        Ref<Array<MorvaEngine::Vector3>> seatRigEuler;
        Ref<Array<Ref<MorvaEngine::Renderer>>> handModels;
        bool handBusy;
        Ref<Array<Ref<MorvaEngine::ParticleSystem>>> throwEffects;  // one per seat
        int32_t restoreSeat;
        // The table's board label and its text (the table shows it while nobody is seated).
        Ref<MorvaEngine::GameObject> label;
        Ref<MorvaEngine::UI::Text> labelText;
        // The table's own renderers, tinted alike when the table's views are set up.
        Ref<Array<Ref<MorvaEngine::Renderer>>> tableRenderers;

    private:
        Ref<PieceGroup> GroupAt(int32_t seat, int32_t group);
        void PlayBoardEffect(const char* name);
    };

    // A board whose held-tile flow reaches kHeldTileReach further.
    class TileBoardVariant final : public TileBoard
    {
        QUORAX_CLASS(TileBoardVariant, "", "TileBoardVariant", TileBoard)

    public:
        TileBoardVariant() {}
        Routine HeldTileFlow(int32_t seat) override;
    };

    // The path a die flies along when it is thrown.
    class DiePath final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DiePath, "", "DiePath", MorvaEngine::ManagedBehaviour)

    public:
        DiePath() {}
        Ref<Array<MorvaEngine::Vector3>> path;
    };

    // The table's scene set: its table, camera rig and board.
    class TableScene : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableScene, "", "TableScene", MorvaEngine::ManagedBehaviour)

    public:
        TableScene() {}
        void Init(Ref<MahjongTable> value) { table = value; }

        Ref<MahjongTable> table;
        Ref<CameraRig> cameraRig;
        Ref<TileBoard> board;
        Ref<MorvaEngine::Camera> camera;
        Ref<Array<MorvaEngine::Color>> colors;  // the table cloth's colours, CycleColor's list
        Ref<MorvaEngine::Material> material;
    };
}
