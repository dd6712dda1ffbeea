/*
 * Builds a large, repeatable word store by formula: the same texts, lists and dates come out on
 * each run. Constructing the fixture does the work in order: clock, database in a temporary
 * folder, sign-in, then an import that is waited for. Clock, database and user are bound
 * application-wide, so later code finds them without being handed the fixture.
 */
#pragma once
// A user with 50,000 terms, each with its details, answer history, dates and one or two of
// twenty word lists, stored through the import service in a bench database of its own.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "features/words_import/user_words_export_service.h"
#include "support/bench_database.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <stdexcept>

namespace tavirol::bench {

constexpr int kWordsFileTerms = 50'000;
inline const QString kWordsFileUser = QStringLiteral("fixture-user");

inline std::vector<WordDraft> wordsFileDrafts() {
    const auto pair = LanguagePair::fromCanonicalString(QStringLiteral("en-US_es-ES"));
    const Instant base = Instant::fromMicros(1'700'000'000'000'000);
    std::vector<WordDraft> drafts;
    drafts.reserve(kWordsFileTerms);
    for (int i = 0; i < kWordsFileTerms; ++i) {
        WordDraft d = WordDraft::fromTxtLine(QStringLiteral("word %1").arg(i), QStringLiteral("palabra %1").arg(i))
                          .copyWithLanguagePair(pair);
        d.definition = QStringLiteral("What the word %1 means, in a sentence of its own.").arg(i);
        d.example = QStringLiteral("An example, with a comma, of word %1.").arg(i);
        d.synonyms = {QStringLiteral("alike %1").arg(i), QStringLiteral("same %1").arg(i)};
        d.antonyms = {QStringLiteral("unlike %1").arg(i)};
        d.lexicalCategory = TermLexicalCategory::noun;
        d.proficiency = TermProficiency::b1;
        d.transcriptions = {TermTranscription::make(QStringLiteral("ipa"), QStringLiteral("wɜːd"))};
        d.repetitions = QStringLiteral("1101");
        // Each term is one second younger than the one before; its last repetition is an hour
        // after creation and the next a day after creation.
        d.createdAt = base.addSeconds(i);
        d.lastRepetitionDate = base.addSeconds(i + 3600);
        d.nextRepetitionDate = base.addSeconds(i + 86400);
        d.source = WordIsarSource::imported;
        d.wordLists = {QStringLiteral("List %1").arg(i % 20)};
        // Every third term joins a second list. The shift of 7 keeps the two names different: term
        // 15 gets List 15 and List 2.
        if (i % 3 == 0) d.wordLists.push_back(QStringLiteral("List %1").arg((i + 7) % 20));
        drafts.push_back(std::move(d));
    }
    return drafts;
}

// The folder is declared first, so the fixture lets go of the service before the folder is
// removed.
struct WordsFileFixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;

    WordsFileFixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        service = openBenchDatabase(dir.path());
        SignedInUser user;
        user.uid = kWordsFileUser;
        currentUserPod().signIn(user);
        const auto stored = QCoro::waitFor(UserWordsExportService().importWordDrafts(wordsFileDrafts(), kWordsFileUser));
        // A partial import ends construction here, so no bench runs over a smaller store.
        if (stored.importedCount != kWordsFileTerms) throw std::runtime_error("the fixture user was not stored");
    }
};

}  // namespace tavirol::bench
