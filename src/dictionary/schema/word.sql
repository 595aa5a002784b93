-- Word dictionary: one row per word (its characters as a run of six-character
-- codes), one row per English meaning. Records are read by position, so the
-- column order matters. Text is compared without case. The builder numbers
-- the words commonest first and stores the meanings in the order the English
-- search lists them (a word's own in their dictionary order); rows added
-- later come after.
CREATE TABLE chinese (
  chinaid INTEGER PRIMARY KEY AUTOINCREMENT,
  chinese TEXT COLLATE NOCASE,
  pinyin TEXT COLLATE NOCASE
);
CREATE TABLE transl (
  chinaid INTEGER,
  transls TEXT COLLATE NOCASE
);
CREATE INDEX chinese_chinese ON chinese (chinese);
CREATE INDEX chinese_pinyin ON chinese (pinyin);
CREATE INDEX transl_chinaid ON transl (chinaid);
CREATE INDEX transl_transls ON transl (transls);
-- The new-words download adds the tables downloadedwords (the service's id of
-- each word it took, with the word's chinaid; what an older version reads)
-- and downloadedstamps (each word it took by the service's id with its stamp
-- and its text's hash) when it first takes a word (dictionary::WordDictionary).
