-- The rows velmora-service has stored that no learner gets, a line each:
-- what the row is, its key, and why. It only reads. Run it beside the
-- running service (or with it stopped), from the program folder, where the
-- build puts it (admin/ beside velmora-service):
--
--     sqlite3 /srv/velmora/central.db < admin/rows-not-served.sql
--
-- It lists
-- * the rows the service does not serve, of each kind its log counts as a
--   reading passes them over ("stored rows were not served: a reading of new
--   words (newchinese) passed over 1 ..."), found by the bound the service
--   holds it to: "new word", "animation", "contributor", "missing word";
-- * the new words the service serves but a learner's program passes over
--   ("Passed over word 1234 ..." in her window): "new word passed over";
-- * the translations the service leaves out, so that their word reaches the
--   learner without them, and nothing says so: "translation left out".
-- A line reads "new word|1234|why": a new word and a missing word are named
-- by their id, an animation by its chineseid, a contributor by the
-- chineseid of one of the rows with that name, a translation by its rowid
-- in newtransl (the why names its word).
.timeout 5000
.headers off
.mode list

-- New words (newchinese): stamped at the horizon (in the year 9999, or a
-- text that sorts after it), or with characters and pinyin the program
-- could not be sure to read whole as one row: each of their characters
-- counted 18 (an escaped quote takes six, three times over), past 785,000
-- together; characters sent as code groups ("&H" and four hexadecimal
-- digits each, as the new-word window sends them) counted 5 each.
SELECT 'new word', id,
    CASE WHEN datum >= '9999-01-01 00:00:00' THEN 'stamped ' || datum || ', at the horizon (the year 9999)'
    ELSE 'characters ' || length(coalesce(chinese, '')) || ' and pinyin ' || length(coalesce(pinyin, ''))
      || ', past 785000 counted 18 each (characters of code groups 5 each)' END
  FROM newchinese
  WHERE datum >= '9999-01-01 00:00:00' OR NOT (
    18 * (length(coalesce(chinese, '')) + length(coalesce(pinyin, ''))) <= 785000 OR (
      coalesce(chinese, '') NOT GLOB '*[^&H0-9A-Fa-f]*'
      AND 6 * (length(coalesce(chinese, '')) - length(replace(coalesce(chinese, ''), '&', '')))
        <= length(coalesce(chinese, ''))
      AND 5 * length(coalesce(chinese, '')) + 18 * length(coalesce(pinyin, '')) <= 785000));

-- The other kinds, their texts counted as the program reads a row: each
-- quote six characters, each "&" five, each "<", ">" or tab four, each line
-- end five, a character past the Basic Multilingual Plane two.
-- Animations (chinese, the rows with an upload time): uploaded at the
-- horizon, or with texts (the character's code, forms and radical, when it
-- was taken, by whom, its page) past 261,914 together.
-- Contributors (chinese, by madeby): a name past 262,097.
-- Missing words (missingwords): a word past 262,102.
WITH texts(what, id, stamp, t, most) AS (
    SELECT 'animation', chineseid, uploaded, coalesce(teckenkod, '') || coalesce(forenklaform, '')
        || coalesce(traditionellform, '') || coalesce(kinesisktradikal, '') || coalesce(taken, '')
        || coalesce(madeby, '') || coalesce(strokes, ''), 261914
      FROM chinese WHERE uploaded IS NOT NULL
    UNION ALL SELECT 'contributor', min(chineseid), NULL, madeby, 262097
      FROM chinese WHERE madeby <> '' GROUP BY madeby
    UNION ALL SELECT 'missing word', id, NULL, coalesce(word, ''), 262102 FROM missingwords),
  counted AS (
    SELECT what, id, stamp, most, length(t) + length(CAST(t AS BLOB)) - length(CAST(replace(replace(replace(
        replace(replace(CAST(t AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB))
      + 5 * (length(t) - length(replace(t, '"', ''))) + 4 * (length(t) - length(replace(t, '&', '')))
      + 3 * (length(t) - length(replace(t, '<', ''))) + 3 * (length(t) - length(replace(t, '>', '')))
      + 3 * (length(t) - length(replace(t, char(9), ''))) + 4 * (length(t) - length(replace(t, char(10), '')))
      + 4 * (length(t) - length(replace(t, char(13), ''))) AS chars
      FROM texts WHERE stamp >= '9999-01-01 00:00:00' OR 6 * length(CAST(t AS BLOB)) > most)
SELECT what, id,
    CASE WHEN stamp >= '9999-01-01 00:00:00' THEN 'uploaded ' || stamp || ', at the horizon (the year 9999)'
    ELSE chars || ' characters, past ' || most END
  FROM counted WHERE stamp >= '9999-01-01 00:00:00' OR chars > most;

-- Text lengths below are counted as the program counts them, in UTF-16
-- units: a character past the Basic Multilingual Plane counts two (its
-- UTF-8 begins with a byte F0 to F4, which nothing else holds).
-- New words the service serves (stamped before the horizon, and within the
-- bound of a row above) that the program passes over: their characters or
-- pinyin longer than 32767 (a box of the new-word window), or a translation
-- the service serves longer than 32767, or more than 32768 translations
-- served. (A word whose translations together pass what one download holds,
-- some 25 million characters, is passed over too; no change the service
-- takes makes one, and it is not listed here.)
WITH served AS (
    SELECT id, coalesce(chinese, '') AS c, coalesce(pinyin, '') AS p FROM newchinese
      WHERE datum < '9999-01-01 00:00:00' AND (
        18 * (length(coalesce(chinese, '')) + length(coalesce(pinyin, ''))) <= 785000 OR (
          coalesce(chinese, '') NOT GLOB '*[^&H0-9A-Fa-f]*'
          AND 6 * (length(coalesce(chinese, '')) - length(replace(coalesce(chinese, ''), '&', '')))
            <= length(coalesce(chinese, ''))
          AND 5 * length(coalesce(chinese, '')) + 18 * length(coalesce(pinyin, '')) <= 785000))),
  translations AS (
    SELECT chinaid, count(*) AS n, max(length(t) + length(CAST(t AS BLOB)) - length(CAST(replace(replace(replace(
        replace(replace(CAST(t AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)))
        AS longest
      FROM (SELECT chinaid, coalesce(transls, '') AS t FROM newtransl WHERE 18 * length(coalesce(transls, '')) <= 785000)
      GROUP BY chinaid),
  counted AS (
    SELECT id, length(c) + length(CAST(c AS BLOB)) - length(CAST(replace(replace(replace(replace(replace(
        CAST(c AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)) AS characters,
      length(p) + length(CAST(p AS BLOB)) - length(CAST(replace(replace(replace(replace(replace(
        CAST(p AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)) AS spoken,
      coalesce(t.n, 0) AS n, coalesce(t.longest, 0) AS longest
      FROM served LEFT JOIN translations AS t ON t.chinaid = served.id)
SELECT 'new word passed over', id,
    CASE WHEN characters > 32767 THEN 'its characters are ' || characters || ' long, past 32767'
    WHEN spoken > 32767 THEN 'its pinyin is ' || spoken || ' long, past 32767'
    WHEN longest > 32767 THEN 'a translation is ' || longest || ' long, past 32767'
    ELSE n || ' translations, past 32768' END
  FROM counted WHERE characters > 32767 OR spoken > 32767 OR longest > 32767 OR n > 32768;

-- Translations (newtransl) the service leaves out of a word's translations:
-- longer than 43,611 characters (18 times their length past 785,000), more
-- than a row the program reads holds when each is escaped at its most.
SELECT 'translation left out', rowid, 'of new word ' || chinaid || ': ' || length(coalesce(transls, ''))
    || ' characters, past 43611'
  FROM newtransl WHERE 18 * length(coalesce(transls, '')) > 785000;
