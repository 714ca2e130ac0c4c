#pragma once
// [SECTION] AssetLoader: the game's door to its assets, over the bundle manager. First cut:
//   - ToBundlePath: the asset name of a kind. Kind 0 and unknown kinds leave the name; kind
//     1 puts kKindOnePrefix before the file part (after the last '/'), kind 2 kKindTwoPrefix
//     and kKindTwoMarker; kind 3 takes kind 1's form for a file part beginning kKindOneLead,
//     kind 2's for one beginning kKindTwoLead, else leaves it.
//   - Load (name, inner asset name or null, kind, log a miss): one synchronous request; a
//     kind-3 miss is tried once more as kind 2 on the resolved name. A failing load is
//     logged at level 2 with the name and answers what the request holds; a miss is logged
//     once when asked.
//   - LoadAsync: the request marked asynchronous; the bundle manager fills it later.
//   - InstantiateChild: a prefab (kind 3) cloned under the parent at local position 0 and
//     scale 1; the owner goes into the clone's panel component, which is the answer. A
//     missing prefab is logged at level 2; null.
//   - Configure: the start-up form's launch set-up: offline mode, load mode, log level,
//     launch tag and resource-loader switch into the bundle manager's settings; the form and
//     its callback kept for the launch; with the resource loader allowed, LoadResource
//     (Resources.Load by name) registered as the bundle manager's resource loader.
//   - LoadTextBytes: the bytes of a text asset (kind 3), for ConfigTable; a missing asset
//     raises FileNotFoundException, another kind of asset InvalidCastException.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine
{
    class Object;
    class Transform;
}

namespace game
{
    class AssetRequest;
    class PanelBase;

    class AssetLoader final : public System::Object
    {
        QUORAX_CLASS(AssetLoader, "", "AssetLoader", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        static constexpr const char* kKindOnePrefix = "hd_";
        static constexpr const char* kKindTwoPrefix = "ui_";
        static constexpr const char* kKindTwoMarker = "s_";
        static constexpr const char* kKindOneLead = "tex_";
        static constexpr const char* kKindTwoLead = "pnl_";

        static Ref<MorvaEngine::Object> Load(StringRef name, StringRef assetName, int32_t kind, bool logMiss);
        static void LoadAsync(StringRef name, Ref<AssetRequest> request, int32_t kind);
        static void ToBundlePath(StringRef& name, int32_t kind);
        static Ref<PanelBase> InstantiateChild(StringRef path, Ref<MorvaEngine::Transform> parent, Ref<System::Object> owner);
        static Ref<Array<uint8_t>> LoadTextBytes(StringRef name);
        static void Configure(bool flag2, int32_t n1, int32_t n2, StringRef text, bool flag1, Ref<System::Object> form,
                              Ref<System::Action<>> callback);
        // The bundle manager's resource loader: mode 1 loads the name, mode 2 the asset name.
        static Ref<MorvaEngine::Object> LoadResource(int32_t mode, StringRef name, StringRef assetName, StringRef subAssetName);

        static inline Ref<System::Object> launchForm;
        static inline Ref<System::Action<>> launchCallback;
        static inline Ref<System::Object> currentBundle;  // cleared before a bundle scene loads
    };
}
