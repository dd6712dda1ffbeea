#pragma once
// The model of the photo word list: one row per word read from a photo, with its meaning
// and where the meaning came from, whether the user already has the word, whether it is
// ticked, and which row is being edited. A corrected or added word has its meaning looked
// up again; a late answer is applied only to the row of its id that still holds the very
// text looked up.
#include "api/photo_words/photo_words_api.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

enum class PhotoListMeaning { ready, finding, notFound };

struct PhotoListRow {
    int id = 0;
    QString text;
    QString meaning;
    PhotoListMeaning meaningState = PhotoListMeaning::ready;
    std::optional<QString> photoText;  // as read from the photo; none for rows added by hand
    bool printedMeaning = false;
    bool unsure = false;
    bool ticked = false;
    bool already = false;
    std::optional<std::int64_t> senseId;

    bool canTick() const { return !already && !text.isEmpty() && meaningState == PhotoListMeaning::ready; }
    bool fixed() const { return photoText && *photoText != text; }
    bool operator==(const PhotoListRow&) const = default;
};

struct PhotoListState {
    std::vector<PhotoListRow> rows;
    int foundCount = 0;
    std::optional<int> editingId;

    bool isFinding() const;
    std::vector<PhotoListRow> ticked() const;
    int tickedCount() const;
    int tickableCount() const;
    bool allTicked() const;
    const PhotoListRow* row(int id) const;
    bool operator==(const PhotoListState&) const = default;
};

struct PhotoListTranslation {
    QString meaning;
    std::optional<std::int64_t> senseId;
};
// The translator: a word's text, then inDictionary, language and meaningLanguage.
using PhotoListTranslate = std::function<QCoro::Task<PhotoListTranslation>(QString, bool, QString, QString)>;
// Whether the user has a word: its text, its meaning and its sense id.
using PhotoListIsKnown = std::function<bool(const QString&, const QString&, std::optional<std::int64_t>)>;

// The words of the current deck: their sense ids and their lower-cased texts (also
// "prefix text" where the details have a prefix).
struct PhotoListKnownWords {
    std::set<std::int64_t> senseIds;
    std::set<QString> texts;
};
// A known sense id, else the learned language's word (the meaning when reversed, else the
// text), trimmed and lower-cased, among the texts.
PhotoListIsKnown isKnownFrom(PhotoListKnownWords known, bool reversed);

struct PhotoListTranslator {
    PhotoListTranslate call;
};
struct PhotoListKnownWordsSource {
    std::function<QCoro::Task<PhotoListKnownWords>()> call;
};
// Dictionary details by sense id for a pair; throws for no ids, more than 100, or ids under 1.
struct PhotoListDictionaryWords {
    std::function<QCoro::Task<std::map<std::int64_t, TermInformation>>(std::vector<std::int64_t>, LanguagePair)> call;
};
struct PhotoListSaveRecord {
    std::optional<std::int64_t> remoteLexemeId;
    std::optional<std::int64_t> remoteSenseId;
    TermInformation termInfo;
};
// Saves the records (to the list of the id, when given) and answers the saved terms.
struct PhotoListSaver {
    std::function<QCoro::Task<std::vector<WordRef>>(std::vector<PhotoListSaveRecord>, std::optional<std::int64_t>)> call;
};

extern const Pod<PhotoListTranslator> photoListTranslatorProvider;
extern const Pod<PhotoListKnownWordsSource> photoListKnownWordsProvider;
extern const Pod<PhotoListDictionaryWords> photoListDictionaryWordsProvider;
extern const Pod<PhotoListSaver> photoListSaverProvider;

// The translator's dictionary step: the first answer of the progressive lookup, its best
// forward sense when the text is its lemma (or "prefix lemma"), the first non-empty of the
// sense's lexeme translations and its translated definition. None otherwise or on failure.
QCoro::Task<std::optional<PhotoListTranslation>> findInDictionary(QString text, QString language, QString meaningLanguage);

class PhotoListController : public QObject {
    Q_OBJECT
public:
    PhotoListController(PhotoListIsKnown isKnown, QString language, QString meaningLanguage, bool reversed,
                        PhotoListTranslate translate, const std::vector<PhotoWord>& words, QObject* parent = nullptr);
    ~PhotoListController() override;

    const PhotoListState& state() const { return state_; }
    bool reversed() const { return reversed_; }

    void startEditing(int id);
    // Changes the state at once; completes after the lookup it may start.
    QCoro::Task<void> finishEditing(int id, QString text);
    void addMissedWord();
    void toggle(int id);
    void toggleAll();
    void dispose();

signals:
    void stateChanged();

private:
    void setState(PhotoListState next);
    // Closes the current edit: an empty row added by hand goes away.
    PhotoListState closedEdit(PhotoListState s) const;

    PhotoListIsKnown isKnown_;
    QString language_;
    QString meaningLanguage_;
    bool reversed_;
    PhotoListTranslate translate_;
    int nextRowId_ = 0;
    PhotoListState state_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("PhotoList")};
};

}  // namespace tavirol
