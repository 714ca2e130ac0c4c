#pragma once
// [SECTION] BundleLoad: the bundle system's start and the load of one package part. First cut:
//   - Begin keeps its settings in the bundle manager (the two mode flags, the count, the
//     package name) and records "BundleLoad.Begin(<flag>,<count>,<name>,<flag>)"; answers 1.
//   - Start records "BundleLoad.Start(<package>,<text>)" until the part loads land.
//   - OnPartLoaded (the completion of a loaded part): after the special package, clears the
//     current package and opens the main one; otherwise continues the current package.

#include "Game/GameImages.h"

namespace game
{
    class BundleManager;

    class BundleLoad final : public System::Object
    {
        QUORAX_CLASS(BundleLoad, "", "BundleLoad", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t Begin(bool modeA, int32_t count, Ref<System::String> packageName, bool modeB, Ref<System::Object> second,
                             Ref<System::Object> callback);
        static void Start(Ref<BundleManager> loader, Ref<System::String> packageName, Ref<System::String> text, Ref<System::String> second);
        static void OnPartLoaded(Ref<BundleManager> loader);
    };
}
