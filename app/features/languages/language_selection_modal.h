#pragma once
// The picker of the user's courses, opened over the calling tab ("languagePairSelection"):
// one row per active course with its flag, its learned language (a variant name when two
// courses learn the same language in different variants) and "your language" sentence,
// sorted by those names; a tap makes the course current (and offers the interface language
// of a new pair), a slide removes it after a confirmation, the add button starts adding a
// pair. LanguageSelectionModel decides all of it; LanguageSelectionModal.qml draws it.
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"
#include "shared/services/learning_courses_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol {

// The three names a course row is shown and sorted by.
struct CourseRowKey {
    QString label;    // the learned language as the row shows it
    QString learned;  // the learned language's base language, translated
    QString own;      // the translation language's base language, translated
    bool operator==(const CourseRowKey&) const = default;
};

namespace CourseSort {
// Lower case without combining marks (U+0300 to U+036F), accented Latin letters folded to
// their base letter and the Cyrillic "ё" to "е".
QString sortForm(const QString& text);
// learned, then label, then own (by their sort forms), then the course keys; < 0, 0, > 0.
int compareCourses(const CourseRowKey& a, const QString& courseKeyA, const CourseRowKey& b, const QString& courseKeyB);
}  // namespace CourseSort

// The row key of `course` among `courses` in the interface language of `t`.
CourseRowKey courseRowKey(const LearningCourse& course, const std::vector<LearningCourse>& courses, const UiTranslator& t);
// The translation language's name as it stands inside the row's sentence: the first letter in
// lower case for the interface languages that write language names that way.
QString ownNameInSentence(const QString& own, const QString& uiLanguageCode);

class LanguageSelectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One map per row: courseKey, pair (stored pair text), label, sentence, current.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // Set once the modal starts closing: the panel slides back out.
    Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)
    // The key of the modal's page, with which it leaves the navigator.
    Q_PROPERTY(int pageKey READ pageKey WRITE setPageKey NOTIFY pageKeyChanged)
public:
    // How long the panel takes to slide out before the modal leaves.
    int closeDelayMs = 600;

    explicit LanguageSelectionModel(QObject* parent = nullptr);

    QVariantList rows() const { return rows_; }
    bool closing() const { return closing_; }
    int pageKey() const { return pageKey_; }
    void setPageKey(int key);

    // Builds the rows of these courses, reading the current pair once.
    void showCourses(std::vector<LearningCourse> courses);
    const std::vector<LearningCourse>& shownCourses() const { return courses_; }

    // A tap on a row: makes its course current, offers the interface language of a pair
    // other than the current one, then closes. Ignored while a switch runs.
    Q_INVOKABLE void tapRow(int index);
    // The row's delete action: asks, then removes the course's pair.
    Q_INVOKABLE void removeRow(int index);
    // Starts adding a pair; the modal stays below.
    Q_INVOKABLE void addCourse();
    // The close button, the dimmed area and the end of a switch.
    Q_INVOKABLE void close();

signals:
    void rowsChanged();
    void closingChanged();
    void pageKeyChanged();

private:
    QCoro::Task<void> switchTo(LearningCourse course, bool pairDiffers);
    QCoro::Task<void> confirmRemoval(LanguagePair pair);
    bool isShown() const;

    std::vector<LearningCourse> courses_;  // in row order
    QVariantList rows_;
    bool busy_ = false;
    bool closing_ = false;
    int pageKey_ = 0;
    DevLogger log_{QStringLiteral("languages")};
};

namespace LanguageSelectionModal {
// Shows the picker over the caller, whose title its bar repeats, shifted up by the caller's
// scroll offset; gives the key of its page, which leaves by itself when the picker closes.
int openModal(const QString& title, double topOffset);
}  // namespace LanguageSelectionModal

// The pair chip of the tab bars: the flag of the current course's learned language, which
// opens the picker.
class CurrentPairChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The current pair's stored text ("en-US_es-ES").
    Q_PROPERTY(QString pair READ pair NOTIFY pairChanged)
    // The learned language's locale tag; empty while the user has no course (the chip then
    // shows an empty flag, as the picker lists no course).
    Q_PROPERTY(QString origin READ origin NOTIFY pairChanged)
public:
    explicit CurrentPairChipModel(QObject* parent = nullptr);
    QString pair() const;
    QString origin() const;
    // Opens the picker with the caller's translated title and scroll offset.
    Q_INVOKABLE void openModal(const QString& title, double topOffset = 0);

signals:
    void pairChanged();

private:
    std::shared_ptr<ActiveCourses> courses_;
};

}  // namespace tavirol
