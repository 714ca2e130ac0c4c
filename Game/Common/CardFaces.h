#pragma once
// [SECTION] The card faces of the card tables. A table sets a face's public state and raises
// its dirty flag; ApplyPending (once a frame) applies it, so several changes in one frame
// cost one refresh, and two lift requests in one frame move the card once (the last wins).
//   - CardFaceItem: a picker card (CardItem) showing a value, or in the code-form games a
//     code of four signed bytes (suit, number and two more), on its card mesh.
//   - DealtCardView: a dealt card with a deferred lift (25 units), a highlight object and a
//     number badge; its value index has no 10000 case.
//   - CardImageView: a UI image card whose face texture is loaded by name.
//   - ClickCardView: a 3D card that tints under the pointer, lifts (3 units) on a press and
//     keeps the highlight colour when it is special (kind -1). CardView (CardView.h) is its
//     landlord form.
// The code fields are checked narrowings to signed bytes: out of range raises
// OverflowException and the refresh stops there. A face texture that does not load is
// logged and the image keeps its sprite. Main thread only.

#include "Game/Common/CardItem.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Renderer;
    class SpriteRenderer;
    class Texture2D;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    class CardMesh;

    // The game ids whose cards come as codes.
    struct CardCodeGames
    {
        static constexpr int32_t kFirst = 7;
        static constexpr int32_t kLastForFaces = 10;
        static constexpr int32_t kLastForImages = 9;
        static constexpr int32_t kKeepsStartPosition = 15;
        // The session's current game id (the request API sets this at start-up; unset, the
        // faces log it and take game 0, no code game).
        static inline int32_t (*currentGameId)() = nullptr;
    };

    // The lift request of a deferred card.
    enum CardLift : int32_t
    {
        kLiftNone = -1,
        kLiftDown = 0,
        kLiftUp = 1,
    };

    class CardFaceItem : public CardItem
    {
        QUORAX_CLASS(CardFaceItem, "", "CardFaceItem", CardItem)

    public:
        CardFaceItem() {}
        void Awake();
        void RefreshFace();
        void ApplyPending();
        void Update() { ApplyPending(); }
        void EmptyStep() {}
        // 1-based: one above the atlas index.
        static int32_t CodeToCardIndex(int32_t suit, int32_t number);

        bool dirty;
        bool visible;
        int32_t value;  // also the code's suit
        int32_t codeNumber;
        int32_t codeThird;
        int32_t codeFourth;
        Ref<MorvaEngine::GameObject> extra;
        bool extraVisible;
    };

    class DealtCardView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DealtCardView, "", "DealtCardView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kLiftHeight = 25.0f;

        DealtCardView() : liftMode(kLiftNone) {}
        void Awake();
        void ShowFace();
        void ApplyPending();
        void Update() { ApplyPending(); }
        void EmptyStep() {}
        static int32_t ToCardIndex(int32_t value);

        Ref<CardMesh> cardMesh;
        int32_t value;
        Ref<MorvaEngine::GameObject> highlight;
        Ref<MorvaEngine::SpriteRenderer> badge;
        bool dirty;
        bool visible;
        int32_t liftMode;
        bool highlighted;
        int32_t badgeNumber;
    };

    class CardImageView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardImageView, "", "CardImageView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kLiftHeight = 25.0f;

        CardImageView() : liftMode(kLiftNone) {}
        void Awake();
        void RefreshFace();
        void ApplyPending();
        void Update() { ApplyPending(); }
        void EmptyStep() {}
        static int32_t CodeToCardIndex(int32_t suit, int32_t number);

        Ref<MorvaEngine::UI::Image> image;
        Ref<System::String> textureName;
        Ref<MorvaEngine::Texture2D> texture;
        bool dirty;
        bool visible;
        bool alternativeFace;
        int32_t liftMode;
        int32_t value;  // also the code's suit
        int32_t codeNumber;
        int32_t codeThird;
        int32_t codeFourth;
        bool startKept;
        MorvaEngine::Vector3 startPosition;
    };

    // The card a click card shows; kind -1 marks a special card.
    class ClickCardRecord final : public System::Object
    {
        QUORAX_CLASS(ClickCardRecord, "", "ClickCardRecord", System::Object)

    public:
        static constexpr int32_t kSpecialKind = -1;
        ClickCardRecord() {}
        int32_t value;
        int32_t suit;
        int32_t kind;
    };

    class ClickCardView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ClickCardView, "", "ClickCardView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kLiftHeight = 3.0f;
        static constexpr int32_t kPrimaryButton = 0;

        ClickCardView() {}
        void Awake();
        void Refresh();
        void Show(int32_t value, int32_t suit);
        void OnPointerOver();
        void OnPointerExit();
        void ToggleLift();

        Ref<ClickCardRecord> card;
        Ref<CardMesh> cardMesh;
        MorvaEngine::Color startColour;
        MorvaEngine::Color hoverColour;
        MorvaEngine::Color highlightColour;
        bool lifted;
        bool pressed;

    protected:
        // A card of the special kind keeps the highlight colour; subclasses bind other records.
        virtual bool IsSpecial() { return card.Get() != nullptr && card->kind == ClickCardRecord::kSpecialKind; }
        virtual float LiftHeight() { return kLiftHeight; }
        void ApplyColour();
    };
}
