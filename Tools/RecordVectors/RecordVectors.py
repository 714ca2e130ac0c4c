#!/usr/bin/env python3
"""Golden byte vectors of fixed-layout records, written from the field tables by offset.

For each record: <Name>.bin, the record's bytes with a marker in every byte of every field
(padding stays zero; a 4-byte bool holds 1; a text holds letters and its terminating zero),
and <Name>.offsets, one "name offset" line per field. The tables give offsets and sizes as
the layout documents them; the script checks that they tile the record without overlap and
that only declared padding lies between them, so a record's C++ description is checked
against an independent reading of the same tables. The 108-card table's records also come
as hands the server sends (TwoDeckDeal, TwoDeckBid, TwoDeckLead, TwoDeckHandResult), each
with its Base64 text (<Name>.b64), as is the marked TwoDeckTableRecord.

usage: RecordVectors.py OUTPUT_DIR
"""
import base64
import os
import struct
import sys

# A field: (offset, element size, count, name, kind); kind: 'v' plain bytes, 'b' 4-byte bool,
# 't' text, 'r' a nested table (element size is the nested table's name), 'pad'.
U8, I16, I32 = 1, 2, 4

SEAT_STATE = [(0, U8, 1, 'handCount', 'v'), (1, U8, 20, 'hand', 'v'), (21, U8, 1, 'tableCount', 'v'),
              (22, U8, 60, 'tableTiles', 'v'), (82, U8, 60, 'tableOwners', 'v'), (142, U8, 1, 'meldCount', 'v'),
              (143, 'MeldRecord', 5, 'melds', 'r')]
TABLES = {
    'MeldRecord': (7, [(0, U8, 1, 'kind', 'v'), (1, U8, 1, 'sourceSeat', 'v'), (2, U8, 1, 'third', 'v'), (3, U8, 3, 'tiles', 'v'),
                       (6, U8, 1, 'trailing', 'v')]),
    'SeatState': (178, SEAT_STATE),
    'Int32Pair': (8, [(0, I32, 1, 'first', 'v'), (4, I32, 1, 'second', 'v')]),
    'TablePairList': (12, [(0, U8, 6, 'pairBytes', 'v'), (6, U8, 2, '', 'pad'), (8, I32, 1, 'count', 'v')]),
    'TableNumberPairList': (44, [(0, 'Int32Pair', 5, 'items', 'r'), (40, I32, 1, 'count', 'v')]),
    'TableEventEntry': (50, [(0, U8, 1, 'v0', 'v'), (1, U8, 1, 'v1', 'v'), (2, U8, 48, 'v2', 'v')]),
    'TableEvent': (2864, [
        (0, U8, 4, 'seatMarks', 'v'), (4, I32, 20, 'codes', 'v'), (84, I32, 4, 'seatNumbers', 'v'), (100, U8, 1, 'baseSeat', 'v'),
        (101, U8, 1, 'reserved1', 'v'), (102, U8, 10, 'specialTiles', 'v'), (112, U8, 2, 'wildTiles', 'v'),
        (114, U8, 1, 'reserved2', 'v'), (115, 'SeatState', 4, 'seats', 'r'), (827, U8, 1, 'actSeat', 'v'),
        (828, U8, 1, 'actTile', 'v'), (829, U8, 3, '', 'pad'), (832, 'TablePairList', 1, 'pairs', 'r'), (844, U8, 1, 'flagA', 'v'),
        (845, U8, 1, 'flagB', 'v'), (846, U8, 2, '', 'pad'), (848, 'TableNumberPairList', 1, 'numberPairs', 'r'),
        (892, U8, 4, 'seatBytesA', 'v'), (896, U8, 4, 'seatBytesB', 'v'), (900, U8, 4, 'seatBytesC', 'v'),
        (904, U8, 4, 'seatBytesD', 'v'), (908, U8, 4, 'seatBytesE', 'v'), (912, I16, 8, 'counters', 'v'),
        (928, U8, 1, 'drawSeat', 'v'), (929, U8, 1, 'drawnTile', 'v'), (930, U8, 1, 'flagC', 'v'), (931, U8, 1, 'reserved3', 'v'),
        (932, U8, 1, 'turnSeat', 'v'), (933, U8, 1, 'reserved4', 'v'), (934, U8, 2, '', 'pad'), (936, I32, 1, 'entryCount', 'v'),
        (940, 'TableEventEntry', 17, 'entries', 'r'), (1790, I16, 1, 'shortValue', 'v'), (1792, U8, 1, 'reserved5', 'v'),
        (1793, U8, 5, 'bytes5', 'v'), (1798, U8, 2, '', 'pad'), (1800, I32, 1, 'intValue', 'v'), (1804, U8, 4, 'seatBytesF', 'v'),
        (1808, U8, 4, 'seatBytesG', 'v'), (1812, U8, 4, 'seatBytesH', 'v'), (1816, I16, 20, 'shorts20', 'v'),
        (1856, I16, 1, 'reserved6', 'v'), (1858, U8, 4, 'bytes4', 'v'), (1862, U8, 1000, 'wallTiles', 'v'),
        (2862, U8, 1, 'reserved7', 'v'), (2863, U8, 1, '', 'pad')]),
    'TableResultDetail': (6424, [
        (0, I32, 1, 'v0', 'v'), (4, I32, 1, 'v4', 'v'), (8, I32, 1, 'v8', 'v'), (12, I32, 1000, 'values', 'v'),
        (4012, I32, 1, 'v4012', 'v'), (4016, I32, 1, 'v4016', 'v'), (4020, I32, 300, 'v4020', 'v'),
        (5220, I32, 300, 'itemCounts', 'v'), (6420, U8, 1, 'v6420', 'v'), (6421, U8, 1, 'v6421', 'v'), (6422, U8, 2, '', 'pad')]),
    'TableResult': (6440, [
        (0, I32, 1, 'winnerSeat', 'v'), (4, U8, 1, 'winTile', 'v'), (5, U8, 1, 'v5', 'v'), (6, U8, 1, 'v6', 'v'), (7, U8, 1, 'v7', 'v'),
        (8, U8, 1, 'winSource', 'v'), (9, U8, 1, 'plainResult', 'v'), (10, U8, 1, 'v10', 'v'), (11, U8, 1, 'v11', 'v'),
        (12, 'TableResultDetail', 1, 'detail', 'r'), (6436, U8, 1, 'v6436', 'v'), (6437, U8, 3, '', 'pad')]),
    'TableGame4Record808': (808, [
        (0, I32, 1, 'v0', 'v'), (4, I32, 1, 'v4', 'v'), (8, I32, 1, 'v8', 'v'), (12, U8, 100, 'v12', 't'), (112, I32, 1, 'v112', 'v'),
        (116, I32, 1, 'v116', 'v'), (120, I32, 1, 'v120', 'v'), (124, U8, 100, 'v124', 't'), (224, U8, 500, 'v224', 'v'),
        (724, U8, 1, 'v724', 'v'), (725, U8, 3, '', 'pad'), (728, I32, 5, 'v728', 'v'), (748, U8, 1, 'v748', 'v'),
        (749, U8, 1, 'v749', 'v'), (750, U8, 1, 'v750', 'v'), (751, U8, 1, 'v751', 'v'), (752, I32, 1, 'v752', 'v'),
        (756, I32, 1, 'v756', 'v'), (760, I32, 5, 'v760', 'v'), (780, U8, 5, 'v780', 'v'), (785, U8, 5, 'v785', 'v'),
        (790, U8, 5, 'v790', 'v'), (795, U8, 5, 'v795', 'v'), (800, U8, 5, 'v800', 'v'), (805, U8, 3, '', 'pad')]),
    'Game5Play': (108, [(0, U8, 1, 'Seat', 'v'), (1, U8, 1, 'Level', 'v'), (2, U8, 1, 'Rank', 'v'), (3, U8, 2, 'v3', 'v'),
                        (5, U8, 1, 'SmallJokers', 'v'), (6, U8, 1, 'CaptionCount', 'v'), (7, U8, 1, 'v7', 'v'),
                        (8, U8, 100, 'CardText', 'v')]),
    'Game5TableState': (948, [
        (0, 'Game5Play', 1, 'MyPlay', 'r'), (108, 'Game5Play', 1, 'LastPlay', 'r'),
        (216, 'Game5Play', 5, 'SeatPlays', 'r'), (756, U8, 1, 'Phase', 'v'), (757, U8, 1, 'PlayerCount', 'v'),
        (758, U8, 1, 'DrawPending', 'v'), (759, U8, 1, 'TurnSeat', 'v'), (760, I32, 1, 'InfoValueA', 'v'),
        (764, I32, 1, 'InfoValueB', 'v'), (768, I32, 1, 'DealCount', 'v'), (772, 'Int32Pair', 5, 'AutoPlay', 'r'),
        (812, I32, 5, 'ScoreA', 'v'), (832, I32, 5, 'RoundScore', 'v'), (852, I32, 5, 'ScoreB', 'v'), (872, I32, 5, 'ScoreC', 'v'),
        (892, U8, 5, 'CountA', 'v'), (897, U8, 5, 'FinishOrder', 'v'), (902, U8, 5, 'CardsLeft', 'v'), (907, U8, 5, 'InRound', 'v'),
        (912, U8, 1, 'OutCount', 'v'), (913, U8, 1, 'ScoreOffset', 'v'), (914, U8, 1, 'MarkedSeat', 'v'),
        (915, U8, 5, 'PairValue', 'v'), (920, I32, 5, 'ScoreD', 'v'), (940, U8, 5, 'Settled', 'v'), (945, U8, 3, '', 'pad')]),
    'Game5CardRecord': (12, [(0, I32, 1, 'Id', 'v'), (4, U8, 1, 'Suit', 'v'), (5, U8, 1, 'v5', 'v'), (6, U8, 1, 'Rank', 'v'),
                              (7, U8, 1, 'v7', 'v'), (8, U8, 1, 'Owner', 'v'), (9, U8, 1, 'v9', 'v'), (10, U8, 1, 'Location', 'v'),
                              (11, U8, 1, 'v11', 'v')]),
    'Game5CardTable': (6480, [(0, 'Game5CardRecord', 540, 'Cards', 'r')]),
    'Game5FullState': (7428, [(0, 'Game5TableState', 1, 'State', 'r'), (948, 'Game5CardTable', 1, 'CardTable', 'r')]),
    'Game5SeatRecord': (20, [(0, I32, 1, 'Seat', 'v'), (4, I32, 1, 'ValueA', 'v'), (8, I32, 1, 'ValueB', 'v'),
                              (12, I32, 1, 'ValueC', 'v'), (16, I32, 1, 'ValueD', 'v')]),
    'Game5AutoPlayRecord': (16, [(0, I32, 1, 'Mode', 'v'), (4, I32, 1, 'On', 'v'), (8, I32, 1, 'Seat', 'v'), (12, I32, 1, 'Phase', 'v')]),
    'TwoDeckCard': (4, [(0, U8, 1, 'suit', 'v'), (1, U8, 1, 'face', 'v'), (2, U8, 1, 'group', 'v'), (3, U8, 1, 'order', 'v')]),
    'TwoDeckCardList': (436, [(0, 'TwoDeckCard', 108, 'cards', 'r'), (432, I32, 1, 'count', 'v')]),
    'TwoDeckSeatCards': (876, [(0, 'TwoDeckCardList', 1, 'hand', 'r'), (436, I32, 1, 'seatValue', 'v'),
                               (440, 'TwoDeckCardList', 1, 'played', 'r')]),
    'TwoDeckPatternPart': (8, [(0, 'TwoDeckCard', 1, 'card', 'r'), (4, I16, 1, 'runLength', 'v'), (6, I16, 1, 'groupSize', 'v')]),
    'TwoDeckPatternList': (1604, [(0, 'TwoDeckPatternPart', 200, 'parts', 'r'), (1600, I32, 1, 'count', 'v')]),
    'TwoDeckTableRecord': (8296, [
        (0, I32, 1, 'recordValue', 'v'), (4, I32, 1, 'actorSeat', 'v'), (8, 'TwoDeckCardList', 1, 'actorCards', 'r'),
        (444, I32, 1, 'trickWinnerSeat', 'v'), (448, 'TwoDeckCardList', 1, 'trickWinnerCards', 'r'),
        (884, 'TwoDeckPatternList', 1, 'leadPattern', 'r'), (2488, U8, 1, 'playerCount', 'v'), (2489, U8, 1, 'ruleFlag', 'v'),
        (2490, U8, 1, 'ruleFlag2', 'v'), (2491, U8, 1, 'reserved1', 'v'), (2492, U8, 1, 'bid', 'v'), (2493, U8, 1, 'trumpSuit', 'v'),
        (2494, U8, 1, 'declarerSeat', 'v'), (2495, U8, 1, 'recordType', 'v'), (2496, U8, 1, 'turnSeat', 'v'),
        (2497, U8, 1, 'firstBidSeat', 'v'), (2498, U8, 1, 'reserved2', 'v'), (2499, U8, 1, 'leadGroup', 'v'),
        (2500, U8, 1, 'leadCount', 'v'), (2501, U8, 3, '', 'pad'), (2504, I32, 1, 'recordValue2', 'v'),
        (2508, I32, 1, 'attackerPoints', 'v'), (2512, I32, 4, 'bids', 'v'), (2528, 'TwoDeckSeatCards', 4, 'seats', 'r'),
        (6032, 'TwoDeckCardList', 1, 'kitty', 'r'), (6468, I32, 4, 'seatValuesA', 'v'), (6484, I32, 4, 'seatValuesB', 'v'),
        (6500, I32, 4, 'seatValuesC', 'v'), (6516, 'TwoDeckCardList', 4, 'seatLists', 'r'), (8260, I32, 1, 'recordValue3', 'v'),
        (8264, I32, 4, 'seatValuesD', 'v'), (8280, I32, 4, 'bidLimits', 'v')]),
    'Mahjong108Record7924': (7924, [
        (0, I32, 1, 'v0', 'v'), (4, I32, 1, 'v4', 'v'), (8, I32, 1, 'v8', 'b'), (12, 'TwoDeckCardList', 1, 'v12', 'r'),
        (448, 'TwoDeckSeatCards', 8, 'v448', 'r'), (7456, 'TwoDeckCardList', 1, 'v7456', 'r'),
        (7892, I32, 1, 'v7892', 'v'), (7896, I32, 1, 'v7896', 'v'), (7900, I32, 1, 'v7900', 'v'), (7904, I32, 1, 'v7904', 'v'),
        (7908, I32, 1, 'v7908', 'v'), (7912, I32, 1, 'v7912', 'v'), (7916, I32, 1, 'v7916', 'v'), (7920, I32, 1, 'v7920', 'v')]),
}
# The records a vector is written for.
VECTORS = ['TableEvent', 'TableResult', 'TableGame4Record808', 'Game5TableState', 'Game5FullState', 'Game5SeatRecord',
           'Game5AutoPlayRecord', 'TwoDeckTableRecord', 'Mahjong108Record7924']


def size_of(element):
    return TABLES[element][0] if isinstance(element, str) else element


def fill(name, data, base):
    """Checks the table's tiling and writes its markers into data at base."""
    size, fields = TABLES[name]
    end = 0
    for offset, element, count, field, kind in fields:
        if offset != end:
            raise SystemExit('%s: %s at %d, expected %d' % (name, field or 'padding', offset, end))
        width = size_of(element)
        end = offset + width * count
        if kind == 'pad':
            continue
        for k in range(count):
            at = base + offset + k * width
            if kind == 'r':
                fill(element, data, at)
            elif kind == 'b':
                struct.pack_into('<i', data, at, 1)
            elif kind == 't':
                data[at] = 0x41 + (at % 26) if k < count - 1 else 0
            else:
                for j in range(width):
                    data[at + j] = (at + j) % 251 + 1
    if end != size:
        raise SystemExit('%s: fields end at %d, the record is %d bytes' % (name, end, size))


# Hands of the 108-card table written by offset: (name, {offset: (format, value)}, card lists).
TWO_DECK_SEATS, TWO_DECK_SEAT_SIZE, TWO_DECK_LIST_SIZE = 2528, 876, 436


def two_deck_list(data, at, cards):
    for i, (suit, face, group, order) in enumerate(cards):
        struct.pack_into('<BBBb', data, at + 4 * i, suit, face, group, order)
    struct.pack_into('<i', data, at + 432, len(cards))


def two_deck_hand(seat, n):
    return [(1 + (seat + i) % 4, 1 + (i * 5 + seat) % 13, 1 + (seat + i) % 4, 1 + (i * 5 + seat) % 13) for i in range(n)]


def two_deck_records():
    """The deal, a bid, a three-part lead and a hand result as the server sends them."""
    out = {}
    deal = bytearray(8296)
    struct.pack_into('<BBBBBBBBBB', deal, 2488, 4, 1, 0, 0, 0, 0, 0, 1, 1, 1)
    for k in range(4):
        two_deck_list(deal, TWO_DECK_SEATS + k * TWO_DECK_SEAT_SIZE, two_deck_hand(k, 25))
    two_deck_list(deal, 6032, [(5, 92, 6, 19), (5, 93, 6, 20)] + two_deck_hand(0, 6))
    struct.pack_into('<4i', deal, 8280, 100, 95, 90, 85)
    out['TwoDeckDeal'] = deal
    bid = bytearray(deal)
    struct.pack_into('<BB', bid, 2492, 60, 0)
    bid[2495], bid[2496] = 2, 3
    struct.pack_into('<4i', bid, 2512, 60, 255, 0, 0)
    out['TwoDeckBid'] = bid
    lead = bytearray(deal)
    # Spades 9 9 8 8 (a run of two pairs), 6 6, then a single 3: three parts, seven cards.
    led = [(4, 9, 4, 9), (4, 9, 4, 9), (4, 8, 4, 8), (4, 8, 4, 8), (4, 6, 4, 6), (4, 6, 4, 6), (4, 3, 4, 3)]
    struct.pack_into('<i', lead, 4, 2)
    two_deck_list(lead, 8, led)
    for i, (card, run, size) in enumerate([(led[0], 2, 2), (led[4], 1, 2), (led[6], 1, 1)]):
        struct.pack_into('<BBBbhh', lead, 884 + 8 * i, *card, run, size)
    struct.pack_into('<i', lead, 884 + 1600, 3)
    struct.pack_into('<BBB', lead, 2492, 80, 3, 1)
    lead[2495], lead[2496], lead[2499], lead[2500] = 5, 3, 4, 7
    struct.pack_into('<i', lead, 2508, 25)
    two_deck_list(lead, TWO_DECK_SEATS + 1 * TWO_DECK_SEAT_SIZE + 440, led)
    out['TwoDeckLead'] = lead
    result = bytearray(deal)
    struct.pack_into('<BBB', result, 2492, 80, 3, 1)
    result[2495] = 10
    struct.pack_into('<i', result, 2508, 85)
    struct.pack_into('<4i', result, 6468, 1, 0, 2, 0)
    struct.pack_into('<4i', result, 6484, 0, 1, 0, 0)
    struct.pack_into('<4i', result, 6500, 0, 0, 0, 3)
    out['TwoDeckHandResult'] = result
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name in VECTORS:
        size, fields = TABLES[name]
        data = bytearray(size)
        fill(name, data, 0)
        with open(os.path.join(out, name + '.bin'), 'wb') as f:
            f.write(data)
        with open(os.path.join(out, name + '.offsets'), 'w') as f:
            for offset, _element, _count, field, kind in fields:
                if kind != 'pad':
                    f.write('%s %d\n' % (field, offset))
    marked = bytearray(TABLES['TwoDeckTableRecord'][0])
    fill('TwoDeckTableRecord', marked, 0)
    records = two_deck_records()
    records['TwoDeckTableRecord'] = marked
    for name, data in records.items():
        if name != 'TwoDeckTableRecord':
            with open(os.path.join(out, name + '.bin'), 'wb') as f:
                f.write(data)
        with open(os.path.join(out, name + '.b64'), 'w') as f:
            f.write(base64.b64encode(bytes(data)).decode('ascii'))


if __name__ == '__main__':
    main()
