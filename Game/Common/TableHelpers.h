#pragma once
// [SECTION] Shared scene helpers of the table panels. First cuts of what the table chat
// panel calls:
//   - ColourPicker.SetTarget: keeps the object whose material colour the picker changes
//     (reading the colour into the picker comes with the picker's own issue);
//   - MaterialColorUtil: the static colour-change callback (null: no notification) and
//     ApplySavedColor, which for now only remembers the object it was asked for;
//   - VoiceButton.SetEnabled: stores whether recording by key is on and tells the change
//     callback.
// IntPair, a record of two integers (a kind and an amount), is the lobby's reward pair:
// BindItem draws it on a UI item by key (IntPairTexts.h): the kind's icon, the amount or the
// kind's name.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ColourPicker final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ColourPicker, "", "ColourPicker", MorvaEngine::ManagedBehaviour)

    public:
        ColourPicker() {}
        void SetTarget(Ref<MorvaEngine::GameObject> target) { this->target = target; }
        Ref<MorvaEngine::GameObject> target;
    };

    class MaterialColorUtil final : public System::Object
    {
        QUORAX_CLASS(MaterialColorUtil, "", "MaterialColorUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void ApplySavedColor(Ref<MorvaEngine::GameObject> target) { lastApplied = target; }

        static inline Ref<System::Action<MorvaEngine::Color>> colorChanged;
        static inline Ref<MorvaEngine::GameObject> lastApplied;
    };

    class VoiceButton final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(VoiceButton, "", "VoiceButton", MorvaEngine::ManagedBehaviour)

    public:
        VoiceButton() {}
        void SetEnabled(bool on);

        bool keyEnabled;
        Ref<System::Action<bool>> changed;
    };
}

namespace game
{
    class UiItem;

    class IntPair final : public System::Object
    {
        QUORAX_CLASS(IntPair, "", "IntPair", System::Object)
        QUORAX_CCTOR(IntPair)

    public:
        IntPair() {}
        IntPair(int32_t a, int32_t b) : A(a), B(b) {}

        int32_t get_A() { return A; }
        void set_A(int32_t value) { A = value; }
        int32_t get_B() { return B; }
        void set_B(int32_t value) { B = value; }
        // The name of kind A; IndexOutOfRangeException outside the table.
        Ref<System::String> NameText();
        // Draws pair (null: the item's data) by key (null or "": the item's key text); false,
        // and the item unchanged, without a pair or for a key it does not know.
        static bool BindItem(Ref<UiItem> item, Ref<IntPair> pair, Ref<System::String> key);

        int32_t A;
        int32_t B;

    private:
        static inline Ref<Array<Ref<System::String>>> s_Names;
    };
}
