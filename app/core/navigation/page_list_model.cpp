/*
 * Presents a navigator's stack as list rows and, on an update, touches only the rows after the
 * shared prefix. setPages clears a page still animating out, removes and inserts rows, and may
 * keep the old top until a timer calls dropLeaving. While leavingKey_ is nonzero, the last row is
 * that outgoing page and no longer part of the stack.
 */
#include "core/navigation/page_list_model.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tavirol {

int PageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(pages_.size());
}

QVariant PageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const PageEntry& p = pages_[static_cast<size_t>(index.row())];
    switch (role) {
    case KeyRole: return p.key;
    case NameRole: return p.name;
    case UrlRole: return p.screen.url;
    case PropertiesRole: return p.screen.properties;
    case TransitionKindRole: return p.transition.kind;
    case ForwardMsRole: return static_cast<int>(std::lround(p.transition.forwardMs * scale_));
    case ReverseMsRole: return static_cast<int>(std::lround(p.transition.reverseMs * scale_));
    case IsModalRole: return p.isModal;
    case SheetKindRole: return p.sheetKind;
    case SheetOptionsRole: return p.sheetOptions;
    case LocationRole: return p.location.toString();
    case LeavingRole: return leavingKey_ != 0 && p.key == leavingKey_;
    case OverlayRole: return p.overlay;
    default: return {};
    }
}

QHash<int, QByteArray> PageListModel::roleNames() const {
    return {{KeyRole, "pageKey"},           {NameRole, "pageName"},       {UrlRole, "pageUrl"},
            {PropertiesRole, "pageProperties"}, {TransitionKindRole, "transitionKind"},
            {ForwardMsRole, "forwardMs"},   {ReverseMsRole, "reverseMs"}, {IsModalRole, "isModal"},
            {SheetKindRole, "sheetKind"},   {SheetOptionsRole, "sheetOptions"}, {LocationRole, "pageLocation"},
            {LeavingRole, "leaving"}, {OverlayRole, "pageOverlayUrl"}};
}

int PageListModel::firstVisible() const {
    // Searches down from the top; modal rows and the leaving row cover nothing, so they are passed
    // over. With opaque rows 0 to 2 and a modal at row 3, the search stops at row 2 and gives 1.
    for (int i = rowCount() - 1; i >= 0; --i) {
        const PageEntry& p = pages_[static_cast<size_t>(i)];
        // the page under the top opaque page stays drawn while the top one animates
        if (!p.isModal && p.key != leavingKey_) return std::max(0, i - 1);
    }
    return 0;
}

// Relies on the leaving row being last, and leaves countChanged to its callers.
void PageListModel::dropLeaving() {
    if (!leavingKey_) return;
    leavingKey_ = 0;
    const int last = rowCount() - 1;
    beginRemoveRows({}, last, last);
    pages_.pop_back();
    endRemoveRows();
}

void PageListModel::setPages(std::vector<PageEntry> pages) {
    const int oldCount = rowCount();
    dropLeaving();

    // the old top animates out when it goes and its transition has a way out
    int leaving = 0;
    if (!pages_.empty()) {
        const PageEntry& top = pages_.back();
        const bool kept = std::any_of(pages.begin(), pages.end(), [&](const PageEntry& p) { return p.key == top.key; });
        const int reverseMs = static_cast<int>(std::lround(top.transition.reverseMs * scale_));
        // A key found anywhere in the new stack, or a scaled duration of 0, means no exit row.
        // Zero also means "none" here, so a page needs a nonzero key to animate out.
        if (!kept && reverseMs > 0) leaving = top.key;
    }

    // Rows in the shared prefix keep their stored entries; the first differing key ends it, even
    // if later keys match.
    size_t common = 0;
    while (common < pages_.size() && common < pages.size() && pages_[common].key == pages[common].key) ++common;
    // Spares the leaving row. Going from keys 1, 2, 3 to 1, 4 with 3 leaving, common is 1 and
    // removeEnd is 2: row 1 goes, 4 is inserted there, and the rows become 1, 4, 3.
    const size_t removeEnd = pages_.size() - (leaving ? 1 : 0);  // exclusive
    if (common < removeEnd) {
        beginRemoveRows({}, static_cast<int>(common), static_cast<int>(removeEnd) - 1);
        pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(common), pages_.begin() + static_cast<std::ptrdiff_t>(removeEnd));
        endRemoveRows();
    }
    if (common < pages.size()) {
        beginInsertRows({}, static_cast<int>(common), static_cast<int>(pages.size()) - 1);
        pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(common),
                      std::make_move_iterator(pages.begin() + static_cast<std::ptrdiff_t>(common)),
                      std::make_move_iterator(pages.end()));
        endInsertRows();
    }
    if (leaving) {
        leavingKey_ = leaving;
        const QModelIndex last = index(rowCount() - 1);
        emit dataChanged(last, last, {LeavingRole});
        const int ms = static_cast<int>(std::lround(pages_.back().transition.reverseMs * scale_));
        QTimer::singleShot(ms, this, [this, leaving] {
            // Another setPages may have dropped this page already, so the timer acts only for the
            // key it was started for.
            if (leavingKey_ != leaving) return;
            dropLeaving();
            emit countChanged();
        });
    }
    if (oldCount != rowCount() || common != pages_.size()) emit countChanged();
}

}  // namespace tavirol
