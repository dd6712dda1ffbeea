#pragma once
// The home-widget settings page: the preview of the widget with the user's own terms (the
// first 6 widget terms of the current deck, none while remote configuration switches the
// widget off; computed again when the deck changes), whether a widget is placed (asked
// when the page opens, every 5 seconds while the application is in the foreground and at
// once when it comes back; answers that arrive after the page closed are dropped), adding
// one (the pin request, else the add-widget guide, then asking again), and the two options
// of the widget settings notifier.
#include "base/di/pod.h"
#include "features/home_widget/home_widget_preview.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

// The page's repeating placement poll; tests drive their own.
class PollTimer : public QObject {
    Q_OBJECT
public:
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;

signals:
    void tick();
};

class QtPollTimer final : public PollTimer {
    Q_OBJECT
public:
    QtPollTimer();
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

class PollTimerFactory {
public:
    virtual ~PollTimerFactory() = default;
    virtual std::unique_ptr<PollTimer> make() = 0;
};

class QtPollTimerFactory final : public PollTimerFactory {
public:
    std::unique_ptr<PollTimer> make() override { return std::make_unique<QtPollTimer>(); }
};

extern const Pod<PollTimerFactory> pollTimerFactoryPod;

class HomeWidgetSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList previewItems READ previewItems NOTIFY previewChanged)
    // "unknown", "placed" or "notPlaced".
    Q_PROPERTY(QString placement READ placement NOTIFY placementChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY placementChanged)
    // One entry per interval: {name, label, chosen}.
    Q_PROPERTY(QVariantList intervals READ intervals NOTIFY settingsChanged)
    Q_PROPERTY(bool showSoundOut READ showSoundOut NOTIFY settingsChanged)
public:
    static constexpr int kPollMs = 5000;
    static constexpr std::size_t kPreviewCount = 6;
    enum class Placement { unknown, placed, notPlaced };

    explicit HomeWidgetSettingsViewModel(QObject* parent = nullptr);
    ~HomeWidgetSettingsViewModel() override;

    QVariantList previewItems() const { return previewItems_; }
    QString placement() const;
    Placement placementState() const { return placement_; }
    QString sectionTitle() const;
    QVariantList intervals() const;
    bool showSoundOut() const;
    bool polling() const { return timer_ && timer_->isActive(); }

    // The label of an interval given in seconds.
    static QString intervalLabel(int seconds);
    // The preview of a deck (none while the widget is switched off).
    static std::vector<HomeWidgetPreviewItem> previewOf(const std::vector<WordRef>& deck, bool widgetEnabled);

    Q_INVOKABLE void addWidget();
    Q_INVOKABLE void chooseInterval(const QString& name);
    Q_INVOKABLE void toggleSoundOut();
    // Asks the widget service now.
    Q_INVOKABLE void askPlacement();

signals:
    void previewChanged();
    void placementChanged();
    void settingsChanged();

private:
    void refreshPreview();
    void onLifecycle(bool foreground);
    void setPlacement(bool placed);

    QVariantList previewItems_;
    Placement placement_ = Placement::unknown;
    std::unique_ptr<PollTimer> timer_;
    DevLogger log_{QStringLiteral("home_widget_settings")};
};

}  // namespace tavirol
