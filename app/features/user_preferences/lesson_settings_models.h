#pragma once
// The view models of the three lesson settings pages. Each reads the signed-in user's
// lesson preferences from UserPreferenceService and writes every change through it at once.
// - LessonFlowSectionModel: spaced repetition, recommended order, translation playback.
// - SessionSizeSelectorModel: unlimited lessons and the lesson size stepper (15 to 100 in
//   steps of 5). It shows its own size and flag, taken from the preferences at the start and
//   again whenever the preferences bring other values.
// - CardTypesSectionModel: the card-type rows; the typing row only for a learning language
//   not written in a script of its own; the last enabled row of those shown is disabled.
// - CardDetailsSectionModel: the card-detail rows of the two sides.
#include "services/logger/logger_service.h"
#include "shared/models/user_preference.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class LessonFlowSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool spacedRepetition READ spacedRepetition NOTIFY changed)
    Q_PROPERTY(bool recommendedOrder READ recommendedOrder NOTIFY changed)
    Q_PROPERTY(bool playTranslation READ playTranslation NOTIFY changed)
public:
    explicit LessonFlowSectionModel(QObject* parent = nullptr);
    bool spacedRepetition() const;
    bool recommendedOrder() const;
    bool playTranslation() const;

    Q_INVOKABLE void toggleSpacedRepetition();
    Q_INVOKABLE void toggleRecommendedOrder();
    Q_INVOKABLE void togglePlayTranslation();

signals:
    void changed();

private:
    DevLogger log_{QStringLiteral("lesson_settings")};
};

class SessionSizeSelectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int size READ size NOTIFY changed)
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(bool minusDimmed READ minusDimmed NOTIFY changed)
    Q_PROPERTY(bool plusDimmed READ plusDimmed NOTIFY changed)
public:
    static constexpr int kStep = 5;
    static constexpr int kMin = 15;
    static constexpr int kMax = 100;
    static constexpr int kDefaultLimited = 25;

    explicit SessionSizeSelectorModel(QObject* parent = nullptr);
    int size() const { return size_; }
    bool unlimited() const { return unlimited_; }
    bool minusDimmed() const { return size_ <= kMin; }
    bool plusDimmed() const { return size_ >= kMax; }

    Q_INVOKABLE void plus();
    Q_INVOKABLE void minus();
    Q_INVOKABLE void toggleUnlimited();
    // The same steps as tasks; a failed save is passed on.
    QCoro::Task<void> stepBy(int delta);
    QCoro::Task<void> switchUnlimited();

signals:
    void changed();

private:
    void takePreferences();
    void start(QCoro::Task<void> task, const QString& what);

    int size_ = kDefaultLimited;
    bool unlimited_ = true;
    std::optional<std::pair<bool, std::int64_t>> seen_;
    DevLogger log_{QStringLiteral("lesson_settings")};
};

class CardTypesSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each row: type (the card type's number), title, on, disabled (the last one enabled).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int enabledCount READ enabledCount NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)
public:
    explicit CardTypesSectionModel(QObject* parent = nullptr);
    QVariantList rows() const;
    // Enabled types among the rows shown.
    int enabledCount() const;
    QString subtitle() const;
    QString tooltip() const;

    Q_INVOKABLE void toggle(int type);

signals:
    void changed();

private:
    std::vector<RepetitionWordCardType> shownTypes() const;
    DevLogger log_{QStringLiteral("lesson_settings")};
};

class CardDetailsSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each row: key ("card-detail-front-picture"), detail (its number), title, description,
    // on, disabled.
    Q_PROPERTY(QVariantList frontRows READ frontRows NOTIFY changed)
    Q_PROPERTY(QVariantList backRows READ backRows NOTIFY changed)
public:
    explicit CardDetailsSectionModel(QObject* parent = nullptr);
    QVariantList frontRows() const { return rowsOf(CardSide::front); }
    QVariantList backRows() const { return rowsOf(CardSide::back); }
    QVariantList rowsOf(CardSide side) const;

    Q_INVOKABLE void toggle(int detail, bool front);

signals:
    void changed();

private:
    DevLogger log_{QStringLiteral("lesson_settings")};
};

}  // namespace tavirol
