/*
 * Feeds a preview card with words and turns through them on a timer. Deck terms or built-in
 * examples become HomeWidgetPreviewItem values, then maps, and reach the object through
 * setItems(). The index only counts up, and current() maps it onto the list. Whether the timer
 * runs is decided in followRule() alone, which is asked again when the items change, when the
 * motion setting changes and when QML has finished building the object.
 */
#include "features/home_widget/home_widget_preview.h"

#include "platform/reduced_motion.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/words_service.h"

#include <QDir>
#include <QUrl>
#include <array>

namespace tavirol {

namespace {

const DevLogger& previewLog() {
    static const DevLogger log(QStringLiteral("home-widget"));
    return log;
}

// The three words stand in the same order for every language, because the examples pair two
// languages by position.
struct WidgetExampleLanguage {
    const char* key;
    std::array<HomeWidgetExamples::Example, 3> words;
};

// A greeting, a thank-you and the word for water in each language.
const std::array<WidgetExampleLanguage, 15> kWidgetExampleWords{{
    {"en", {{{"Hello", "[həˈloʊ]"}, {"Thank you", "[θæŋk juː]"}, {"Water", "[ˈwɔːtər]"}}}},
    {"es", {{{"Hola", "[ˈo.la]"}, {"Gracias", "[ˈɡɾa.sjas]"}, {"Agua", "[ˈa.ɣwa]"}}}},
    {"fr", {{{"Bonjour", "[bɔ̃.ʒuʁ]"}, {"Merci", "[mɛʁ.si]"}, {"Eau", "[o]"}}}},
    {"de", {{{"Hallo", "[ˈhalo]"}, {"Danke", "[ˈdaŋkə]"}, {"Wasser", "[ˈvasɐ]"}}}},
    {"it", {{{"Ciao", "[ˈtʃa.o]"}, {"Grazie", "[ˈɡrat.tsje]"}, {"Acqua", "[ˈak.kwa]"}}}},
    {"pt", {{{"Olá", "[oˈla]"}, {"Obrigado", "[o.bɾiˈɡa.du]"}, {"Água", "[ˈa.ɡwɐ]"}}}},
    {"ru", {{{"Привет", "[prʲɪˈvʲet]"}, {"Спасибо", "[spɐˈsʲibə]"}, {"Вода", "[vɐˈda]"}}}},
    {"uk", {{{"Привіт", "[prɪˈwit]"}, {"Дякую", "[ˈdʲakuju]"}, {"Вода", "[wɔˈda]"}}}},
    {"tr", {{{"Merhaba", "[ˈmeɾhaba]"}, {"Teşekkürler", "[teʃecːyɾˈleɾ]"}, {"Su", "[su]"}}}},
    {"ja", {{{"こんにちは", "[konnichiwa]"}, {"ありがとう", "[arigatō]"}, {"水", "[mizu]"}}}},
    {"ko", {{{"안녕하세요", "[annyeonghaseyo]"}, {"감사합니다", "[gamsahamnida]"}, {"물", "[mul]"}}}},
    {"zh", {{{"你好", "[nǐ hǎo]"}, {"谢谢", "[xièxie]"}, {"水", "[shuǐ]"}}}},
    {"zh-Hant", {{{"你好", "[nǐ hǎo]"}, {"謝謝", "[xièxie]"}, {"水", "[shuǐ]"}}}},
    {"pl", {{{"Cześć", "[t͡ʂɛɕt͡ɕ]"}, {"Dziękuję", "[d͡ʑɛ̃ˈkujɛ]"}, {"Woda", "[ˈvɔda]"}}}},
    {"nl", {{{"Hallo", "[ɦɑˈloː]"}, {"Dank je", "[ˈdɑŋk jə]"}, {"Water", "[ˈʋaːtər]"}}}},
}};

}  // namespace

QVariantMap HomeWidgetPreviewItem::toVariant() const {
    return {{QStringLiteral("word"), word},
            {QStringLiteral("translation"), translation},
            {QStringLiteral("soundOut"), soundOut},
            {QStringLiteral("pictureUrl"), pictureAddress(pictureUrl.value_or(QString()))}};
}

QString HomeWidgetPreviewItem::pictureAddress(const QString& source) {
    // The widget's own pictures are files named by their path; the card draws addresses.
    if (source.isEmpty() || source.contains(QLatin1String("://")) || !QDir::isAbsolutePath(source)) return source;
    return QUrl::fromLocalFile(source).toString();
}

namespace HomeWidgetPreviewItems {
std::vector<HomeWidgetPreviewItem> of(const std::vector<HomeWidgetWord>& words) {
    std::vector<HomeWidgetPreviewItem> out;
    out.reserve(words.size());
    for (const auto& w : words) {
        // arg() with two strings fills both places in one pass, so a "%2" inside the prefix is not
        // replaced in turn. Prefix "der" and text "Hund" give "(der) Hund".
        out.push_back({w.prefix.isEmpty() ? w.text : QStringLiteral("(%1) %2").arg(w.prefix, w.text), w.translation,
                       w.transcription.value_or(QString()), w.pictureSource});
    }
    return out;
}
}  // namespace HomeWidgetPreviewItems

namespace HomeWidgetExamples {
// Returns a pointer to three entries of a constant table, not null and valid until the program
// ends. Keys are compared exactly, so "pt" is found while "pt-BR" falls back to the first row,
// which therefore has to stay "en".
const Example* wordsIn(const std::optional<QString>& code, const std::optional<QString>& fullCode) {
    QString key = code.value_or(QString());
    if (key == QLatin1String("zh") && fullCode && fullCode->contains(QLatin1String("Hant"))) key = QStringLiteral("zh-Hant");
    for (const auto& language : kWidgetExampleWords)
        if (key == QLatin1String(language.key)) return language.words.data();
    return kWidgetExampleWords[0].words.data();
}

// Pairs the languages by position and takes the transcription from the learning side: "es" with
// "en" starts with "Hola", "Hello" and "[ˈo.la]". The examples have no pictures.
std::vector<HomeWidgetPreviewItem> of(const std::optional<QString>& learningCode,
                                      const std::optional<QString>& learningFullCode,
                                      const std::optional<QString>& translationCode,
                                      const std::optional<QString>& translationFullCode) {
    const Example* learning = wordsIn(learningCode, learningFullCode);
    const Example* translation = wordsIn(translationCode, translationFullCode);
    std::vector<HomeWidgetPreviewItem> out;
    for (int i = 0; i < 3; ++i)
        out.push_back({QString::fromUtf8(learning[i].word), QString::fromUtf8(translation[i].word),
                       QString::fromUtf8(learning[i].transcription), std::nullopt});
    return out;
}
}  // namespace HomeWidgetExamples

HomeWidgetPreview::HomeWidgetPreview(QObject* parent) : QObject(parent) {
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &HomeWidgetPreview::advance);
    // Without a bound motion setting there is nothing to follow, and followRule() then counts
    // motion as allowed.
    guarded(previewLog(), QStringLiteral("Following the motion setting"), [this] {
        if (reducedMotionPod.isBound())
            connect(reducedMotionPod.get().get(), &ReducedMotion::changed, this, [this] { followRule(); });
    });
}

void HomeWidgetPreview::componentComplete() { followRule(); }

// An equal list returns early and leaves the rotation undisturbed. The index is not reset, yet
// indexChanged is emitted, because current and hasItem depend on the items and use that signal to
// notify.
void HomeWidgetPreview::setItems(const QVariantList& items) {
    if (items == items_) return;
    items_ = items;
    emit itemsChanged();
    emit indexChanged();
    followRule();
}

void HomeWidgetPreview::setPreviewItems(const std::vector<HomeWidgetPreviewItem>& items) {
    QVariantList list;
    for (const auto& item : items) list.push_back(item.toVariant());
    setItems(list);
}

void HomeWidgetPreview::setShowSoundOut(bool v) {
    if (v == showSoundOut_) return;
    showSoundOut_ = v;
    emit showSoundOutChanged();
}

QVariantMap HomeWidgetPreview::current() const {
    if (items_.isEmpty()) return {};
    // The index may be beyond the list, also after a shorter list was set: index 4 with 3 items
    // shows item 1.
    return items_.at(index_ % items_.size()).toMap();
}

void HomeWidgetPreview::advance() {
    ++index_;
    emit indexChanged();
}

void HomeWidgetPreview::followRule() {
    const bool reduced = guarded(previewLog(), QStringLiteral("Reading the motion setting"),
                                 [] { return reducedMotionPod.isBound() && reducedMotionPod().reduced(); }, false);
    // A single item has nothing to turn to, so the timer needs at least two.
    const bool run = !reduced && items_.size() >= 2;
    // Starting an active QTimer would begin its interval again, so a state that already fits is
    // left alone and rotatingChanged is emitted only for a real change.
    if (run == timer_.isActive()) return;
    if (run)
        timer_.start();
    else
        timer_.stop();
    emit rotatingChanged();
}

// Takes the deck as it is at the time of the call; a later change shows up only after another
// call.
void HomeWidgetPreview::showDeckWords() {
    guarded(previewLog(), QStringLiteral("Showing the widget's words"), [this] {
        setPreviewItems(HomeWidgetPreviewItems::of(HomeWidgetWords::of(wordsServicePod().currentDeck())));
    });
}

void HomeWidgetPreview::showExamples(const QString& learningCode, const QString& learningFullCode,
                                     const QString& translationCode, const QString& translationFullCode) {
    // The string arguments have no absent value, so an empty one stands for it and leads to the
    // "en" words.
    const auto given = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
    setPreviewItems(HomeWidgetExamples::of(given(learningCode), given(learningFullCode), given(translationCode),
                                           given(translationFullCode)));
}

}  // namespace tavirol
