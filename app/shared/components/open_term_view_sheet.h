#pragma once
// Opening the term sheet for a word from any screen. The request decides what to show: the
// user's saved term (by id, by the dictionary row's text or by the text), else the local
// dictionary row, else the bare word; sheets open only while the requesting screen exists.
// The sheets themselves and what the request reads sit behind two narrow seams.
#include "base/di/pod.h"
#include "shared/components/term_actions.h"
#include "shared/models/dictionary_term.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace tavirol {

using OnSuccessAddition = std::function<void(const WordIsar&)>;

// The three term sheets, opened over a screen's object.
class TermSheetPresenter {
public:
    virtual ~TermSheetPresenter() = default;
    // The sheet of a saved term with its stored details.
    virtual void openInformationSheet(QObject* context, const WordIsar& term, const TermInformation& information,
                                      OnSuccessAddition onSuccessAddition) = 0;
    // The sheet of a local dictionary row.
    virtual void openSheetForDictionaryTerm(QObject* context, const LanguagePair& pair,
                                            OnSuccessAddition onSuccessAddition, const DictionaryTerm& row) = 0;
    // The looked-up sheet of a bare word.
    virtual void openSheet(QObject* context, OnSuccessAddition onSuccessAddition, const QString& text) = 0;
};
// Bound where the sheets are composed.
extern const Pod<TermSheetPresenter> termSheetPresenterPod;

// What a request reads: the current pair, the saved terms (with their linked details) and
// the local dictionary rows.
class TermSheetSources {
public:
    virtual ~TermSheetSources() = default;
    virtual LanguagePair currentLanguagePair() = 0;
    virtual QCoro::Task<std::optional<WordIsar>> getTerm(qint64 id) = 0;
    // The signed-in user's term with that text; none when signed out.
    virtual QCoro::Task<std::optional<WordIsar>> getTermByText(LanguagePair pair, QString text) = 0;
    virtual DictionaryTermRef getWordById(const QString& key) = 0;
};
// Defaults to the term store and the local dictionaries.
extern const Pod<TermSheetSources> termSheetSourcesPod;

// Does the request's work once and completes when it is done. Never fails: lookups that
// fail are logged and count as not found.
QCoro::Task<void> openTermViewSheetProvider(OpenTermViewSheetParams params);

}  // namespace tavirol
