#pragma once
// The two interactive parts of a term's details: the definition or example that translates
// on request (and keeps the translation on its record), and the related-word chips that speak
// and translate a word (one lookup per word and languages, kept for the run once it worked).
#include "base/di/pod_family.h"
#include "features/term_view/term_audio.h"
#include "shared/models/term_information.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <tuple>

namespace tavirol {

enum class TermContentKind { definition, example };

// Fetches a record's definition or example translation (the stored one when there is one)
// and stores a record; the default goes through the dictionary client and the term
// information store.
class TermContentTranslator {
public:
    virtual ~TermContentTranslator() = default;
    virtual QCoro::Task<std::optional<QString>> translate(std::shared_ptr<TermInformation> record,
                                                          TermContentKind kind) = 0;
    virtual QCoro::Task<void> save(TermInformation record) = 0;
};
extern const Pod<TermContentTranslator> termContentTranslatorPod;

class TermTranslationSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool isExample READ isExample NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool fetching READ fetching NOTIFY changed)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit TermTranslationSectionModel(QObject* parent = nullptr);

    // Shows the text of the record; another text or kind resets the section.
    void setContent(const TermInformation& record, TermContentKind kind, const QString& text);

    QString text() const { return text_; }
    bool isExample() const { return kind_ == TermContentKind::example; }
    bool shown() const { return shown_ && !translation_.isEmpty(); }
    bool fetching() const { return fetching_; }
    QString translation() const { return translation_; }
    QString error() const { return error_; }

    Q_INVOKABLE void toggle();
    QCoro::Task<void> fetch();

signals:
    void changed();

private:
    bool isCurrent(std::uint64_t generation) const { return generation == generation_; }

    std::shared_ptr<TermInformation> record_;
    TermContentKind kind_ = TermContentKind::definition;
    QString text_;
    std::uint64_t generation_ = 0;  // bumped at every change of content
    bool shown_ = false, fetching_ = false;
    QString translation_, error_;
};

struct RelatedTranslationKey {
    QString sourceLanguageCode;
    QString text;
    QString translationLanguageCode;
    bool operator<(const RelatedTranslationKey& o) const {
        return std::tie(sourceLanguageCode, text, translationLanguageCode) <
               std::tie(o.sourceLanguageCode, o.text, o.translationLanguageCode);
    }
    bool operator==(const RelatedTranslationKey&) const = default;
};

// The translation of a related word; dropped when no chip watches it unless it succeeded.
// An empty answer fails with "No translation for \"<word>\"".
extern const FuturePodFamily<RelatedTranslationKey, QString> termRelatedTranslationProvider;

class TermRelatedChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY inputsChanged)
    Q_PROPERTY(QString sourceLanguageCode READ sourceLanguageCode WRITE setSourceLanguageCode NOTIFY inputsChanged)
    Q_PROPERTY(QString translationLanguageCode READ translationLanguageCode WRITE setTranslationLanguageCode NOTIFY inputsChanged)
    Q_PROPERTY(QString label READ label NOTIFY inputsChanged)
    Q_PROPERTY(bool tappable READ tappable NOTIFY inputsChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY stateChanged)
    Q_PROPERTY(bool requested READ requested NOTIFY stateChanged)
    Q_PROPERTY(bool translating READ translating NOTIFY stateChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)

public:
    explicit TermRelatedChipModel(QObject* parent = nullptr);

    QString text() const { return speech_.text(); }
    void setText(const QString& v);
    QString locale() const { return speech_.locale(); }
    void setLocale(const QString& v);
    QString sourceLanguageCode() const { return source_; }
    void setSourceLanguageCode(const QString& v);
    QString translationLanguageCode() const { return target_; }
    void setTranslationLanguageCode(const QString& v);

    QString label() const;
    bool tappable() const { return speech_.canSpeak() || translationKey().has_value(); }
    bool speaking() const { return speech_.speaking(); }
    bool requested() const { return requested_; }
    bool translating() const;
    QString translation() const;
    bool failed() const;

    std::optional<RelatedTranslationKey> translationKey() const;
    Q_INVOKABLE void tap();

signals:
    void inputsChanged();
    void stateChanged();

private:
    void watchTranslation();

    SpeechStateWatch speech_;
    QString source_, target_;
    bool requested_ = false;
    FamilySubscription subscription_;
};

}  // namespace tavirol
