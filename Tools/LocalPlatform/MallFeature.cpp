// The exchange at the web host: the picture base, the goods pages and their pictures, the
// saved address, orders paid with the points of the player record and the order records.
// Goods come from Data/mall.json; addresses, orders and the stock they use live for the run,
// while the points, coins and card balance an order changes go through the account store
// (and so to the run folder's accounts.json). Every request names its user in the frame
// header; a user who has not signed in gets the sign-in notice and changes nothing.
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>


#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/PngEncoding.h"
#include "Tools/LocalPlatform/PlatformTexts.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        // Appended straight to the data folder's path, so the leading slash has to stay.
        constexpr const char kMallFile[] = "/mall.json";
        // Serves twice: as the page prefix given to the registry and as the part cut off the path
        // before the picture name is read. Both uses must see the same text.
        constexpr const char kGoodsPicturePrefix[] = "/goods/";
        constexpr const char kPictureExtension[] = ".png";
        constexpr const char kLoopbackBase[] = "https://127.0.0.1:";

        constexpr int32_t kPictureBaseKey = 10011;
        constexpr int32_t kTestPictureBaseKey = 10311;  // the client's test mode asks this one
        constexpr int32_t kAddressId = 60009;
        constexpr int32_t kGoodsPageId = 60010;
        constexpr int32_t kRecordPageId = 60011;
        constexpr int32_t kOrderId = 60012;
        constexpr int32_t kSaveAddressId = 60014;
        constexpr int32_t kGoodsCountId = 60015;
        constexpr int32_t kRecordCountId = 60016;

        // Goods kinds, as the client tells them apart.
        constexpr int32_t kKindCoins = 0;
        constexpr int32_t kKindCards = 2;
        constexpr int32_t kKindContact = 5;
        constexpr int32_t kKindDelivery = 20;

        // Order result codes the client shows a notice for.
        constexpr int32_t kOrderDone = 0;
        constexpr int32_t kOrderFailed = -1;
        constexpr int32_t kOrderWithdrawn = -2;
        constexpr int32_t kOrderNotNow = -3;
        constexpr int32_t kOrderNotSignedIn = -4;
        constexpr int32_t kOrderShort = -5;
        constexpr int32_t kOrderSoldOut = -7;

        // Record states: waiting for a person, sent on its way, handed over at once.
        constexpr int32_t kStatusWaiting = 1;
        constexpr int32_t kStatusGranted = 2;

        // Marks goods without a limit. The data file cannot spell it, since LoadGoods turns down a
        // stock below 0; it comes from leaving "stock" out.
        constexpr int32_t kUnlimitedStock = -1;
        // Caps the count of a goods page and the span of a record page. A span includes both of
        // its ends, so a record page can reach 51 records while a goods page stops at 50.
        constexpr int32_t kLargestPage = 50;
        constexpr int32_t kLargestQuantity = 99;
        // Also the length of kBackgrounds, so a larger value needs more tones there and another
        // wording of the error text in LoadGoods.
        constexpr int32_t kMostPictures = 4;
        // Counts bytes, not characters: 64 bytes hold 21 Chinese characters of three bytes.
        constexpr size_t kLongestEntry = 64;       // bytes of one address or order text
        // Nine digits end at 999999999, which fits int32_t, so the conversion in ReadPictureName
        // can neither throw nor be cut short.
        constexpr size_t kLongestPictureNumber = 9; // digits of a goods id in a picture's name
        constexpr size_t kLongestIndexDigits = 3;
        constexpr int kPictureSide = 160;
        constexpr const char kSignInFirst[] = "请先登录";
        constexpr const char kCreatedFormat[] = "%Y-%m-%d %H:%M:%S";

        namespace goods_names = packnames::GoodsItem;
        namespace address_names = packnames::DeliveryAddress;
        namespace order_names = packnames::ExchangeOrder;
        namespace player_names = packnames::PlayerInfoBase;

        // The member of the player record an order's goods kind pays into.
        const char* const kPointsMember = player_names::ValueB;
        // Credited for kKindCards alone. The points member is debited for every kind, and coins
        // are credited through player_names::Coins.
        const char* const kCardsMember = player_names::ValueD;

        // Picked by the "picture" word of the data file, independently of the goods kind.
        enum class PictureMotif { kCoins, kCards, kGift };

        // One entry of the goods list. The list is filled before the handlers are registered and
        // not changed afterwards, so they read it from several threads without a lock.
        struct Goods
        {
            int32_t id = 0;
            int32_t kind = 0;
            int32_t price = 0;
            // PlaceOrder multiplies it by the quantity. Contact and delivery goods have it
            // reported in the reply, but nothing is credited for them.
            int32_t amount = 0;  // coins or cards per piece
            // The count the run starts with; what is left is kept in MallState::stock, and this
            // value does not go down.
            int32_t stock = kUnlimitedStock;
            // Pictures are numbered from 0, so a count of 3 gives the names ending in _0, _1 and
            // _2.
            int32_t pictureCount = 0;
            PictureMotif motif = PictureMotif::kGift;
            std::string name;
            std::string description;
        };

        // Used both as a user's saved address and as the copy an order keeps of what its form
        // said.
        struct Address
        {
            std::string entryA, entryB, entryC, entryD;
            // Tells a stored address from the blank one answered when none was saved. The save
            // handler sets it; the copy inside an order leaves it false, and WriteAddress does not
            // send it.
            bool saved = false;
        };

        // A snapshot taken when the order is paid: name, kind and address are copies, so saving
        // another address later leaves old records as they were.
        struct Order
        {
            int32_t id = 0;
            int32_t goodsId = 0;
            int32_t kind = 0;
            int32_t quantity = 0;
            int32_t status = 0;
            std::string goodsName;
            std::string created;
            Address address;
        };

        // What the run has changed; guarded by its lock (requests come on several threads).
        struct MallState
        {
            // Guards the four members below. PlaceOrder also holds it across the call to the
            // account store, so orders are paid one after another.
            std::mutex lock;
            std::map<int32_t, Address> addresses;
            // Keyed by user id. RecordPageBody takes positions in this list as record indexes, so
            // orders may only be appended.
            std::map<int32_t, std::vector<Order>> orders;  // oldest first
            // Goods without an entry are unlimited; an entry of 0 means sold out.
            std::map<int32_t, int32_t> stock;              // goods id to pieces left, when limited
            // One sequence for all users, so an order number is unique within the run.
            int32_t nextOrder = 1;
        };

        // [SECTION] Data
        bool ReadInt(const JsonValue& object, const char* key, int32_t* value)
        {
            // IsInt is false for a fraction and for a number outside the int32_t range, so such a
            // member counts as unreadable instead of being rounded or cut. On failure the target
            // keeps its default.
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || !m->value.IsInt())
                return false;
            *value = m->value.GetInt();
            return true;
        }

        bool ReadText(const JsonValue& object, const char* key, std::string* value)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || !m->value.IsString())
                return false;
            // The length is passed along, so a zero character inside the JSON text does not end it
            // early.
            value->assign(m->value.GetString(), m->value.GetStringLength());
            return true;
        }

        // The match is exact and case-sensitive: "coins" is known, "Coins" is not, and an unknown
        // word makes LoadGoods turn down the whole file.
        bool ReadMotif(const std::string& name, PictureMotif* motif)
        {
            static const std::pair<const char*, PictureMotif> kMotifs[] = {
                {"coins", PictureMotif::kCoins}, {"cards", PictureMotif::kCards}, {"gift", PictureMotif::kGift}};
            for (const auto& [text, value] : kMotifs)
                if (name == text)
                {
                    *motif = value;
                    return true;
                }
            return false;
        }

        // A new kind has to be added here before the data file may use it, and PlaceOrder then has
        // to decide what it credits, which entries it needs and which status it gets.
        bool KnownKind(int32_t kind) { return kind == kKindCoins || kind == kKindCards || kind == kKindContact || kind == kKindDelivery; }

        // Reads the list all or nothing: the first bad entry ends it with false and a reason.
        // Entries read before that one are still in the vector, so the caller has to clear it.
        bool LoadGoods(const std::string& path, std::vector<Goods>* goods, std::string* error)
        {
            std::string text;
            if (!ReadTextFile(path, &text))
            {
                *error = path + ": cannot be read";
                return false;
            }
            JsonDocument d;
            d.Parse(text.c_str(), text.size());
            // The object test comes before the member lookups, because RapidJSON allows those on
            // an object only.
            if (d.HasParseError() || !d.IsObject() || !d.HasMember("goods") || !d["goods"].IsArray())
            {
                *error = path + ": not an object with a \"goods\" list";
                return false;
            }
            for (const JsonValue& entry : d["goods"].GetArray())
            {
                // A fresh item per entry, so a missing "stock" leaves this one unlimited and takes
                // nothing over from the entry before.
                Goods g;
                std::string motif;
                // The chain stops at the first member that fails; IsObject leads it because the
                // lookups in ReadInt and ReadText need an object.
                const bool read = entry.IsObject() && ReadInt(entry, "id", &g.id) && ReadInt(entry, "kind", &g.kind) && ReadInt(entry, "price", &g.price) &&
                                  ReadInt(entry, "amount", &g.amount) && ReadInt(entry, "pictureCount", &g.pictureCount) && ReadText(entry, "name", &g.name) &&
                                  ReadText(entry, "description", &g.description) && ReadText(entry, "picture", &motif);
                // Entries are pushed one by one and a bad one ends the loop, so the size plus one
                // is the position counted from 1: with two entries read, the next is "goods 3".
                const std::string which = path + ": goods " + std::to_string(goods->size() + 1);
                if (!read)
                {
                    *error = which + " lacks a member or has one of another kind";
                    return false;
                }
                // The one optional member. A stock of 0 is accepted and shows the goods as sold
                // out from the start.
                if (entry.HasMember("stock") && (!ReadInt(entry, "stock", &g.stock) || g.stock < 0))
                {
                    *error = which + ": the stock is a count of 0 or more";
                    return false;
                }
                // A price above 0 makes sure an order takes points and never adds them. ReadMotif
                // stands last because it also fills g.motif when it succeeds.
                if (g.id <= 0 || g.price <= 0 || g.amount < 0 || !KnownKind(g.kind) || g.pictureCount < 0 || g.pictureCount > kMostPictures ||
                    g.name.empty() || !ReadMotif(motif, &g.motif))
                {
                    *error = which + ": an id and price above 0, a known kind and picture, 0 to 4 pictures and a name are needed";
                    return false;
                }
                // Stock, pictures and FindGoods all go by the id, so a second item with the same
                // id would share the first one's stock and could not be ordered.
                for (const Goods& other : *goods)
                    if (other.id == g.id)
                    {
                        *error = which + ": the id " + std::to_string(g.id) + " is taken";
                        return false;
                    }
                goods->push_back(g);
            }
            return true;
        }

        // [SECTION] Pictures: drawn once at start from shapes, one motif per goods kind and a
        // background tone per picture number, so each picture of a goods item differs.
        class Canvas
        {
        public:
            // Pixels start as 0, which is fully transparent, until Fill lays a background.
            explicit Canvas(int side) : m_Side(side), m_Pixels((size_t)side * side, 0) {}

            void Fill(uint32_t rgba) { std::fill(m_Pixels.begin(), m_Pixels.end(), rgba); }
            void Rect(int x0, int y0, int x1, int y1, uint32_t rgba)
            {
                // The right and bottom edges are exclusive, so Rect(0, 0, 10, 10) paints 100
                // pixels. Parts outside the canvas are clipped by the loop bounds.
                for (int y = std::max(y0, 0); y < std::min(y1, m_Side); ++y)
                    for (int x = std::max(x0, 0); x < std::min(x1, m_Side); ++x)
                        m_Pixels[(size_t)y * m_Side + x] = rgba;
            }
            // The box is walked with both ends included: a radius of 20 covers 41 columns. Both
            // radii must be above 0, as a zero one divides 0 by 0 and nothing is painted.
            void Ellipse(int cx, int cy, int rx, int ry, uint32_t rgba)
            {
                for (int y = cy - ry; y <= cy + ry; ++y)
                    for (int x = cx - rx; x <= cx + rx; ++x)
                    {
                        const double dx = (double)(x - cx) / rx, dy = (double)(y - cy) / ry;
                        // Pixels off the canvas are skipped one by one here, before the index is
                        // formed; a negative x would otherwise land in the row above.
                        if (dx * dx + dy * dy <= 1.0 && x >= 0 && y >= 0 && x < m_Side && y < m_Side)
                            m_Pixels[(size_t)y * m_Side + x] = rgba;
                    }
            }
            // A diamond (the card's pip) of that half size.
            void Diamond(int cx, int cy, int half, uint32_t rgba)
            {
                // Rows grow towards the middle and shrink again. With a half size of 20 the top
                // row is 1 pixel wide and the middle one 41; the + 1 makes up for Rect's exclusive
                // edges.
                for (int y = -half; y <= half; ++y)
                    Rect(cx - (half - std::abs(y)), cy + y, cx + (half - std::abs(y)) + 1, cy + y + 1, rgba);
            }

            // Takes each pixel apart from its highest byte down, so 0xe8b830ff becomes e8, b8, 30,
            // ff on a machine of either byte order.
            std::string Png() const
            {
                std::vector<uint8_t> rgba;
                rgba.reserve(m_Pixels.size() * 4);
                for (uint32_t pixel : m_Pixels)
                    for (int shift = 24; shift >= 0; shift -= 8)
                        rgba.push_back((uint8_t)(pixel >> shift));
                std::string png;
                EncodePngRgba(rgba, m_Side, m_Side, &png);
                return png;
            }

        private:
            int m_Side;
            std::vector<uint32_t> m_Pixels;  // 0xRRGGBBAA
        };

        // Indexed by the picture number. LoadGoods allows no more pictures than there are tones,
        // so no two pictures of one item share a background.
        constexpr uint32_t kBackgrounds[kMostPictures] = {0xdce9f5ff, 0xf7ecd0ff, 0xdff2dcff, 0xeedcf2ff};
        constexpr uint32_t kGold = 0xe8b830ff, kGoldRim = 0xa87a10ff, kGoldShine = 0xf8e08aff;
        constexpr uint32_t kCardFace = 0xfafafaff, kCardEdge = 0x505050ff, kCardRed = 0xc8202cff;
        constexpr uint32_t kBoxRed = 0xc62d36ff, kBoxLid = 0xa81f2aff, kRibbon = 0xf2c232ff;

        // Shapes are placed in units of a sixteenth of the side and painted back to front, so the
        // order of the calls decides what stays visible. The number changes the background and
        // also the shape a little.
        std::string DrawPicture(PictureMotif motif, int number)
        {
            // With a side of 160 the unit u is 10 pixels, which the sizes below build on.
            const int s = kPictureSide, u = kPictureSide / 16;
            Canvas c(s);
            // The remainder keeps the index inside the table for a larger number too; for the
            // numbers 0 to 3 in use it changes nothing.
            c.Fill(kBackgrounds[number % kMostPictures]);
            switch (motif)
            {
                case PictureMotif::kCoins:
                {
                    // Three piles, the middle one highest; a later picture piles one coin more.
                    const int heights[3] = {3 + number, 5 + number, 2 + number};
                    for (int pile = 0; pile < 3; ++pile)
                    {
                        // The piles stand at x = 30, 80 and 130, and their lowest coins at y =
                        // 130.
                        const int cx = s / 2 + (pile - 1) * 5 * u, base = s - 3 * u;
                        for (int k = 0; k < heights[pile]; ++k)
                        {
                            // Coins go from the bottom up, so each covers part of the one below.
                            // The gold face is 2 pixels smaller and sits 3 pixels higher than its
                            // rim, which leaves the rim showing as the coin's edge.
                            c.Ellipse(cx, base - k * u, 2 * u, u, kGoldRim);
                            c.Ellipse(cx, base - k * u - u / 3, 2 * u - 2, u - 2, kGold);
                        }
                        c.Ellipse(cx, base - heights[pile] * u, u, u / 2, kGoldShine);
                    }
                    break;
                }
                case PictureMotif::kCards:
                {
                    // A fanned stack: each card a step right and down; the top one shows its pip.
                    const int cards = 3 + number;
                    // Picture 3 has the most cards, six. The last one starts at x = 80, y = 45 and
                    // ends at 150, 145, still inside the 160 pixels; more cards would soon run
                    // over the edge.
                    for (int k = 0; k < cards; ++k)
                    {
                        const int x = 3 * u + k * u, y = 2 * u + k * u / 2;
                        c.Rect(x, y, x + 7 * u, y + 10 * u, kCardEdge);
                        c.Rect(x + 2, y + 2, x + 7 * u - 2, y + 10 * u - 2, kCardFace);
                    }
                    // The corner of the last card drawn, by the same formula as in the loop, so
                    // the pip lies in the middle of the top card. The two have to change together.
                    const int x = 3 * u + (cards - 1) * u, y = 2 * u + (cards - 1) * u / 2;
                    c.Diamond(x + 7 * u / 2, y + 5 * u, 2 * u, kCardRed);
                    break;
                }
                case PictureMotif::kGift:
                {
                    // 0, 5, 10 or 15 pixels. Lid, bow and the box's upper edge move down by it
                    // while the bottom stays at 140, so a later picture shows a flatter box.
                    const int shift = number * u / 2;
                    c.Rect(3 * u, 7 * u + shift, 13 * u, 14 * u, kBoxRed);
                    c.Rect(2 * u, 5 * u + shift, 14 * u, 7 * u + shift, kBoxLid);
                    // The ribbon comes after box and lid, or they would cover it.
                    c.Rect(7 * u, 5 * u + shift, 9 * u, 14 * u, kRibbon);
                    c.Rect(3 * u, 9 * u + shift, 13 * u, 10 * u + shift, kRibbon);
                    c.Ellipse(6 * u, 4 * u + shift, 2 * u, u, kRibbon);
                    c.Ellipse(10 * u, 4 * u + shift, 2 * u, u, kRibbon);
                    break;
                }
            }
            return c.Png();
        }

        // "<id>_<n>.png" with both parts plain decimal digits; anything else names no picture.
        bool ReadPictureName(const std::string& name, int32_t* id, int32_t* number)
        {
            const size_t extension = sizeof(kPictureExtension) - 1;
            const size_t separator = name.find('_');
            // The size is tested before the subtraction in the compare, which would wrap around
            // for a name shorter than the extension.
            if (separator == std::string::npos || name.size() < extension || name.compare(name.size() - extension, extension, kPictureExtension) != 0)
                return false;
            // For "12_3.png" the separator is 2 and the size 8, so the id is "12" and the number
            // is 8 - 4 - 2 - 1 = 1 character, "3". The extension has no underscore, so the
            // separator lies before it and the length cannot wrap.
            const std::string idText = name.substr(0, separator), numberText = name.substr(separator + 1, name.size() - extension - separator - 1);
            // Rules out signs, blanks and empty parts, which std::stol would partly accept or
            // throw on. Leading zeros pass: "007" reads as 7.
            auto digits = [](const std::string& t, size_t longest) {
                return !t.empty() && t.size() <= longest && std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            };
            if (!digits(idText, kLongestPictureNumber) || !digits(numberText, kLongestIndexDigits))
                return false;
            *id = (int32_t)std::stol(idText);
            *number = (int32_t)std::stol(numberText);
            return true;
        }

        // [SECTION] Replies
        httptest::GateAnswer Notice(const char* text) { return httptest::GateAnswer::Reply(ids::kNotice, "", HeaderMembers({}, {text})); }
        // The integers travel in the header members; the body stays empty unless a page is sent
        // with them.
        httptest::GateAnswer Numbers(int32_t id, const std::vector<int32_t>& args, const std::string& body = std::string())
        {
            return httptest::GateAnswer::Reply(id, body, HeaderMembers(args));
        }
        // For requests whose form a handler cannot use, such as too few integers or texts.
        // Outcomes the user should learn of go out as a notice or a result code instead.
        httptest::GateAnswer Refused() { return httptest::GateAnswer::Error(400); }

        void WriteText(JsonCompactWriter& w, const char* key, const std::string& text)
        {
            w.Key(key);
            w.String(text.data(), (rapidjson::SizeType)text.size());
        }

        // Writes one object value, so the caller must have written the key before it.
        void WriteAddress(JsonCompactWriter& w, const Address& a)
        {
            w.StartObject();
            WriteText(w, address_names::entryA, a.entryA);
            WriteText(w, address_names::entryB, a.entryB);
            WriteText(w, address_names::entryC, a.entryC);
            WriteText(w, address_names::entryD, a.entryD);
            w.EndObject();
        }

        // Copies the text out, because the buffer is local to each function that builds a body.
        std::string Finished(const JsonStringBuffer& buffer) { return std::string(buffer.GetString(), buffer.GetSize()); }

        std::string GoodsPageBody(const std::vector<Goods>& goods, int32_t offset, int32_t count)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(packnames::GoodsPage::items);
            w.StartArray();
            // The sum is formed in 64 bits, so a large offset cannot overflow it. With 7 goods,
            // offset 5 and count 10 this writes items 5 and 6; an offset past the end gives an
            // empty list.
            for (int64_t i = offset; i < (int64_t)offset + count && i < (int64_t)goods.size(); ++i)
            {
                const Goods& g = goods[(size_t)i];
                w.StartObject();
                w.Key(goods_names::id);
                w.Int(g.id);
                w.Key(goods_names::kind);
                w.Int(g.kind);
                w.Key(goods_names::price);
                w.Int(g.price);
                WriteText(w, goods_names::name, g.name);
                WriteText(w, goods_names::description, g.description);
                w.Key(goods_names::pictureCount);
                w.Int(g.pictureCount);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
            return Finished(buffer);
        }

        std::string AddressBody(const Address& a)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(packnames::AddressRecord::Int1);
            w.Int(a.saved ? 1 : 0);
            w.Key(packnames::AddressRecord::address);
            WriteAddress(w, a);
            w.EndObject();
            return Finished(buffer);
        }

        // The orders with indexes first .. first + span (oldest is 0), newest first.
        std::string RecordPageBody(const std::vector<Order>& orders, int32_t first, int32_t span)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(packnames::ExchangeRecordPage::records);
            w.StartArray();
            // The span counts steps, not records: with 5 orders, first 1 and span 2, last is 3 and
            // the records 3, 2, 1 are written. Without orders last is -1 and the list stays empty.
            const int64_t last = std::min<int64_t>((int64_t)first + span, (int64_t)orders.size() - 1);
            // The index has to be signed: with first at 0 the loop ends when i reaches -1.
            for (int64_t i = last; i >= first; --i)
            {
                const Order& o = orders[(size_t)i];
                w.StartObject();
                w.Key(order_names::id);
                w.Int(o.id);
                WriteText(w, order_names::createdText, o.created);
                w.Key(order_names::address);
                WriteAddress(w, o.address);
                w.Key(order_names::quantity);
                w.Int(o.quantity);
                WriteText(w, order_names::goodsName, o.goodsName);
                w.Key(order_names::kind);
                w.Int(o.kind);
                w.Key(order_names::status);
                w.Int(o.status);
                // Written as an empty text, since Order keeps no shipping text.
                WriteText(w, order_names::shippingText, std::string());
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
            return Finished(buffer);
        }

        std::string LocalTimeText()
        {
            const time_t now = time(nullptr);
            struct tm local;
            // The variant with its own result buffer, because requests on several threads may ask
            // for the time at once.
            localtime_r(&now, &local);
            char text[32];
            strftime(text, sizeof(text), kCreatedFormat, &local);
            return text;
        }

        // UTF-8 of at most kLongestEntry bytes without control characters.
        bool GoodEntry(const std::string& text)
        {
            // An empty text passes; whether an entry may be empty is decided by the caller.
            if (text.size() > kLongestEntry)
                return false;
            for (size_t i = 0; i < text.size();)
            {
                const unsigned char ch = (unsigned char)text[i];
                // The leading bits of the first byte give the length: 110 means two bytes, 1110
                // three, 11110 four. A continuation byte in first place gives 0 and is turned
                // down.
                const size_t length = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : (ch >> 3) == 30 ? 4 : 0;
                // The length is checked against the end before the loop below reads the following
                // bytes, so a character cut off at the end is refused and not read past.
                if (length == 0 || i + length > text.size() || (length == 1 && (ch < ' ' || ch == 0x7f)))
                    return false;
                for (size_t k = 1; k < length; ++k)
                    if (((unsigned char)text[i + k] >> 6) != 2)
                        return false;
                i += length;
            }
            return true;
        }

        // The two names are asked for because FindSignedIn needs somewhere to put them; just the
        // yes or no is used.
        bool SignedIn(const AccountStore& accounts, int32_t userId)
        {
            std::string account, player;
            return userId > 0 && accounts.FindSignedIn(userId, &account, &player);
        }

        // The pointer goes into the shared goods list and stays valid because that list does not
        // change once the handlers are registered.
        const Goods* FindGoods(const std::vector<Goods>& goods, int32_t id)
        {
            for (const Goods& g : goods)
                if (g.id == id)
                    return &g;
            return nullptr;
        }

        // An order's checks and payment; the reply's integers are [code, goods id, quantity,
        // points left, points paid, amount, kind] (the client reads code, paid, amount, kind).
        httptest::GateAnswer PlaceOrder(const GateRequest& request, const std::vector<Goods>& goods, AccountStore& accounts, MallState& state)
        {
            // The user comes from the frame header, not from the order's own integers.
            const int32_t user = request.frame.userId;
            // A refusal carries the code alone; the seven integers are sent for a completed order.
            auto result = [](int32_t code) { return Numbers(kOrderId, {code}); };
            // Has to come before the fixed positions below are read from the integers and texts.
            if (!request.headerRead || request.args.size() < 2 || request.texts.size() < 5)
                return Refused();
            if (!SignedIn(accounts, user))
                return result(kOrderNotSignedIn);
            const int32_t goodsId = request.args[0], quantity = request.args[1];
            Address address;
            // The texts arrive as A, D, C, the order text, then B, which is not the order of the
            // members. The save request sends A, D, C, B.
            address.entryA = request.texts[0];
            address.entryD = request.texts[1];
            address.entryC = request.texts[2];
            const std::string& orderText = request.texts[3];
            address.entryB = request.texts[4];
            const Goods* g = FindGoods(goods, goodsId);
            if (g == nullptr)
                return result(kOrderWithdrawn);
            // The order text must be well formed and, by the check below, not empty, but it is
            // neither stored nor logged.
            const bool textsRead = GoodEntry(address.entryA) && GoodEntry(address.entryB) && GoodEntry(address.entryC) && GoodEntry(address.entryD) &&
                                   GoodEntry(orderText);
            // Contact goods need entry A and delivery goods all four; for coins and cards the
            // entries may be blank.
            const bool contactGiven = g->kind != kKindContact || !address.entryA.empty();
            const bool addressGiven = g->kind != kKindDelivery || (!address.entryA.empty() && !address.entryB.empty() && !address.entryC.empty() &&
                                                                    !address.entryD.empty());
            if (quantity < 1 || quantity > kLargestQuantity || !textsRead || !contactGiven || !addressGiven || orderText.empty())
            {
                Log("order of goods %d by %d refused: the form is incomplete", goodsId, user);
                return result(kOrderFailed);
            }

            // The stock, the points and the record change together under the lock.
            std::lock_guard<std::mutex> guard(state.lock);
            // Looked up under the same lock that covers the subtraction below, so two orders for
            // the last piece cannot both pass. No entry means no limit.
            const auto stock = state.stock.find(goodsId);
            if (stock != state.stock.end() && stock->second < quantity)
                return result(kOrderSoldOut);
            // The price is widened before it is multiplied, so the product is formed in 64 bits.
            const int64_t paid = (int64_t)g->price * quantity;
            const int64_t amount = (int64_t)g->amount * quantity;
            // The payment must stay the first change, since the reply reads the points left from
            // changes[0]. Three pieces at price 200 and amount 1000 of kKindCoins give -600 points
            // and +3000 coins.
            std::vector<ValueChange> changes = {{kPointsMember, -paid}};
            if (g->kind == kKindCoins)
                changes.push_back({player_names::Coins, amount});
            else if (g->kind == kKindCards)
                changes.push_back({kCardsMember, amount});
            // Payment comes before the stock and the record: the other results return from here,
            // so a refused order uses up no pieces and no order number.
            switch (accounts.ApplyValues(user, &changes))
            {
                case AccountStore::ValuesResult::kShort: return result(kOrderShort);
                case AccountStore::ValuesResult::kUnknown: return result(kOrderNotSignedIn);
                case AccountStore::ValuesResult::kNotSaved:
                    Log("order of goods %d by %d not taken: the accounts cannot be written", goodsId, user);
                    return result(kOrderNotNow);
                case AccountStore::ValuesResult::kApplied: break;
            }
            // The iterator found above is still good, as the lock has been held since and nothing
            // was added or removed.
            if (stock != state.stock.end())
                stock->second -= quantity;
            Order order;
            order.id = state.nextOrder++;
            order.goodsId = goodsId;
            order.kind = g->kind;
            order.quantity = quantity;
            // Coins and cards were credited by the payment just made, so they are finished;
            // contact and delivery orders wait for a person.
            order.status = g->kind == kKindContact || g->kind == kKindDelivery ? kStatusWaiting : kStatusGranted;
            order.goodsName = g->name;
            order.created = LocalTimeText();
            order.address = address;
            // Creates the user's list at the first order and keeps it oldest first, as
            // RecordPageBody expects.
            state.orders[user].push_back(order);
            Log("order %d: %d x goods %d for %lld points by %d", order.id, quantity, goodsId, (long long)paid, user);
            return Numbers(kOrderId, {kOrderDone, goodsId, quantity, (int32_t)changes[0].after, (int32_t)paid, (int32_t)amount, g->kind});
        }
    }

    // Builds the shared data first, then registers the handlers. They run after this function has
    // returned, so goods, state and pictures are held by shared pointers that the handlers copy.
    void RegisterMall(Registry& registry, const PlatformContext& context)
    {
        auto goods = std::make_shared<std::vector<Goods>>();
        std::string error;
        if (!LoadGoods(context.dataFolder + kMallFile, goods.get(), &error))
        {
            // The exchange stays empty; the rest of the platform serves on.
            Log("the exchange is closed: %s", error.c_str());
            // Drops the entries read before the bad one, so that half a list is not offered.
            goods->clear();
        }
        auto state = std::make_shared<MallState>();
        // Leaves unlimited goods out of the map, which is how PlaceOrder recognises them.
        for (const Goods& g : *goods)
            if (g.stock != kUnlimitedStock)
                state->stock[g.id] = g.stock;
        // Finished PNG files by goods id and picture number. Nothing is added after this function,
        // so the picture page reads the map without a lock.
        auto pictures = std::make_shared<std::map<std::pair<int32_t, int32_t>, std::string>>();
        for (const Goods& g : *goods)
            for (int32_t n = 0; n < g.pictureCount; ++n)
                (*pictures)[{g.id, n}] = DrawPicture(g.motif, n);
        // The handlers keep this reference, so the account store has to outlive the registry's use
        // of them.
        AccountStore& accounts = *context.accounts;

        // The picture base: the web host's own address, so the pictures come from below.
        const std::function<int()> webPort = context.webPort;
        for (int32_t key : {kPictureBaseKey, kTestPictureBaseKey})
            registry.OnGateArgument(ids::kConfig, key, [webPort](const GateRequest&) {
                // Asked at each request and not at registration, because the web host starts after
                // the features are registered and its port is not settled before that.
                const int port = webPort ? webPort() : 0;
                return httptest::GateAnswer::Reply(ids::kConfig, kLoopbackBase + std::to_string(port) + "/");
            });
        registry.OnGate(kGoodsCountId, [goods](const GateRequest&) { return Numbers(kGoodsCountId, {(int32_t)goods->size()}); });
        // Takes an offset and a count and answers without a sign-in check, as does the goods count
        // above.
        registry.OnGate(kGoodsPageId, [goods](const GateRequest& request) {
            if (!request.headerRead || request.args.size() < 2 || request.args[0] < 0 || request.args[1] < 1)
                return Refused();
            // A count of 200 is cut to 50. The offset is sent back in the header, the items in the
            // body.
            const int32_t offset = request.args[0], count = std::min(request.args[1], kLargestPage);
            return Numbers(kGoodsPageId, {offset}, GoodsPageBody(*goods, offset, count));
        });
        registry.OnGate(kAddressId, [&accounts, state](const GateRequest& request) {
            if (!SignedIn(accounts, request.frame.userId))
                return Notice(kSignInFirst);
            std::lock_guard<std::mutex> guard(state->lock);
            const auto found = state->addresses.find(request.frame.userId);
            // Without a saved address the body has four empty entries and the mark 0.
            return httptest::GateAnswer::Reply(kAddressId, AddressBody(found != state->addresses.end() ? found->second : Address()));
        });
        registry.OnGate(kSaveAddressId, [&accounts, state](const GateRequest& request) {
            if (!request.headerRead || request.texts.size() < 4)
                return Refused();
            if (!SignedIn(accounts, request.frame.userId))
                return Notice(kSignInFirst);
            Address a;
            // Same order as in an order's form, but without the order text, so entry B is the
            // fourth text here and the fifth there.
            a.entryA = request.texts[0];
            a.entryD = request.texts[1];
            a.entryC = request.texts[2];
            a.entryB = request.texts[3];
            a.saved = true;
            // Checked before anything is stored, so a refused request leaves the earlier address
            // in place. Empty entries are accepted here; PlaceOrder asks for the ones a kind
            // needs.
            if (!GoodEntry(a.entryA) || !GoodEntry(a.entryB) || !GoodEntry(a.entryC) || !GoodEntry(a.entryD))
                return Refused();
            std::lock_guard<std::mutex> guard(state->lock);
            // Replaces the user's whole address; there is one per user.
            state->addresses[request.frame.userId] = a;
            return Numbers(kSaveAddressId, {1});
        });
        registry.OnGate(kOrderId, [goods, &accounts, state](const GateRequest& request) { return PlaceOrder(request, *goods, accounts, *state); });
        registry.OnGate(kRecordCountId, [&accounts, state](const GateRequest& request) {
            if (!SignedIn(accounts, request.frame.userId))
                return Notice(kSignInFirst);
            std::lock_guard<std::mutex> guard(state->lock);
            // Uses find and not [], so that asking for the count does not create an empty list for
            // the user.
            const auto found = state->orders.find(request.frame.userId);
            return Numbers(kRecordCountId, {found != state->orders.end() ? (int32_t)found->second.size() : 0});
        });
        registry.OnGate(kRecordPageId, [&accounts, state](const GateRequest& request) {
            // A span of 0 is valid and asks for the one record at the first index.
            if (!request.headerRead || request.args.size() < 2 || request.args[0] < 0 || request.args[1] < 0)
                return Refused();
            if (!SignedIn(accounts, request.frame.userId))
                return Notice(kSignInFirst);
            // Limited before use, so a very large span cannot make the page grow with the whole
            // history.
            const int32_t first = request.args[0], span = std::min(request.args[1], kLargestPage);
            std::lock_guard<std::mutex> guard(state->lock);
            const auto found = state->orders.find(request.frame.userId);
            return httptest::GateAnswer::Reply(kRecordPageId, RecordPageBody(found != state->orders.end() ? found->second : std::vector<Order>(), first, span));
        });

        // Returning false leaves the answer untouched, which happens for another method, a name
        // that does not parse or a picture that was not drawn.
        registry.OnPage(kGoodsPicturePrefix, [pictures](const httptest::Request& request, httptest::Route* answer) {
            // Cuts off a query; without a '?' find gives npos and substr keeps the whole target.
            const std::string path = request.target.substr(0, request.target.find('?'));
            int32_t id = 0, number = 0;
            // The prefix is compared again before it is cut off, so the substr below starts inside
            // the path or at its end and cannot throw.
            if (request.method != "GET" || path.compare(0, sizeof(kGoodsPicturePrefix) - 1, kGoodsPicturePrefix) != 0 ||
                !ReadPictureName(path.substr(sizeof(kGoodsPicturePrefix) - 1), &id, &number))
                return false;
            const auto found = pictures->find({id, number});
            if (found == pictures->end())
                return false;
            answer->status = 200;
            answer->headers = {{"Content-Type", "image/png"}};
            answer->body = found->second;
            return true;
        });
    }
}
