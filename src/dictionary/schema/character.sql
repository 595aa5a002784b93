-- Character database: one row per character, keyed by ChineseID, with tables
-- of readings and meanings beside it. nummer comes first (readers take the
-- first column as the character number); kinesisktradikal stays text, since
-- "9.10" and "9.1" are different values.
CREATE TABLE chinese (
  nummer INTEGER,
  ChineseID INTEGER PRIMARY KEY,
  teckenkod TEXT COLLATE NOCASE,
  forenklaform TEXT COLLATE NOCASE,
  traditionellform TEXT COLLATE NOCASE,
  kinesisktradikal TEXT COLLATE NOCASE,
  summa INTEGER,
  strokeanimation TEXT
);
CREATE TABLE pinyin (ChineseID INTEGER, pinyin TEXT COLLATE NOCASE);
CREATE TABLE transl (ChineseID INTEGER, Transls TEXT COLLATE NOCASE);
CREATE TABLE korean (ChineseID INTEGER, korean TEXT COLLATE NOCASE);
CREATE TABLE [on] (ChineseID INTEGER, [on] TEXT COLLATE NOCASE);
CREATE TABLE kun (ChineseID INTEGER, kun TEXT COLLATE NOCASE);
CREATE TABLE cantonese (ChineseID INTEGER, cantonese TEXT COLLATE NOCASE);
CREATE TABLE tang (ChineseID INTEGER, tang TEXT COLLATE NOCASE);
CREATE UNIQUE INDEX chinese_nummer ON chinese (nummer);
CREATE INDEX chinese_teckenkod ON chinese (teckenkod);
CREATE INDEX chinese_forenklaform ON chinese (forenklaform);
CREATE INDEX chinese_kinesisktradikal ON chinese (kinesisktradikal);
CREATE INDEX chinese_summa ON chinese (summa);
CREATE INDEX pinyin_ChineseID ON pinyin (ChineseID);
CREATE INDEX transl_ChineseID ON transl (ChineseID);
CREATE INDEX korean_ChineseID ON korean (ChineseID);
CREATE INDEX on_ChineseID ON [on] (ChineseID);
CREATE INDEX kun_ChineseID ON kun (ChineseID);
CREATE INDEX cantonese_ChineseID ON cantonese (ChineseID);
CREATE INDEX tang_ChineseID ON tang (ChineseID);
-- The animation download adds the table downloadedanimations (the upload
-- time of each character's animation it took) when it first takes one
-- (dictionary::CharacterDatabase).
