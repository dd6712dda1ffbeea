#pragma once
// The sheet of one saved term: edit, the own picture (when switched on remotely), the lists,
// mark as learned or bring back, an optional extra action (which may replace the standard
// ones), and delete after a confirmation. Marking and bringing back close the sheet only
// when it is still open after the save; a failure shows "common.errors.unknown" and the
// buttons take taps again.
#include "base/di/pod.h"
#include "base/di/pod.h"
#include "shared/managers/repetition_word_card.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

// What the sheet does to the term store; by default WordsService.
class TermActionsStore {
public:
    virtual ~TermActionsStore() = default;
    virtual WordRef findTerm(std::int64_t id) const = 0;
    virtual QCoro::Task<void> markAsLearned(WordRef term) = 0;
    virtual QCoro::Task<void> markAsRevisionNeeded(WordRef term) = 0;
    // Started without waiting; reports its own failure.
    virtual void deleteTerm(WordRef term) = 0;
};

extern const Pod<TermActionsStore> termActionsStorePod;

class TermActionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double termId READ termIdValue WRITE setTermIdValue NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool learned READ learned NOTIFY changed)
    // The extra action replaces the standard ones: only edit and the extra action show.
    Q_PROPERTY(bool replacesStandard MEMBER replacesStandard_ NOTIFY changed)
    Q_PROPERTY(bool standardActions READ standardActions NOTIFY changed)
    Q_PROPERTY(bool pictureAction READ pictureAction NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit TermActionsModel(QObject* parent = nullptr);
    ~TermActionsModel() override;

    qint64 termId() const { return termId_; }
    void setTermId(qint64 id);
    // QML numbers are doubles; term ids fit them exactly.
    double termIdValue() const { return static_cast<double>(termId_); }
    void setTermIdValue(double id) { setTermId(static_cast<qint64>(id)); }
    QString title() const;
    bool learned() const;
    bool standardActions() const { return !replacesStandard_; }
    bool pictureAction() const;
    bool busy() const { return busy_; }

    // Marks the term learned, or brings a learned one back; `closeSheet` runs after the save
    // while the sheet is still open.
    Q_INVOKABLE void toggleLearned(int sheetKey);
    Q_INVOKABLE void edit(int sheetKey);
    // After the confirmation: starts the deletion and closes the sheet.
    Q_INVOKABLE void confirmDelete(int sheetKey);
    Q_INVOKABLE void openDeleteConfirmation(int sheetKey);
    // Closes this sheet and opens the own-picture sheet of the term.
    Q_INVOKABLE void openPicture(int sheetKey);

signals:
    void changed();

private:
    QCoro::Task<void> runToggle(int sheetKey);
    WordRef term_;
    qint64 termId_ = -1;
    bool replacesStandard_ = false;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavirol
