#pragma once
// [SECTION] SceneFlow and PictureLoader: the record list's shared helpers. First cuts:
// RunThenLoad (the callback with its argument, then the record scene, mode 1) and Download,
// a picture download coroutine that waits the given seconds, fetches the address and
// reports (address, id, success, picture) once.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace MorvaEngine
{
    class Object;
}

namespace game
{
    // (address, id, success, picture) -> nothing.
    class PictureResultCallback final
        : public System::MulticastDelegate,
          public quorax::DelegateType<PictureResultCallback, void(Ref<System::String>, int32_t, bool, Ref<MorvaEngine::Object>)>
    {
        QUORAX_CLASS(PictureResultCallback, "", "PictureResultCallback", System::MulticastDelegate)
    };

    class SceneFlow final : public System::Object
    {
        QUORAX_CLASS(SceneFlow, "", "SceneFlow", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kRecordScene = "RecordScene";
        static void RunThenLoad(Ref<System::Action<Ref<System::Object>>> callback, Ref<System::Object> argument);
    };

    class PictureLoader final : public System::Object
    {
        QUORAX_CLASS(PictureLoader, "", "PictureLoader", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<System::Collections::IEnumerator> Download(Ref<System::String> address, int32_t id, int32_t delaySeconds,
                                                              Ref<PictureResultCallback> callback);
    };
}
