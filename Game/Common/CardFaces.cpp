/*
 * Turns card numbers into pictures, either as an index given to a CardMesh or as a sprite loaded
 * by name. CardFaceItem, DealtCardView and CardImageView work in two steps: their fields describe
 * the wanted state, and ApplyPending puts it on screen once dirty is set. ClickCardView acts at
 * once, on direct calls and pointer messages. For CardFaceItem and CardImageView the current game
 * decides whether a card is one plain value or a code made of several fields.
 */
#include "Game/Common/CardFaces.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardFaceTexts.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;
    using StringRef = Ref<System::String>;

    namespace
    {
        // False for null and also for an engine object that has been destroyed, which a plain
        // pointer test would miss.
        bool FaceRefLive(const Ref<Object>& o) { return Object::op_Implicit(o); }

        // The game id comes through a function pointer that other code must set before a face is
        // refreshed; until then an error is logged on each call and 0 is used.
        int32_t CurrentGameId()
        {
            if (CardCodeGames::currentGameId == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Nothing registered gives the card faces the current game."));
                return 0;
            }
            return CardCodeGames::currentGameId();
        }
        // Both ends of the range count. The upper end is a parameter because the mesh faces and
        // the image faces stop at different games.
        bool IsCodeGame(int32_t last)
        {
            const int32_t id = CurrentGameId();
            return id >= CardCodeGames::kFirst && id <= last;
        }

        // The four code fields as signed bytes (checked); the atlas index of suit and number.
        int32_t CodeIndex(int32_t suit, int32_t number, int32_t third, int32_t fourth)
        {
            const int8_t s = System::Convert::ToSByte(suit);
            const int8_t n = System::Convert::ToSByte(number);
            // The results are dropped, but the conversions still check the range: a third field of
            // 200 raises an OverflowException, although only suit and number choose the picture.
            System::Convert::ToSByte(third);
            System::Convert::ToSByte(fourth);
            return CardIndex::FromCode(s, n);
        }

        // A deferred lift: kLiftUp raises by height, kLiftDown lowers, in world space.
        void ApplyLift(Ref<MorvaEngine::Transform> transform, int32_t& mode, float height)
        {
            if (mode == kLiftUp)
                transform->set_position(transform->get_position() + Vector3(0.0f, height, 0.0f));
            else if (mode == kLiftDown)
                transform->set_position(transform->get_position() - Vector3(0.0f, height, 0.0f));
            // mode is the caller's own field, so clearing it here makes a lift happen once;
            // otherwise each later ApplyPending would move the card again.
            mode = kLiftNone;
        }

        Ref<MorvaEngine::Sprite> WholeTexture(Ref<MorvaEngine::Texture2D> texture)
        {
            // The rectangle is in pixels and covers the full texture; the 0.5, 0.5 pivot puts the
            // sprite's origin at its centre.
            const MorvaEngine::Rect rect(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
            return MorvaEngine::Sprite::Create(texture, rect, MorvaEngine::Vector2(0.5f, 0.5f));
        }

        // The texture of that name, or null (logged).
        Ref<MorvaEngine::Texture2D> LoadTexture(StringRef name)
        {
            Ref<MorvaEngine::Object> loaded = AssetLoader::Load(name, nullptr, AssetLoader::kKindBySelector, false);
            Ref<MorvaEngine::Texture2D> texture;
            // Accepts exactly Texture2D, not a class derived from it. Any other asset leaves
            // texture null and is logged like a missing one.
            if (loaded.Get() != nullptr && QuoraxObjectGetClass(loaded.GetObject()) == ClassOf<MorvaEngine::Texture2D>())
                texture = Cast<MorvaEngine::Texture2D>(loaded);
            if (!FaceRefLive(texture))
                MorvaEngine::Debug::LogError(System::String::Concat(Text(card_face_texts::kNoTexture), name));
            return texture;
        }
    }

    // [SECTION] CardFaceItem
    int32_t CardFaceItem::CodeToCardIndex(int32_t suit, int32_t number) { return CardIndex::FromCode(suit, number) + 1; }

    // A Mesh assigned beforehand is kept; only a missing one is looked up on the same object.
    void CardFaceItem::Awake()
    {
        if (!FaceRefLive(Mesh))
            Mesh = GetComponent<CardMesh>();
        Index = -1;
        dirty = false;
    }

    void CardFaceItem::RefreshFace()
    {
        // In a code game the value field carries the suit and codeNumber the number; in other
        // games value alone gives the index.
        const int32_t index = IsCodeGame(CardCodeGames::kLastForFaces) ? CodeIndex(value, codeNumber, codeThird, codeFourth)
                                                                        : CardIndex::FromValue(value);
        if (FaceRefLive(Mesh))
            Mesh->SetCard(index);
        if (extra.Get() != nullptr)
            extra->SetActive(extraVisible);
    }

    void CardFaceItem::ApplyPending()
    {
        if (!dirty)
            return;
        dirty = false;
        get_gameObject()->SetActive(visible);
        // A hidden card keeps its old face. Showing it later needs dirty again, and that pass
        // draws the current value.
        if (visible)
            RefreshFace();
    }

    // [SECTION] DealtCardView
    int32_t DealtCardView::ToCardIndex(int32_t value) { return CardIndex::FromValueMod54(value); }

    // Highlight and badge start switched off; ApplyPending turns them on when the fields ask for
    // it.
    void DealtCardView::Awake()
    {
        if (!FaceRefLive(cardMesh))
            cardMesh = GetComponent<CardMesh>();
        if (FaceRefLive(highlight))
            highlight->SetActive(false);
        if (FaceRefLive(badge))
            badge->get_gameObject()->SetActive(false);
    }

    void DealtCardView::ShowFace()
    {
        // Uses the same mapping in every game, unlike the other deferred views, which ask for the
        // current game first.
        if (FaceRefLive(cardMesh))
            cardMesh->SetCard(ToCardIndex(value));
    }

    void DealtCardView::ApplyPending()
    {
        if (!dirty)
            return;
        // Cleared before the work, so a change flagged while the steps below run is kept for the
        // next pass.
        dirty = false;
        ApplyLift(get_transform(), liftMode, kLiftHeight);
        // Comes before the highlight and badge steps: if this activation runs Awake, which
        // switches both off, the steps below still set them as asked.
        get_gameObject()->SetActive(visible);
        if (FaceRefLive(highlight))
        {
            if (highlighted)
                highlight->SetActive(true);
            else if (highlight->get_activeSelf())
                highlight->SetActive(false);
        }
        if (FaceRefLive(badge))
        {
            Ref<MorvaEngine::GameObject> badgeObject = badge->get_gameObject();
            // Zero or less means no badge. For 3 the texture name is the prefix card_badge_
            // followed by 3 and the suffix.
            if (badgeNumber > 0)
            {
                const StringRef name = System::String::Concat(Text(card_face_texts::kBadgePrefix), System::ToString(badgeNumber),
                                                              Text(card_face_texts::kBadgeSuffix));
                // When the texture can't be loaded the badge keeps the sprite it has, and is still
                // switched on below.
                if (Ref<MorvaEngine::Texture2D> texture = LoadTexture(name); FaceRefLive(texture))
                    badge->set_sprite(WholeTexture(texture));
                badgeObject->SetActive(true);
            }
            else if (badgeObject->get_activeSelf())
                badgeObject->SetActive(false);
        }
        if (visible)
            ShowFace();
    }

    // [SECTION] CardImageView
    int32_t CardImageView::CodeToCardIndex(int32_t suit, int32_t number) { return CardIndex::FromCode(suit, number); }

    void CardImageView::Awake()
    {
        if (!FaceRefLive(image))
            image = GetComponent<MorvaEngine::UI::Image>();
    }

    void CardImageView::RefreshFace()
    {
        const bool codeGame = IsCodeGame(CardCodeGames::kLastForImages);
        const int32_t index = codeGame ? CodeIndex(value, codeNumber, codeThird, codeFourth) : CardIndex::FromValue(value);
        // Gives 0 for a code game's alternative face, 1 for its ordinary face or another game's
        // alternative one, and 2 for another game's ordinary face. Index 12 in that last case asks
        // for a name starting with card_face_12.
        const int32_t prefix = (codeGame ? 0 : 1) + (alternativeFace ? 0 : 1);
        textureName = System::String::Concat(Text(card_face_texts::kFacePrefixes[prefix]), System::ToString(index),
                                             Text(card_face_texts::kFaceSuffix));
        texture = LoadTexture(textureName);
        // After a failed load the image keeps its former sprite, while textureName and texture
        // already describe the failed request.
        if (FaceRefLive(texture))
            image->set_sprite(WholeTexture(texture));
    }

    void CardImageView::ApplyPending()
    {
        if (!dirty)
            return;
        // Must run before ApplyLift, so that startPosition is the place without this pass's lift.
        // startKept limits it to the first pass, as later ones may find the card already moved.
        if (CurrentGameId() == CardCodeGames::kKeepsStartPosition && !startKept)
        {
            startPosition = get_transform()->get_position();
            startKept = true;
        }
        dirty = false;
        ApplyLift(get_transform(), liftMode, kLiftHeight);
        get_gameObject()->SetActive(visible);
        if (visible)
            RefreshFace();
    }

    // [SECTION] ClickCardView
    void ClickCardView::Awake()
    {
        cardMesh = GetComponent<CardMesh>();
        // The material's tint when it has one, else white: a shader without the tint reads it as
        // clear, and the card given back that colour when the pointer leaves would vanish.
        startColour = Color::get_white();
        Ref<MorvaEngine::Renderer> renderer = GetComponent<MorvaEngine::Renderer>();
        Ref<MorvaEngine::Material> material = FaceRefLive(renderer) ? renderer->get_material() : Ref<MorvaEngine::Material>();
        if (FaceRefLive(material) && material->HasProperty(Text(card_face_texts::kColorProperty)))
            startColour = material->GetColor(Text(card_face_texts::kColorProperty));
        hoverColour = Color(0.757f, 0.757f, 0.757f, 0.0f);
        // Opaque, unlike the hover colour, because ApplyColour passes it to the mesh unchanged.
        highlightColour = Color(1.0f, 0.929f, 0.0f, 1.0f);
    }

    // Needs Awake to have run, since cardMesh and both colours are set there.
    void ClickCardView::ApplyColour() { cardMesh->SetColor(false, IsSpecial() ? highlightColour : startColour); }

    void ClickCardView::Refresh()
    {
        ApplyColour();
        // The record must be assigned before Refresh. FromCode takes the suit first, then the
        // value.
        cardMesh->SetCard(CardIndex::FromCode(card->suit, card->value));
    }

    // Draws the given face without storing it in card, so a later Refresh returns to the record's
    // face. The parameters are value then suit, the reverse of FromCode.
    void ClickCardView::Show(int32_t value, int32_t suit)
    {
        ApplyColour();
        cardMesh->SetCard(CardIndex::FromCode(suit, value));
    }

    void ClickCardView::OnPointerOver()
    {
        // While the pointer is over a UI element, the card behind it neither tints nor reacts to
        // the button, and pressed stays as it is.
        Ref<MorvaEngine::EventSystems::EventSystem> events = MorvaEngine::EventSystems::EventSystem::get_current();
        if (FaceRefLive(events) && events->IsPointerOverGameObject())
            return;
        // The tint's alpha is the card's own: the face material blends by vertex alpha, and the
        // hover colour's 0 would hide the card under the pointer.
        if (!lifted && !IsSpecial())
            cardMesh->SetColor(false, Color(hoverColour.r, hoverColour.g, hoverColour.b, startColour.a));
        // GetMouseButton stays true for as long as the button is held, and this message repeats
        // while the pointer rests on the card. pressed lets one hold toggle the card once; without
        // it the card would jump up and down. Moving onto a card with the button already down
        // toggles it too.
        if (!pressed && MorvaEngine::Input::GetMouseButton(ClickCardView::kPrimaryButton))
        {
            pressed = true;
            ToggleLift();
            if (Ref<GameSound> sound = GameSound::get_Instance(); sound.Get() != nullptr)
                sound->Play(Text(card_face_texts::kClickSound), GameSound::kEffectsChannel, 1.0f);
        }
        if (MorvaEngine::Input::GetMouseButtonUp(ClickCardView::kPrimaryButton))
            pressed = false;
    }

    void ClickCardView::OnPointerExit()
    {
        // A release outside the card sends it no message, so the latch is dropped on leaving.
        // Coming back with the button still down toggles the card again.
        if (MorvaEngine::Input::GetMouseButton(ClickCardView::kPrimaryButton))
            pressed = false;
        // A special card never got the hover tint, so its highlight is left alone.
        if (!IsSpecial())
            cardMesh->SetColor(false, startColour);
    }

    void ClickCardView::ToggleLift()
    {
        Ref<MorvaEngine::Transform> transform = get_transform();
        const Vector3 step(0.0f, LiftHeight(), 0.0f);
        // Moves in the parent's space, whereas ApplyLift works in world space. The card returns to
        // its exact place only if LiftHeight gives the same value for both toggles.
        transform->set_localPosition(lifted ? transform->get_localPosition() - step : transform->get_localPosition() + step);
        lifted = !lifted;
    }
}

QUORAX_REGISTER(game::CardFaceItem, game::kGameImage)
{
    QUORAX_FIELD(dirty);
    QUORAX_FIELD(visible);
    QUORAX_FIELD(value);
    QUORAX_FIELD(codeNumber);
    QUORAX_FIELD(codeThird);
    QUORAX_FIELD(codeFourth);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(extraVisible);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(RefreshFace);
    QUORAX_METHOD(ApplyPending);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(EmptyStep);
    QUORAX_METHOD(CodeToCardIndex);
}

QUORAX_REGISTER(game::DealtCardView, game::kGameImage)
{
    QUORAX_FIELD(cardMesh);
    QUORAX_FIELD(value);
    QUORAX_FIELD(highlight);
    QUORAX_FIELD(badge);
    QUORAX_FIELD(dirty);
    QUORAX_FIELD(visible);
    QUORAX_FIELD(liftMode);
    QUORAX_FIELD(highlighted);
    QUORAX_FIELD(badgeNumber);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(ShowFace);
    QUORAX_METHOD(ApplyPending);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(EmptyStep);
    QUORAX_METHOD(ToCardIndex);
}

QUORAX_REGISTER(game::CardImageView, game::kGameImage)
{
    QUORAX_FIELD(image);
    QUORAX_FIELD(textureName);
    QUORAX_FIELD(texture);
    QUORAX_FIELD(dirty);
    QUORAX_FIELD(visible);
    QUORAX_FIELD(alternativeFace);
    QUORAX_FIELD(liftMode);
    QUORAX_FIELD(value);
    QUORAX_FIELD(codeNumber);
    QUORAX_FIELD(codeThird);
    QUORAX_FIELD(codeFourth);
    QUORAX_FIELD(startKept);
    QUORAX_FIELD(startPosition);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(RefreshFace);
    QUORAX_METHOD(ApplyPending);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(EmptyStep);
    QUORAX_METHOD(CodeToCardIndex);
}

// Plain data for ClickCardView: Refresh reads its suit and value to choose the face.
QUORAX_REGISTER(game::ClickCardRecord, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(suit);
    QUORAX_FIELD(kind);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ClickCardView, game::kGameImage)
{
    QUORAX_FIELD(card);
    QUORAX_FIELD(cardMesh);
    QUORAX_FIELD(startColour);
    QUORAX_FIELD(hoverColour);
    QUORAX_FIELD(highlightColour);
    QUORAX_FIELD(lifted);
    QUORAX_FIELD(pressed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Show);
    // The engine's pointer messages to the object the pointer is over.
    QUORAX_METHOD_NAMED(OnPointerOver, "OnMouseOver");
    // The quoted name is the one the engine calls, so it must stay even if the C++ method is
    // renamed.
    QUORAX_METHOD_NAMED(OnPointerExit, "OnMouseExit");
    QUORAX_METHOD(ToggleLift);
}
