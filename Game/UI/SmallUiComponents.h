#pragma once
// [SECTION] Single-purpose components and records of the UI layer.
//   SeatResultBadge: a seat's win or loss icon and amount; while the user holds a seat at a
//     room table also the room's score and name for that seat.
//   LazyPanelHost: registers itself on awake; EnsurePanel makes its panel once, from the
//     fixed prefab, under the UI root and parked off-screen at (-1000, 0, 0).
//   CloseParentButton: its button hides the parent object; HideSelfAction.Hide hides its own.
//   TextureSpriteSet: one whole-texture sprite (pivot (0, 0)) per texture slot.
//   NamedRecordList / NamedRecord: records with an id, a title, a detail and lines; lookup by
//     id (a debug line per record visited), deep copies and a text form.
//   SizeHolder: a size the scene data may change, (5, 5) when made.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Sprite;
    class Texture2D;
}

namespace MorvaEngine::UI
{
    class Image;
    class Text;
}

namespace game
{
    class PanelBase;

    class SeatResultBadge : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatResultBadge, "", "SeatResultBadge", MorvaEngine::ManagedBehaviour)

    public:
        SeatResultBadge() {}
        void Show(int32_t seat, bool won, int32_t amount);

        Ref<MorvaEngine::UI::Image> Icon;
        Ref<MorvaEngine::UI::Text> NameText;
        Ref<MorvaEngine::UI::Text> AmountText;
        Ref<MorvaEngine::UI::Text> ScoreText;
        Ref<MorvaEngine::Sprite> WinSprite;
        Ref<MorvaEngine::Sprite> LoseSprite;
    };

    class LazyPanelHost : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LazyPanelHost, "", "LazyPanelHost", MorvaEngine::ManagedBehaviour)

    public:
        LazyPanelHost() {}
        void Awake();
        static void EnsurePanel();

        static inline Ref<LazyPanelHost> Instance;
        Ref<PanelBase> PanelComponent;
        Ref<MorvaEngine::GameObject> PanelPart;
    };

    class CloseParentButton : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CloseParentButton, "", "CloseParentButton", MorvaEngine::ManagedBehaviour)

    public:
        CloseParentButton() {}
        void Awake();
        void HideParent();
    };

    class HideSelfAction : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HideSelfAction, "", "HideSelfAction", MorvaEngine::ManagedBehaviour)

    public:
        HideSelfAction() {}
        void Hide();
    };

    class TextureSpriteSet final : public System::Object
    {
        QUORAX_CLASS(TextureSpriteSet, "", "TextureSpriteSet", System::Object)

    public:
        TextureSpriteSet(Ref<System::Object> owner, Ref<Array<Ref<MorvaEngine::Texture2D>>> textures);
        // IndexOutOfRangeException outside the arrays, before anything changes.
        void SetTexture(Ref<MorvaEngine::Texture2D> texture, int32_t index);

        Ref<System::Object> Owner;
        Ref<Array<Ref<MorvaEngine::Texture2D>>> Textures;
        Ref<Array<Ref<MorvaEngine::Sprite>>> Sprites;
    };

    class NamedRecord final : public System::Object
    {
        QUORAX_CLASS(NamedRecord, "", "NamedRecord", System::Object)

    public:
        NamedRecord() {}
        Ref<NamedRecord> Clone();
        Ref<System::String> ToString() override;

        int32_t Id;
        Ref<System::String> Title;
        Ref<System::String> Detail;
        Ref<System::Collections::Generic::List<Ref<System::String>>> Lines;
    };

    class NamedRecordList final : public System::Object
    {
        QUORAX_CLASS(NamedRecordList, "", "NamedRecordList", System::Object)

    public:
        NamedRecordList() {}
        Ref<NamedRecord> FindById(int32_t id);
        Ref<NamedRecordList> Clone();

        Ref<System::Collections::Generic::List<Ref<NamedRecord>>> Entries;
    };

    class SizeHolder : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SizeHolder, "", "SizeHolder", MorvaEngine::ManagedBehaviour)

    public:
        SizeHolder() { Size = MorvaEngine::Vector2(5.0f, 5.0f); }

        MorvaEngine::Vector2 Size;
    };
}
