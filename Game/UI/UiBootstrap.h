#pragma once
// [SECTION] Small pieces of the game's scene code:
//   - UiBootstrap.EnsureUi: once per process, makes sure the UI service is set up before a
//     table scene uses it (a repeated Init returns at once once the registry has its
//     instance) and warns while the base services log above level 0.
//   - FixedLineAdder: adds one fixed line (a record with it as its second text) to its text list when it starts.
//   - Placeholder components: types that scene objects carry to be found by type; they hold
//     nothing the game reads.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ScrollingTextList;

    class UiBootstrap final : public System::Object
    {
        QUORAX_CLASS(UiBootstrap, "", "UiBootstrap", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kEnsureLog = "ensuring the game UI";
        static constexpr const char* kLogLevelWarning = "the base services log above level 0";

        static void EnsureUi();

    private:
        static inline bool s_Done;
    };

    class FixedLineAdder final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(FixedLineAdder, "", "FixedLineAdder", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kLine = "welcome";

        FixedLineAdder() {}
        void Start() { AddLine(); }
        void AddLine();

        Ref<ScrollingTextList> textList;  // set in the scene
    };

    class SceneMarker final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SceneMarker, "", "SceneMarker", MorvaEngine::ManagedBehaviour)

    public:
        SceneMarker() {}
    };

    class TableAnchor final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableAnchor, "", "TableAnchor", MorvaEngine::ManagedBehaviour)

    public:
        TableAnchor() {}
    };

    class EffectAnchor final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(EffectAnchor, "", "EffectAnchor", MorvaEngine::ManagedBehaviour)

    public:
        EffectAnchor() {}
    };

    class CameraAnchor final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CameraAnchor, "", "CameraAnchor", MorvaEngine::ManagedBehaviour)

    public:
        CameraAnchor() {}
    };

    class PanelAnchor final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelAnchor, "", "PanelAnchor", MorvaEngine::ManagedBehaviour)

    public:
        PanelAnchor() {}
        void Start() {}
    };
}
