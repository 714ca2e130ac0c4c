#pragma once
// [SECTION] BundleLoad: the load of one package part (the bundle system itself starts in
// AssetLoader.Configure).
//   - Start (loader, package, text, second): the loader (the part's slot in
//     ResourceService.PackageSlots) takes the part's bundle set, the folder named by the text
//     under the package's bundles (kept locally in the second text's folder when one is
//     given, else in the text's), and runs the bundle manager's update flow for it on the
//     base services' coroutine runner. While it runs, LaunchCallbacks.OnProgress hears the
//     loader and the share done (0 to 1, the processed bundles of the set, else the current
//     download); at its end the loader is ready, OnProgress hears 1 and OnPartLoaded goes on
//     with the package. A failed load leaves the loader not ready (a later opening loads it
//     again), is logged and shown as a notice, and ends the opening of the package
//     (ResourceService.CurrentPackage cleared). A null loader, an empty text or no coroutine
//     runner is logged and starts nothing.
//   - OnPartLoaded (the completion of a loaded part): after the special package, clears the
//     current package and opens the main one; otherwise continues the current package.
// Main thread only.

#include "Game/GameImages.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class BundleManager;

    class BundleLoad final : public System::Object
    {
        QUORAX_CLASS(BundleLoad, "", "BundleLoad", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kNoPartLog = "BundleLoad: no loader or part to load.";
        static constexpr const char* kNoRunnerLog = "BundleLoad: no coroutine runner; the package part is not loaded.";
        static constexpr const char* kStartLog = "BundleLoad: loading the package part ";
        static constexpr const char* kFailedLog = "BundleLoad: the package part could not be loaded: ";
        static constexpr const char* kFailedNotice = "游戏资源加载失败，请稍后重试。";

        static void Start(Ref<BundleManager> loader, Ref<System::String> packageName, Ref<System::String> text, Ref<System::String> second);
        static void OnPartLoaded(Ref<BundleManager> loader);
        // The part's load (what Start runs on the coroutine runner).
        static Ref<System::Collections::IEnumerator> LoadPart(Ref<BundleManager> loader, Ref<System::String> text);
    };
}
