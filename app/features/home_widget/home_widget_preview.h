#pragma once
// The imitation of the widget inside the application: preview items made from the
// widget's terms or from built-in example words, and the rotating preview that steps
// through them every 2.6 seconds while animations are allowed.
#include "shared/services/home_widget/home_widget_word.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol {

struct HomeWidgetPreviewItem {
    QString word;
    QString translation;
    QString soundOut;
    std::optional<QString> pictureUrl;

    // The map the preview card reads; a picture given as a file path becomes its file address.
    QVariantMap toVariant() const;
    static QString pictureAddress(const QString& source);
    bool operator==(const HomeWidgetPreviewItem&) const = default;
};

namespace HomeWidgetPreviewItems {
// "(prefix) text" when the prefix is not empty; the transcription or "".
std::vector<HomeWidgetPreviewItem> of(const std::vector<HomeWidgetWord>& words);
}  // namespace HomeWidgetPreviewItems

namespace HomeWidgetExamples {
struct Example {
    const char* word;
    const char* transcription;
};
// The three example words of a language: "zh" with "Hant" in the full code is "zh-Hant";
// an unknown or absent code falls back to "en".
const Example* wordsIn(const std::optional<QString>& code, const std::optional<QString>& fullCode);
std::vector<HomeWidgetPreviewItem> of(const std::optional<QString>& learningCode,
                                      const std::optional<QString>& learningFullCode,
                                      const std::optional<QString>& translationCode,
                                      const std::optional<QString>& translationFullCode);
}  // namespace HomeWidgetExamples

// The rotating preview's state: the items and the shown index.
class HomeWidgetPreview : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(bool showSoundOut READ showSoundOut WRITE setShowSoundOut NOTIFY showSoundOutChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    // The shown item, or an empty map for the empty form.
    Q_PROPERTY(QVariantMap current READ current NOTIFY indexChanged)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY indexChanged)
    Q_PROPERTY(bool rotating READ rotating NOTIFY rotatingChanged)
public:
    static constexpr int kStepMs = 2600;

    explicit HomeWidgetPreview(QObject* parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    QVariantList items() const { return items_; }
    void setItems(const QVariantList& items);
    void setPreviewItems(const std::vector<HomeWidgetPreviewItem>& items);
    bool showSoundOut() const { return showSoundOut_; }
    void setShowSoundOut(bool v);
    int index() const { return index_; }
    QVariantMap current() const;
    bool hasItem() const { return !items_.isEmpty(); }
    bool rotating() const { return timer_.isActive(); }

    // The user's widget terms from the current deck (signed-in user), as the settings page shows them.
    Q_INVOKABLE void showDeckWords();
    // The examples of the languages, as the onboarding page shows them.
    Q_INVOKABLE void showExamples(const QString& learningCode, const QString& learningFullCode,
                                  const QString& translationCode, const QString& translationFullCode);
    // One step of the timer (tests).
    void advance();

signals:
    void itemsChanged();
    void showSoundOutChanged();
    void indexChanged();
    void rotatingChanged();

private:
    void followRule();

    QVariantList items_;
    bool showSoundOut_ = true;
    int index_ = 0;
    QTimer timer_;
};

}  // namespace tavirol
