#pragma once
// [SECTION] Small game components:
//   - DigitSlots: shows one number in one of several number displays (ShowAt(p, v): the
//     p-th, 1-based; the others, and all for p outside, hidden).
//   - PeriodicListener: while enabled, its periodic handler (OnPeriodic, which subclasses
//     override) is combined into slot 13 of AppMain's ticked actions (ActionsB); a table of
//     13 or fewer slots raises the index error.
//   - GuiMenuButton: a debug-menu button (immediate-mode automatic layout; fixed width and
//     height when both are above 0); onPressed runs with the button when it is clicked.
//   - MsaaCamera: a camera registered with MsaaRegistry from its start to its destruction,
//     so multisample anti-aliasing switches for all cameras at once.
//   - BoundsTable and BoundsEntry: integer-keyed entries that grow two-axis extents, and a
//     list of integer pairs.

#include "Game/Common/DebugMenuItem.h"
#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine
{
    class Camera;
}

namespace System::Collections::Generic
{
    template<class T> class List;
    template<class K, class V> class Dictionary;
}

namespace game
{
    class SpriteNumber;

    class DigitSlots final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DigitSlots, "", "DigitSlots", MorvaEngine::ManagedBehaviour)

    public:
        DigitSlots() {}
        void ShowAt(int32_t position, int32_t value);

        Ref<Array<Ref<SpriteNumber>>> slots;
    };

    class PeriodicListener : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PeriodicListener, "", "PeriodicListener", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kSlot = 13;

        PeriodicListener() {}
        void OnEnable();
        void OnDisable();
        virtual void OnPeriodic() {}

    private:
        Ref<System::Action<>> Handler();
        Ref<System::Action<>> m_Handler;  // bound once, so removal finds it
    };

    class GuiMenuButton final : public DebugMenuItem
    {
        QUORAX_CLASS(GuiMenuButton, "", "GuiMenuButton", DebugMenuItem)

    public:
        // (button) -> nothing.
        class Pressed final : public System::MulticastDelegate, public quorax::DelegateType<Pressed, void(Ref<GuiMenuButton>)>
        {
            QUORAX_CLASS(Pressed, "", "GuiMenuButtonPressed", System::MulticastDelegate)
        };

        GuiMenuButton(int32_t id, Ref<System::Object> data, StringRef labelText);
        GuiMenuButton(int32_t id, Ref<System::Object> data, StringRef labelText, Ref<Pressed> callback);
        Ref<Pressed> get_onPressed() { return onPressed; }
        void set_onPressed(Ref<Pressed> value) { onPressed = value; }
        void Draw(int32_t width, int32_t height) override;

        Ref<System::Object> data;
        Ref<Pressed> onPressed;
    };

    class MsaaCamera final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MsaaCamera, "", "MsaaCamera", MorvaEngine::ManagedBehaviour)

    public:
        MsaaCamera() { SlotIndex = -1; }
        void Start();
        void OnDestroy();
        void SetMsaa(bool on);
        int32_t get_SlotIndex() { return SlotIndex; }
        void set_SlotIndex(int32_t value) { SlotIndex = value; }

        Ref<MorvaEngine::Camera> camera;
        int32_t SlotIndex;
    };

    class BoundsEntry final : public System::Object
    {
        QUORAX_CLASS(BoundsEntry, "", "BoundsEntry", System::Object)

    public:
        BoundsEntry() {}
        explicit BoundsEntry(int32_t entryKey) { key = entryKey; }
        // Each minimum is max + off (off <= 0); grow adds up how far the maxima grew.
        void Grow(int32_t a, int32_t b, int32_t c, int32_t d);
        int32_t get_key() { return key; }
        void set_key(int32_t value) { key = value; }
        int32_t get_maxA() { return maxA; }
        void set_maxA(int32_t value) { maxA = value; }
        int32_t get_maxB() { return maxB; }
        void set_maxB(int32_t value) { maxB = value; }
        int32_t get_offA() { return offA; }
        void set_offA(int32_t value) { offA = value; }

        int32_t key, maxA, maxB, offA, offB, growA, growB;
    };

    class BoundsTable final : public System::Object
    {
        QUORAX_CLASS(BoundsTable, "", "BoundsTable", System::Object)

    public:
        BoundsTable();
        bool HasEntries();
        int32_t Count();
        Ref<BoundsEntry> GetOrCreate(int32_t key, bool create);
        Ref<BoundsEntry> Get(int32_t key) { return GetOrCreate(key, false); }
        void Clear();
        void GrowAll(int32_t a, int32_t b, int32_t c, int32_t d);
        int32_t GetPairValue(int32_t key);
        void SetPairValue(int32_t key, int32_t value);

        int32_t sizeHint;
        Ref<System::Collections::Generic::List<Ref<BoundsEntry>>> entries;
        Ref<System::Collections::Generic::Dictionary<int32_t, Ref<BoundsEntry>>> byKey;
        Ref<System::Collections::Generic::List<int32_t>> pairs;

    private:
        int32_t PairIndex(int32_t key);  // the first even position holding key, or -1
    };
}
