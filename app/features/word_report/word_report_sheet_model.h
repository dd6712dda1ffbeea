/*
 * Holds what the view binds to while a word report is filled in and sent. The view writes the
 * word, languages, translation, sense id and comment as properties, toggles issues by name, then
 * calls send. Every property shares one change signal, so a single emit refreshes the derived
 * values too, such as whether sending is possible or which error to show.
 */
#pragma once
// The state of the word report sheet: the chosen issues, the comment, sending and the
// outcome of the last try.
#include "features/word_report/word_report_sender.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class WordReportSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString word MEMBER word_ NOTIFY changed)
    Q_PROPERTY(QString language MEMBER language_ NOTIFY changed)
    Q_PROPERTY(QString translation MEMBER translation_ NOTIFY changed)
    Q_PROPERTY(QString translationLanguage MEMBER translationLanguage_ NOTIFY changed)
    Q_PROPERTY(double senseId READ senseIdProperty WRITE setSenseIdProperty NOTIFY changed)
    Q_PROPERTY(QString comment MEMBER comment_ NOTIFY changed)
    Q_PROPERTY(QVariantList issues READ issues NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(QString reportedWord READ reportedWord NOTIFY changed)
    Q_PROPERTY(QString reportedTranslation READ reportedTranslation NOTIFY changed)
public:
    explicit WordReportSheetModel(QObject* parent = nullptr) : QObject(parent) {}

    WordReportTarget target() const;
    double senseIdProperty() const { return static_cast<double>(senseId_); }
    // QML numbers are doubles, so the id crosses as one and is cut to an integer here; 7.0 is
    // stored as 7.
    void setSenseIdProperty(double id) {
        senseId_ = static_cast<qint64>(id);
        emit changed();
    }
    // One entry per issue in table order: {"name", "label", "chosen"}.
    QVariantList issues() const;
    // Needs at least one issue; the comment does not count. It is also the guard at the start of
    // sendAsync, so a second call during a running try does nothing.
    bool canSend() const { return !chosen_.empty() && !sending_; }
    bool sending() const { return sending_; }
    bool sent() const { return outcome_ == WordReportOutcome::sent; }
    // "wordReport.sheet.tooMany" / "wordReport.sheet.failed" after a failed try, else "".
    QString errorKey() const;
    QString reportedWord() const { return word_.trimmed(); }
    QString reportedTranslation() const { return translation_.trimmed(); }
    const std::set<WordReportIssue>& chosen() const { return chosen_; }

    Q_INVOKABLE void toggle(const QString& issueName);
    QCoro::Task<void> sendAsync();
    Q_INVOKABLE void send();

signals:
    void changed();

private:
    QString word_, language_, translation_, translationLanguage_, comment_;
    qint64 senseId_ = 0;
    std::set<WordReportIssue> chosen_;
    bool sending_ = false;
    // Empty until the first try ends, when both sent and errorKey report nothing. A new try leaves
    // the previous value in place until its own result replaces it.
    std::optional<WordReportOutcome> outcome_;
};

}  // namespace tavirol
