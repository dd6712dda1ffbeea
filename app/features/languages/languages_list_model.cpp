/*
 * Holds the full list of languages beside the part that matches the search text, and serves that
 * part to a list view as rows. A new list goes through a model reset, a new search text through
 * single row changes, and both take their result from the same filter. The selection is kept apart
 * from the two lists and matched by full code, so it may name a language that neither holds. Taps
 * change nothing here: they give feedback and emit a signal or show a toast.
 */
#include "features/languages/languages_list_model.h"

#include "features/ui_language/ui_language_offer_sheet.h"
#include "platform/haptics.h"
#include "api/client_environment.h"
#include "platform/toast_presenter.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

namespace {
const DevLogger& languagesListModelLog() {
    static const DevLogger log(QStringLiteral("languages"));
    return log;
}

// The haptic and the select sound of a tap; when they fail, the tap still does its work.
void playSelectionFeedback() {
    guarded(languagesListModelLog(), QStringLiteral("Playing the selection feedback"), [] {
        hapticsPod().selectionClick();
        selectSoundPod().play();
    });
}
}  // namespace

LanguagesListModel::LanguagesListModel(QObject* parent) : QAbstractListModel(parent) {}

// A valid parent is a row of this flat list, and rows have no children.
int LanguagesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant LanguagesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& l = shown_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case CodeRole: return l.fullLanguageCode();
    case NameRole: return l.name;
    case HasAudioRole: return l.hasAudio();
    case SelectedRole: return selected_ && selected_->fullLanguageCode() == l.fullLanguageCode();
    default: return {};
    }
}

QHash<int, QByteArray> LanguagesListModel::roleNames() const {
    return {{CodeRole, "code"}, {NameRole, "name"}, {HasAudioRole, "hasAudio"}, {SelectedRole, "selected"}};
}

std::vector<LearningLanguage> LanguagesListModel::filtered(const std::vector<LearningLanguage>& languages, const QString& query) {
    // Trimmed and lowered, " ES-" becomes "es-" and finds the code "es-ES"; a text of blanks only
    // keeps the whole list.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return languages;
    std::vector<LearningLanguage> out;
    for (const auto& l : languages) {
        const QString code = l.fullLanguageCode();
        if (l.name.toLower().contains(q) || l.nativeName.toLower().contains(q) ||
            LearningLanguage::displayNameForCode(code).toLower().contains(q) || code.toLower().contains(q))
            out.push_back(l);
    }
    return out;
}

void LanguagesListModel::refilter() {
    beginResetModel();
    shown_ = filtered(all_, query_);
    endResetModel();
    emit countChanged();
}

void LanguagesListModel::refilterInPlace() {
    // The rows shown before and after are both in the order of all_: walking all_ once, a row
    // that goes is removed and a row that comes is inserted where it belongs. A reset would
    // also do, but a list view that is making a row ahead of the scroll position then cancels
    // that row by its old place, which may be past the end of the shorter list.
    const std::vector<LearningLanguage> old = shown_;
    const std::vector<LearningLanguage> next = filtered(all_, query_);
    std::size_t was = 0, will = 0;
    int row = 0;
    // row is where the current language stands, or would stand, in shown_. With all_ = A B C D,
    // shown A B D and wanted B C: A goes at row 0, B stays and moves row to 1, C comes in at 1, D
    // goes at 2. A removal leaves row alone because the next language slides into its place.
    for (const auto& l : all_) {
        const bool before = was < old.size() && old[was] == l;
        const bool after = will < next.size() && next[will] == l;
        if (before && !after) {
            beginRemoveRows({}, row, row);
            shown_.erase(shown_.begin() + row);
            endRemoveRows();
        } else if (!before && after) {
            beginInsertRows({}, row, row);
            shown_.insert(shown_.begin() + row, l);
            endInsertRows();
            ++row;
        } else if (before && after) {
            ++row;
        }
        if (before) ++was;
        if (after) ++will;
    }
    emit countChanged();
}

void LanguagesListModel::setLanguages(std::vector<LearningLanguage> languages) {
    // The line break keeps name and code apart, so text moving from one to the other still counts
    // as a change.
    const auto contentOf = [](const std::vector<LearningLanguage>& list) {
        QStringList out;
        for (const auto& l : list) out << l.name + QLatin1Char('\n') + l.fullLanguageCode();
        return out;
    };
    const bool changed = contentOf(languages) != contentOf(all_);
    all_ = std::move(languages);
    refilter();
    if (changed) emit scrollTargetChanged();
}

void LanguagesListModel::setSelected(const std::optional<LearningLanguage>& language) {
    selected_ = language;
    // Covers all rows, since both the old and the new selection must redraw their mark; an empty
    // list has no last index to name.
    if (!shown_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    emit selectedChanged();
}

void LanguagesListModel::setQuery(const QString& query) {
    if (query == query_) return;
    // Typing a blank after "es" changes the text but not the filter, so the rows stay untouched.
    const bool sameFilter = query.trimmed().toLower() == query_.trimmed().toLower();
    query_ = query;
    emit queryChanged();
    if (!sameFilter) refilterInPlace();
}

int LanguagesListModel::scrollTarget() const {
    if (!selected_) return -1;
    const QString code = selected_->fullLanguageCode();
    // Counts in all_, not in the filtered rows: the fourth language gives 3 * 97 = 291, the first
    // gives -1 as there is nothing to scroll.
    for (std::size_t i = 0; i < all_.size(); ++i)
        if (all_[i].fullLanguageCode() == code) return i > 0 ? static_cast<int>(i) * kRowExtent : -1;
    return -1;
}

void LanguagesListModel::tap(int row) {
    if (row < 0 || row >= rowCount()) return;
    playSelectionFeedback();
    emit picked(shown_[static_cast<std::size_t>(row)]);
}

void LanguagesListModel::tapMuted(int row) {
    if (row < 0 || row >= rowCount()) return;
    playSelectionFeedback();
    // Guarded apart from the feedback, so a failure in one does not stop the other.
    guarded(languagesListModelLog(), QStringLiteral("Showing that the language has no audio"), [] {
        toastPresenterPod().showInfoToast(uiTranslatorPod().translate(QStringLiteral("languages_pages.toasts.audioNotSupported")));
    });
}

}  // namespace tavirol
