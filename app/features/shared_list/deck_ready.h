#pragma once
// Sending a deck as a picture card with its link, copying its link, the content of its card,
// and the page that follows a finished wizard (DeckReadyModel). Logs go to "DeckReady".
#include "features/share_card/share_card.h"
#include "features/shared_list/new_deck_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol {

// One line of a deck card: the meaning, the word and its picture (none when it has none or
// it did not load).
struct DeckCardWord {
    QString meaning;
    std::optional<QUrl> picture;
    QString word;
    bool operator==(const DeckCardWord&) const = default;
};

struct DeckCardContent {
    LearningCourse course;
    QString title;
    std::int64_t total = 0;
    std::vector<DeckCardWord> words;  // at most 6
};

namespace DeckShareCard {
inline constexpr std::size_t kExamined = 24;
inline constexpr std::size_t kShown = 6;
inline const QString kQmlFile = QStringLiteral("features/share_card/DeckShareCard.qml");

// At most 6 items: those that pass the test first, then the others, each group in order.
template <class T, class Test>
std::vector<T> pick(const std::vector<T>& items, Test test) {
    std::vector<T> out;
    for (const auto& item : items)
        if (out.size() < kShown && test(item)) out.push_back(item);
    for (const auto& item : items)
        if (out.size() < kShown && !test(item)) out.push_back(item);
    return out;
}

// The card of the content for the owner name (the content's words unless others are given).
ShareCardView view(const DeckCardContent& content, const QString& ownerName,
                   const std::optional<std::vector<DeckCardWord>>& words = std::nullopt);
// The card's properties as the preview and the drawn card read them.
QVariantMap properties(const DeckCardContent& content, const QString& ownerName,
                       const std::vector<DeckCardWord>& words);
}  // namespace DeckShareCard

// The dictionary thumbnail of a term whose details are loaded (else the full picture),
// trimmed; none without details or address.
std::optional<QUrl> deckPictureUrl(const WordIsar& term);

// The first 24 linked terms with their details, pictures first, 6 shown; the trimmed name
// (else the share's title); the deck's course (else the given one); all linked terms
// counted.
QCoro::Task<DeckCardContent> loadDeckCardContent(WordList deck, TermListShare share, LearningCourse course);

// Each word whose picture does not load within 4 seconds loses its picture.
QCoro::Task<std::vector<DeckCardWord>> withLoadedPictures(QPointer<QQuickItem> context, std::vector<DeckCardWord> words);

// The owner name of the signed-in user's profile, trimmed ("" for none).
QString deckOwnerName();

// Draws the deck's card and shares it with the caption and the deck's link; a failure is
// logged and toasted ("shared_list.share.error"). Stops when the context goes.
QCoro::Task<void> sendDeck(QPointer<QQuickItem> context, WordList deck, TermListShare share,
                           std::optional<QString> ownerName = std::nullopt);
// Puts the deck's link on the clipboard and toasts "shared_list.manage.copied".
QCoro::Task<void> copyDeckLink(TermListShare share);

// The page after a finished wizard: the share's texts, the card preview, sending and
// copying (one busy flag), and done.
class DeckReadyModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's extra value (DeckReadyArgs).
    Q_PROPERTY(QVariant routeExtra READ routeExtra WRITE setRouteExtra NOTIFY changed)
    Q_PROPERTY(QString visibility READ visibility NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool cardReady READ cardReady NOTIFY changed)
    Q_PROPERTY(QVariantMap cardProperties READ cardProperties NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit DeckReadyModel(QObject* parent = nullptr);

    QVariant routeExtra() const;
    void setRouteExtra(const QVariant& extra);
    void setArgs(DeckReadyArgs args);
    QString visibility() const;
    QString text() const;
    bool cardReady() const { return content_.has_value(); }
    QVariantMap cardProperties() const;
    bool busy() const { return busy_; }

    Q_INVOKABLE void send(QQuickItem* context);
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void done();

    // For tests: the card's content as given.
    void setContent(DeckCardContent content) {
        content_ = std::move(content);
        emit changed();
    }

signals:
    void changed();

private:
    QCoro::Task<void> loadContent();
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> action);

    std::optional<DeckReadyArgs> args_;
    std::optional<DeckCardContent> content_;
    bool busy_ = false;
};

}  // namespace tavirol
