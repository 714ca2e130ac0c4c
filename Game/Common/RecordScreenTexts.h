/*
 * Holds the fixed wording of the record screen as narrow string constants, some of them whole
 * messages and some pieces to be joined around values. The pieces carry their own spaces and
 * punctuation, so trimming one changes the finished line. The Chinese literals take the compiler's
 * narrow-string encoding, which has to match what the text conversion expects.
 */
#pragma once
// [SECTION] The record screen's texts: its box title and boxes (shown), and its log lines.

namespace game::record_screen_texts
{
    inline constexpr const char* kTitle = "记录";
    // The trailing space separates the value that follows; a complete line such as kFewBalances
    // ends without one.
    inline constexpr const char* kUnreadable = "Record screen: a body that does not read, message ";
    inline constexpr const char* kNoInformation = "Record screen: no information yet for message ";
    inline constexpr const char* kFewBalances = "Record screen: fewer than four balances";
    inline constexpr const char* kFewHeldBalances = "Record screen: a record holds fewer than four balances, the new balances are dropped";
    inline constexpr const char* kInfoLog = "Record screen: information";
    inline constexpr const char* kPlayerLog = "Record screen: player update ";
    inline constexpr const char* kPurchaseLog = "Record screen: purchase";
    inline constexpr const char* kGiftLog = "Record screen: gift, my amount ";
    inline constexpr const char* kSameAccount = "您的记录已更新。";
    inline constexpr const char* kOtherAccount = "另一个账号的记录已更新。";
    // In the order declared, the five item pieces read 您获得了 A xB，另有 C D。 with a value in each gap.
    inline constexpr const char* kItemGot = "您获得了 ";
    inline constexpr const char* kItemTimes = " x";
    inline constexpr const char* kItemWith = "，另有 ";
    inline constexpr const char* kItemOf = " ";
    inline constexpr const char* kItemEnd = "。";
    inline constexpr const char* kPurchaseFailed = "购买失败。";
    inline constexpr const char* kPurchasePending = "购买正在处理中。";
    inline constexpr const char* kUsed = "物品已使用。";
    inline constexpr const char* kBalancesChanged = "您的余额已变更。";
    // The gift pieces read 来自 A（B）的礼物：C。 The bracket opened by kGiftNumber is closed by
    // kGiftAmount, so the two belong together.
    inline constexpr const char* kGiftFrom = "来自 ";
    inline constexpr const char* kGiftNumber = "（";
    inline constexpr const char* kGiftAmount = "）的礼物：";
    inline constexpr const char* kGiftEnd = "。";
}
