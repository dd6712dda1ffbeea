#pragma once
// The sheets the shared-list preview opens over itself: its more actions, reporting the
// list (ReportDeckViewModel; both under "reportDeck") and choosing the order of its words (the
// "deckWordsSort" sheet, which sets the preview's order).
#include "api/shared_lists/shared_lists_models.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

// Opens the report sheet of a code; when the server no longer knows the code, the preview
// of `previewCode` loads again.
void openReportDeckSheet(const QString& code, const QString& previewCode);
// Opens the small sheet of a shared list's more actions; it ends when the sheet closes, with
// "report" when the user chose to report the list.
QCoro::Task<QVariant> openDeckMoreActionsSheet();
// Opens the sort sheet over the preview whose `order` it sets.
void openDeckSortSheet(QObject* preview);

class ReportDeckViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code MEMBER code_ NOTIFY changed)
    Q_PROPERTY(QString previewCode MEMBER previewCode_ NOTIFY changed)
    // The chosen reason's position in `reasons`, -1 for none.
    Q_PROPERTY(int reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    // The reasons' label keys, in display order.
    Q_PROPERTY(QStringList reasons READ reasons CONSTANT)
public:
    static constexpr int kMaxDetails = 500;
    explicit ReportDeckViewModel(QObject* parent = nullptr);
    ~ReportDeckViewModel() override;

    int reason() const { return reason_; }
    void setReason(int reason);
    QString details() const { return details_; }
    // Cut to 500 characters.
    void setDetails(const QString& details);
    bool sending() const { return sending_; }
    bool canSend() const { return reason_ >= 0 && !sending_; }
    QStringList reasons() const;

    Q_INVOKABLE void send();

signals:
    void changed();
    void closeRequested();

private:
    QCoro::Task<void> runSend();
    QString code_;
    QString previewCode_;
    int reason_ = -1;
    QString details_;
    bool sending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("shared-list")};
};

}  // namespace tavirol
