#pragma once
// [SECTION] AmountFormat: the game's shared helpers (static; the lobby, the room screen and
// the tables use them).
//   - Amounts: ToShortText is the plain number below 10000 in magnitude, else the amount in
//     ten-thousands (trimmed: 15000 is "1.5") or, from 100000000, in hundred-millions, with
//     the unit. FormatTrimmed: two decimals, trailing zeros and a bare point removed.
//   - Records: BytesToStruct gives null for bytes shorter than the type's size.
//     WriteLengthPrefixedText: byte 0 = n = min(encoded length, buffer length - 1, 255),
//     then the first n encoded bytes (the game's text encoding); an empty buffer raises the
//     index error.
//   - DeepCopy: the object written into a memory stream by the binary formatter and read
//     back (new objects, shared references kept); the stream is closed whatever happens and
//     the formatter's SerializationException passes on. DeserializeStream rewinds first.
//   - WorldToUiPosition: a world point seen by a camera, on the UI root's plane: the root's
//     position + (viewport - 0.5) x the design screen size x the root's local scale.
//   - Prefabs: LoadAndAttach re-parents a clone without keeping its world position;
//     InstantiateUnder also sets its local scale to 1.
//   - Wait coroutines share Busy: WaitActive and RepeatWhileBusy set it when they start and
//     clear it when they end, after at most `limit` checks 0.1 s apart (30 by default); a
//     limit reached is logged. LoadPicture waits its delay (none for 0), downloads, and
//     reports (address, id, success, sprite of the picture's size, pivot at the centre).
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    namespace IO
    {
        class MemoryStream;
        class Stream;
    }
    template<class... T> class Action;
    class Type;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace MorvaEngine
{
    class Camera;
    class GameObject;
    class Object;
    class Transform;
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

    class AmountFormat final : public System::Object
    {
        QUORAX_CLASS(AmountFormat, "", "AmountFormat", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using Bytes = Ref<Array<uint8_t>>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using TransformRef = Ref<MorvaEngine::Transform>;
        static constexpr const char* kTenThousands = "\xE4\xB8\x87";     // wan
        static constexpr const char* kHundredMillions = "\xE4\xBA\xBF";  // yi
        static constexpr const char* kRecordScene = "RecordScene";
        static constexpr const char* kWaitGaveUp = "AmountFormat.WaitActive: gave up waiting for ";
        static constexpr const char* kRepeatGaveUp = "AmountFormat.RepeatWhileBusy: gave up repeating ";
        static constexpr const char* kRepeatLimit = " after ";
        static constexpr int32_t kDefaultLimit = 30;
        static constexpr float kWaitStep = 0.1f;

        static void EmptyOperation() {}
        static void InvokeAndLoadScene(Ref<System::Action<Ref<System::Object>>> callback, Ref<System::Object> argument);
        template<class T>
        static void Swap(T& a, T& b)
        {
            T t = a;
            a = b;
            b = t;
        }

        // [SECTION] Prefabs
        static GameObjectRef InstantiateUnder(GameObjectRef prefab, TransformRef parent);
        static GameObjectRef LoadAndInstantiateUnder(StringRef path, TransformRef parent);
        static GameObjectRef LoadAndAttach(StringRef path, TransformRef parent);
        static GameObjectRef LoadAndAttachAt(StringRef path, TransformRef parent, MorvaEngine::Vector3 position, MorvaEngine::Vector3 scale);
        static MorvaEngine::Vector3 WorldToUiPosition(Ref<MorvaEngine::Camera> camera, MorvaEngine::Vector3 point);

        // [SECTION] Records and texts
        template<class R>
        static Bytes StructToBytes(const R& record);
        static Ref<System::Object> BytesToStruct(Bytes bytes, Ref<System::Type> type);
        static void WriteLengthPrefixedText(StringRef text, Bytes buffer);
        static StringRef ToShortText(int64_t amount);
        static StringRef ToShortNumber(int64_t amount);
        static StringRef FormatTrimmed(float value);
        static Ref<System::IO::MemoryStream> SerializeToStream(Ref<System::Object> object);
        static Ref<System::Object> DeserializeStream(Ref<System::IO::Stream> stream);
        static Ref<System::Object> DeepCopy(Ref<System::Object> object);

        // [SECTION] Coroutines
        static Routine WaitActive(GameObjectRef object, bool wanted, int32_t limit = kDefaultLimit);
        static Routine RepeatWhileBusy(Ref<System::Action<>> action, int32_t limit = kDefaultLimit);
        static Routine LoadPicture(StringRef address, int32_t id, int32_t delaySeconds, Ref<PictureResultCallback> callback);

        static inline bool Busy;
    };
}

#include "Game/Common/GameUtil.h"

namespace game
{
    template<class R>
    AmountFormat::Bytes AmountFormat::StructToBytes(const R& record)
    {
        return GameUtil::StructToBytes(record);
    }
}
