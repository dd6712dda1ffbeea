-- Contract between the dictionary build (dev_backend/data/build_dictionaries) and the local
-- backend (tavirol-dev-backend --dictionary FILE). Both sides keep to it; a change needs both.
-- Language codes are base codes ("en", "de", "es"); the backend maps tags (en-GB) to them.
PRAGMA user_version = 1;
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
  -- "schema_version" = "1"; "sources" = JSON array of {"package","licence","version"}
CREATE TABLE pairs(
  learn TEXT NOT NULL,          -- learned language: headwords are in it
  native TEXT NOT NULL,         -- translation language
  source TEXT NOT NULL,         -- Debian package the data came from ("dict-freedict-eng-deu")
  inverted INTEGER NOT NULL,    -- 1 when built by inverting the native->learn package
  licence TEXT NOT NULL,
  translator TEXT,              -- apertium mode name for learn->native when installed ("eng-spa"), else NULL
  PRIMARY KEY(learn, native));
CREATE TABLE lexemes(
  id INTEGER PRIMARY KEY,       -- stable: derived from (learn, native, lemma, pos_code); never 1..1785
  learn TEXT NOT NULL, native TEXT NOT NULL,
  lemma TEXT NOT NULL,
  lemma_fold TEXT NOT NULL,     -- lower-cased lemma, for lookups
  pos_code TEXT NOT NULL,       -- the app's part-of-speech codes ("noun", "verb", ...)
  prefix TEXT,                  -- article for nouns where the gender is known ("der", "la"), else NULL
  rank INTEGER NOT NULL);       -- order among the lexemes of one lemma, best first (0 = first)
CREATE INDEX lexemes_lookup ON lexemes(learn, native, lemma_fold, rank);
CREATE TABLE senses(
  id INTEGER PRIMARY KEY,       -- stable: derived from (learn, native, lemma, pos_code, translations)
  lexeme_id INTEGER NOT NULL,
  rank INTEGER NOT NULL,        -- best first within the lexeme
  frequency REAL NOT NULL,      -- by use; higher = more common (lookups sort by it)
  level TEXT NOT NULL,          -- "A0" "A1" "A2" "B1" "B2" "C1", by use
  topic TEXT,                   -- WordNet lexicographer file ("noun.food") when known, else NULL
  body TEXT NOT NULL);          -- JSON object, the API's sense without "id" and "frequency" (the column gives it):
                                --   {"text": definition, "transcriptions": {"simple_ipa": ...},
                                --   "examples": [{"id": N, "text": ..., "translation": ... optional}],
                                --   "lexeme_translations": [best first, one member per translation], "synonyms": [...],
                                --   "antonyms": [...]}; a key whose value would be empty ("", {}, []) is left out
                                --   ("lexeme_translations" is always there)
CREATE INDEX senses_lexeme ON senses(lexeme_id, rank);
CREATE INDEX senses_level ON senses(level, frequency);
CREATE TABLE forms(             -- inflected form -> base lemma, per language (both sides of each pair)
  lang TEXT NOT NULL, form_fold TEXT NOT NULL, lemma_fold TEXT NOT NULL,
  PRIMARY KEY(lang, form_fold, lemma_fold)) WITHOUT ROWID;
CREATE TABLE reverse_index(     -- every member of every sense's lexeme_translations, for reverse lookups
  learn TEXT NOT NULL, native TEXT NOT NULL,
  translation_fold TEXT NOT NULL,   -- lower-cased member
  sense_id INTEGER NOT NULL);
CREATE INDEX reverse_lookup ON reverse_index(learn, native, translation_fold);
CREATE TABLE texts(             -- definitions and examples, addressable for translation on demand
  id INTEGER PRIMARY KEY,       -- an example's id as in the body; a definition's id, stable
  sense_id INTEGER NOT NULL,
  kind TEXT NOT NULL,           -- "definition" or "example"
  lang TEXT NOT NULL,           -- language the text is written in
  text TEXT NOT NULL);
