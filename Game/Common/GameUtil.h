#pragma once
// [SECTION] GameUtil: the game's helpers. The UI helpers (GameUtilUi.cpp): item visuals and
// labels, the fixed prompts and message boxes (mode before countdown, unlike GameUi's), the
// screenshot (under the persistent data path, named by the local time's numbers without
// padding), the random effect variants (a draw of MorvaEngine.Random.Range(1, 100)), the coded
// result texts and the table-request shortcut (code 5030, and the room entry's text, both
// through the request layer's requestHooks, filled at start-up: unset, logged and skipped).
// The data helpers (tables, texts,
// bytes, records, numbers):
//   - The text cipher: DES-CBC with PKCS#7, key = IV = the UTF-16LE bytes of the 4-character
//     cipherKeyText, Base64 outside. The key is a start-up setting (SetCipherKeyText) with no
//     built-in value: unset (or not 4 characters), Encrypt and Decrypt give "" and log one
//     warning. Not Base64: ""; a bad padding: CryptographicException. It protects nothing (a
//     four-character key): nothing new is stored in it; it only reads the saved password's
//     file from before the credential store.
//   - BytesToStruct and StructToBytes go through unmanaged memory by the record's native
//     layout (Marshal, through the records' ToLayout, FromLayout and ReleaseLayout,
//     Records/FixedLayout.h); fewer bytes than the layout from the offset: the
//     ArgumentOutOfRangeException of the copy, after the memory is freed. The boxed form
//     returns the record boxed; UnboxRecord takes it out again, a box of another type
//     raising "Unable to cast object of type '...' to type '...'.".

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Animator;
    class Component;
    class Camera;
    class Texture2D;
    struct Rect;
}

namespace game
{
    class AvatarRequest;
    class UiItem;

    class GameUtil final : public System::Object
    {
        QUORAX_CLASS(GameUtil, "", "GameUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using Bytes = Ref<Array<uint8_t>>;
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        static constexpr int32_t kRangeCount = 100;
        static constexpr int32_t kNameCount = 30;

        static int32_t FindRangeIndex(int32_t value);  // 1-based range; 0 outside
        static int32_t ScaleByRange(int32_t amount, int32_t value);
        static int32_t IndexOfName(StringRef text);
        static void SetCipherKeyText(StringRef keyText);
        static StringRef EncryptText(StringRef plain);
        static StringRef DecryptText(StringRef sealed);
        static StringRef CharsToText(Ref<Array<char16_t>> chars);
        static StringRef PrefixLength(StringRef text);
        static StringRef StripLengthPrefix(StringRef text);  // IndexOutOfRangeException for a short text
        // The packed card lists of the table records: PackText is PrefixLength; UnpackText is
        // StripLengthPrefix except that a prefix past the text's end takes what is there.
        static StringRef PackText(StringRef text) { return PrefixLength(text); }
        static StringRef UnpackText(StringRef text);
        static StringRef BytesToText(Bytes bytes);           // up to the first zero, in the base encoding
        static StringRef Utf8ToText(Bytes bytes);
        static Bytes DecodeBase64(StringRef text);  // no bytes for a missing text or one that is not Base64
        template<class T>
        static T BytesToStruct(Bytes bytes);
        static Ref<System::Object> BytesToStruct(Bytes bytes, Ref<System::Type> type);
        static Ref<System::Object> BytesToStruct(Bytes bytes, int32_t offset, Ref<System::Type> type);
        template<class T>
        static T UnboxRecord(Ref<System::Object> boxed)
        {
            if (boxed.Get() != nullptr && boxed.GetObject()->QuoraxGetClass() != ClassOf<T>())
                quorax::detail::ThrowInvalidCast(boxed.GetObject(), ClassOf<T>());
            return Unbox<T>(boxed);
        }
        template<class T>
        static Bytes StructToBytes(const T& record) { return StructToBytes(ClassOf<T>(), &record); }
        static Bytes StructToBytes(const QuoraxClass* type, const void* record);
        static int32_t PercentOf(int32_t percentOrAmount, int32_t base);
        static int32_t ParseIntOr(StringRef text, int32_t fallback);
        static int32_t StepDown(int32_t a, int32_t b, int32_t c);

        // [SECTION] UI helpers
        static void SetItemVisual(Ref<UiItem> item, StringRef name, StringRef text, bool useDefaults, StringRef bundle);
        static void SetLabelText(Ref<MorvaEngine::Component> component, StringRef text);
        static void HideAllPanels();
        static void ShowMessageBox(StringRef boxId, StringRef title, StringRef text, int32_t mode, int32_t countdown, ObjectArray arguments);
        static void ShowPromptWithIndicator();
        static void ShowPromptWithData(StringRef text, Ref<System::Object> data);
        static void ShowPrompt();
        static StringRef SaveScreenshot();
        // Renders the cameras (the second may be null) into a texture of the rectangle's size,
        // reads the rectangle back and writes it as PNG under the persistent data path; the
        // caller owns the texture.
        static Ref<MorvaEngine::Texture2D> SnapshotCameras(Ref<MorvaEngine::Camera> first, Ref<MorvaEngine::Camera> second, MorvaEngine::Rect area);
        static void PickRandomVariant(int32_t count, int32_t kind, bool& firstFlag, int32_t& firstCount, int32_t& variant, int32_t value,
                                      int32_t subKind);
        static StringRef FormatCodedText(StringRef text);
        static StringRef GetTableEntryText(int32_t roomKind);
        static void MenuHook() {}
        static void OptionHook(int32_t option) { (void)option; }
        static void WindowHook(int32_t, int32_t, int32_t) {}
        static void SendTableRequest(StringRef data, int32_t number);
        // The request API's part of the two above (it fills these at start-up).
        struct RequestHooks
        {
            StringRef (*tableEntryText)(int32_t roomKind);  // the text of the room entry of that kind; null for none
            void (*sendTableRequest)(StringRef data, int32_t number);  // a 5030 request to the table
        };
        static inline RequestHooks requestHooks{};
        // The local time's numbers one after another, unpadded (the screenshot's base name).
        static StringRef TimeStampName(System::DateTime time);

        // [SECTION] Avatars (GameUtilAvatar.cpp)
        //   - PartAssetNames: the mesh and material asset names of a part. Slots 1 to 3 are
        //     the parts of base kind 0, 11 to 13 those of base kind 1; slot 1 takes id -1 as 8,
        //     slot 11 id 8 as 9. An unknown slot or id leaves both names.
        //   - AssembleAvatar (a coroutine): the request's previous avatar destroyed, then the
        //     base model of the clamped kind and the parts 1, 2, 3 loaded (kind 3, each load
        //     waited for frame by frame) into a SkinnedAvatarBuilder; a part asset that does
        //     not load is logged and skipped; no base model ends the assembly silently. One
        //     frame after the build, FinishAvatar.
        //   - FinishAvatar: name, animator (its controller loaded on the shared runner), root
        //     motion off, parent (world position kept), scale, local position 0 and layer of
        //     the root object. An avatar without an animator is logged, then the null error.
        //   - LoadAnimatorController (a coroutine): the controller prefab of the kind cloned,
        //     its animator's controller and avatar definition given to the target while that
        //     still exists, the clone destroyed.
        static constexpr const char* kBodyMeshFormat = "body_{0}";
        static constexpr const char* kBodyMaterialFormat = "body_{0}_mat";
        static constexpr const char* kSecondBodyMeshFormat = "body_b{0}";
        static constexpr const char* kSecondBodyMaterialFormat = "body_b{0}_mat";
        static constexpr const char* kSecondBodyMesh = "body_b0";
        static constexpr const char* kSecondBodyMaterial = "body_b0_mat";
        static constexpr const char* kAvatarBaseFormat = "avatar_base_{0}";
        static constexpr const char* kAnimatorControllerFormat = "avatar_controller_{0}";
        static void PartAssetNames(int32_t slot, StringRef& mesh, StringRef& material, int32_t id);
        static Ref<System::Collections::IEnumerator> AssembleAvatar(Ref<AvatarRequest> request);
        static void FinishAvatar(Ref<AvatarRequest> request);
        static Ref<System::Collections::IEnumerator> LoadAnimatorController(Ref<MorvaEngine::Animator> animator, int32_t kind);

        static Ref<Array<int32_t>> get_RangeThresholds();
        static Ref<Array<StringRef>> get_Names();

    private:
        static Ref<System::Object> Cipher();  // the DES algorithm, null without a key
        static StringRef Unprefix(StringRef text, bool strict);

        static inline Ref<Array<int32_t>> rangeThresholds;
        static inline Ref<Array<StringRef>> names;
        static inline StringRef cipherKeyText;
    };
}

#include "Game/Common/baseFun/BaseFun.h"

namespace game
{
    template<class T>
    T GameUtil::BytesToStruct(Bytes bytes)
    {
        return BaseFun::BytesToStruct<T>(bytes, 0);
    }
}
