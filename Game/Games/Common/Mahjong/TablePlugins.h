#pragma once
// [SECTION] The plug-ins of a 136-tile table's UI hub and the small effect behaviours.
//   - TableSettingsPanel: toggles 0, 1 and 2 show secondSwitch, firstSwitch and
//     thirdSwitch of the table's settings (element 4 is the panel's too). A switch changes
//     the table's settings at once; confirm writes the settings file, hiding without it
//     reloads the file (so the next Show draws what is stored). Switch B off hides every
//     per-seat number. Music and effects invert GameSound's switches; BindSoundItem draws
//     their items' sprites (mode 3).
//   - TableQuickBar: action A sends {12, the scaled view seat, 0}, B the table's quick
//     action, C the table's reset. quickRoot is shown or hidden by the table.
//   - TableEffects: the per-seat effects of two rows with their voice lines (the first row:
//     kinds 0 to 3 speak category 1, named by the kind; the second: kinds 0 to 3 speak the
//     category and name of kAltVoices; other kinds are silent), two banners that switch
//     themselves off when their end state (full path hash) reaches normalised time 1, the
//     marker, the particles and the overlay.
//   - SeatEffect and SeatEffectAlt (the two rows, the same shape): Play shows sprite number
//     kind on every image and the animation; it ends by itself at normalised time 1.
//   - ParticleAnchor: plays its effect with its children at a world position.
//   - SeatScoreLabel: a seat's score over the overlay (TableEffects.ShowScoreLabel).
// Main thread only.

#include "Game/Games/Common/Mahjong/TableUiHub.h"

namespace MorvaEngine
{
    class Animator;
    class ParticleSystem;
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Image;
    class Toggle;
}

namespace game
{
    class SpriteNumber;
    class ValueMarker;

    // One seat's score label over the overlay: two images chosen by index, then the amount as
    // a sprite number; a negative amount shows its size on the negative number instead.
    class SeatScoreLabel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatScoreLabel, "", "SeatScoreLabel", MorvaEngine::ManagedBehaviour)

    public:
        SeatScoreLabel() {}
        void Show(int32_t imageA, int32_t imageB, int32_t amount);
        void Hide();

        Ref<Array<Ref<MorvaEngine::UI::Image>>> images;  // two
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;
        Ref<SpriteNumber> number;
        Ref<SpriteNumber> negativeNumber;
    };

    class TableSettingsPanel : public TableUiPlugin
    {
        QUORAX_CLASS(TableSettingsPanel, "", "TableSettingsPanel", TableUiPlugin)

    public:
        enum ToggleIndex : int32_t
        {
            kToggleSecond = 0,
            kToggleFirst = 1,
            kToggleThird = 2,
        };
        enum ValueAction : int32_t
        {
            kSwitchA,
            kSwitchB,
            kSwitchC,
        };
        enum ClickAction : int32_t
        {
            kClose,
            kConfirm,
            kMusic,
            kEffects,
            kSwitchCButton,
        };
        enum SoundItem : int32_t
        {
            kMusicItem,
            kEffectsItem,
        };
        static constexpr int32_t kVisualMode = 3;

        TableSettingsPanel() {}
        void Show();
        void Refresh();
        void Hide();
        bool OnItemToggled(Ref<UiItem> item, bool on) override;
        bool OnItemClick(Ref<UiItem> item) override;
        // The close item's hook: hides the panel.
        virtual void OnCloseItem(StringRef name);
        static bool BindSoundItem(Ref<UiItem> item);

        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> toggles;
    };

    class TableQuickBar : public TableUiPlugin
    {
        QUORAX_CLASS(TableQuickBar, "", "TableQuickBar", TableUiPlugin)

    public:
        enum ClickAction : int32_t
        {
            kActionA,
            kActionB,
            kActionC,
        };

        TableQuickBar() {}
        bool OnItemClick(Ref<UiItem> item) override;
        void SetVisible(bool visible);

        Ref<MorvaEngine::GameObject> quickRoot;
    };

    class SeatEffect : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatEffect, "", "SeatEffect", MorvaEngine::ManagedBehaviour)

    public:
        using ImageList = System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>;

        SeatEffect() {}
        void Play(int32_t kind);
        void Update();  // engine message

        Ref<MorvaEngine::Animator> animator;
        bool playing;
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;  // one per kind
        Ref<ImageList> images;
    };

    class SeatEffectAlt : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatEffectAlt, "", "SeatEffectAlt", MorvaEngine::ManagedBehaviour)

    public:
        using ImageList = System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>;

        SeatEffectAlt() {}
        void Play(int32_t kind);
        void Update();  // engine message

        Ref<MorvaEngine::Animator> animator;
        bool playing;
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;  // one per kind
        Ref<ImageList> images;
    };

    class TableEffects : public TableUiPlugin
    {
        QUORAX_CLASS(TableEffects, "", "TableEffects", TableUiPlugin)

    public:
        using SeatEffectList = System::Collections::Generic::List<Ref<SeatEffect>>;
        static constexpr int32_t kVoiceKinds = 4;  // kinds 0..3 speak
        static constexpr int32_t kSeatVoiceCategory = 1;

        TableEffects();
        static void ShowNotice(StringRef text);
        void PlaySeatEffect(int32_t slot, int32_t kind);
        void PlaySeatEffectAlt(int32_t slot, int32_t kind);
        void ShowBannerA();
        void ShowBannerB();
        void SetMarker(int32_t value);
        void PlayParticles(Ref<Array<int32_t>> counts);
        void SetOverlay(bool on);
        void ShowScoreLabel(int32_t slot, int32_t imageA, int32_t imageB, int32_t amount);
        void HideScoreLabel(int32_t slot);
        void Update();  // engine message

        Ref<SeatEffectList> seatEffects;
        Ref<Array<Ref<SeatEffectAlt>>> seatEffectsAlt;
        Ref<MorvaEngine::Animator> bannerA;
        int32_t bannerAState;
        Ref<MorvaEngine::Animator> bannerB;
        int32_t bannerBState;
        Ref<ValueMarker> marker;
        Ref<Array<Ref<MorvaEngine::ParticleSystem>>> particles;
        Ref<MorvaEngine::GameObject> overlay;
        Ref<Array<Ref<SeatScoreLabel>>> scoreLabels;  // one per seat slot

    private:
        void PlayVoice(int32_t category, int32_t slot, StringRef name);
    };

    class ParticleAnchor : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ParticleAnchor, "", "ParticleAnchor", MorvaEngine::ManagedBehaviour)

    public:
        ParticleAnchor() {}
        void PlayAt(float x, float y, float z);

        Ref<MorvaEngine::ParticleSystem> effect;
    };
}
