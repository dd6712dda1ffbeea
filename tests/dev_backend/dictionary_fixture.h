#pragma once
// A small dictionary file in the form dev_backend/data/build_dictionaries writes, for the
// backend's dictionary tests: a few words per case, written by the test itself.
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "api/dictionaries/dictionaries_api.h"
#include "support/build_paths.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavirol::test {

struct FixtureExample {
    std::int64_t id;
    std::string text;
};

struct FixtureSense {
    std::int64_t id;
    std::vector<std::string> translations;
    double frequency;
    std::string level;
    std::string topic;           // empty: none
    std::string definition = {};
    std::vector<FixtureExample> examples = {};
    std::vector<std::string> synonyms = {};
    std::vector<std::string> antonyms = {};
    std::string ipa = {};  // empty: no transcription
};

struct FixtureLexeme {
    std::int64_t id;
    std::string learn, native, lemma, pos;
    std::vector<FixtureSense> senses;
    std::string prefix = {};  // empty: none
    int rank = 0;
};

struct FixturePair {
    std::string learn, native;
    std::string translator = {};  // empty: none
};

struct FixtureForm {
    std::string lang, form, lemma;
};

struct DictionaryFixture {
    std::vector<FixturePair> pairs;
    std::vector<FixtureLexeme> lexemes;
    std::vector<FixtureForm> forms;
};

namespace dictionary_fixture_detail {

inline void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}


inline void run(sqlite3* db, const char* sql, const std::vector<nlohmann::json>& values) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i + 1);
        const auto& v = values[i];
        if (v.is_null()) sqlite3_bind_null(s, at);
        else if (v.is_number_integer()) sqlite3_bind_int64(s, at, v.get<std::int64_t>());
        else if (v.is_number()) sqlite3_bind_double(s, at, v.get<double>());
        else {
            const std::string t = v.get<std::string>();
            sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    check(rc, db, sql);
}

inline std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

}  // namespace dictionary_fixture_detail

// Writes the fixture to `file` (which must not exist yet).
inline void writeDictionary(const QString& file, const DictionaryFixture& fixture) {
    using namespace dictionary_fixture_detail;
    using Json = nlohmann::json;
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    // The schema the build writes: one file serves both.
    QFile schemaFile(sourceDir() + QStringLiteral("/dev_backend/data/dictionary_schema.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly)) throw std::runtime_error("the dictionary schema cannot be read");
    const std::string schema = schemaFile.readAll().toStdString() +
                               "\nINSERT INTO meta VALUES ('schema_version', '1'), ('sources', '[]');\n";
    check(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const auto& p : fixture.pairs)
        run(db, "INSERT INTO pairs VALUES (?, ?, ?, 0, 'GPL-2.0-or-later', ?)",
            {p.learn, p.native, "dict-freedict-" + p.learn + "-" + p.native,
             p.translator.empty() ? Json(nullptr) : Json(p.translator)});
    for (const auto& l : fixture.lexemes) {
        run(db, "INSERT INTO lexemes VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {l.id, l.learn, l.native, l.lemma, lower(l.lemma), l.pos, l.prefix.empty() ? Json(nullptr) : Json(l.prefix),
             l.rank});
        for (std::size_t r = 0; r < l.senses.size(); ++r) {
            const auto& s = l.senses[r];
            // As the build stores it: no frequency (it has its column) and no empty key but the
            // translations.
            Json body{{"lexeme_translations", s.translations}};
            if (!s.definition.empty()) body["text"] = s.definition;
            if (!s.ipa.empty()) body["transcriptions"] = {{"simple_ipa", s.ipa}};
            for (const auto& e : s.examples) body["examples"].push_back({{"id", e.id}, {"text", e.text}});
            if (!s.synonyms.empty()) body["synonyms"] = s.synonyms;
            if (!s.antonyms.empty()) body["antonyms"] = s.antonyms;
            run(db, "INSERT INTO senses VALUES (?, ?, ?, ?, ?, ?, ?)",
                {s.id, l.id, static_cast<std::int64_t>(r), s.frequency, s.level,
                 s.topic.empty() ? Json(nullptr) : Json(s.topic), body.dump()});
            for (const auto& t : s.translations)
                run(db, "INSERT INTO reverse_index VALUES (?, ?, ?, ?)", {l.learn, l.native, lower(t), s.id});
            // A definition's own id follows from its sense's here; the backend finds it by the sense.
            if (!s.definition.empty())
                run(db, "INSERT INTO texts VALUES (?, ?, 'definition', ?, ?)", {s.id + 500000, s.id, l.learn, s.definition});
            for (const auto& e : s.examples)
                run(db, "INSERT INTO texts VALUES (?, ?, 'example', ?, ?)", {e.id, s.id, l.learn, e.text});
        }
    }
    for (const auto& f : fixture.forms)
        run(db, "INSERT INTO forms VALUES (?, ?, ?)", {f.lang, lower(f.form), lower(f.lemma)});
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// One pair whose words are nouns of one sense, each with one translation: for tests that only
// need words to be found. Ids count up from `firstId` (a lexeme and its sense share one).
inline DictionaryFixture wordsFixture(const std::string& learn, const std::string& native,
                                      const std::vector<std::pair<std::string, std::string>>& words,
                                      std::int64_t firstId = 700000) {
    DictionaryFixture f;
    f.pairs = {{learn, native}};
    for (const auto& [word, translation] : words) {
        const std::int64_t id = firstId++;
        f.lexemes.push_back({id, learn, native, word, "noun", {{id, {translation}, 1, "A1", ""}}});
    }
    return f;
}

// `count` English words with Spanish translations ("word01" = "palabra01"), all of level A1
// and of no topic: one collection of that many words, and as many picks.
inline DictionaryFixture numberedWordsFixture(int count) {
    std::vector<std::pair<std::string, std::string>> words;
    for (int i = 1; i <= count; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        words.emplace_back("word" + n, "palabra" + n);
    }
    DictionaryFixture f = wordsFixture("en", "es", words);
    for (auto& l : f.lexemes) {
        l.senses.front().definition = "the " + l.lemma + " of the list";
        l.senses.front().examples = {{l.id + 100000, "Say " + l.lemma + " again"}};
        l.senses.front().ipa = "wɜːd";
    }
    return f;
}

// The times of `count` lookups of the words in turn through the application's client (which
// keeps its connection), after one warming lookup of each; sorted, in milliseconds.
inline std::vector<double> lookupMilliseconds(const std::vector<QString>& words, const QString& from, const QString& to,
                                              int count) {
    for (const auto& w : words) runTask(dictionariesApiPod().lookup(w, from, to));
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        runTask(dictionariesApiPod().lookup(words[static_cast<std::size_t>(i) % words.size()], from, to));
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

}  // namespace tavirol::test
