-- Study and test lists: one table per list, all of this shape; "List1" is the
-- default list. Rows are written and read by column position.
CREATE TABLE "List1" (
  ID INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,
  Chinese VARCHAR(250),
  Pinyin VARCHAR(250),
  Translations VARCHAR(250)
);
