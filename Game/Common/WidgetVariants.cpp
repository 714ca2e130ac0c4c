/*
 * Registers the widget variants in the game image with nothing but a constructor, as they add no
 * fields or methods to their bases. Each variant declared in the header has its line here.
 */
#include "Game/Common/WidgetVariants.h"

QUORAX_REGISTER(game::PlainImage, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainInputField, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainRawImage, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainScrollbar, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainSlider, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainText, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainToggle, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
