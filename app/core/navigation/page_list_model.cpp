#include "core/navigation/page_list_model.h"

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
    default: return {};
    }
}

QHash<int, QByteArray> PageListModel::roleNames() const {
    return {{KeyRole, "pageKey"},           {NameRole, "pageName"},       {UrlRole, "pageUrl"},
            {PropertiesRole, "pageProperties"}, {TransitionKindRole, "transitionKind"},
            {ForwardMsRole, "forwardMs"},   {ReverseMsRole, "reverseMs"}, {IsModalRole, "isModal"},
            {SheetKindRole, "sheetKind"},   {SheetOptionsRole, "sheetOptions"}, {LocationRole, "pageLocation"}};
}

int PageListModel::firstVisible() const {
    for (int i = rowCount() - 1; i >= 0; --i) {
        // the page under the top opaque page stays drawn while the top one animates in
        if (!pages_[static_cast<size_t>(i)].isModal) return std::max(0, i - 1);
    }
    return 0;
}

void PageListModel::setPages(std::vector<PageEntry> pages) {
    size_t common = 0;
    while (common < pages_.size() && common < pages.size() && pages_[common].key == pages[common].key) ++common;
    const int oldCount = rowCount();
    if (common < pages_.size()) {
        beginRemoveRows({}, static_cast<int>(common), static_cast<int>(pages_.size()) - 1);
        pages_.resize(common);
        endRemoveRows();
    }
    if (common < pages.size()) {
        beginInsertRows({}, static_cast<int>(common), static_cast<int>(pages.size()) - 1);
        for (size_t i = common; i < pages.size(); ++i) pages_.push_back(std::move(pages[i]));
        endInsertRows();
    }
    if (oldCount != rowCount() || common != pages_.size()) emit countChanged();
}

}  // namespace tavirol
