/*
 * Holds the widget's texts in twelve languages and picks one row for the whole process. The table
 * is built on first use and never changes, so the references handed out stay valid. forLanguages()
 * matches the first preferred language against it and falls back to English; current() makes that
 * choice once and keeps it, and the sample word is built from the same row.
 */
#include "widget_texts.h"

#include "platform/preferred_languages.h"
#include "store/word.h"

namespace tavirol::widget {

// The static is initialised by the first call, and C++ makes other threads wait until it is
// complete.
const QHash<QString, WidgetTexts>& WidgetTexts::byLanguage() {
    static const QHash<QString, WidgetTexts> rows = [] {
        QHash<QString, WidgetTexts> r;
        // All ten parameters have the same type, so the compiler won't notice two swapped texts.
        // Their order has to be kept in each row below.
        auto row = [&r](const char* code, const char* name, const char* description, const char* emptyTitle,
                        const char* emptyHint, const char* sampleWord, const char* sampleTranslation,
                        const char* previous, const char* next, const char* listen) {
            // The braces fill WidgetTexts by position, so the order here must follow the order of
            // its fields. A second row with the same code would replace the first.
            r.insert(QString::fromUtf8(code),
                     WidgetTexts{QString::fromUtf8(name), QString::fromUtf8(description), QString::fromUtf8(emptyTitle),
                                 QString::fromUtf8(emptyHint), QString::fromUtf8(sampleWord),
                                 QString::fromUtf8(sampleTranslation), QString::fromUtf8(previous),
                                 QString::fromUtf8(next), QString::fromUtf8(listen)});
        };
        // This row has to stay, because forLanguages() falls back to it without checking that it
        // exists. Its sample word is Spanish; the other rows use "Hello", so the sample is foreign
        // to the reader in each language.
        row("en", "Your words", "Your words to see, hear and flip through", "Your words will show up here",
            "Open Tavirol and pick a few words", "Hola", "Hello", "Previous word", "Next word", "Listen");
        row("es", "Tus palabras", "Tus palabras para ver, escuchar y pasar", "Tus palabras aparecerán aquí",
            "Abre Tavirol y elige algunas palabras", "Hello", "Hola", "Palabra anterior", "Palabra siguiente", "Escuchar");
        row("ru", "Ваши слова", "Ваши слова: смотрите, слушайте, листайте", "Здесь появятся ваши слова",
            "Откройте Tavirol и выберите несколько слов", "Hello", "Привет", "Предыдущее слово", "Следующее слово",
            "Прослушать");
        row("uk", "Ваші слова", "Ваші слова: дивіться, слухайте, гортайте", "Тут з’являться ваші слова",
            "Відкрийте Tavirol і виберіть кілька слів", "Hello", "Привіт", "Попереднє слово", "Наступне слово",
            "Прослухати");
        row("de", "Deine Wörter", "Deine Wörter zum Ansehen, Anhören und Blättern", "Hier erscheinen deine Wörter",
            "Öffne Tavirol und wähle ein paar Wörter", "Hello", "Hallo", "Vorheriges Wort", "Nächstes Wort", "Anhören");
        row("fr", "Tes mots", "Tes mots à voir, écouter et faire défiler", "Tes mots apparaîtront ici",
            "Ouvre Tavirol et choisis quelques mots", "Hello", "Bonjour", "Mot précédent", "Mot suivant", "Écouter");
        row("it", "Le tue parole", "Le tue parole da vedere, ascoltare e scorrere", "Qui appariranno le tue parole",
            "Apri Tavirol e scegli qualche parola", "Hello", "Ciao", "Parola precedente", "Parola successiva", "Ascolta");
        // Keys are bare lower-case language codes, so this one row serves both "pt-BR" and
        // "pt-PT".
        row("pt", "Suas palavras", "Suas palavras para ver, ouvir e passar", "Suas palavras vão aparecer aqui",
            "Abra o Tavirol e escolha algumas palavras", "Hello", "Olá", "Palavra anterior", "Próxima palavra", "Ouvir");
        row("tr", "Kelimelerin", "Kelimelerin: gör, dinle, geç", "Kelimelerin burada görünecek",
            "Tavirol’yu aç ve birkaç kelime seç", "Hello", "Merhaba", "Önceki kelime", "Sonraki kelime", "Dinle");
        row("ja", "あなたの単語", "単語を見て、聞いて、めくれます", "ここに単語が表示されます",
            "Tavirolを開いて単語を選びましょう", "Hello", "こんにちは", "前の単語", "次の単語", "聞く");
        row("ko", "내 단어", "내 단어를 보고, 듣고, 넘겨 보세요", "여기에 내 단어가 나타나요",
            "Tavirol를 열고 단어를 골라 보세요", "Hello", "안녕하세요", "이전 단어", "다음 단어", "듣기");
        // Both "zh-Hans" and "zh-Hant" are reduced to this key and get these simplified
        // characters.
        row("zh", "我的单词", "看单词、听读音、翻一翻", "你的单词会显示在这里", "打开 Tavirol，选几个单词吧",
            "Hello", "你好", "上一个单词", "下一个单词", "收听");
        return r;
    }();
    return rows;
}

// Only the first preferred language counts: "sv-SE" followed by "de-DE" gives English, not German.
const WidgetTexts& WidgetTexts::forLanguages(const QStringList& preferred) {
    const auto& rows = byLanguage();
    QString code;
    if (!preferred.isEmpty()) {
        // "de-AT" gives "de". An empty text or a lone "-" leaves no parts, and the code stays
        // empty. Only a hyphen splits, so "de_AT" is looked up whole, isn't found and ends in
        // English.
        const QStringList parts = preferred.first().split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (!parts.isEmpty()) code = parts.first();
    }
    if (code.isEmpty()) code = QStringLiteral("en");
    const auto found = rows.constFind(code);
    // Both branches yield a reference into the static table, so no row is copied and the result
    // outlives the call.
    return found != rows.constEnd() ? found.value() : rows.find(QStringLiteral("en")).value();
}

const WidgetTexts& WidgetTextsChoice::get() {
    // Threads that arrive together wait for the one making the choice, so chosen_ is set before it
    // is read. A later change of the system's languages has no effect on this object.
    std::call_once(once_, [this] { chosen_ = &WidgetTexts::forLanguages(languages_.languages()); });
    return *chosen_;
}

const WidgetTexts& WidgetTexts::current() {
    // Declared before the choice that is built from it, so it is made first and destroyed last.
    static const SystemPreferredLanguages system;
    static WidgetTextsChoice choice(system);
    return choice.get();
}

const Word& Word::sample() {
    static const Word made = [] {
        const WidgetTexts& texts = WidgetTexts::current();
        // The four empty values are prefix, transcription, picture and sound, in the order of
        // Word's fields. Without those names, the store's picture and sound lookups give none for
        // the sample.
        return Word{texts.sampleWord, texts.sampleTranslation, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }();
    return made;
}

}  // namespace tavirol::widget
