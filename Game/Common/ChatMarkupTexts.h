#pragma once
// [SECTION] The markup of chat lines and notices, chosen once: whoever writes an image or a
// link into a text (the chat and notice producers) and InlineImageText, which reads it, use
// these, so the two cannot drift apart. Also the chat item's time label format.
//   image: <quad name=SPRITE size=SIDE width=1 />   (the text generator's own quad tag: its
//          first character draws one placeholder glyph, the rest of the tag is hidden)
//   link:  <a href=NAME|#RRGGBB>TEXT</a>               (the colour part may be left out)

#include "Game/GameImages.h"

namespace game::chat_markup
{
#define MORVA_CHAT_MARKUP_TEXT(name, text) \
    inline Ref<System::String> name() { return QUORAX_STR(text); }
    // Group 1 the sprite's resource name, group 2 the side in UI units.
    MORVA_CHAT_MARKUP_TEXT(ImageTagPattern, "<quad name=([^ >]+) size=([^ >]+) width=1 />")
    // Group 1 the target (a name, or name|colour), group 2 the shown text.
    MORVA_CHAT_MARKUP_TEXT(LinkTagPattern, "<a href=([^>]+)>(.*?)</a>")
    MORVA_CHAT_MARKUP_TEXT(LinkColorOpen, "<color=")
    MORVA_CHAT_MARKUP_TEXT(LinkColorBracket, ">")
    MORVA_CHAT_MARKUP_TEXT(LinkColorClose, "</color>")
    MORVA_CHAT_MARKUP_TEXT(LinkDefaultColor, "#3399FF")
    // The time label of a chat item (invariant culture).
    MORVA_CHAT_MARKUP_TEXT(TimeFormat, "yyyy-MM-dd HH:mm")
#undef MORVA_CHAT_MARKUP_TEXT
    inline constexpr char16_t kLinkColorSeparator = u'|';
}
