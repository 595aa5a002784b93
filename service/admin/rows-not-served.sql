-- The rows velmora-service has stored but does not serve, a line each: what
-- the row is, its key, and why. Its log counts them as a reading passes them
-- over ("stored rows were not served: a reading of new words (newchinese)
-- passed over 1 ..."); each kind of row the log names is found here by the
-- bound the service holds it to. It only reads. Run it beside the running
-- service (or with it stopped), from Velmora's source folder:
--
--     sqlite3 /srv/velmora/central.db < service/admin/rows-not-served.sql
--
-- A line reads "new word|1234|why": a new word and a missing word are named
-- by their id, an animation by its chineseid, a contributor by the
-- chineseid of one of the rows with that name.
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
