/*
 * Runs a set of independent display components and registers them with their data classes. Some
 * work from Update: ImageSequence and PositionDrift compare the clock with a lastTime that Start
 * must set first, EffectPlayer waits for the end state whose hash Awake stores, and
 * PrefabRowSpawner polls a key. DiceDisplay, ChildRowLayout and ScoreRowView act only when a
 * caller hands them values, and keep no copy of the list or row they were given.
 */
#include "Game/Common/SmallComponents.h"

#include <algorithm>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/SmallComponentTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace sct = small_component_texts;

    // [SECTION] DiceDisplay
    namespace
    {
        // The sprite kind of the dice atlas's pictures.
        constexpr int32_t kDiceSpriteKind = 3;
    }

    DiceDisplay::DiceDisplay()
    {
        items = New<System::Collections::Generic::List<Ref<UiItem>>>();
        atlasName = Text(sct::kDiceAtlas);
    }

    // The decimal text of the value is the picture's name in the atlas, so 5 asks for "5".
    void DiceDisplay::ShowValue(Ref<UiItem> item, int32_t value)
    {
        GameUi::SetItemVisual(item, System::ToString(value), nullptr, false, atlasName, kDiceSpriteKind);
    }

    // With three items, values {5, 2, 4, 1} become {2, 4, 5, 1}: the first three are sorted and
    // shown, the fourth stays put. The array needs an entry for each item.
    void DiceDisplay::ShowSorted(Ref<Array<int32_t>> values, int32_t extra)
    {
        const int32_t n = items->get_Count();
        int32_t* first = &values->at(0);
        std::sort(first, first + std::min(n, values->get_Length()));
        for (int32_t i = 0; i < n; ++i)
            ShowValue(items->get_Item(i), values->at(i));
        // Tells which method ran last, not whether the values match: {4, 4, 4} shown through here
        // still leaves it false.
        allSame = false;
        extraValue = extra;
    }

    void DiceDisplay::ShowSame(int32_t value, int32_t extra)
    {
        for (int32_t i = 0; i < kSameCount; ++i)
            ShowValue(items->get_Item(i), value);
        allSame = true;
        extraValue = extra;
    }

    // [SECTION] ImageSequence
    ImageSequence::ImageSequence() { frameObjects = New<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>>(); }

    // Call again after changing frameObjects, because Update wraps at the total counted here. The
    // image list is built anew, so a repeated call adds no duplicates; shown keeps its place in
    // the cycle.
    void ImageSequence::Init()
    {
        total = frameObjects->get_Count();
        frameImages = New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Image>>>();
        for (int32_t i = 0; i < total; ++i)
            frameImages->Add(frameObjects->get_Item(i)->GetComponent<MorvaEngine::UI::Image>());
        if (MorvaEngine::Object::op_Implicit(mainObject))
            mainImage = mainObject->GetComponent<MorvaEngine::UI::Image>();
        lastTime = MorvaEngine::Time::get_time();
    }

    void ImageSequence::Update()
    {
        const float now = MorvaEngine::Time::get_time();
        // step counts frames rather than seconds: at 0.02 s a frame, a step of 10 waits until more
        // than 0.2 s have passed.
        if (!(now > lastTime + MorvaEngine::Time::get_deltaTime() * step))
            return;
        for (int32_t i = 0; i < frameObjects->get_Count(); ++i)
            frameObjects->get_Item(i)->SetActive(i < shown);
        // Advances after the frames are set, so the first pass hides them all. With a total of 3,
        // shown runs 0, 1, 2, 3 and back to 0, four passes a cycle.
        shown = shown < total ? shown + 1 : 0;
        lastTime = now;
    }

    // [SECTION] PositionDrift
    void PositionDrift::Start()
    {
        keptPosition = target->get_transform()->get_position();
        lastTime = MorvaEngine::Time::get_time();
    }

    void PositionDrift::Update()
    {
        // cycles counts the snaps back; after the third it is 3, above kLastCycle, and the target
        // rests at keptPosition.
        if (cycles > kLastCycle)
            return;
        const float now = MorvaEngine::Time::get_time();
        if (now - lastTime > interval)
        {
            lastTime = now;
            target->get_transform()->set_position(keptPosition);
            cycles += 1;
        }
        else if (now - lastTime < interval)
        {
            // World space keeps the drift along the world's x axis however the target is rotated.
            // The distance depends on the frame rate: 3 seconds at 60 frames a second covers about
            // 18 units.
            target->get_transform()->Translate(MorvaEngine::Vector3(0.1f, 0.0f, 0.0f), MorvaEngine::Space::World);
        }
    }

    // [SECTION] EffectPlayer
    void EffectPlayer::Awake() { endStateHash = MorvaEngine::Animator::StringToHash(Text(sct::kEffectEndState)); }

    // Indices 0 to 2 give "Play0" to "Play2"; others, such as -1 or 3, fall back to "Play". The
    // bound follows the array's size, so a name added there is picked up.
    Ref<System::String> EffectPlayer::StateName(int32_t index)
    {
        constexpr int32_t count = static_cast<int32_t>(sizeof(sct::kEffectStates) / sizeof(sct::kEffectStates[0]));
        return Text(index >= 0 && index < count ? sct::kEffectStates[index] : sct::kEffectDefaultState);
    }

    void EffectPlayer::Play(int32_t index)
    {
        // Has to come first: Update hides this object when an effect ends, and an inactive object
        // gets no Update to notice the next end.
        get_gameObject()->SetActive(true);
        animator->Play(StateName(index), 0);
    }

    void EffectPlayer::Update()
    {
        if (animator->GetCurrentAnimatorStateInfo(0).get_nameHash() != endStateHash)
            return;
        // A step of zero time evaluates the end state without advancing it, and must precede the
        // hiding, which stops the animator.
        animator->Update(0.0f);
        get_gameObject()->SetActive(false);
    }

    // [SECTION] ChildRowLayout
    void ChildRowLayout::Place(int32_t child, float x)
    {
        children->at(child)->get_transform()->set_localPosition(MorvaEngine::Vector3(x, kRowY, 0.0f));
    }

    // Only the list's length counts; its numbers are not read. Visibility is set before the length
    // is judged, so an empty list hides all children and then logs, and a list of 5 shows up to
    // five where they already stand.
    void ChildRowLayout::Arrange(Ref<System::Collections::Generic::List<int32_t>> list)
    {
        const int32_t n = list->get_Count();
        for (int32_t i = 0; i < children->get_Length(); ++i)
            children->at(i)->SetActive(i < n);
        switch (n)
        {
            // Positions are symmetric about the parent's origin: neighbours are 120 apart in a row
            // of three and 160 apart in a row of two.
            case 3:
                Place(0, -120.0f);
                Place(1, 0.0f);
                Place(2, 120.0f);
                break;
            case 2:
                Place(0, -80.0f);
                Place(1, 80.0f);
                break;
            case 1:
                Place(0, 0.0f);
                break;
            default:
                LevelLog::Error(System::String::Concat(Text(sct::kRowLayoutError), System::ToString(n)));
                break;
        }
    }

    // [SECTION] PrefabRowSpawner
    void PrefabRowSpawner::Reset()
    {
        // The constructor sets none of these; with a step of 0 the whole row would land on startX.
        startX = 0;
        startY = 0;
        step = kDefaultStep;
    }

    void PrefabRowSpawner::Update()
    {
        // True only in the frame the key goes down, so holding it spawns one row.
        if (MorvaEngine::Input::GetKeyDown((MorvaEngine::KeyCode)kSpawnKey))
            SpawnRow();
    }

    void PrefabRowSpawner::SpawnRow()
    {
        if (!MorvaEngine::Object::op_Implicit(prefab) || !MorvaEngine::Object::op_Implicit(parent))
            return;
        for (int32_t i = 0; i < kRowLength; ++i)
        {
            lastClone = MorvaEngine::Object::Instantiate<MorvaEngine::GameObject>(prefab);
            Ref<MorvaEngine::Transform> t = lastClone->get_transform();
            // Parenting comes before scale and position because it keeps the world placement and
            // recalculates the local values, which would undo them.
            t->set_parent(parent);
            t->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
            // With the defaults x runs from 0 to 29 * 25 = 725. The start does not move on, so a
            // second row covers the first.
            t->set_localPosition(MorvaEngine::Vector3((float)(startX + i * step), (float)startY, 0.0f));
        }
    }

    // [SECTION] ScoreRowView
    Ref<System::String> ScoreRowView::IconName(int32_t index)
    {
        // Indices are 1-based because 0 means no icon: 2 reads kIconNames[1], "icon_second".
        return index >= 1 && index <= 3 ? Text(sct::kIconNames[index - 1]) : System::String::Empty();
    }

    Ref<MorvaEngine::Sprite> ScoreRowView::IconSprite(int32_t index)
    {
        if (index == 0)
            return nullptr;
        Ref<MorvaEngine::Object> found = AssetLoader::Load(Text(sct::kIconAtlas), IconName(index), kSpriteKind, false);
        // A null or an asset of another type, even one derived from Sprite, becomes a null sprite
        // instead of a cast error.
        return IsExactly<MorvaEngine::Sprite>(found) ? CastExactly<MorvaEngine::Sprite>(found) : Ref<MorvaEngine::Sprite>();
    }

    void ScoreRowView::Show(Ref<ScoreRow> row, Ref<Array<Ref<TextLabelSprites>>> styles)
    {
        badgeSwitch->set_enabled(row->badge);
        // An image without a sprite still draws a plain rectangle, so it is switched off for index
        // 0.
        iconImage->set_enabled(row->icon != 0);
        iconImage->set_sprite(IconSprite(row->icon));
        if (styles.Get() != nullptr)
        {
            // Zero counts as negative here and shows "0"; -12 brings its own minus sign, while 15
            // becomes "+15". styles needs both entries.
            if (row->score <= 0)
            {
                scoreLabel->spriteSet = styles->at(kNegativeStyle);
                scoreLabel->SetText(System::ToString(row->score));
            }
            else
            {
                scoreLabel->spriteSet = styles->at(kPositiveStyle);
                scoreLabel->SetText(System::String::Concat(Text(sct::kPlusSign), System::ToString(row->score)));
            }
        }
        nameText->set_text(row->name);
        numberText->set_text(System::ToString(row->number));
    }
}

QUORAX_REGISTER(game::DiceDisplay, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(items);
    QUORAX_FIELD(allSame);
    QUORAX_FIELD(extraValue);
    QUORAX_FIELD(atlasName);
    QUORAX_METHOD(ShowSorted);
    QUORAX_METHOD(ShowSame);
}
QUORAX_REGISTER(game::ImageSequence, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(step);
    QUORAX_FIELD(mainObject);
    QUORAX_FIELD(frameObjects);
    QUORAX_FIELD(mainImage);
    QUORAX_FIELD(frameImages);
    QUORAX_FIELD(lastTime);
    QUORAX_FIELD(total);
    QUORAX_FIELD(shown);
    // Registered as private although public in C++; Init is the entry meant for other callers.
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::PositionDrift, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(target);
    QUORAX_FIELD(keptPosition);
    QUORAX_FIELD(interval);
    QUORAX_FIELD(lastTime);
    QUORAX_FIELD(cycles);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
// Show and Hide are inline in the header, so registration is all this class needs here.
QUORAX_REGISTER(game::ObjectToggle, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(heldObject);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
}
QUORAX_REGISTER(game::EffectPlayer, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(animator);
    QUORAX_FIELD(endStateHash);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Play);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(StateName);
}
QUORAX_REGISTER(game::ChildRowLayout, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(children);
    QUORAX_METHOD(Arrange);
}
QUORAX_REGISTER(game::PrefabRowSpawner, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(prefab);
    QUORAX_FIELD(parent);
    QUORAX_FIELD(lastClone);
    QUORAX_FIELD(startX);
    QUORAX_FIELD(startY);
    QUORAX_FIELD(step);
    QUORAX_METHOD(Reset, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(SpawnRow);
}
QUORAX_REGISTER(game::ScoreRow, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(badge);
    QUORAX_FIELD(icon);
    QUORAX_FIELD(score);
    QUORAX_FIELD(name);
    QUORAX_FIELD(number);
}
QUORAX_REGISTER(game::ScoreRowView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(badgeSwitch);
    QUORAX_FIELD(iconImage);
    QUORAX_FIELD(scoreLabel);
    QUORAX_FIELD(nameText);
    QUORAX_FIELD(numberText);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(IconSprite);
    QUORAX_METHOD(IconName);
}
QUORAX_REGISTER(game::MarkerComponent, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::PlainEvent, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
