#include "Game/Common/GameUtil.h"
#include "Game/Common/GameText.h"

#include <math.h>
#include <string.h>

#include "Game/Common/AvatarRequest.h"
#include "Game/Common/Records/FixedLayout.h"
#include "Game/Common/UiItem.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Aes.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using StringRef = GameUtil::StringRef;
    using Bytes = GameUtil::Bytes;
    using System::Security::Cryptography::DES;

    namespace
    {
        constexpr const char* kNoCipherKey = "the text cipher has no key: nothing is ciphered";

        constexpr const char* kNames[GameUtil::kNameCount] = {
            "spring", "summer", "autumn", "winter", "east", "south", "west", "north", "red", "green",
            "white", "plum", "orchid", "bamboo", "chrysanthemum", "dragon", "phoenix", "tiger", "crane", "pine",
            "moon", "sun", "star", "cloud", "river", "mountain", "jade", "pearl", "lotus", "lantern",
        };

    }

    Ref<Array<int32_t>> GameUtil::get_RangeThresholds()
    {
        if (rangeThresholds.Get() == nullptr)
        {
            // Ascending thresholds: 0, 100, 300, 600, ... (50 i (i + 1)).
            Ref<Array<int32_t>> made = Array<int32_t>::New(kRangeCount);
            for (int32_t i = 0; i < kRangeCount; ++i)
                made->at(i) = 50 * i * (i + 1);
            rangeThresholds = made;
        }
        return rangeThresholds;
    }

    Ref<Array<StringRef>> GameUtil::get_Names()
    {
        if (names.Get() == nullptr)
        {
            Ref<Array<StringRef>> made = Array<StringRef>::New(kNameCount);
            for (int32_t i = 0; i < kNameCount; ++i)
                made->at(i) = Text(kNames[i]);
            names = made;
        }
        return names;
    }

    int32_t GameUtil::FindRangeIndex(int32_t value)
    {
        const Ref<Array<int32_t>> t = get_RangeThresholds();
        for (int32_t i = 0; i < kRangeCount - 1; ++i)
            if (t->at(i) <= value && value < t->at(i + 1))
                return i + 1;
        return 0;
    }

    int32_t GameUtil::ScaleByRange(int32_t amount, int32_t value)
    {
        const int32_t range = FindRangeIndex(value);
        const double factor = range <= 14 ? 0.9 : range <= 19 ? 0.95 : 0.98;
        return (int32_t)((double)amount * factor);
    }

    int32_t GameUtil::IndexOfName(StringRef text)
    {
        const Ref<Array<StringRef>> all = get_Names();
        for (int32_t i = 0; i < kNameCount; ++i)
            if (all->at(i) == text)
                return i;
        return -1;
    }

    // [SECTION] The text cipher
    void GameUtil::SetCipherKeyText(StringRef keyText) { cipherKeyText = keyText; }

    Ref<System::Object> GameUtil::Cipher()
    {
        const StringRef keyText = cipherKeyText;
        if (keyText.Get() == nullptr || keyText->get_Length() != 4)
        {
            MorvaEngine::Debug::LogWarning(Text(kNoCipherKey));
            return nullptr;
        }
        const Bytes key = System::Text::Encoding::get_Unicode()->GetBytes(keyText);
        Ref<DES> des = DES::Create();
        des->set_Key(key);
        des->set_IV(key);
        return des;
    }

    StringRef GameUtil::EncryptText(StringRef plain)
    {
        if (System::String::IsNullOrEmpty(plain))
            return System::String::Empty();
        const Ref<DES> des = Cast<DES>(Cipher());
        if (des.Get() == nullptr)
            return System::String::Empty();
        const Bytes bytes = System::Text::Encoding::get_Unicode()->GetBytes(plain);
        return System::Convert::ToBase64String(des->CreateEncryptor()->TransformFinalBlock(bytes, 0, bytes->get_Length()));
    }

    StringRef GameUtil::DecryptText(StringRef sealed)
    {
        if (System::String::IsNullOrEmpty(sealed))
            return System::String::Empty();
        Bytes bytes;
        try
        {
            bytes = System::Convert::FromBase64String(sealed);
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            if (As<System::FormatException>(failure.Exception()).Get() == nullptr)
                throw;
            return System::String::Empty();
        }
        const Ref<DES> des = Cast<DES>(Cipher());
        if (des.Get() == nullptr)
            return System::String::Empty();
        const Bytes plain = des->CreateDecryptor()->TransformFinalBlock(bytes, 0, bytes->get_Length());
        return System::Text::Encoding::get_Unicode()->GetString(plain);
    }

    // [SECTION] Texts, characters and bytes
    StringRef GameUtil::CharsToText(Ref<Array<char16_t>> chars)
    {
        if (chars.Get() == nullptr || chars->get_Length() == 0)
            return System::String::Empty();
        return System::String::Create(chars);
    }

    StringRef GameUtil::PrefixLength(StringRef text)
    {
        if (System::String::IsNullOrEmpty(text))
            return System::String::Empty();
        return System::String::Concat(System::String::Create((char16_t)text->get_Length(), 1), text);
    }

    StringRef GameUtil::StripLengthPrefix(StringRef text) { return Unprefix(text, true); }
    StringRef GameUtil::UnpackText(StringRef text) { return Unprefix(text, false); }

    StringRef GameUtil::Unprefix(StringRef text, bool strict)
    {
        if (System::String::IsNullOrEmpty(text))
            return System::String::Empty();
        int32_t plain = 0;
        for (int32_t i = 0; i < text->get_Length(); ++i)
            plain += text->Chars()[i] >= 47 ? 1 : 0;
        if (plain == text->get_Length())
            return text;
        int32_t n = text->Chars()[0];
        if (n > text->get_Length() - 1)
        {
            if (strict)
                quorax::detail::ThrowIndexOutOfRange();
            n = text->get_Length() - 1;
        }
        return text->Substring(1, n);
    }

    GameUtil::Bytes GameUtil::DecodeBase64(StringRef text)
    {
        if (text.Get() == nullptr)
            return Array<uint8_t>::New(0);
        try
        {
            Bytes bytes = System::Convert::FromBase64String(text);
            return bytes.Get() != nullptr ? bytes : Array<uint8_t>::New(0);
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            if (As<System::FormatException>(failure.Exception()).Get() == nullptr)
                throw;
            return Array<uint8_t>::New(0);
        }
    }

    StringRef GameUtil::BytesToText(Bytes bytes)
    {
        if (bytes.Get() == nullptr || bytes->get_Length() == 0)
            return System::String::Empty();
        int32_t end = 0;
        while (end < bytes->get_Length() && bytes->data()[end] != 0)
            ++end;
        Bytes copy = Array<uint8_t>::NewCopying(end, bytes.Get(), end);
        return BaseFun::GetTextEncoding()->GetString(copy);
    }

    StringRef GameUtil::Utf8ToText(Bytes bytes) { return System::Text::Encoding::get_UTF8()->GetString(bytes); }

    Bytes GameUtil::StructToBytes(const QuoraxClass* type, const void* record)
    {
        using System::Runtime::InteropServices::Marshal;
        const int32_t size = Marshal::SizeOf(type);
        void* memory = Marshal::AllocHGlobal(size);
        // Padding and fields left untouched keep what the buffer held: start from zeros, so
        // nothing of the heap travels in the record.
        memset(memory, 0, (size_t)size);
        Bytes bytes;
        try
        {
            records::ToLayout(type, record, memory);
            bytes = Array<uint8_t>::New(size);
            Marshal::Copy(memory, bytes, 0, size);
        }
        catch (...)
        {
            records::ReleaseLayout(type, memory);
            Marshal::FreeHGlobal(memory);
            throw;
        }
        records::ReleaseLayout(type, memory);
        Marshal::FreeHGlobal(memory);
        return bytes;
    }

    Ref<System::Object> GameUtil::BytesToStruct(Bytes bytes, Ref<System::Type> type) { return BytesToStruct(bytes, 0, type); }

    Ref<System::Object> GameUtil::BytesToStruct(Bytes bytes, int32_t offset, Ref<System::Type> type)
    {
        using System::Runtime::InteropServices::Marshal;
        if (type.Get() == nullptr)
            ThrowArgumentNull("structureType");
        const int32_t size = Marshal::SizeOf(type);
        void* memory = Marshal::AllocHGlobal(size);
        Ref<System::Object> record;
        try
        {
            Marshal::Copy(bytes, offset, memory, size);
            record = Marshal::PtrToStructure(memory, type);
        }
        catch (...)
        {
            Marshal::FreeHGlobal(memory);
            throw;
        }
        Marshal::FreeHGlobal(memory);
        return record;
    }

    // [SECTION] Numbers
    int32_t GameUtil::PercentOf(int32_t percentOrAmount, int32_t base)
    {
        if (percentOrAmount >= 101)
            return percentOrAmount - 100;
        if (base < 1)
            return 0;
        const double x = nearbyint((double)percentOrAmount * 0.01 * (double)base);  // halves to even
        const int32_t value = (int32_t)x;
        return value < 0 ? 0 : value;
    }

    int32_t GameUtil::ParseIntOr(StringRef text, int32_t fallback)
    {
        int32_t value = 0;
        return System::TryParse<int32_t>(text, value) ? value : fallback;
    }

    int32_t GameUtil::StepDown(int32_t a, int32_t b, int32_t c)
    {
        const int32_t q = b == 0 ? 0 : (b == -1 ? -a : a / b);
        const int32_t m = q < 3 ? q : 3;
        const int32_t k = (b <= 3 ? b : 0) + c;
        int32_t r = a - m * k;
        if (b == 1)
            r = 5;
        return r == 0 ? 1 : r;
    }
}

QUORAX_REGISTER(game::GameUtil, game::kGameImage)
{
    QUORAX_METHOD(FindRangeIndex);
    QUORAX_METHOD(ScaleByRange);
    QUORAX_METHOD(IndexOfName);
    QUORAX_METHOD(SetCipherKeyText);
    QUORAX_METHOD(EncryptText);
    QUORAX_METHOD(DecryptText);
    QUORAX_METHOD(CharsToText);
    QUORAX_METHOD(PrefixLength);
    QUORAX_METHOD(StripLengthPrefix);
    QUORAX_METHOD(PackText);
    QUORAX_METHOD(UnpackText);
    QUORAX_METHOD(BytesToText);
    QUORAX_METHOD(DecodeBase64);
    QUORAX_METHOD(Utf8ToText);
    QUORAX_OVERLOAD(BytesToStruct, Ref<System::Object>(game::GameUtil::Bytes, Ref<System::Type>));
    QUORAX_OVERLOAD(BytesToStruct, Ref<System::Object>(game::GameUtil::Bytes, int32_t, Ref<System::Type>));
    QUORAX_METHOD(PercentOf);
    QUORAX_METHOD(ParseIntOr);
    QUORAX_METHOD(StepDown);
    QUORAX_METHOD(get_RangeThresholds);
    QUORAX_METHOD(get_Names);
    QUORAX_METHOD(SetItemVisual);
    QUORAX_METHOD(SetLabelText);
    QUORAX_METHOD(HideAllPanels);
    QUORAX_METHOD(ShowMessageBox);
    QUORAX_METHOD(ShowPromptWithIndicator);
    QUORAX_METHOD(ShowPromptWithData);
    QUORAX_METHOD(ShowPrompt);
    QUORAX_METHOD(SaveScreenshot);
    QUORAX_METHOD(SnapshotCameras);
    QUORAX_METHOD(PickRandomVariant);
    QUORAX_METHOD(FormatCodedText);
    QUORAX_METHOD(GetTableEntryText);
    QUORAX_METHOD(MenuHook);
    QUORAX_METHOD(WindowHook);
    QUORAX_METHOD(SendTableRequest);
    QUORAX_METHOD(TimeStampName);
    QUORAX_METHOD(PartAssetNames);
    QUORAX_METHOD(AssembleAvatar);
    QUORAX_METHOD(FinishAvatar);
    QUORAX_METHOD(LoadAnimatorController);
}
