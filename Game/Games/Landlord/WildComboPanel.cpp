/*
 * Shows which weight is wild and, as rows of card images, the ways a raised selection can be read.
 * Build clones the rows from the prefab and has to run before ShowOptions, which refills those
 * same rows on each call. ShowOptions stores an option's text in the row's click item and has
 * ReadOption turn it into cards, working on a copy so that the selection keeps its own values.
 */
#include "Game/Games/Landlord/WildComboPanel.h"

#include <iterator>

#include "Game/Common/UiItem.h"
#include "Game/Games/Landlord/CardImageRow.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Common/Services/NoticeService.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::landlord
{
    using MorvaEngine::GameObject;
    using System::String;

    namespace
    {
        // GetWeightName uses one index for both tables, so a weight added without its name has to
        // stop the build.
        static_assert(std::size(texts::kNamedWeights) == std::size(texts::kWeightNames));

        Ref<String> WildComboText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // The item's object name with part index replaced (missing parts added empty).
        void WildComboSetNamePart(Ref<UiItem> item, int32_t index, Ref<String> value)
        {
            Ref<Array<Ref<String>>> parts = item->get_NameParts();
            // The name grows when index lies past its end: a single part "a" with index 2 becomes
            // "a", an empty part and the value.
            const int32_t count = parts->get_Length() > index ? parts->get_Length() : index + 1;
            Ref<Array<Ref<String>>> named = Array<Ref<String>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                named->at(i) = i < parts->get_Length() ? parts->at(i) : String::Empty();
            named->at(index) = value;
            item->set_name(String::Join(System::ToString(UiItem::kNamePartSeparator), named));
        }
    }

    void WildComboPanel::Build()
    {
        rows = Array<Ref<CardImageRow>>::New(kRows);
        for (int32_t k = 0; k < kRows; ++k)
        {
            Ref<GameObject> clone = As<GameObject>(
                MorvaEngine::Object::Instantiate(rowPrefab, MorvaEngine::Vector3(0.0f, 0.0f, 0.0f), MorvaEngine::Quaternion::get_identity()));
            Ref<MorvaEngine::Transform> transform = clone->get_transform();
            transform->SetParent(panelObject->get_transform());
            Ref<CardImageRow> row = clone->GetComponent<CardImageRow>();
            rows->at(k) = row;
            row->Build(cardImagePrefab);
            // Scale and position are relative to the parent, so they are set after SetParent. Row
            // 0 lands at y 32, row 6 at 32 + 52 * 6 = 344.
            transform->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
            transform->set_localPosition(MorvaEngine::Vector3(0.0f, kFirstRowY + kRowStep * (float)k, 0.0f));
            clone->SetActive(false);
        }
    }

    void WildComboPanel::ShowWild(int32_t weight)
    {
        wildLabel->get_gameObject()->SetActive(true);
        wildLabel->set_text(GetWeightName(weight));
        NoticeService::get_Instance()->Show(String::Concat(WildComboText(texts::kWildNotice), wildLabel->get_text()));
    }

    void WildComboPanel::ShowOptions(Ref<CardList> selection, Ref<Texts> options)
    {
        panelObject->SetActive(true);
        const int32_t count = options.Get() != nullptr ? options->size : 0;
        for (int32_t i = 0; i < kRows; ++i)
        {
            Ref<CardImageRow> row = rows->at(i);
            // Rows are reused, so one without an option this time must be hidden or it would still
            // show an earlier reading. Null options hide all of them.
            if (i >= count)
            {
                row->get_gameObject()->SetActive(false);
                continue;
            }
            row->get_gameObject()->SetActive(true);
            Ref<String> option = ItemAt(options, i);
            if (row->chooserItem.Get() != nullptr)
                WildComboSetNamePart(row->chooserItem, kOptionPart, option);
            row->Show(ReadOption(selection, option), cardSprites);
        }
    }

    Ref<CardList> WildComboPanel::ReadOption(Ref<CardList> selection, Ref<String> option)
    {
        Ref<CardList> copy = CardListUtil::DeepCopy(selection);
        Ref<Array<Ref<String>>> parts = option->Split(kWildSeparator);
        int32_t next = 0;
        for (int32_t i = 0; i < copy->size; ++i)
        {
            Ref<Card> card = ItemAt(copy, i);
            if (card->Suit != kWildTag)
                continue;
            int16_t value = 0;
            // Ordinary cards use up no part. With "9--5" the first wild card takes 9, and the
            // second passes over the empty part and takes 5.
            while (next < parts->get_Length() && !System::TryParse<int16_t>(parts->at(next), value))
                ++next;  // empty parts, and parts that are no number
            if (next >= parts->get_Length())
                break;
            ++next;
            card->Value = value;
            card->OriginalValue = RankOfWeight(value);
        }
        // The sort has to wait until the loop is done, because parts are matched to wild cards in
        // the order of the selection.
        return CardListUtil::SortByValue(copy);
    }

    Ref<String> WildComboPanel::GetWeightName(int32_t weight)
    {
        for (size_t i = 0; i < std::size(texts::kNamedWeights); ++i)
            if (texts::kNamedWeights[i] == weight)
                return WildComboText(texts::kWeightNames[i]);
        // A weight outside the table is shown as the number one above it: 6 gives "7".
        return System::ToString(weight + 1);
    }
}

QUORAX_REGISTER(game::landlord::WildComboPanel, game::kGameImage)
{
    QUORAX_FIELD(panelObject);
    QUORAX_FIELD(rows);
    QUORAX_FIELD(rowPrefab);
    QUORAX_FIELD(wildLabel);
    QUORAX_FIELD(cardSprites);
    QUORAX_FIELD(cardImagePrefab);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Build);
    QUORAX_METHOD(ShowWild);
    QUORAX_METHOD(ShowOptions);
    QUORAX_METHOD(GetWeightName);
    QUORAX_METHOD(ReadOption);
}
