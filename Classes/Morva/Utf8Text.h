#pragma once
// [SECTION] UTF-8 text from outside (replies, stored texts): decoding with every invalid
// sequence read as U+FFFD, as the platform's lenient decoding does.

#include <stdint.h>

#include <string>
#include <vector>

// The code points of text; an invalid, overlong or cut sequence, a surrogate or a value above
// U+10FFFF gives one U+FFFD and decoding goes on after it.
std::vector<uint32_t> DecodeUtf8Lenient(const std::string& text);
void AppendUtf8(std::string& out, uint32_t codePoint);
// text with each invalid sequence replaced by U+FFFD; valid text comes back unchanged.
std::string RepairUtf8(const std::string& text);
bool IsValidUtf8(const std::string& text);
