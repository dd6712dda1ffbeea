#pragma once
// AppError: the one base of the application's exceptions. It carries the translation key
// that a screen shows (through its view model) and a detail for the log. what() is the
// detail when there is one, else the key, so the log and older callers keep their text.
//
// Throw an AppError (or a type derived from it) for a failure; return std::expected or
// std::optional where not getting a value is an ordinary outcome the caller decides on.
#include <QString>
#include <stdexcept>

namespace tavirol {

class AppError : public std::runtime_error {
public:
    static inline const QString kUnknownKey = QStringLiteral("common.errors.unknown");

    explicit AppError(const QString& detail, QString key = kUnknownKey)
        : std::runtime_error(detail.isEmpty() ? key.toStdString() : detail.toStdString()),
          key_(std::move(key)),
          detail_(detail) {}
    explicit AppError(const std::string& detail, QString key = kUnknownKey)
        : AppError(QString::fromStdString(detail), std::move(key)) {}
    explicit AppError(const char* detail, QString key = kUnknownKey)
        : AppError(QString::fromUtf8(detail), std::move(key)) {}

    // The translation key of the message shown to the user.
    const QString& key() const { return key_; }
    // What the log shows.
    const QString& detail() const { return detail_; }

private:
    QString key_;
    QString detail_;
};

// The translation key to show for any exception: the AppError's own, else the unknown one.
inline QString errorKeyOf(const std::exception& e) {
    if (const auto* app = dynamic_cast<const AppError*>(&e)) return app->key();
    return AppError::kUnknownKey;
}

}  // namespace tavirol
