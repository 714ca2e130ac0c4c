#pragma once
// [SECTION] BundleLoad: the load of one package part (the bundle system itself starts in
// AssetLoader.Configure). First cut:
//   - Start records "BundleLoad.Start(<package>,<text>)" until the part loads land.
//   - OnPartLoaded (the completion of a loaded part): after the special package, clears the
//     current package and opens the main one; otherwise continues the current package.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"

namespace game
{
    class BundleManager;

    class BundleLoad final : public System::Object
    {
        QUORAX_CLASS(BundleLoad, "", "BundleLoad", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Start(Ref<BundleManager> loader, Ref<System::String> packageName, Ref<System::String> text, Ref<System::String> second);
        static void OnPartLoaded(Ref<BundleManager> loader);
    };
}
