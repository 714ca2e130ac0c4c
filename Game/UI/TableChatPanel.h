#pragma once
// [SECTION] TableChatPanel (image "baseUI"): the in-game chat and options panel that a tile
// table view owns and forwards to: quick phrases and typed chat to the table (request 5030,
// body number 2, the frame text S1 kind S2 sender S3), the camera view switch, the sound
// switches, the colour picker and show/hide buttons. Clicks and bindings are dispatched by
// the item's first key part through dictionaries built once per type from the names in
// DialogTexts.h (name i is action i); both answer false, so the table view's own dispatch
// still runs. A send starts a cool-down: sends are refused until 501 TickCooldown calls
// passed. Typed texts holding any of S1 to S4 are refused, S3 too (it would end the frame
// early and let the rest pose as a kind and sender). The table game of the same name lives
// in its game's image. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Camera;
    class Coroutine;
    class Renderer;
    class Sprite;
    namespace UI
    {
        class Image;
        class InputField;
        class Toggle;
    }
}

namespace game
{
    class MaterialColorUtil;
    class ListView;
    class ScrollingTextList;
    class UiItem;
    class VoiceButton;

    class TableChatPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableChatPanel, "", "TableChatPanel", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using ActionTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static constexpr int32_t kTableBodyNumber = 2;
        static constexpr int32_t kReturnKey = 13;
        static constexpr float kCooldownTicks = 500.0f;
        static constexpr float kViewAFieldOfView = 50.0f;
        static constexpr float kViewBFieldOfView = 60.0f;

        TableChatPanel();
        void Start();
        void FillPhrases();
        bool OnItemClick(Ref<UiItem> item);
        bool OnBindItem(Ref<UiItem> item);
        void OnEnterKey();
        bool CheckChatText();
        void SendChat(StringRef text, int32_t kind);
        void TickCooldown();
        void ShowMessage(StringRef text);
        static void ToggleActive(Ref<MorvaEngine::GameObject> target);
        void SwitchCameraView(Ref<MorvaEngine::Camera> camera, Ref<MorvaEngine::Transform> target, int32_t value, float fieldOfView);
        // The chat frame of a text, its kind and the sender's number.
        static StringRef BuildFrame(StringRef text, int32_t kind, int32_t sender);
        static void ResetForTests();

        Ref<Array<Ref<MorvaEngine::Renderer>>> hiddenRenderers;
        Ref<ScrollingTextList> chatLog;
        Ref<MorvaEngine::GameObject> panelA;
        Ref<MorvaEngine::UI::InputField> inputField;
        Ref<ListView> phraseList;
        Ref<MorvaEngine::GameObject> phrasePanel;
        Ref<MorvaEngine::GameObject> settingsPanel;
        Ref<Array<Ref<MorvaEngine::Sprite>>> switchSprites;
        Ref<MorvaEngine::UI::Toggle> optionToggleA;
        Ref<MorvaEngine::UI::Toggle> optionToggleB;
        Ref<MorvaEngine::GameObject> colourPanel;
        StringRef optionText;
        Ref<MorvaEngine::UI::Image> viewButtonImage;
        Ref<Array<Ref<MorvaEngine::Sprite>>> viewSprites;
        Ref<MorvaEngine::GameObject> tintTarget;
        Ref<MaterialColorUtil> colourPicker;
        Ref<VoiceButton> voiceButton;
        Ref<MorvaEngine::GameObject> statusPanel;
        bool statusFlag;
        Ref<MorvaEngine::Coroutine> statusRoutine;
        Ref<MorvaEngine::Camera> tableCamera;
        Ref<MorvaEngine::Transform> viewA;
        Ref<MorvaEngine::Transform> viewB;
        bool viewFlag;
        bool effectsShown;
        Ref<MorvaEngine::UI::Image> effectsIcon;
        bool effectsSwitchOn;
        bool secondSwitchOn;
        Ref<System::Collections::Generic::Dictionary<int32_t, StringRef>> phrases;
        Ref<MorvaEngine::GameObject> extraPanel;
        Ref<System::Action<>> exitAction;
        float cooldownTicks;
        bool cooldownActive;

        static inline Ref<ActionTable> clickActions;
        static inline Ref<ActionTable> bindActions;

    private:
        void FlipSwitch(Ref<UiItem> item, bool& on);
        StringRef ScoreText();
    };
}
