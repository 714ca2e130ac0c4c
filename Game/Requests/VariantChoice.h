#pragma once
// [SECTION] The hall's item-display sources and the game-variant chooser.
//   - ItemDisplaySource: what the hall asks to display its items while one is set (Show
//     fills the source's list under an anchor for a level; DisplayItem answers whether it
//     took the item); the base shows nothing and takes nothing.
//   - VariantChoice: the chooser of a level's game variants. Create splits the
//     names text on kSeparator and keeps the level's variant ids; its kind is 2 when the
//     request API's platform code is kSecondKindPlatform, else 1. Show fills the first list
//     view under the anchor with one VariantEntry per variant id, named by the name at that
//     id (empty past the names). DisplayItem takes an item holding a VariantEntry whose first
//     name part is the kind's name key and shows the entry's name.
// Main thread only.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class ListView;
    class UiItem;

    class ItemDisplaySource : public System::Object
    {
        QUORAX_CLASS(ItemDisplaySource, "", "ItemDisplaySource", System::Object)

    public:
        ItemDisplaySource() {}
        virtual void Show(Ref<MorvaEngine::GameObject> anchor, int32_t levelIndex) { (void)anchor, (void)levelIndex; }
        virtual bool DisplayItem(Ref<UiItem> item) { (void)item; return false; }
    };

    class VariantEntry final : public System::Object
    {
        QUORAX_CLASS(VariantEntry, "", "VariantEntry", System::Object)

    public:
        VariantEntry(int32_t levelIndex, int32_t variantId, Ref<System::String> name) : levelIndex(levelIndex), variantId(variantId), name(name) {}
        int32_t levelIndex;
        int32_t variantId;
        Ref<System::String> name;
    };

    class VariantChoice final : public ItemDisplaySource
    {
        QUORAX_CLASS(VariantChoice, "", "VariantChoice", ItemDisplaySource)

    public:
        static constexpr const char* kSeparator = "-";
        static constexpr int32_t kSecondKindPlatform = 1001;
        static constexpr const char* kNameKeys[2] = { "variantName", "variantNameWide" };

        VariantChoice() : kind(1), levelIndex(-1) {}
        static Ref<VariantChoice> Create(Ref<System::String> names, Ref<Array<int32_t>> variantIds);
        void Show(Ref<MorvaEngine::GameObject> anchor, int32_t levelIndex) override;
        bool DisplayItem(Ref<UiItem> item) override;
        Ref<System::String> NameOf(int32_t variantId);

        int32_t kind;
        Ref<Array<Ref<System::String>>> names;
        Ref<Array<int32_t>> variantIds;
        int32_t levelIndex;
        Ref<ListView> list;
    };
}
