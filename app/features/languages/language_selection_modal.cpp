/*
 * Builds the sorted course rows of the selection modal and carries out what the user does with
 * them. A change of the active courses or of the interface language leads to showCourses(), which
 * names, sorts and marks the rows anew. A tap starts the course switch, may offer another
 * interface language and then closes the page after a delay; removing asks first, and adding opens
 * the origin screen. The chip model at the end gives the current pair as text and opens the modal.
 */
#include "features/languages/language_selection_modal.h"

#include "core/navigation/app_navigation.h"
#include "features/languages/language_pair_actions.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "platform/haptics.h"
#include "shared/components/confirmation_modal.h"
#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/profile_service.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace tavirol {

namespace {

// Handles lower-case letters only, so the text must be lower-cased first, as sortForm() does. A
// letter outside the table is returned unchanged and sorts by its own code.
QChar folded(QChar c) {
    switch (c.unicode()) {
    case 0x00E0: case 0x00E1: case 0x00E2: case 0x00E3: case 0x00E4: case 0x00E5: return QLatin1Char('a');
    case 0x00E7: return QLatin1Char('c');
    case 0x00E8: case 0x00E9: case 0x00EA: case 0x00EB: return QLatin1Char('e');
    case 0x011F: return QLatin1Char('g');
    case 0x00EC: case 0x00ED: case 0x00EE: case 0x00EF: case 0x0131: return QLatin1Char('i');
    case 0x00F1: return QLatin1Char('n');
    case 0x00F2: case 0x00F3: case 0x00F4: case 0x00F5: case 0x00F6: case 0x00F8: return QLatin1Char('o');
    case 0x015F: return QLatin1Char('s');
    case 0x00F9: case 0x00FA: case 0x00FB: case 0x00FC: return QLatin1Char('u');
    case 0x00FD: case 0x00FF: return QLatin1Char('y');
    case 0x0451: return QChar(0x0435);  // ё -> е
    default: return c;
    }
}

// Compares numeric character codes without the system's collation, so the order does not vary with
// the device's locale.
int compareCodeUnits(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Drops script and country, so that regional variants of one language compare equal.
QString baseLanguage(const LocaleCode& locale) { return LocaleCode::canonicalLanguage(locale.languageCode).toLower(); }

// The interface languages that write a language's name in lower case inside a sentence.
const QStringList& lowerCaseNameLanguages() {
    static const QStringList codes{"es", "fr", "it", "pt", "ru", "uk", "pl", "hu", "ro",
                                   "el", "sv", "cs", "nb", "vi", "lt", "sk", "bg"};
    return codes;
}

}  // namespace

namespace CourseSort {

// Makes accented names sort beside their plain letters; by raw code "ç" (U+00E7) would come after
// "z". "Türkçe" becomes "turkce". A decomposed "e" + U+0301 also ends as "e", because combining
// marks from U+0300 to U+036F are skipped.
QString sortForm(const QString& text) {
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.unicode() >= 0x0300 && c.unicode() <= 0x036F) continue;
        out.append(folded(c));
    }
    return out;
}

// The first difference decides: learned language, then the label with its variant, then the user's
// own language. Names that differ only in case or folded accents count as equal here and pass on
// to the next field. The course key settles full ties, so courses with different keys keep a fixed
// order whatever order they arrived in.
int compareCourses(const CourseRowKey& a, const QString& courseKeyA, const CourseRowKey& b, const QString& courseKeyB) {
    for (const auto& [x, y] : {std::pair{&a.learned, &b.learned}, std::pair{&a.label, &b.label}, std::pair{&a.own, &b.own}}) {
        if (const int c = compareCodeUnits(sortForm(*x), sortForm(*y)); c != 0) return c;
    }
    return compareCodeUnits(courseKeyA, courseKeyB);
}

}  // namespace CourseSort

CourseRowKey courseRowKey(const LearningCourse& course, const std::vector<LearningCourse>& courses, const UiTranslator& t) {
    const LocaleCode origin = course.originLocale();
    const QString base = baseLanguage(origin);
    const QString full = LocaleX::fullLanguageCode(origin);
    CourseRowKey key;
    key.learned = LocaleContextExtension::tLangName(t, base);
    key.own = LocaleContextExtension::tLangName(t, baseLanguage(course.translationLocale()));
    key.label = key.learned;
    // A sibling shares the base language but has another full code. With en-US and en-GB both
    // present, each gets its variant name; two en-US courses with different translations do not
    // count, and keep the plain name.
    const bool hasSibling = std::any_of(courses.begin(), courses.end(), [&](const LearningCourse& other) {
        const LocaleCode o = other.originLocale();
        return baseLanguage(o) == base && LocaleX::fullLanguageCode(o) != full;
    });
    if (hasSibling) {
        QString variantKey = QStringLiteral("languages_pages.languageVariantNames.") + full;
        // Translation keys use underscores: the full code en-US is looked up as
        // "languages_pages.languageVariantNames.en_US".
        variantKey.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString variant = t.translate(variantKey);
        // An empty text, or the key coming back as it is, counts as no translation, and the label
        // stays the plain language name.
        if (!variant.isEmpty() && variant != variantKey) key.label = variant;
    }
    return key;
}

// Lowers the first character alone, and only for the listed interface languages: "Español" becomes
// "español" under "es" and stays as it is under "de".
QString ownNameInSentence(const QString& own, const QString& uiLanguageCode) {
    if (own.isEmpty() || !lowerCaseNameLanguages().contains(LocaleCode::canonicalLanguage(uiLanguageCode).toLower()))
        return own;
    return own.left(1).toLower() + own.mid(1);
}

// ---------------------------------------------------------------------------------

LanguageSelectionModel::LanguageSelectionModel(QObject* parent) : QObject(parent) {
    auto active = activeCoursesProvider.get();
    // The lambda is stored in a connection of the same object it reads, so a strong pointer there
    // would keep that object alive through itself. The weak one avoids this.
    connect(active.get(), &ActiveCourses::changed, this, [this, weak = std::weak_ptr(active)] {
        if (const auto a = weak.lock()) showCourses(a->courses());
    });
    // The rows' names and sentences in the new interface language, in its order.
    followInterfaceLanguage(this, [this] { showCourses(std::vector<LearningCourse>(courses_)); });
    showCourses(active->courses());
}

void LanguageSelectionModel::setPageKey(int key) {
    if (key == pageKey_) return;
    pageKey_ = key;
    emit pageKeyChanged();
}

// Takes the courses by value, because the caller may pass the contents of courses_, which is
// cleared below. Naming needs the full list for every row, since a sibling course decides whether
// the variant name is shown.
void LanguageSelectionModel::showCourses(std::vector<LearningCourse> courses) {
    const I18nService& t = i18nServicePod();
    std::vector<std::pair<CourseRowKey, LearningCourse>> rows;
    rows.reserve(courses.size());
    for (const auto& c : courses) rows.emplace_back(courseRowKey(c, courses, t), c);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CourseSort::compareCourses(a.first, a.second.courseKeyValue(), b.first, b.second.courseKeyValue()) < 0;
    });
    // Read at every build, not followed: the marks move only when the list changes. A pair
    // that cannot be read marks no row.
    const std::optional<LanguagePair> current =
        guarded(log_, QStringLiteral("Reading the current language pair"),
                [] { return std::optional(languagePairActionsPod().currentLanguagePair()); }, std::nullopt);
    const QString uiLanguage = t.currentLocale().languageCode;
    // rows_ and courses_ are refilled together in the same sorted order. tapRow() and removeRow()
    // rely on this when they use a row's index to find its course.
    courses_.clear();
    rows_.clear();
    for (auto& [key, course] : rows) {
        const LanguagePair pair = course.languagePair();
        rows_ << QVariantMap{
            {QStringLiteral("courseKey"), course.courseKeyValue()},
            {QStringLiteral("pair"), LanguagePairX::stringValue(pair)},
            {QStringLiteral("label"), StringExt::capitalize(key.label)},
            {QStringLiteral("sentence"), t.translate(QStringLiteral("languages_pages.modals.courseYourLanguage"),
                                                     {ownNameInSentence(key.own, uiLanguage)})},
            {QStringLiteral("current"), pair == current},
        };
        // Moved only after the row is built, which still reads the course's key.
        courses_.push_back(std::move(course));
    }
    emit rowsChanged();
}

// An index outside the list is ignored, as is a second tap, which would otherwise start another
// switch while the offer is still open.
void LanguageSelectionModel::tapRow(int index) {
    if (busy_ || index < 0 || index >= static_cast<int>(courses_.size())) return;
    busy_ = true;  // never cleared: the modal closes
    // A failing haptic is logged and does not stop the switch.
    guarded(log_, QStringLiteral("Playing the selection haptic"), [] { hapticsPod().selectionClick(); });
    const LearningCourse course = courses_[static_cast<std::size_t>(index)];
    // Uses the mark from the last build of the rows, so the answer matches what the user saw when
    // tapping.
    const bool differs = !rows_[index].toMap().value(QStringLiteral("current")).toBool();
    runDetached(switchTo(course, differs), log_, "switching the course failed");
}

// The course is set without waiting, so a slow or failing write does not hold up the offer. The
// offer is awaited, because the modal should close after the user has answered it. With an
// unchanged pair there is no offer and the modal closes directly.
QCoro::Task<void> LanguageSelectionModel::switchTo(LearningCourse course, bool pairDiffers) {
    QPointer<LanguageSelectionModel> self(this);
    runDetached(languagePairActionsPod().setCurrentLearningCourse(course), log_, "setting the current course failed");
    if (pairDiffers) {
        const LocaleCode translation = course.translationLocale();
        try {
            auto offering = uiLanguageOfferSheetPod().offerSwitchTo(
                ViewContext(this), UiLocale{translation.languageCode, translation.scriptCode, translation.countryCode});
            (void)co_await offering;
        } catch (const std::exception& e) {
            // The model may have been destroyed while the offer was open; log_ is a member, so it
            // is touched only if the object still exists.
            if (self) log_.warning(QStringLiteral("interface-language offer failed"), LogError(e));
        }
    }
    if (self) self->close();
}

// Nothing is taken out of the rows here. They change when showCourses() runs again, so a cancelled
// or refused removal leaves the list intact.
void LanguageSelectionModel::removeRow(int index) {
    if (index < 0 || index >= static_cast<int>(courses_.size())) return;
    runDetached(confirmRemoval(courses_[static_cast<std::size_t>(index)].languagePair()), log_, "removing the pair failed");
}

QCoro::Task<void> LanguageSelectionModel::confirmRemoval(LanguagePair pair) {
    ConfirmationModal::Options options;
    options.promptDescription = QStringLiteral("languages_pages.modals.removePair.prompt");
    options.cancelLabel = QStringLiteral("languages_pages.modals.removePair.cancelLabel");
    auto asking = ConfirmationModal::openModal(
        QStringLiteral("languages_pages.modals.removePair.submitLabel"),
        [pair, log = log_] { runDetached(languagePairActionsPod().removeLanguagePair(pair), log, "removing the pair failed"); },
        ModalRouteName::confirmLanguagePairDelete, options);
    co_await asking;
}

void LanguageSelectionModel::addCourse() {
    // With a page key set, a tap that arrives after the page has left the root stack is ignored.
    // Key 0 means no page was assigned, and the check is skipped.
    if (pageKey_ != 0 && !isShown()) return;
    appNavigationPod().pushNamed(QStringLiteral("newLanguagePairOrigin"));
}

bool LanguageSelectionModel::isShown() const {
    const auto& stack = appNavigationPod().rootStack();
    return std::any_of(stack.begin(), stack.end(), [this](const PageEntry& p) { return p.key == pageKey_; });
}

// Runs once: later calls return at the flag. closingChanged tells the view at once, while the page
// itself stays for closeDelayMs. The timer has this object as its context, so it does not fire
// after destruction.
void LanguageSelectionModel::close() {
    if (closing_) return;
    closing_ = true;
    emit closingChanged();
    QTimer::singleShot(closeDelayMs, this, [this] {
        // Checked again because the page may have left the stack during the delay.
        if (pageKey_ != 0 && isShown()) appNavigationPod().closePage(pageKey_);
    });
}

namespace LanguageSelectionModal {

int openModal(const QString& title, double topOffset) {
    PageScreen modal{QUrl(QStringLiteral("qrc:/Tavirol/features/languages/LanguageSelectionModal.qml")),
                     {{QStringLiteral("title"), title}, {QStringLiteral("topOffset"), topOffset}}};
    return appNavigationPod().pushPage(QStringLiteral("languagePairSelection"), std::move(modal),
                                       TransitionStyle{QStringLiteral("none"), 0, 0});
}

}  // namespace LanguageSelectionModal

// ---------------------------------------------------------------------------------

CurrentPairChipModel::CurrentPairChipModel(QObject* parent) : QObject(parent), courses_(activeCoursesProvider.get()) {
    // Both signals are needed: the texts depend on the current pair and also on whether there are
    // any courses at all.
    connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, &CurrentPairChipModel::pairChanged);
    connect(courses_.get(), &ActiveCourses::changed, this, &CurrentPairChipModel::pairChanged);
}

// Without courses the text is empty and the current pair is not read; origin() keeps the same
// rule.
QString CurrentPairChipModel::pair() const {
    if (courses_->courses().empty()) return {};
    return LanguagePairX::stringValue(currentLanguagePairProvider().value());
}

QString CurrentPairChipModel::origin() const {
    if (courses_->courses().empty()) return {};
    return LocaleX::fullLanguageCode(currentLanguagePairProvider().value().originLanguage);
}

void CurrentPairChipModel::openModal(const QString& title, double topOffset) { LanguageSelectionModal::openModal(title, topOffset); }

}  // namespace tavirol
