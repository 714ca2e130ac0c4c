#!/usr/bin/env python3
"""Game 5's hand analysis, beat test, can-beat and hint searches, written again from the card
rules alone, over seeded ten-deck hands: the C++ rules are checked against its answers.

Each case is one block of lines:
  case <joker rule> <last level> <last rank> <card count> then <id> <rank> per card (seat 1)
  beats <level> <rank> <0|1>        (one line per candidate: every group, then fixed ones)
  canbeat <0|1>                     (not seated in a room)
  hint <level> <rank> <text or ->   (after the can-beat search, which orders strongest first)

usage: Game5Reference.py OUTPUT_FILE
"""
import sys

SEPARATOR = '/'
GROUPS = 54
MAX_CARDS = 88
LEVELS = {  # joker groups: level by card count, at the number of small jokers
    3: [6, 5, 5, 6], 4: [8, 7, 7, 7, 8], 5: [10, 9, 8, 8, 9, 10], 6: [12, 11, 10, 12, 10, 11, 12],
    7: [14, 13, 12, 14, 14, 12, 13, 14], 8: [16, 15, 14, 16, 16, 16, 14, 15, 16],
    9: [18, 17, 16, 18, 18, 18, 18, 16, 17, 18], 10: [20, 17, 18, 20, 20, 20, 20, 20, 18, 17, 20],
}


def suit(card_id):
    face = card_id % 54 or 54
    return 5 if face == 53 else 6 if face == 54 else -(-face // 13)


def group_level(rank, count, small, joker_rule):
    if rank <= 16:
        return count + 4 if joker_rule and rank < 3 else count
    if 3 <= count <= 10:
        return LEVELS[count][small] if small <= count else count
    return 2 * count if 11 <= count <= 20 else count


def empty_group():
    return {'rank': 0, 'level': 0, 'ids': [], 'small': 0, 'big': 0}


def analyse(cards, joker_rule, descending):
    """cards: (id, rank) of the seat's unplayed cards in card-table order; the row of 54 groups."""
    work = list(cards)
    jokers = sum(1 for _, r in work if r in (18, 19))
    if len(work) >= 2:
        for i in range(len(work)):
            for j in range(i + 1, len(work)):
                if work[j][1] > work[i][1]:
                    work[i], work[j] = work[j], work[i]
    row = [empty_group() for _ in range(GROUPS)]
    g, previous, last = 0, None, 0
    for card_id, rank in work:
        if rank != previous and (jokers < 3 or rank not in (18, 19)):
            g += 1
        previous, last = rank, g
        group = row[g]
        group['rank'] = rank
        group['ids'].append(card_id)
        group['level'] += 1
        group['small'] += suit(card_id) == 5
        group['big'] += suit(card_id) == 6
        if jokers >= 3 and group['rank'] > 16 and group['big'] > 0:
            group['rank'] = 19
    if len(work) < 2:
        return row
    noted = []
    for e in range(last + 1):
        group = row[e]
        if not group['ids']:
            continue  # an entry without cards has no level
        group['level'] = group_level(group['rank'], group['level'], group['small'], joker_rule)
        if joker_rule and group['level'] == 1 and len(noted) < 20:
            noted.append(e)
    if len(noted) >= 3:
        first = row[noted[0]]
        ids = first['ids'] + [i for e in noted[1:] for i in row[e]['ids']]
        for e in noted[1:]:
            row[e] = empty_group()
        row[noted[0]] = {'rank': 2, 'level': group_level(2, len(noted), 0, joker_rule), 'ids': ids, 'small': 0, 'big': 0}

    def key(group):
        return group['rank'] + 20 * group['level']
    for i in range(GROUPS):
        for j in range(i + 1, GROUPS):
            if (key(row[j]) > key(row[i])) if descending else (key(row[j]) < key(row[i])):
                row[i], row[j] = row[j], row[i]
    return row


def beats(level, rank, last):
    t, u = last
    if t == 0:
        return True
    if level < t:
        return False
    if level >= 4 and level > t:
        return True
    return level == t and rank > u


def can_beat(row, last, seated):
    t, u = last
    strongest = row[0]
    if strongest['level'] < 4:
        if t > 3:
            return False
        for g in row:
            if g['level'] != 0 and (g['level'] == t if seated else g['level'] >= t) and g['rank'] > u:
                return True
    return t == 0 or beats(strongest['level'], strongest['rank'], last)


def find_hint(row, last):
    t, u = last
    if t > 3 or t == 0:
        return (0, 0, '')
    for g in row:
        if g['rank'] == 0 or g['level'] < t or g['rank'] <= u:
            continue
        if g['level'] == t:
            return (t, g['rank'], SEPARATOR.join(map(str, g['ids'])))
        if g['level'] <= 3:
            return (t, g['rank'], SEPARATOR.join(map(str, g['ids'][:t])))
    return (0, 0, '')


class Random:
    """A small seeded generator (64-bit LCG), so the hands do not depend on Python's own."""

    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 33) % n


def deal(random):
    ids = list(range(1, 541))
    for i in range(len(ids) - 1, 0, -1):
        j = random.below(i + 1)
        ids[i], ids[j] = ids[j], ids[i]
    # Small hands hold pairs and triples to beat; large ones hold bombs and joker groups.
    count = [2, 3, 5, 8, 12, 20, 40, 88][random.below(8)]
    hand = sorted(ids[:count])
    cards = []
    for card_id in hand:
        face = card_id % 54 or 54
        rank = 18 if face == 53 else 19 if face == 54 else (face - 1) % 13 + 3
        if random.below(20) == 0:
            rank = 2  # the server's lowest rank
        cards.append((card_id, rank))
    return cards


def main():
    random = Random(210)
    lines = []
    for case in range(300):
        joker_rule = case % 2
        cards = deal(random)
        last = (random.below(6), 3 + random.below(17))
        if last[0] == 0:
            last = (0, 0)
        lines.append('case %d %d %d %d %s' % (joker_rule, last[0], last[1], len(cards), ' '.join('%d %d' % c for c in cards)))
        row = analyse(cards, joker_rule, True)
        candidates = [(g['level'], g['rank']) for g in row if g['rank'] != 0]
        candidates += [(last[0], last[1] + 1), (last[0], last[1]), (last[0] + 1, 3), (4, 3), (3, 19)]
        for level, rank in candidates:
            lines.append('beats %d %d %d' % (level, rank, beats(level, rank, last)))
        lines.append('canbeat %d' % can_beat(row, last, False))
        level, rank, text = find_hint(row, last)
        lines.append('hint %d %d %s' % (level, rank, text or '-'))
    with open(sys.argv[1], 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
