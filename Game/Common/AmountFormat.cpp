/*
 * Static helpers that clone prefabs, place things on the UI, turn records and amounts into bytes
 * or text, and run short waits as coroutines. The prefab helpers build on each other:
 * LoadAndAttachAt calls LoadAndAttach, LoadAndInstantiateUnder hands its asset to
 * InstantiateUnder, and a missing prefab comes back as null, so callers must test the result.
 * ToShortText works through ToShortNumber and FormatTrimmed, and DeepCopy through
 * SerializeToStream and DeserializeStream. WaitActive and RepeatWhileBusy both write the static
 * Busy flag, so runs that overlap affect one another.
 */
#include "Game/Common/AmountFormat.h"

#include <algorithm>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Serialization/BinaryFormatter.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::GameObject;
    using System::String;

    namespace
    {
        Ref<String> AmountFormatText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
    }

    // The callback finishes before the scene load is requested, so an exception from it keeps the
    // scene from loading. A null callback goes straight to the load.
    void AmountFormat::InvokeAndLoadScene(Ref<System::Action<Ref<System::Object>>> callback, Ref<System::Object> argument)
    {
        if (callback.Get() != nullptr)
            callback->Invoke(argument);
        GameRoot::LoadScene(AmountFormatText(kRecordScene), 1, String::Empty());
    }

    // [SECTION] Prefabs
    Ref<GameObject> AmountFormat::InstantiateUnder(Ref<GameObject> prefab, TransformRef parent)
    {
        // op_Implicit is the engine's own test for a live object: a destroyed one counts as
        // missing here, which a plain null check would not notice.
        if (!MorvaEngine::Object::op_Implicit(prefab))
            return nullptr;
        Ref<GameObject> made = As<GameObject>(MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(prefab)));
        made->get_transform()->SetParent(parent, false);
        // This replaces the local scale the prefab was saved with. Use LoadAndAttach where that
        // scale has to survive.
        made->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        return made;
    }

    Ref<GameObject> AmountFormat::LoadAndInstantiateUnder(StringRef path, TransformRef parent)
    {
        Ref<GameObject> prefab = As<GameObject>(AssetLoader::Load(path, nullptr, 3, true));
        return MorvaEngine::Object::op_Implicit(prefab) ? InstantiateUnder(prefab, parent) : nullptr;
    }

    Ref<GameObject> AmountFormat::LoadAndAttach(StringRef path, TransformRef parent)
    {
        Ref<GameObject> prefab = As<GameObject>(AssetLoader::Load(path, nullptr, 3, true));
        if (!MorvaEngine::Object::op_Implicit(prefab))
            return nullptr;
        return As<GameObject>(MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(prefab), parent, false));
    }

    Ref<GameObject> AmountFormat::LoadAndAttachAt(StringRef path, TransformRef parent, MorvaEngine::Vector3 position, MorvaEngine::Vector3 scale)
    {
        Ref<GameObject> made = LoadAndAttach(path, parent);
        // A failed load skips the placement and is passed on as null. Position and scale are
        // local, so they are measured in the parent's space.
        if (MorvaEngine::Object::op_Implicit(made))
        {
            made->get_transform()->set_localPosition(position);
            made->get_transform()->set_localScale(scale);
        }
        return made;
    }

    MorvaEngine::Vector3 AmountFormat::WorldToUiPosition(Ref<MorvaEngine::Camera> camera, MorvaEngine::Vector3 point)
    {
        const MorvaEngine::Vector3 view = camera->WorldToViewportPoint(point);
        TransformRef root = GameRoot::get_Instance()->uiRoot->get_transform();
        const MorvaEngine::Vector3 scale = root->get_localScale();
        // Viewport coordinates run from 0 to 1 with 0.5 at the centre. For example, view.x 0.75
        // with a design width of 1000 and a root scale of 0.01 gives 0.25 * 1000 * 0.01 = 2.5 to
        // the right of the root. The zero z keeps the result at the root's depth.
        const MorvaEngine::Vector3 offset((view.x - 0.5f) * BaseFun::designWidth * scale.x, (view.y - 0.5f) * BaseFun::designHeight * scale.y, 0.0f);
        return root->get_position() + offset;
    }

    // [SECTION] Records and texts
    Ref<System::Object> AmountFormat::BytesToStruct(Bytes bytes, Ref<System::Type> type)
    {
        // The null tests come first because the length and size reads need both objects. Bytes
        // beyond the type's size are accepted and ignored, as reading starts at offset 0.
        if (bytes.Get() == nullptr || type.Get() == nullptr || bytes->get_Length() < System::Runtime::InteropServices::Marshal::SizeOf(type))
            return nullptr;
        return GameUtil::BytesToStruct(bytes, 0, type);
    }

    Ref<System::IO::MemoryStream> AmountFormat::SerializeToStream(Ref<System::Object> object)
    {
        Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>();
        New<System::Runtime::Serialization::Formatters::Binary::BinaryFormatter>()->Serialize(stream, object);
        return stream;
    }

    Ref<System::Object> AmountFormat::DeserializeStream(Ref<System::IO::Stream> stream)
    {
        // Writing leaves the position at the end of the stream, where the formatter would find
        // nothing to read. The stream must therefore be seekable.
        stream->set_Position(0);
        return New<System::Runtime::Serialization::Formatters::Binary::BinaryFormatter>()->Deserialize(stream);
    }

    Ref<System::Object> AmountFormat::DeepCopy(Ref<System::Object> object)
    {
        Ref<System::IO::MemoryStream> stream = SerializeToStream(object);
        Ref<System::Object> copy;
        try
        {
            copy = DeserializeStream(stream);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // Both ways out close the stream: here before the same exception is rethrown, and
            // below once the copy has been read.
            stream->Close();
            throw;
        }
        stream->Close();
        return copy;
    }

    void AmountFormat::WriteLengthPrefixedText(StringRef text, Bytes buffer)
    {
        constexpr int32_t kLongestPrefix = 255;
        Bytes encoded = BaseFun::GetTextEncoding()->GetBytes(text.Get() != nullptr ? text : String::Empty());
        // The limit counts bytes, not characters. With 40 encoded bytes and a buffer of 33, n is
        // min(40, 32, 255) = 32, which fills the buffer exactly. Buffer bytes after the text keep
        // their old values.
        const int32_t n = std::min(std::min(encoded->get_Length(), buffer->get_Length() - 1), kLongestPrefix);
        // For an empty buffer n is -1; max turns that into 0, and the write to index 0 then raises
        // the error before the loop is reached.
        buffer->at(0) = (uint8_t)std::max(n, 0);
        for (int32_t i = 0; i < n; ++i)
            buffer->at(1 + i) = encoded->at(i);
    }

    Ref<String> AmountFormat::ToShortText(int64_t amount)
    {
        // Compared as magnitudes without negating, so the lowest amount needs no special case.
        constexpr int64_t kTen4 = 10000, kTen8 = 100000000;
        if (amount > -kTen4 && amount < kTen4)
            return System::ToString(amount);
        if (amount > -kTen8 && amount < kTen8)
            return String::Concat(ToShortNumber(amount), AmountFormatText(kTenThousands));
        // The integer division drops the last four digits, and ToShortNumber divides by 10000
        // again. So 250000000 becomes 25000, then 2.5, and the text is "2.5" with the larger unit.
        return String::Concat(ToShortNumber(amount / kTen4), AmountFormatText(kHundredMillions));
    }

    Ref<String> AmountFormat::ToShortNumber(int64_t amount) { return FormatTrimmed((float)amount / 10000.0f); }

    Ref<String> AmountFormat::FormatTrimmed(float value)
    {
        Ref<String> text = System::ToString(value, QUORAX_STR("F2"));
        // Without a point the zeros belong to the whole number, and trimming would turn "100" into
        // "1". With one, "100.00" is trimmed to "100." and then to "100", because the point stops
        // the first trim.
        if (text->IndexOf(u'.') < 0)
            return text;
        return text->TrimEnd(u'0')->TrimEnd(u'.');
    }

    // [SECTION] Coroutines
    Ref<System::Collections::IEnumerator> AmountFormat::WaitActive(Ref<GameObject> object, bool wanted, int32_t limit)
    {
        Busy = true;
        int32_t c = 0;
        // An object already in the wanted state ends the loop without a wait. The default limit of
        // 30 steps comes to about 3 seconds.
        while (object->get_activeSelf() != wanted && c < limit)
        {
            ++c;
            co_yield New<MorvaEngine::WaitForSeconds>(kWaitStep);
        }
        if (c >= limit)
            LevelLog::Error(String::Concat(AmountFormatText(kWaitGaveUp), object->get_name()));
        Busy = false;
    }

    Ref<System::Collections::IEnumerator> AmountFormat::RepeatWhileBusy(Ref<System::Action<>> action, int32_t limit)
    {
        Busy = true;
        int32_t c = 0;
        // Busy is the stop signal: the action, or other code, clears it to end the repetition.
        // Since the flag is static, a WaitActive that finishes meanwhile also ends this loop at
        // its next check.
        while (Busy && c < limit)
        {
            // The action runs before the first wait, so with a positive limit it is invoked at
            // least once.
            action->Invoke();
            ++c;
            co_yield New<MorvaEngine::WaitForSeconds>(kWaitStep);
        }
        if (c >= limit)
        {
            Ref<String> name = action->get_Method()->get_Name();
            LevelLog::Error(limit == kDefaultLimit ? String::Concat(AmountFormatText(kRepeatGaveUp), name)
                                                   : String::Concat(AmountFormatText(kRepeatGaveUp), name, AmountFormatText(kRepeatLimit), System::ToString(limit)));
        }
        Busy = false;
    }

    Ref<System::Collections::IEnumerator> AmountFormat::LoadPicture(StringRef address, int32_t id, int32_t delaySeconds,
                                                                    Ref<PictureResultCallback> callback)
    {
        if (delaySeconds > 0)
            co_yield New<MorvaEngine::WaitForSeconds>((float)delaySeconds);
        Ref<MorvaEngine::WWW> request = New<MorvaEngine::WWW>(address);
        // The coroutine resumes here once the download has ended, whether it succeeded or failed;
        // the error text is only meaningful after that.
        co_yield request;
        Ref<MorvaEngine::Object> picture;
        const bool success = String::IsNullOrEmpty(request->get_error());
        if (success)
        {
            constexpr int32_t kFirstSize = 64;
            // The starting size does not matter, since LoadImage resizes the texture to the
            // decoded picture. That is why the sprite's rectangle reads width and height
            // afterwards.
            Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(kFirstSize, kFirstSize);
            texture->LoadImage(request->get_bytes());
            picture = MorvaEngine::Sprite::Create(texture, MorvaEngine::Rect(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height()),
                                                  MorvaEngine::Vector2(0.5f, 0.5f));
        }
        // Disposed only after the bytes have been used, and before the callback, so an exception
        // there cannot leave the request open. On a failed download the callback still runs, with
        // a null picture.
        request->Dispose();
        if (callback.Get() != nullptr)
            callback->Invoke(address, id, success, picture);
    }
}

QUORAX_REGISTER(game::PictureResultCallback, game::kGameImage) { QUORAX_METHOD(Invoke); }
// The templates Swap and StructToBytes have no entry in this list.
QUORAX_REGISTER(game::AmountFormat, game::kGameImage)
{
    QUORAX_FIELD(Busy);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EmptyOperation);
    QUORAX_METHOD(InvokeAndLoadScene);
    QUORAX_METHOD(InstantiateUnder);
    QUORAX_METHOD(LoadAndInstantiateUnder);
    QUORAX_METHOD(LoadAndAttach);
    QUORAX_METHOD(LoadAndAttachAt);
    QUORAX_METHOD(WorldToUiPosition);
    QUORAX_METHOD(BytesToStruct);
    QUORAX_METHOD(WriteLengthPrefixedText);
    QUORAX_METHOD(ToShortText);
    QUORAX_METHOD(ToShortNumber);
    QUORAX_METHOD(FormatTrimmed);
    QUORAX_METHOD(SerializeToStream);
    QUORAX_METHOD(DeserializeStream);
    QUORAX_METHOD(DeepCopy);
    QUORAX_METHOD(WaitActive);
    QUORAX_METHOD(RepeatWhileBusy);
    QUORAX_METHOD(LoadPicture);
}
