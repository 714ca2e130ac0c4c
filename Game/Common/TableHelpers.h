#pragma once
// [SECTION] Shared scene helpers of the table panels. First cuts of what the table chat
// panel calls:
//   - ColourPicker.SetTarget: keeps the object whose material colour the picker changes
//     (reading the colour into the picker comes with the picker's own issue);
//   - MaterialColorUtil: the static colour-change callback (null: no notification) and
//     ApplySavedColor, which for now only remembers the object it was asked for;
//   - VoiceButton.SetEnabled: stores whether recording by key is on and tells the change
//     callback;
//   - IntPair: a record of two integers.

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
    // A record of two integers.
    class IntPair final : public System::Object
    {
        QUORAX_CLASS(IntPair, "", "IntPair", System::Object)

    public:
        IntPair() {}
        IntPair(int32_t first, int32_t second) : First(first), Second(second) {}
        int32_t First;
        int32_t Second;
    };
}
