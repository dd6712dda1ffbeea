#pragma once
// LanguagesList's model: the languages shown, filtered by the search text (name, native
// name, English name, full code), the radio mark of the selected language, and where the
// list starts so that the selection is in view.
#include "shared/services/languages_service/learning_language.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class LanguagesListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the language screens")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY selectedChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The offset to jump to so that the selected language shows: its position in the
    // languages times the row height; -1 when nothing is selected or it is the first.
    Q_PROPERTY(int scrollTarget READ scrollTarget NOTIFY scrollTargetChanged)
public:
    static constexpr int kRowExtent = 97;
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, HasAudioRole, SelectedRole };

    explicit LanguagesListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLanguages(std::vector<LearningLanguage> languages);
    const std::vector<LearningLanguage>& languages() const { return all_; }
    void setSelected(const std::optional<LearningLanguage>& language);
    std::optional<LearningLanguage> selected() const { return selected_; }

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QString selectedCode() const { return selected_ ? selected_->fullLanguageCode() : QString(); }
    int scrollTarget() const;

    // The languages that stay for a search text, in their order.
    static std::vector<LearningLanguage> filtered(const std::vector<LearningLanguage>& languages, const QString& query);

    // A tap on a row: haptic and select sound, then `picked`.
    Q_INVOKABLE void tap(int row);
    // A tap on the muted speaker: haptic, select sound and the info toast; selects nothing.
    Q_INVOKABLE void tapMuted(int row);

signals:
    void picked(const tavirol::LearningLanguage& language);
    void queryChanged();
    void selectedChanged();
    void countChanged();
    void scrollTargetChanged();

private:
    void refilter();
    // The same for a new search text over the same languages, row by row.
    void refilterInPlace();
    std::vector<LearningLanguage> all_;
    std::vector<LearningLanguage> shown_;
    std::optional<LearningLanguage> selected_;
    QString query_;
};

}  // namespace tavirol
