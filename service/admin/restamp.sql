-- Brings the stamps of the new words and the uploaded animations back within
-- their range, so that every row stored reaches every learner. Set the
-- machine's clock right first (the service stamps with it, and this reads
-- it: while it reads 9998-12-31 23:59:59 or later, nothing is changed and
-- the answer says so). Stop the service for it (a contributor's program then
-- says it cannot reach the service, as for any stop), so that no new word,
-- reservation or translation waits on it and fails; it holds the file's
-- write lock to its end, some 2 to 4 s for each 100,000 rows it moves (a
-- last second full of the smallest words, 115,000 rows, took 2.4 s on a busy
-- eight-core machine, 3.7 s on two cores shared with other work). Run it
-- from the program folder, where the build puts it (admin/ beside
-- velmora-service), then start the service again:
--
--     sqlite3 /srv/velmora/central.db < admin/restamp.sql
--
-- For the new words and the animations apart, it moves
-- * when the service's stamps have reached the last second before the
--   horizon, 9998-12-31 23:59:59 (the service then refuses each new word and
--   upload: "The service's stamps have reached the end of their range"):
--   every row stamped later than the clock, the horizon's included, to just
--   after the clock;
-- * else only the rows stamped at the horizon (the year 9999, or a text that
--   sorts after it), which are never served, to just after the newest second
--   the service stamped.
-- The rows keep their order, a second for each 8 MiB they take of a
-- download's answer at most (a second holds 16 MiB), so that a second an
-- older service filled past its bound is mended too. The service's tallies
-- of each second follow by its triggers, and the seconds after the last row
-- moved are forgotten, so the next word or upload is stamped after it. It
-- answers a line for each kind: how many rows moved, and their first and
-- last second. Its time grows with the rows it moves: each row's new second
-- is found by its key.
.timeout 5000
.bail on
.headers off
.mode list
BEGIN IMMEDIATE;

CREATE TEMP TABLE restamp_clock AS SELECT datetime('now', 'localtime') AS now;
SELECT 'nothing was changed: the clock reads ' || now || ', set it right first' FROM restamp_clock
  WHERE now >= '9998-12-31 23:59:59';

-- The rows of each kind stamped later than `after` move.
CREATE TEMP TABLE restamp_from AS
  SELECT 'new words' AS what, CASE WHEN newest >= '9998-12-31 23:59:59' THEN now ELSE coalesce(newest, now) END AS after
    FROM restamp_clock, (SELECT max(datum) AS newest FROM newchinese_seconds
      WHERE datum < '9999-01-01 00:00:00' AND datetime(datum) = datum)
    WHERE now < '9998-12-31 23:59:59'
  UNION ALL
  SELECT 'animations', CASE WHEN newest >= '9998-12-31 23:59:59' THEN now ELSE coalesce(newest, now) END
    FROM restamp_clock, (SELECT max(uploaded) AS newest FROM chinese_uploaded_seconds
      WHERE uploaded < '9999-01-01 00:00:00' AND datetime(uploaded) = uploaded)
    WHERE now < '9998-12-31 23:59:59';

-- Each row's new second: after `after`, one more for each 8 MiB the rows
-- before it take, each counted at its most (every byte of its texts escaped
-- to ten, and the rest of its row).
CREATE TEMP TABLE restamp_words AS
  SELECT id, datetime(f.after, '+' || (1 + (sum(w) OVER (ORDER BY n.datum, id) - w) / 8388608) || ' seconds') AS stamp
    FROM (SELECT id, datum, 130 + 10 * (length(CAST(coalesce(chinese, '') AS BLOB))
        + length(CAST(coalesce(pinyin, '') AS BLOB))) AS w FROM newchinese) AS n, restamp_from AS f
    WHERE f.what = 'new words' AND n.datum > f.after;
CREATE INDEX temp.restamp_words_id ON restamp_words (id);
UPDATE newchinese SET datum = (SELECT r.stamp FROM restamp_words AS r WHERE r.id = newchinese.id)
  WHERE id IN (SELECT id FROM restamp_words);
DELETE FROM newchinese_seconds WHERE datum > (SELECT coalesce((SELECT max(stamp) FROM restamp_words), after)
  FROM restamp_from WHERE what = 'new words');

CREATE TEMP TABLE restamp_animations AS
  SELECT chineseid, datetime(f.after, '+' || (1 + (sum(w) OVER (ORDER BY c.uploaded, chineseid) - w) / 8388608)
      || ' seconds') AS stamp
    FROM (SELECT chineseid, uploaded, 346 + 10 * (length(CAST(coalesce(teckenkod, '') AS BLOB))
        + length(CAST(coalesce(forenklaform, '') AS BLOB)) + length(CAST(coalesce(traditionellform, '') AS BLOB))
        + length(CAST(coalesce(kinesisktradikal, '') AS BLOB)) + length(CAST(coalesce(taken, '') AS BLOB))
        + length(CAST(coalesce(madeby, '') AS BLOB)) + length(CAST(coalesce(strokes, '') AS BLOB))) AS w
      FROM chinese WHERE uploaded IS NOT NULL) AS c, restamp_from AS f
    WHERE f.what = 'animations' AND c.uploaded > f.after;
CREATE INDEX temp.restamp_animations_id ON restamp_animations (chineseid);
UPDATE chinese SET uploaded = (SELECT r.stamp FROM restamp_animations AS r WHERE r.chineseid = chinese.chineseid)
  WHERE chineseid IN (SELECT chineseid FROM restamp_animations);
DELETE FROM chinese_uploaded_seconds WHERE uploaded > (SELECT coalesce((SELECT max(stamp) FROM restamp_animations),
  after) FROM restamp_from WHERE what = 'animations');

SELECT 'new words restamped', count(*), min(stamp), max(stamp) FROM restamp_words;
SELECT 'animations restamped', count(*), min(stamp), max(stamp) FROM restamp_animations;
COMMIT;
