#pragma once
// [SECTION] UiItem: the game's clickable UI component. A click (channel 1):
//   - is ignored on a destroyed item; in guide mode (guideModeKey set) only the item whose
//     guideKey equals it reacts, and the guide watcher is asked before (false: go on) and
//     told after (also when the click failed);
//   - is dropped when it comes less than minClickInterval ms after the last accepted one
//     (every accepted click, the first too, sets lastClickTime; a programmatic click, with
//     a null argument, is never dropped). The time is the engine's unscaled frame time, the
//     clock the event system times its own clicks on: the taps are as far apart as the
//     frames that delivered them (a play's fixed-step frames too), whatever the wall clock
//     did meanwhile;
//   - without an owning panel only the hub hears it; in a panel with opening arguments the
//     hub hears the item's number (its object name as a decimal integer); on the top panel
//     it goes to the asking screen's numbered hook (a box's answer) or to the panel's
//     screen dispatcher, and an item with an index to the screen's fourth standalone hook
//     (or opens the screen the item names). A name that is no decimal integer skips only
//     the numbered calls. A panel not on top logs at level 2 and drops the click.
// Channels 2 to 7: the hub, then the panel's screen dispatcher of the same channel.
// An item whose panel is unbound but sits inside a bound one (a screen's own sub-panel) clicks
// as an item of that bound panel.
// What the screens read when they fill an item: its name parts (the object's name cut at
// '#': part 0 a key, part 1 an argument), its data (the value of its holder, or of the
// nearest holder among its parents), its own handler, its colour graphic and its own click
// target.

#include "Game/Common/effect_param/UiBehaviours.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Graphic;
    class Image;
    class Text;
}

namespace game
{
    class PanelBase;
    class ParamNode;
    class ListItemView;
    class UiItem;

    // (item, after) -> stop (before the click).
    class GuideWatcher final : public System::MulticastDelegate, public quorax::DelegateType<GuideWatcher, bool(Ref<UiItem>, bool)>
    {
        QUORAX_CLASS(GuideWatcher, "", "GuideWatcher", System::MulticastDelegate)
    };

    // (item) -> stop.
    class ActivateFilter final : public System::MulticastDelegate, public quorax::DelegateType<ActivateFilter, bool(Ref<UiItem>)>
    {
        QUORAX_CLASS(ActivateFilter, "", "ActivateFilter", System::MulticastDelegate)
    };

    // An item's own handler: a screen's filling leaves an item it handles alone.
    class UiItemHandler : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(UiItemHandler, "", "UiItemHandler", MorvaEngine::ManagedBehaviour)

    public:
        UiItemHandler() {}
        virtual bool HandleItem(Ref<UiItem> item)
        {
            (void)item;
            return false;
        }
        int32_t Index;
    };

    class UiItem : public UiEventBehaviour
    {
        QUORAX_CLASS(UiItem, "", "UiItem", UiEventBehaviour)

    public:
        static constexpr float kDefaultClickInterval = 500.0f;

        UiItem();
        void Awake() override;
        void Start() override;
        void CacheComponents();
        void OnChannel1(Ref<System::String> text) override;
        void OnChannel2(Argument argument) override;
        void OnChannel3(Argument argument) override;
        void OnChannel4(Argument argument) override;
        void OnChannel5(float value) override;
        void OnChannel6(float value) override;
        void OnChannel7(Argument argument) override;
        void Activate();  // exceptions are logged at level 2
        static bool IsGuideMode();
        // Called at start while the application plays.
        virtual void OnStartPlaying() {}
        // The object's name cut at kNamePartSeparator (a new array each call).
        Ref<Array<Ref<System::String>>> get_NameParts();
        // valueHolder's value, else the value of the nearest holder among the parents; null
        // without one.
        Ref<System::Object> GetData();
        static constexpr char16_t kNamePartSeparator = u'#';

        Ref<PanelBase> ownerPanel;
        Ref<ParamNode> valueHolder;
        Ref<System::Object> valueSource;
        Ref<System::String> guideKey;
        Ref<ListItemView> listItem;
        Ref<MorvaEngine::UI::Image> image;
        Ref<MorvaEngine::UI::Text> label;
        bool forwardSecondText;
        float minClickInterval;  // milliseconds; 0 or less: no check
        bool firstClick;
        float lastClickTime;  // the engine's unscaled seconds at the last accepted click
        Ref<UiItemHandler> Handler;
        Ref<MorvaEngine::UI::Graphic> ColourGraphic;
        Ref<MorvaEngine::Component> clickTarget;  // a click of its own: screens leave the item to it
        // What GameUi::SetItemVisual last put on the image, and the defaults it may use.
        Ref<System::String> spriteName;
        Ref<System::String> spriteBundle;
        Ref<MorvaEngine::Sprite> defaultSprite;
        Ref<System::String> defaultSpriteName;
        Ref<System::String> defaultText;
        bool textFixed;  // the label's text must not change
        // What the table views' click handling reads: the action key, the item's two-state
        // text and its parameters.
        Ref<System::String> actionName;
        Ref<System::String> stateText;
        Ref<Array<Ref<System::String>>> parameters;

        static inline Ref<System::String> guideModeKey;
        static inline Ref<GuideWatcher> guideWatcher;
        static inline Ref<ActivateFilter> activateFilter;

    private:
        Ref<UiItem> Self() { return Ref<UiItem>(this); }
        void Click(Ref<System::String> argument);
        // A screen's own sub-panel is never bound by the registry: its items click as items of
        // the nearest bound panel above it (the screen that shows and hides it).
        void AdoptBoundOwner();
        bool Guided();
        Ref<UiHandlerBase> LiveHandler();
    };
}
