#!/usr/bin/env python3
"""Golden byte vectors of fixed-layout records, written from the field tables by offset.

For each record: <Name>.bin, the record's bytes with a marker in every byte of every field
(padding stays zero; a 4-byte bool holds 1; a text holds letters and its terminating zero),
and <Name>.offsets, one "name offset" line per field. The tables give offsets and sizes as
the layout documents them; the script checks that they tile the record without overlap and
that only declared padding lies between them, so a record's C++ description is checked
against an independent reading of the same tables. The 108-card table's records also come
as hands the server sends (TwoDeckDeal, TwoDeckBid, TwoDeckLead, TwoDeckHandResult), each
with its Base64 text (<Name>.b64), as is the marked TwoDeckTableRecord, and as one whole
hand per table size (TwoDeckWhole3, TwoDeckWhole4: Base64 texts of every step, from the seat
sync to the result, and a .list file naming them in order).

usage: RecordVectors.py OUTPUT_DIR
"""
import base64
import os
import struct
import sys

# A field: (offset, element size, count, name, kind); kind: 'v' plain bytes, 'b' 4-byte bool, 'b1' 1-byte bool,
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
    'CardGame4Play': (112, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'count', 'v'), (8, I32, 1, 'rank', 'v'), (12, U8, 100, 'cards', 't')]),
    'CardGame4State': (808, [
        (0, 'CardGame4Play', 1, 'play', 'r'), (112, 'CardGame4Play', 1, 'lead', 'r'), (224, U8, 500, 'seatTexts', 'v'),
        (724, U8, 1, 'phase', 'v'), (725, U8, 3, '', 'pad'), (728, I32, 5, 'seatPlayers', 'v'), (748, U8, 1, 'playerCount', 'v'),
        (749, U8, 1, 'turnMode', 'v'), (750, U8, 1, 'currentSeat', 'v'), (751, U8, 1, 'v751', 'v'), (752, I32, 1, 'tableInfo1', 'v'),
        (756, I32, 1, 'tableInfo2', 'v'), (760, I32, 5, 'points', 'v'), (780, U8, 5, 'tally', 'v'), (785, U8, 5, 'place', 'v'),
        (790, U8, 5, 'finished', 'v'), (795, U8, 5, 'cardsLeft', 'v'), (800, U8, 5, 'scored', 'v'), (805, U8, 3, '', 'pad')]),
    'CardGame4Card': (12, [(0, I32, 1, 'id', 'v'), (4, U8, 1, 'v4', 'v'), (5, U8, 1, 'v5', 'v'), (6, U8, 1, 'v6', 'v'),
                           (7, U8, 1, 'rank', 'v'), (8, U8, 1, 'seat', 'v'), (9, U8, 1, 'state', 'v'), (10, U8, 1, 'v10', 'v'),
                           (11, U8, 1, '', 'pad')]),
    'CardGame4Deck': (3900, [(0, 'CardGame4Card', 325, 'cards', 'r')]),
    'CardGame4Snapshot': (4708, [(0, 'CardGame4State', 1, 'state', 'r'), (808, 'CardGame4Deck', 1, 'deck', 'r')]),
    'CardGame4Settle': (16, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'points', 'v'), (8, I32, 1, 'place', 'v'), (12, I32, 1, 'tally', 'v')]),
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
VECTORS = ['TableEvent', 'TableResult', 'CardGame4State', 'CardGame4Snapshot', 'CardGame4Settle', 'Game5TableState', 'Game5FullState', 'Game5SeatRecord',
           'Game5AutoPlayRecord', 'TwoDeckTableRecord', 'Mahjong108Record7924']


def shed_state(seats):
    """Card table game 1's table state with three or two seats (656 or 528 bytes)."""
    texts, histograms = 64 * seats, 24 * seats
    fields = [(0, U8, texts, 'seatCardTexts', 'v'), (texts, U8, histograms, 'seatHistograms', 'v')]
    at = texts + histograms
    fields += [(at, 'ShedPlayRecord', 1, 'myPlay', 'r'), (at + 116, 'ShedPlayRecord', 1, 'lastPlay', 'r'),
               (at + 232, U8, 1, 'phase', 'v'), (at + 233, U8, 3, '', 'pad'), (at + 236, 'ShedSeatFlags', seats, 'seatFlags', 'r')]
    at += 236 + 8 * seats
    fields += [(at, U8, 1, 'infoByte', 'v'), (at + 1, U8, 1, 'turnSeat', 'v'), (at + 2, U8, 2, '', 'pad')]
    at += 4
    for name in ['seatValuesA', 'seatValuesB', 'seatValuesC', 'cardsLeft', 'seatValuesD', 'seatValuesE']:
        fields.append((at, I32, seats, name, 'v'))
        at += 4 * seats
    fields.append((at, I32, 1, 'tableValue', 'v'))
    at += 4
    for name in ['seatValuesF', 'scoreDelta']:
        fields.append((at, I32, seats, name, 'v'))
        at += 4 * seats
    fields += [(at, 'Int32Pair', 1, 'extra64', 'r'), (at + 8, I32, 1, 'extra32', 'v'), (at + 12, U8, 16, 'tail', 'v')]
    return (at + 28, fields)


TABLES.update({
    'ShedPlayRecord': (116, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'cardCount', 'v'), (8, I32, 1, 'keyRank', 'v'),
                             (12, U8, 1, 'handType', 'v'), (13, U8, 100, 'cardsText', 't'), (113, U8, 3, '', 'pad')]),
    'ShedSeatFlags': (8, [(0, I32, 1, 'autoPlay', 'v'), (4, I32, 1, 'autoPlayShown', 'v')]),
    'ShedCardRecord': (12, [(0, I32, 1, 'value', 'v'), (4, U8, 1, 'b4', 'v'), (5, U8, 1, 'b5', 'v'), (6, U8, 1, 'rank', 'v'),
                            (7, U8, 1, 'b7', 'v'), (8, U8, 1, 'owner', 'v'), (9, U8, 1, 'used', 'v'), (10, U8, 2, '', 'pad')]),
    'TableGame1ADeckTable': (648, [(0, 'ShedCardRecord', 54, 'cards', 'r')]),
    'TableGame1ARecord656': shed_state(3),
    'TableGame1BRecord528': shed_state(2),
    'TableGame1ARecord1304': (1304, [(0, 'TableGame1ARecord656', 1, 'state', 'r'), (656, 'TableGame1ADeckTable', 1, 'cardSet', 'r')]),
    'TableGame1BRecord1176': (1176, [(0, 'TableGame1BRecord528', 1, 'state', 'r'), (528, 'TableGame1ADeckTable', 1, 'cardSet', 'r')]),
    'RawEntry32': (32, [(4 * k, I32, 1, 'w%d' % k, 'v') for k in range(8)]),
    'ChipSeatEntry': (32, [
        (0, I32, 1, 'reserved0', 'v'), (4, I32, 1, 'reserved4', 'v'), (8, I32, 1, 'total', 'v'), (12, I32, 1, 'reserved12', 'v'),
        (16, I32, 1, 'lastStake', 'v'), (20, I32, 1, 'scoreChange', 'v'), (24, U8, 1, 'compared', 'v'), (25, U8, 1, 'reserved25', 'v'),
        (26, U8, 1, 'looked', 'v'), (27, U8, 1, 'reserved27', 'v'), (28, U8, 1, 'compareResult', 'v'), (29, U8, 1, 'folded', 'v'),
        (30, U8, 1, 'reserved30', 'v'), (31, U8, 1, 'reserved31', 'v')]),
    'ChipTableState': (108, [
        (0, U8, 1, 'phase', 'v'), (1, U8, 1, 'reserved1', 'v'), (2, U8, 1, 'reserved2', 'v'), (3, U8, 1, 'turnSeat', 'v'),
        (4, U8, 1, 'reserved4', 'v'), (5, U8, 1, 'reserved5', 'v'), (6, U8, 1, 'round', 'v'), (7, U8, 1, 'winnerSeat', 'v'),
        (8, U8, 1, 'finishing', 'v'), (9, U8, 25, 'ownCards', 'v'), (34, U8, 25, 'cards', 'v'), (59, U8, 5, 'handTypes', 'v'),
        (64, U8, 5, 'reserved64', 'v'), (69, U8, 3, '', 'pad'), (72, I32, 5, 'seatBase', 'v'), (92, I32, 1, 'anteAmount', 'v'),
        (96, I32, 1, 'stakeLevel', 'v'), (100, I32, 1, 'step', 'v'), (104, I32, 1, 'reserved104', 'v')]),
    'ChipTableRecord': (268, [(0, 'ChipSeatEntry', 5, 'seats', 'r'), (160, 'ChipTableState', 1, 'state', 'r')]),
    'ChipRoomOptions': (8, [(0, U8, 1, 'mode', 'v'), (1, U8, 1, 'optionB1', 'v'), (2, U8, 1, 'optionB2', 'v'),
                            (3, U8, 1, 'optionB3', 'v'), (4, U8, 3, 'pickedBytes', 'v'), (7, U8, 1, 'optionB4', 'v')]),
    'ChipStakeRecord': (24, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'amount', 'v'), (8, I32, 1, 'total', 'v'), (12, I32, 1, 'round', 'v'),
                             (16, I32, 1, 'step', 'v'), (20, I32, 1, 'nextSeat', 'v')]),
    'ChipCompareRecord': (36, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'target', 'v'), (8, I32, 1, 'amount', 'v'),
                               (12, I32, 1, 'total', 'v'), (16, I32, 1, 'step', 'v'), (20, I32, 1, 'mode', 'v'),
                               (24, I32, 1, 'winner', 'v'), (28, I32, 1, 'nextSeat', 'v'), (32, I32, 1, 'finishing', 'v')]),
    'ChipBSeatEntry': (28, [(0, I32, 1, 'reserved0', 'v'), (4, I32, 4, 'numbers', 'v'), (20, U8, 4, 'marks', 'v'),
                            (24, U8, 1, 'reserved24', 'v'), (25, U8, 1, 'reserved25', 'v'), (26, U8, 1, 'opened', 'v'),
                            (27, U8, 1, '', 'pad')]),
    'ChipBTableState': (128, [
        (0, U8, 1, 'phase', 'v'), (1, U8, 1, 'bankerSeat', 'v'), (2, U8, 2, '', 'pad'), (4, I32, 1, 'reserved4', 'v'),
        (8, U8, 25, 'ownCards', 'v'), (33, U8, 25, 'cards', 'v'), (58, U8, 2, '', 'pad'), (60, I32, 5, 'reserved60', 'v'),
        (80, I32, 1, 'reserved80', 'v'), (84, U8, 1, 'reserved84', 'v'), (85, U8, 1, 'reserved85', 'v'), (86, U8, 2, 'reserved86', 'v'),
        (88, I32, 1, 'reserved88', 'v'), (92, I32, 5, 'reserved92', 'v'), (112, U8, 5, 'reserved112', 'v'),
        (117, U8, 5, 'reserved117', 'v'), (122, U8, 5, 'handTypes', 'v'), (127, U8, 1, 'reserved127', 'v')]),
    'ChipBTableRecord': (268, [(0, 'ChipBSeatEntry', 5, 'seats', 'r'), (140, 'ChipBTableState', 1, 'state', 'r')]),
    'ChipBBidRecord': (16, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'bid', 'v'), (8, I32, 1, 'reserved8', 'v'), (12, I32, 1, 'reserved12', 'v')]),
    'ChipBStakeRecord': (12, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'amount', 'v'), (8, I32, 1, 'count', 'v')]),
    'ChipBShowRecord': (8, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'opened', 'v')]),
    'ChipBRoomOptions': (7, [(0, U8, 1, 'mode', 'v'), (1, U8, 1, 'optionB2', 'v'), (2, U8, 1, 'optionB3', 'v'),
                             (3, U8, 3, 'pickedBytes', 'v'), (6, U8, 1, 'optionB4', 'v')]),
})
VECTORS += ['TableGame1ARecord1304', 'TableGame1ARecord656', 'TableGame1ADeckTable', 'TableGame1BRecord528',
            'TableGame1BRecord1176', 'ChipTableRecord', 'ChipRoomOptions', 'ChipStakeRecord', 'ChipCompareRecord',
            'ChipBTableRecord', 'ChipBBidRecord', 'ChipBStakeRecord', 'ChipBShowRecord', 'ChipBRoomOptions']


def by_offset(rows):
    """Fields named by their offset: (offset, element, count[, kind]); count 0 is padding."""
    fields = []
    for row in rows:
        offset, element, count = row[:3]
        if count == 0:
            fields.append((offset, U8, element, '', 'pad'))
        else:
            fields.append((offset, element, count, 'v%d' % offset, row[3] if len(row) > 3 else ('r' if isinstance(element, str) else 'v')))
    return fields


TABLES.update({
    'RawEntry12': (12, [(0, I32, 1, 'w0', 'v'), (4, I32, 1, 'w1', 'v'), (8, I32, 1, 'w2', 'v')]),
    'CardGame2ActionRecord': (3, [(0, U8, 1, 'seat', 'v'), (1, U8, 1, 'action', 'v'), (2, U8, 1, 'value', 'v')]),
    'CardGame2FlagRecord': (4, [(0, I32, 1, 'value', 'v')]),
    'CardGame2AutoPlayRecord': (16, [(0, I32, 1, 'autoValue', 'v'), (4, I32, 1, 'autoOn', 'v'), (8, I32, 1, 'seat', 'v'),
                                     (12, I32, 1, 'phase', 'v')]),
    'CardGame2CallRecord': (28, [(0, U8, 1, 'tag', 'v'), (1, U8, 3, '', 'pad'), (4, I32, 1, 'kind', 'v'), (8, I32, 1, 'seat', 'v'),
                                 (12, I32, 1, 'value', 'v'), (16, I32, 1, 'isSix', 'b'), (20, I32, 1, 'isFour', 'b'),
                                 (24, I32, 1, 'isTen', 'b')]),
    'CardGame2PlayRecord': (64, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'cardCount', 'v'), (8, I32, 1, 'rank', 'v'),
                                 (12, U8, 1, 'countByte', 'v'), (13, U8, 48, 'cardText', 'v'), (61, U8, 1, 'textCapacity', 'v'),
                                 (62, U8, 2, '', 'pad')]),
    'CardGame2AutoPlayEntry': (8, [(0, I32, 1, 'autoValue', 'v'), (4, I32, 1, 'autoOn', 'v')]),
    'CardGame2OptionBlock': (40, [(0, I32, 1, 'flagA', 'b'), (4, I32, 1, 'flagB', 'b'), (8, I32, 1, 'handsRevealed', 'b'),
                                  (12, I32, 1, 'roundEnded', 'b'), (16, U8, 1, 'byteValue', 'v'), (17, U8, 3, '', 'pad'),
                                  (20, I32, 1, 'intValue', 'v'), (24, I32, 2, 'pairA', 'v'), (32, I32, 2, 'pairB', 'v')]),
    'CardGame2CardEntry': (12, [(0, I32, 1, 'cardCode', 'v'), (4, U8, 1, 'suit', 'v'), (5, U8, 1, 'reserved5', 'v'),
                                (6, U8, 1, 'rank', 'v'), (7, U8, 1, 'reserved7', 'v'), (8, U8, 1, 'ownerSeat', 'v'),
                                (9, U8, 1, 'reserved9', 'v'), (10, U8, 1, 'location', 'v'), (11, U8, 1, 'reserved11', 'v')]),
    'CardGame2StateRecord': (784, [
        (0, U8, 192, 'seatPlayTexts', 'v'), (192, U8, 80, 'reserved', 'v'), (272, 'CardGame2PlayRecord', 1, 'currentPlay', 'r'),
        (336, 'CardGame2PlayRecord', 1, 'lastPlay', 'r'), (400, U8, 1, 'phase', 'v'), (401, U8, 3, '', 'pad'),
        (404, 'CardGame2AutoPlayEntry', 4, 'autoPlay', 'r'), (436, U8, 1, 'spareByte', 'v'), (437, U8, 1, 'turnSeat', 'v'),
        (438, U8, 2, '', 'pad'), (440, I32, 4, 'bonusCounts', 'v'), (456, I32, 4, 'turnHold', 'v'), (472, I32, 4, 'finishOrder', 'v'),
        (488, I32, 4, 'pointsTaken', 'v'), (504, I32, 4, 'cardsLeft', 'v'), (520, I32, 1, 'spareInt', 'v'),
        (524, I32, 16, 'scoreRows', 'v'), (588, I32, 4, 'seatResult', 'v'), (604, I32, 1, 'extraValue', 'v'),
        (608, I32, 1, 'referencePlayerId', 'v'), (612, I32, 1, 'extraValue2', 'v'), (616, 'CardGame2OptionBlock', 1, 'options', 'r'),
        (656, I32, 4, 'seatValuesA', 'v'), (672, I32, 12, 'valuesB', 'v'), (720, I32, 1, 'counterA', 'v'),
        (724, I32, 1, 'counterB', 'v'), (728, I32, 1, 'counterC', 'v'), (732, I32, 1, 'counterD', 'v'),
        (736, 'CardGame2CallRecord', 1, 'call', 'r'), (764, U8, 4, 'seatMarksA', 'v'), (768, U8, 4, 'seatMarksB', 'v'),
        (772, U8, 4, 'seatMarksC', 'v'), (776, U8, 4, 'handShown', 'v'), (780, U8, 4, 'handControl', 'v')]),
    'CardGame2CardTableRecord': (1944, [(0, 'CardGame2CardEntry', 162, 'entries', 'r')]),
    'CardGame2FullStateRecord': (2728, [(0, 'CardGame2StateRecord', 1, 'state', 'r'),
                                        (784, 'CardGame2CardTableRecord', 1, 'cardTable', 'r')]),
    'TableGame3Entry36': (36, [(0, I32, 4, 'areaBets', 'v'), (16, I32, 3, 'counters', 'v'), (28, U8, 5, 'flags', 'v'), (33, U8, 3, '', 'pad')]),
    'TableGame3Pair36': (36, [(0, U8, 17, 'name', 'v'), (17, U8, 3, '', 'pad'), (20, I32, 1, 'value1', 'v'), (24, I32, 1, 'value2', 'v'),
                              (28, I32, 1, 'count', 'v'), (32, I32, 1, 'value4', 'v')]),
    'TableGame3Record968': (968, [
        (0, U8, 1, 'phase', 'v'), (1, U8, 1, 'bankerSeat', 'v'), (2, U8, 2, '', 'pad'), (4, I32, 1, 'bankerId', 'v'),
        (8, U8, 25, 'cardsShown', 'v'), (33, U8, 25, 'cardsValued', 'v'), (58, U8, 8, 'areaWin', 'v'), (66, U8, 2, '', 'pad'),
        (68, I32, 4, 'betRoom', 'v'), (84, I32, 4, 'areaTotals', 'v'), (100, I32, 4, 'areaTotals2', 'v'), (116, I32, 1, 'value116', 'v'),
        (120, U8, 1, 'roundCount', 'v'), (121, U8, 288, 'trendA', 'v'), (409, U8, 288, 'trendB', 'v'), (697, U8, 4, 'bytes4', 'v'),
        (701, U8, 1, 'byte701', 'v'), (702, U8, 3, 'bytes3', 'v'), (705, U8, 3, '', 'pad'), (708, I32, 4, 'bankerValues', 'v'),
        (724, I32, 1, 'noticeGuard', 'v'), (728, U8, 2, 'dice', 'v'), (730, U8, 3, 'flags3', 'v'), (733, U8, 5, 'bytes5', 'v'),
        (738, U8, 1, 'byte738', 'v'), (739, U8, 1, '', 'pad'), (740, I32, 5, 'ints5', 'v'), (760, I32, 2, 'ints2', 'v'),
        (768, I32, 1, 'addressee', 'v'), (772, U8, 17, 'name17', 'v'), (789, U8, 3, '', 'pad'), (792, I32, 1, 'value792', 'v'),
        (796, I32, 5, 'featuredSeats', 'v'), (816, 'TableGame3Pair36', 1, 'banker', 'r'), (852, I32, 24, 'list24', 'v'),
        (948, I32, 5, 'autoBet', 'v')]),
    'TableGame3Record8168': (8168, [(0, 'TableGame3Entry36', 200, 'seats', 'r'), (7200, 'TableGame3Record968', 1, 'state', 'r')]),
    'TableGame3Entry40': (40, [(0, U8, 17, 'name', 'v'), (17, U8, 3, '', 'pad'), (20, I32, 4, 'areaWins', 'v'), (36, I32, 1, 'value', 'v')]),
    'TableGame3Record8004': (8004, [(0, 'TableGame3Entry40', 200, 'entries', 'r'), (8000, I32, 1, 'count', 'v')]),
    'TableGame3Record3404': (3404, [(0, U8, 3400, 'names', 'v'), (3400, I32, 1, 'count', 'v')]),
    'TableGame3Seat40': (40, [(0, U8, 1, 'seat', 'v'), (1, U8, 3, '', 'pad'), (4, I32, 4, 'areaAmounts', 'v'),
                              (20, I32, 4, 'seatAreaBets', 'v'), (36, U8, 1, 'flag', 'v'), (37, U8, 3, '', 'pad')]),
    'TableGame3Record244': (244, [(0, I32, 1, 'count', 'v'), (4, 'TableGame3Seat40', 5, 'entries', 'r'), (204, I32, 4, 'areaTotals', 'v'),
                                  (220, I32, 4, 'areaTotals2', 'v'), (236, I32, 1, 'betRoom', 'v'), (240, U8, 1, 'phase', 'v'),
                                  (241, U8, 3, '', 'pad')]),
    'TableGame3Record88': (88, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'playerId', 'v'), (8, I32, 1, 'value', 'v'), (12, U8, 25, 'cards', 'v'),
                                (37, U8, 5, 'handTypes', 'v'), (42, U8, 4, 'areaResults', 'v'), (46, U8, 2, '', 'pad'),
                                (48, I32, 4, 'values1', 'v'), (64, I32, 4, 'values2', 'v'), (80, I32, 1, 'value3', 'v'),
                                (84, I32, 1, 'value4', 'v')]),
    'TableGame3Record80': (80, [(0, U8, 1, 'seat', 'v'), (1, U8, 3, '', 'pad'), (4, I32, 4, 'areaAmounts', 'v'), (20, U8, 1, 'seatFlag', 'v'),
                                (21, U8, 3, '', 'pad'), (24, I32, 4, 'seatAreaBets', 'v'), (40, I32, 4, 'areaTotals', 'v'),
                                (56, I32, 4, 'areaTotals2', 'v'), (72, I32, 1, 'betRoom', 'v'), (76, U8, 1, 'phase', 'v'), (77, U8, 3, '', 'pad')]),
    'TableGame3Record64': (64, [(0, I32, 4, 'areaTotals', 'v'), (16, I32, 4, 'areaTotals2', 'v'), (32, I32, 1, 'betRoom', 'v'),
                                (36, U8, 24, 'list24', 'v'), (60, U8, 1, 'phase', 'v'), (61, U8, 3, '', 'pad')]),
    'TableGame3Entry136': (136, [
        (0, I32, 1, 'playerId', 'v'), (4, U8, 17, 'name', 'v'), (21, U8, 3, '', 'pad'), (24, I32, 4, 'areaBets', 'v'),
        (40, I32, 7, 'counters', 'v'), (68, U8, 7, 'flags7', 'v'), (75, U8, 10, 'flags10', 'v'), (85, U8, 5, 'flags5', 'v'),
        (90, U8, 2, '', 'pad'), (92, I32, 2, 'pair', 'v'), (100, I32, 1, 'score', 'v'), (104, U8, 1, 'byte104', 'v'),
        (105, U8, 3, '', 'pad'), (108, I32, 4, 'snapshotBets', 'v'), (124, U8, 2, 'pair2', 'v'), (126, U8, 9, 'bytes9', 'v'),
        (135, U8, 1, '', 'pad')]),
    'TableGame3Record28168': (28168, [(0, 'TableGame3Entry136', 200, 'seats', 'r'), (27200, 'TableGame3Record968', 1, 'state', 'r')]),
    'SeatAmount': (8, [(0, I32, 1, 'playerId', 'v'), (4, I32, 1, 'amount', 'v')]),
    'TableGame3Record48': (48, [(0, 'SeatAmount', 6, 'pairs', 'r')]),
    'TableGame3Record44': (44, [(0, U8, 1, 'seat', 'v'), (1, U8, 1, 'area', 'v'), (2, U8, 2, '', 'pad'), (4, I32, 1, 'amount', 'v'),
                                (8, U8, 1, 'flag', 'v'), (9, U8, 3, '', 'pad'), (12, I32, 4, 'seatAreaBets', 'v'),
                                (28, I32, 1, 'areaTotal', 'v'), (32, I32, 1, 'areaTotal2', 'v'), (36, I32, 1, 'betRoom', 'v'),
                                (40, U8, 1, 'reserved', 'v'), (41, U8, 1, 'phase', 'v'), (42, U8, 2, '', 'pad')]),
    'TableGame3Record12': (12, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'value1', 'v'), (8, I32, 1, 'value2', 'v')]),
    'TableGame3Record8': (8, [(0, I32, 1, 'seat', 'v'), (4, I32, 1, 'value', 'v')]),
    'TableGame3Record4': (4, [(0, I32, 1, 'seat', 'v')]),
})
VECTORS += ['CardGame2FullStateRecord', 'CardGame2StateRecord', 'CardGame2CardTableRecord', 'CardGame2ActionRecord',
            'CardGame2FlagRecord', 'CardGame2AutoPlayRecord', 'CardGame2CallRecord', 'TableGame3Record8168', 'TableGame3Record8004',
            'TableGame3Record3404', 'TableGame3Record244', 'TableGame3Record88', 'TableGame3Record80', 'TableGame3Record64',
            'TableGame3Record28168', 'TableGame3Record48', 'TableGame3Record44', 'TableGame3Pair36', 'TableGame3Record12',
            'TableGame3Record8', 'TableGame3Record4']


TABLES.update({
    'RawEntry20': (20, [(4 * k, I32, 1, 'w%d' % k, 'v') for k in range(5)]),
    'AiCardTwoBytes': (2, [(0, U8, 1, 'first', 'v'), (1, U8, 1, 'second', 'v')]),
    'AiCardFourBytes': (4, [(k, U8, 1, 'b%d' % k, 'v') for k in range(4)]),
    'AiCardPlayInfo': (108, [
        (0, U8, 1, 'seat', 'v'), (1, U8, 3, '', 'pad'), (4, I32, 1, 'value4', 'v'), (8, U8, 81, 'cards', 't'), (89, U8, 3, '', 'pad'),
        (92, I32, 1, 'value92', 'v'), (96, I32, 1, 'handType', 'v'), (100, I32, 1, 'value100', 'v'), (104, U8, 1, 'byte104', 'v'),
        (105, U8, 1, 'byte105', 'v'), (106, U8, 2, '', 'pad')]),
    'AiCardNoteBlock': (208, [(0, I32, 1, 'noteA', 'v'), (4, I32, 1, 'noteB', 'v'), (8, U8, 200, 'noteText', 't')]),
    'AiCardRecordHeader': (524, [
        (0, U8, 1, 'byte0', 'v'), (1, U8, 1, 'landlordSeat', 'v'), (2, U8, 1, 'byte2', 'v'), (3, U8, 1, 'firstBidSeat', 'v'),
        (4, U8, 1, 'highBid', 'v'), (5, U8, 1, 'specialResult', 'v'), (6, U8, 1, 'byte6', 'v'), (7, U8, 1, 'byte7', 'v'),
        (8, 'AiCardFourBytes', 1, 'bytes8', 'r'), (12, 'AiCardTwoBytes', 1, 'pair12', 'r'), (14, 'AiCardTwoBytes', 1, 'pair14', 'r'),
        (16, U8, 9, 'text16', 't'), (25, U8, 3, '', 'pad'), (28, I32, 1, 'value28', 'v'), (32, U8, 1, 'phase', 'v'),
        (33, 'AiCardTwoBytes', 1, 'bytes33', 'r'), (35, U8, 1, 'turnSeat', 'v'), (36, U8, 13, 'bottomCards', 't'), (49, U8, 3, '', 'pad'),
        (52, I32, 1, 'value52', 'v'), (56, U8, 1, 'choiceSeat', 'v'), (57, U8, 1, 'choice', 'v'), (58, U8, 1, 'bidSeat', 'v'),
        (59, U8, 1, 'bidValue', 'v'), (60, 'AiCardPlayInfo', 1, 'play', 'r'), (168, I32, 1, 'value168', 'v'),
        (172, 'AiCardPlayInfo', 1, 'lead', 'r'), (280, I32, 1, 'value280', 'v'), (284, I32, 3, 'values284', 'v'),
        (296, I16, 3, 'values296', 'v'), (302, U8, 2, '', 'pad'), (304, 'AiCardNoteBlock', 1, 'note', 'r'),
        (512, I32, 3, 'seatScores', 'v')]),
    'AiCardCardInfo': (20, [
        (0, I32, 1, 'value', 'v'), (4, U8, 1, 'byte4', 'v'), (5, U8, 1, 'byte5', 'v'), (6, U8, 1, 'byte6', 'v'), (7, U8, 1, '', 'pad'),
        (8, I16, 1, 'short8', 'v'), (10, U8, 1, 'byte10', 'v'), (11, U8, 1, 'strength', 'v'), (12, U8, 1, 'byte12', 'v'),
        (13, U8, 1, 'owner', 'v'), (14, U8, 1, 'byte14', 'v'), (15, U8, 1, 'played', 'v'), (16, U8, 1, 'byte16', 'v'),
        (17, U8, 1, 'byte17', 'v'), (18, U8, 2, '', 'pad')]),
    'AiCardCardTable': (1084, [(0, I32, 1, 'cardCount', 'v'), (4, 'AiCardCardInfo', 54, 'cards', 'r')]),
    'AiCardRecord': (1608, [(0, 'AiCardRecordHeader', 1, 'header', 'r'), (524, 'AiCardCardTable', 1, 'cardTable', 'r')]),
})
VECTORS += ['AiCardRecord', 'AiCardRecordHeader', 'AiCardPlayInfo', 'AiCardNoteBlock']


# The records without a user: the twelve-slot family and the spare records.
TABLES.update({
    'WideTableEntry148': (148, by_offset([
        (0, I32, 1), (4, U8, 17), (21, 3, 0), (24, I32, 12), (72, I32, 7), (100, U8, 7), (107, U8, 10), (117, U8, 5), (122, 2, 0),
        (124, I32, 2), (132, I32, 1), (136, U8, 2), (138, U8, 9), (147, 1, 0)])),
    'WideTableList148': (29600, by_offset([(0, 'WideTableEntry148', 200)])),
    'WideTableSeat44': (44, by_offset([(0, U8, 2), (2, 2, 0), (4, 'Int32Pair', 4), (36, U8, 1), (37, U8, 1), (38, U8, 1), (39, U8, 1),
                                       (40, U8, 1), (41, U8, 1), (42, 2, 0)])),
    'WideTableRecord328': (328, by_offset([
        (0, U8, 1), (1, 3, 0), (4, I32, 1), (8, I32, 1), (12, 'WideTableSeat44', 4), (188, I32, 3), (200, I32, 3), (212, U8, 3),
        (215, 1, 0), (216, I32, 1), (220, U8, 1), (221, U8, 1), (222, U8, 3), (225, 3, 0), (228, I32, 4), (244, U8, 2), (246, U8, 3),
        (249, U8, 5), (254, U8, 1), (255, 1, 0), (256, I32, 5), (276, I32, 2), (284, I32, 1), (288, I32, 1),
        (292, 'TableGame3Pair36', 1)])),
    'WideTableRecord29928': (29928, by_offset([(0, 'WideTableList148', 1), (29600, 'WideTableRecord328', 1)])),
    'WideTableEntry68': (68, by_offset([(0, I32, 12), (48, I32, 3), (60, U8, 5), (65, 3, 0)])),
    'WideTableList68': (13600, by_offset([(0, 'WideTableEntry68', 200)])),
    'WideTableRecord13928': (13928, by_offset([(0, 'WideTableList68', 1), (13600, 'WideTableRecord328', 1)])),
    'WideTableEntry72': (72, by_offset([(0, U8, 17), (17, 3, 0), (20, I32, 12), (68, I32, 1)])),
    'WideTableRecord14404': (14404, by_offset([(0, 'WideTableEntry72', 200), (14400, I32, 1)])),
    'WideTableRecord32': (32, by_offset([(0, I32, 3), (12, I32, 3), (24, I32, 1), (28, U8, 1), (29, 3, 0)])),
    'WideTableRecord112': (112, by_offset([(0, U8, 1), (1, 3, 0), (4, I32, 1), (8, I32, 12), (56, I32, 3), (68, I32, 3), (80, I32, 3),
                                           (92, I32, 3), (104, I32, 1), (108, I32, 1)])),
    'WideTableRecord108': (108, by_offset([(0, U8, 1), (1, 3, 0), (4, I32, 1), (8, I32, 12), (56, I32, 3), (68, I32, 3), (80, I32, 3),
                                           (92, I32, 3), (104, I32, 1)])),
    'SpareRecord500': (500, by_offset(
        [(k, I32, 1, 'b') for k in range(0, 28, 4)] + [(k, I32, 1) for k in range(28, 120, 4)] + [(120, U8, 1), (121, 3, 0)] +
        [(k, I32, 1) for k in range(124, 172, 4)] +
        [(172, I32, 5, 'b'), (192, I32, 5, 'b'), (212, I32, 25), (312, I32, 5), (332, I32, 5), (352, I32, 5), (372, U8, 5), (377, U8, 5),
         (382, 2, 0), (384, I32, 5), (404, I32, 5), (424, I32, 5), (444, I32, 9), (480, I32, 5)])),
    'SpareRecord1148': (1148, by_offset([(0, 'SpareRecord500', 1), (500, 'TableGame1ADeckTable', 1)])),
    'SpareNameRecord120': (120, by_offset([(0, I32, 1), (4, I32, 1), (8, I32, 1), (12, U8, 100, 't'), (112, U8, 1), (113, U8, 1),
                                           (114, U8, 1), (115, U8, 1), (116, U8, 1), (117, 3, 0)])),
    'SpareNameRecordA': (112, by_offset([(0, I32, 1), (4, I32, 1), (8, I32, 1), (12, U8, 100, 't')])),
    'SpareTriple7B': (7, by_offset([(0, U8, 1), (1, U8, 1), (2, U8, 1), (3, U8, 3), (6, U8, 1)])),
    'SpareEntry6': (6, by_offset([(0, U8, 5), (5, U8, 1)])),
    'SpareSeat84': (84, by_offset([(0, U8, 1), (1, U8, 1), (2, U8, 1), (3, 1, 0), (4, I32, 5), (24, U8, 5), (29, 3, 0), (32, I32, 5),
                                   (52, 'SpareEntry6', 5), (82, 2, 0)])),
    'SpareRecord1844': (1844, by_offset([(0, 'SpareSeat84', 20), (1680, U8, 80), (1760, U8, 80), (1840, U8, 4)])),
    'SpareRecord1888': (1888, by_offset([(0, 'SpareTriple7B', 1), (7, U8, 1), (8, U8, 1), (9, 3, 0), (12, 'SpareRecord1844', 1),
                                         (1856, I32, 1), (1860, I32, 1), (1864, I32, 1), (1868, U8, 20)])),
    'SpareFlagRecord16': (16, by_offset([(0, I32, 1), (4, I32, 1, 'b'), (8, I32, 1, 'b'), (12, I32, 1, 'b')])),
    'SpareFlagRecord20': (20, by_offset([(0, U8, 1), (1, 3, 0), (4, I32, 1), (8, I32, 1), (12, I32, 1), (16, U8, 1, 'b1'),
                                         (17, U8, 1, 'b1'), (18, U8, 1, 'b1'), (19, 1, 0)])),
})
VECTORS += ['WideTableRecord29928', 'WideTableRecord13928', 'WideTableRecord14404', 'WideTableRecord32', 'WideTableRecord112',
            'WideTableRecord108', 'SpareRecord1148', 'SpareNameRecord120', 'SpareNameRecordA',
            'SpareRecord1888', 'SpareFlagRecord16', 'SpareFlagRecord20']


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
            elif kind == 'b1':
                data[at] = 1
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


def two_deck_whole_hands():
    """One whole hand per table size, in the order the server sends it: the seat sync, the
    deal, two bidding rounds, the trump choice, the burial, a lead and its follows, the
    reveal and the result. Named TwoDeckWhole<n>_<step>; TwoDeckWhole<n>.list orders them."""
    hands = {}
    for n in (3, 4):
        steps = []
        rec = bytearray(8296)

        def step(kind):
            rec[2495] = kind
            steps.append(('TwoDeckWhole%d_%02d' % (n, len(steps)), bytes(rec)))

        rec[2488] = n
        step(0)
        for k in range(n):
            two_deck_list(rec, TWO_DECK_SEATS + k * TWO_DECK_SEAT_SIZE, [(1, 9, 6, 9), (2, 3 + k, 2, 3 + k), (2, 3 + k, 2, 3 + k), (3, 8, 3, 8)])
        struct.pack_into('<4i', rec, 8280, 100, 100, 100, 100)
        rec[2496], rec[2497] = 2, 2  # seat 2 opens the bidding
        step(1)
        struct.pack_into('<i', rec, 2512 + 4, 100)
        rec[2492], rec[2496] = 100, 1
        step(2)
        struct.pack_into('<i', rec, 2512, 95)
        rec[2492], rec[2494] = 95, 1  # the user holds the contract
        step(2)
        step(3)
        rec[2493] = 1
        two_deck_list(rec, 6032, [(4, 6, 4, 6)] * 8)
        step(4)
        rec[2499], rec[2500] = 2, 2  # a pair of group 2 is led
        for s in range(1, n + 1):
            pair = [(2, 3 + s, 2, 3 + s)] * 2
            struct.pack_into('<i', rec, 4, s)
            two_deck_list(rec, 8, pair)
            base = TWO_DECK_SEATS + (s - 1) * TWO_DECK_SEAT_SIZE
            two_deck_list(rec, base + 440, pair)
            two_deck_list(rec, base, [(1, 9, 6, 9), (3, 8, 3, 8)])
            struct.pack_into('<i', rec, 444, s)
            two_deck_list(rec, 448, pair)
            rec[2496] = s % n + 1
            step(5)
        struct.pack_into('<i', rec, 6468 + 4, 1)
        two_deck_list(rec, 6516 + TWO_DECK_LIST_SIZE, [(2, 5, 2, 5), (2, 5, 2, 5)])
        step(7)
        struct.pack_into('<i', rec, 2508, 30)
        step(10)
        hands['TwoDeckWhole%d' % n] = steps
    return hands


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
    for hand, steps in two_deck_whole_hands().items():
        for name, data in steps:
            with open(os.path.join(out, name + '.b64'), 'w') as f:
                f.write(base64.b64encode(data).decode('ascii'))
        with open(os.path.join(out, hand + '.list'), 'w') as f:
            f.write(''.join(name + '\n' for name, _ in steps))


if __name__ == '__main__':
    main()
