#pragma once
// [SECTION] ChipGameView: the table view of the chip-betting game's variant A, its scene
// objects. Per-position arrays are indexed view position - 1 (0 the own seat).
//   - The hand-over references (the rules object's scene references, same names) are copied
//     into the rules object when the view binds; chipPool is the rules' own.
//   - seatItemGrid and seatCountdownDigits are [5, 2] grids kept flat: row r, column c at
//     r * 2 + c; the countdown's column 0 is the units digit, 1 the tens digit.
//   - From the start to teardown the router's table messages and coded texts go to the rules
//     object (HandleMessage, OnTextMessage).
//   - What the rules ask of the view: RestartRepeating (cancel, then start the named repeating
//     call again), ClearSeatGridCell (cell [4, 3] of the base's seat grid), PlayAvatarAnim (5
//     or 6 calm, 7 or 8 excited, on the own seat view's animator), PlayResultPulse (the pulse
//     objects scaled 1.5, 2, 1.5 and 1 at 0.5, 0.55, 2.05 and 2.1 s, the scores applied at
//     2.05 s), AddChatLine and OnIndexedCall (no effect in this variant).
// First cut: the life cycle, the clicks, the chat keys and the bindings are the table view's
// own issue; this declares the view's fields and what the rules call.
// Main thread only.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Camera;
    class Component;
    class Renderer;
    class TextMesh;
    namespace UI
    {
        class Button;
        class Image;
    }
}

namespace game
{
    class CardMesh;
    class ListComponent;
    class UiItem;
    class VoiceButton;
}

namespace game::chipgame
{
    class ChipGameRules;

    class ChipGameView : public TableViewBase
    {
        QUORAX_CLASS(ChipGameView, "", "ChipGameView", TableViewBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using ImageRef = Ref<MorvaEngine::UI::Image>;
        using ImageArray = Ref<Array<ImageRef>>;
        using ButtonRef = Ref<MorvaEngine::UI::Button>;
        using TextMeshRef = Ref<MorvaEngine::TextMesh>;
        using TransformRef = Ref<MorvaEngine::Transform>;

        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kGridColumns = 2;
        static constexpr int32_t kSeatGridRow = 4;
        static constexpr int32_t kSeatGridColumn = 3;
        static constexpr int32_t kCalmAnimFirst = 5;
        static constexpr int32_t kExcitedAnimFirst = 7;
        static constexpr int32_t kAnimChoices = 2;
        static constexpr float kPulseScales[4] = { 1.5f, 2.0f, 1.5f, 1.0f };
        static constexpr float kPulseDelays[4] = { 0.5f, 0.55f, 2.05f, 2.1f };
        static constexpr int32_t kPulseApplyStep = 2;  // the step that applies the scores
        static constexpr float kPhraseHiddenX = 11.0f, kPhraseHiddenY = -38.1f;

        ChipGameView();
        int32_t SeatCount() override { return kSeats; }
        Ref<ChipGameRules> Rules();

        // [SECTION] The router's table traffic
        void OnTableMessage(StringRef text) override;
        void OnCodedText(StringRef text, int32_t kind) override;

        // [SECTION] What the rules ask of the view
        void RestartRepeating(StringRef methodName, float firstDelay, float rate);
        void ClearSeatGridCell();
        void PlayAvatarAnim(bool excited);
        void PlayResultPulse();
        void AddChatLine(StringRef) {}
        void OnIndexedCall(int32_t) {}
        void TickSecond();
        void TickDeal();
        void PulseStep(int32_t step);

        // [SECTION] Base-view references this game reads
        ComponentRef readyButtonRef;
        ObjectRef chatPanel, delayedHideObject, colourPanel;
        Ref<MorvaEngine::Renderer> clothRenderer;
        ComponentRef colourPicker;
        ObjectRef chatInput;
        Ref<ListComponent> phraseList;
        ObjectRef phrasePanel, phraseButton;
        Ref<VoiceButton> voiceButton;

        // [SECTION] The view's own fields
        Ref<Array<ObjectArray>> seatItemRows;
        ObjectArray seatItemGrid;  // [5, 2]
        ObjectRef chatButton;
        Ref<Array<ImageArray>> countdownDigitRows;
        ImageArray seatCountdownDigits;  // [5, 2]
        ObjectArray pulseObjects;
        ObjectRef ruleTabButton, rulesPanel;
        StringRef boundText;
        int32_t boundPos;
        MorvaEngine::Vector3 phrasePanelHiddenPos;
        Ref<Array<Ref<MorvaEngine::Camera>>> seatCameras;  // by view position - 1

        // [SECTION] Hand-over references
        MeshRow cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5;
        ObjectArray seatPlayerPanels;
        ObjectRef roundOverPanel;
        ObjectArray seatReadyMarks;
        Ref<Array<Ref<UiItem>>> seatStakeLabels;
        ObjectRef hintItem;
        ObjectRef chipPrefab;
        TransformRef chipParent;
        ObjectArray flyingCards;
        TransformRef deckPoint;
        ObjectArray stakeButtons;
        Ref<System::Object> unreadRef;
        ObjectArray seatAutoMarks;
        ImageArray showcaseCards;
        ObjectArray seatCardCovers, seatSettleMarks;
        ImageArray seatAvatarImages;
        ObjectArray lookedMarks, lostMarks, foldedMarks, handTypeMarks;
        ObjectRef settleEffect, showcasePanel;
        ComponentArray handTypeAnimators;
        ButtonRef compareButton, lookButton, foldButton;
        ComponentRef settleBanner;
        ObjectRef compareChoosePanel, compareScene;
        ObjectArray compareTargetButtons, compareBanners;
        ComponentRef showcaseHandType;
        TextMeshRef stakeLabel, limitLabel, roundLabel;

        // Copies the hand-over references into the rules object, in their order.
        void HandOver(Ref<ChipGameRules> rules);
    };
}
