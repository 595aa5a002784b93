"""Which words of the word dictionary come first, and where each meaning
comes in an English search.

A written form's count comes from a word frequency list (python3-jieba's
dictionary: "word count tag" a line, in simplified characters) and is shared
among the CC-CEDICT entries of that simplified form:

- only the everyday readings share it: those CC-CEDICT writes in small
  letters, not its surnames and proper nouns (capitalised), unless the form
  has no other reading; and not entries that only point at another ("variant
  of ...", "see ...") where the form has one of its own;
- a single character's count is shared by how often each reading is read
  (Unihan's kHanyuPinlu counts), else it goes to its customary reading: 那
  nuo2 gets none of 那's count, 長 chang2 keeps its part of 长's;
- a longer form's count is shared equally by its readings: no count says
  which of 东西 dong1 xi1 and dong1 xi5 is meant;
- a reading spelt in several traditional forms is shared by how often the
  longer words spell it so (里 li3: 裡 as in 這裡, far more than the measure
  里; 当 dang1: 當, not the sound 噹).

Words of equal weight (no count at all, say) list the everyday readings
before the surnames and proper nouns, and those before the mere pointers.

A meaning's weight is its word's weight divided by (1 + the place of its
sense in the entry) squared, so the first sense of a common word comes before
a late sense of a commoner one ("book": 書, not the fifth sense of 著).
"""

import os
import re


class FrequencyError(Exception):
    pass


def read_frequencies(path):
    """{word: count} of a list of "word count [tag]" lines; a word listed
    twice adds up."""
    if not os.path.isfile(path):
        raise FrequencyError(f"no word frequency list at {path}: the word order comes from it "
                             "(install python3-jieba, which tools/setup.sh lists)")
    counts = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    counts[parts[0]] = counts.get(parts[0], 0) + int(parts[1])
    except UnicodeDecodeError as e:
        raise FrequencyError(f"{path} is no UTF-8 text: {e}") from None
    if not counts:
        raise FrequencyError(f"{path} holds no \"word count\" lines")
    return counts


# A sense that sends the reader to another entry: "see ...", "used in ...",
# or a variant spelling ("old variant of ...", "harmonious (variant of 和)").
REFERENCE = re.compile(r"^(\([^)]*\) )?(see |used in |also written )|\bvariant of ")


def is_reference(entry):
    return all(REFERENCE.search(gloss) for gloss in entry[3])


# A syllable with a capital: CC-CEDICT writes surnames and proper nouns so
# (Zhong1), while a Latin letter in a word stays as it is (T恤 "T xu4").
PROPER_SYLLABLE = re.compile(r"[A-Z][a-z:]*[1-5]$")


def is_proper(pinyin):
    return any(PROPER_SYLLABLE.match(syllable) for syllable in pinyin.split())


def _everyday(entries, group):
    """The entries of one simplified form that share its count."""
    candidates = [i for i in group if not is_proper(entries[i][2])] or group
    return [i for i in candidates if not is_reference(entries[i])] or candidates


def spelling_counts(entries, frequencies):
    """{(simplified character, syllable): {traditional character: count}}:
    how often each traditional form spells a character read so, summed over
    the counts of the everyday words of two or more characters that spell it
    so (这里 這裡: 裡 for 里 li3)."""
    spellings = {}
    for entry in entries:
        traditional, simplified, pinyin, _glosses = entry
        syllables = pinyin.lower().split()
        count = frequencies.get(simplified, 0)
        if (not count or len(simplified) < 2 or is_proper(pinyin) or is_reference(entry)
                or not len(traditional) == len(simplified) == len(syllables)):
            continue
        for t, s, syllable in zip(traditional, simplified, syllables):
            forms = spellings.setdefault((s, syllable), {})
            forms[t] = forms.get(t, 0) + count
    return spellings


def _spelling_share(entry, spellings):
    """The part of its reading's count that goes to this spelling of it."""
    traditional, simplified, pinyin, _glosses = entry
    syllables = pinyin.lower().split()
    if not len(traditional) == len(simplified) == len(syllables):
        return 1.0
    share = 1.0
    for t, s, syllable in zip(traditional, simplified, syllables):
        forms = spellings.get((s, syllable))
        if forms:
            share *= forms.get(t, 0) / sum(forms.values())
    return share


def entry_weights(entries, frequencies, readings):
    """Per entry, its part of its simplified form's count. `readings` gives
    a character's numbered readings with how often each is read."""
    spellings = spelling_counts(entries, frequencies)
    groups = {}
    for i, entry in enumerate(entries):
        groups.setdefault(entry[1], []).append(i)
    weights = [0.0] * len(entries)
    for simplified, group in groups.items():
        count = frequencies.get(simplified, 0)
        if not count:
            continue
        chosen = _everyday(entries, group)
        read = readings.get(simplified, {}) if len(simplified) == 1 else {}
        by_reading = {i: float(read.get(entries[i][2].lower(), 0)) if read else 1.0 for i in chosen}
        if not any(by_reading.values()):
            by_reading = {i: 1.0 for i in chosen}
        shares = {i: share * _spelling_share(entries[i], spellings) for i, share in by_reading.items()}
        if not any(shares.values()):
            shares = by_reading
        total = sum(shares.values())
        for i, share in shares.items():
            weights[i] = count * share / total
    return weights


def sense_weight(place):
    """What a meaning of the sense at this place (0 first) keeps of its
    word's weight."""
    return 1.0 / (1 + place) ** 2


def tie_order(entry):
    """Among words of equal weight: everyday readings, then proper nouns,
    then entries that only point at another."""
    return (is_proper(entry[2]), is_reference(entry))
