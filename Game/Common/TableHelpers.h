#pragma once
// [SECTION] Shared scene helpers of the tables:
//   - ColourPicker: the colour picker widget. Hue (0..1), Saturation and Value; SetHsv sets
//     them as the target's colour reads, SetHue is the player's change and tells Changed.
//   - ColourOwner: marks the object whose name names a saved colour (found on a renderer's
//     object or above it).
//   - MaterialColorUtil: the component behind the picker. SetTarget(s) reads the first
//     target's colour into the picker; OnPickerChanged recolours the targets with the
//     picker's hue (x 359 degrees; saturation, value and alpha kept); Save writes the owner's
//     file and tells colorChanged. The statics apply a colour, or the owner's saved colour
//     with a fallback, to renderers. Saved file: persistent data path + kFilePrefix + owner
//     name, "1_r_g_b_a" (numbers in the invariant round-trip form); another marker, a bad
//     number, an empty or missing file give the fallback; a renderer with no owner above it
//     keeps its colour. SetTargets with an empty array raises the index error.
//   - MaterialPool: the shared materials of the card views, by 1-based index.
//   - VoiceButton: the voice button. Update starts a recording when key kRecordKey goes down
//     and stops it when it comes up (both in one frame: in that order), while recording by key
//     is on (SetEnabled, which tells EnabledChanged). For the table a start or stop runs only
//     while it is on; in chat mode it records for chatTarget whatever the switch (a target 0
//     is logged and still used). The indicator shows while recording. Handlers is an event
//     the button keeps for others; it never raises it. It records through recorder, which
//     the session's voice manager fills at start-up (unset: logged, nothing records).
// IntPair, a record of two integers (a kind and an amount), is the lobby's reward pair:
// BindItem draws it on a UI item by key (IntPairTexts.h): the kind's icon, the amount or the
// kind's name.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine
{
    class Renderer;
}

namespace game
{
    class ColourPicker final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ColourPicker, "", "ColourPicker", MorvaEngine::ManagedBehaviour)

    public:
        ColourPicker() {}
        void SetHsv(float hue, float saturation, float value);
        void SetHue(float hue);

        float Hue;
        float Saturation;
        float Value;
        Ref<System::Action<>> Changed;
    };

    class ColourOwner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ColourOwner, "", "ColourOwner", MorvaEngine::ManagedBehaviour)

    public:
        ColourOwner() {}
    };

    class MaterialColorUtil final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MaterialColorUtil, "", "MaterialColorUtil", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using RendererArray = Array<Ref<MorvaEngine::Renderer>>;
        static constexpr const char* kColorProperty = "_Color";
        static constexpr const char* kFilePrefix = "/colour_";
        static constexpr const char* kFieldSeparator = "_";
        static constexpr const char* kNumberFormat = "R";
        static constexpr int32_t kFormatMarker = 1;
        static constexpr int32_t kFieldCount = 5;
        static constexpr float kHueScale = 359.0f;
        static constexpr const char* kLoadLog = "MaterialColorUtil: colour file of ";
        static constexpr const char* kChangeLog = "MaterialColorUtil: colour ";
        static constexpr const char* kHueLog = " hue ";

        MaterialColorUtil() {}
        void SetTarget(Ref<MorvaEngine::Renderer> renderer);
        void SetTargets(Ref<RendererArray> renderers);
        void LoadTarget(Ref<MorvaEngine::Renderer> renderer);
        void OnPickerChanged();
        void Save();

        static void SetColor(Ref<MorvaEngine::Renderer> renderer, MorvaEngine::Color color);
        static void ApplyColor(Ref<RendererArray> renderers, MorvaEngine::Color color);
        static void LoadColor(Ref<RendererArray> renderers, MorvaEngine::Color fallback);
        static void LoadColorFromMaterial(Ref<RendererArray> renderers);
        static void ApplySavedColor(Ref<MorvaEngine::Renderer> renderer);
        // The saved file of an owner, and its text for a colour.
        static StringRef FilePath(StringRef ownerName);
        static StringRef FileText(MorvaEngine::Color color);

        Ref<ColourPicker> Picker;
        Ref<RendererArray> Targets;
        MorvaEngine::Color CurrentColor;
        StringRef OwnerName;

        // The settings' listener of saved colours; null: none.
        static inline Ref<System::Action<MorvaEngine::Color>> colorChanged;
    };

    class MaterialPool final : public System::Object
    {
        QUORAX_CLASS(MaterialPool, "", "MaterialPool", System::Object)

    public:
        MaterialPool() {}
        static Ref<MaterialPool> get_Instance();
        // The renderer takes entry index - 1 of the shared material list.
        void SetMaterial(int32_t index, Ref<MorvaEngine::Renderer>& renderer);
        // True for null and for a destroyed object.
        bool IsMissing(Ref<MorvaEngine::Object>& object);

    private:
        static inline Ref<MaterialPool> s_Instance;
    };

    class VoiceButton final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(VoiceButton, "", "VoiceButton", MorvaEngine::ManagedBehaviour)

    public:
        using Handler = System::Action<Ref<System::Object>>;
        static constexpr int32_t kRecordKey = 283;  // F2
        static constexpr const char* kNoTargetLog = "VoiceButton: a chat voice message without a target";

        // The voice recorder's two modes.
        struct RecorderHooks
        {
            void (*forChat)(int32_t target, bool start);
            void (*forTable)(bool start);
        };
        static inline RecorderHooks recorder{};
        static constexpr const char* kNoRecorderLog = "Nothing registered records the voice button's messages.";

        VoiceButton() {}
        bool get_Enabled() { return keyEnabled; }
        void SetEnabled(bool on);
        void StartRecording();
        void StopRecording();
        void Update();  // engine message
        void add_Handlers(Ref<Handler> handler) { Handlers.Add(handler); }
        void remove_Handlers(Ref<Handler> handler) { Handlers.Remove(handler); }
        void ClearHandlers() { Handlers.Clear(); }

        Event<Handler> Handlers;
        Ref<System::Action<bool>> EnabledChanged;
        Ref<MorvaEngine::GameObject> indicator;
        bool chatMode;
        int32_t chatTarget;
        bool keyEnabled;

    private:
        void Record(bool start);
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
