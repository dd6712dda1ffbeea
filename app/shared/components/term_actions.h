#pragma once
// What the highlighted example sentence does with a long-pressed word, through narrow
// seams to the services that own each step: the current course and its learning language,
// speaking a word from the pronunciation cache, the local dictionary lookup, the term sheet,
// and adding the saved term to the list "Highlighted words".
#include "base/di/pod.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

struct SpeakingCourse {
    QString courseKey;
    QString learningLanguage;  // the language the course teaches
};

// The current learning course, or none.
class CurrentSpeakingCourse {
public:
    virtual ~CurrentSpeakingCourse() = default;
    virtual std::optional<SpeakingCourse> current() const = 0;
};

// Plays a text in the course's learning voice from the pronunciation cache, fetching it
// when missing; never fails towards the caller.
class LearningAudio {
public:
    virtual ~LearningAudio() = default;
    virtual void textToSpeechCached(const QString& text, const SpeakingCourse& course) = 0;
};

// The key of the local dictionary entry whose lower-cased text matches, in the locale's
// language.
class DictionaryLookup {
public:
    virtual ~DictionaryLookup() = default;
    virtual std::optional<QString> findTermByText(const QString& text, const QString& locale) const = 0;
};

// What a screen knows of a word it wants the term sheet for. Every request is a new one.
struct OpenTermViewSheetParams {
    // The requesting screen's object: sheets open only while it still exists.
    QPointer<QObject> context;
    QString text;                             // as shown; may be empty
    std::optional<QString> dictionaryWordId;  // the key of a local dictionary row
    std::optional<qint64> termId;             // the local id of a saved term
    // Runs after the user added the word from the sheet.
    std::function<void(const WordIsar&)> onSuccessAddition;
};

class TermViewSheet {
public:
    virtual ~TermViewSheet() = default;
    virtual void openTermViewSheet(OpenTermViewSheetParams params) = 0;
    virtual void closeTermViewSheet() = 0;
};

// Adds terms to the user's list of that name; errors reach the caller.
class WordListAdder {
public:
    virtual ~WordListAdder() = default;
    virtual QCoro::Task<void> addTermsToWordListByName(std::vector<WordIsar> terms, QString name,
                                                       WordListSource source) = 0;
};

// Bound where the owners of the course, audio, dictionary and term sheet are composed.
extern const Pod<CurrentSpeakingCourse> currentSpeakingCoursePod;
extern const Pod<LearningAudio> learningAudioPod;
// Defaults to the loaded local dictionaries.
extern const Pod<DictionaryLookup> dictionaryLookupPod;
extern const Pod<TermViewSheet> termViewSheetPod;
// Defaults to the word lists service.
extern const Pod<WordListAdder> wordListAdderPod;

}  // namespace tavirol
