#pragma once
// The decisions of the frame of every onboarding page (OnboardingScreenWrapper.qml): the
// colours of its content type, the progress bar of its route, the busy flag around the
// submit sequence, and the back rules of the button and of the system back action.
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// The colour scheme of an onboarding page.
enum class OnboardingScreenContentWrapperType { surface, primary, surfaceContainerHighest, black };
// "surface", "primary", "surfaceContainerHighest", "black"; an unknown text reads surface.
OnboardingScreenContentWrapperType contentWrapperTypeFromName(const QString& name);

// A page's submit in C++: `beforeSubmit` runs first (its failure is ignored), then
// `onSubmit`, whose answer no keeps the page (none counts as yes). Page view models derive
// from it and are handed to the frame as `submitAction`.
class OnboardingSubmitAction : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<void> beforeSubmit() { co_return; }
    virtual QCoro::Task<std::optional<bool>> onSubmit() { co_return std::nullopt; }
};

class OnboardingScreenWrapperModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The content type by name (see OnboardingScreenContentWrapperType).
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY changed)
    // The route of the page the frame stands on; the progress bar follows it.
    Q_PROPERTY(QString routeName READ routeName WRITE setRouteName NOTIFY changed)
    Q_PROPERTY(bool showBackButton READ showBackButton WRITE setShowBackButton NOTIFY changed)
    // Actions from QML: functions, or undefined. onSubmit answers at once: false keeps the
    // page, anything else moves on.
    Q_PROPERTY(QJSValue onSubmit READ onSubmit WRITE setOnSubmit NOTIFY changed)
    Q_PROPERTY(QJSValue beforeSubmit READ beforeSubmit WRITE setBeforeSubmit NOTIFY changed)
    Q_PROPERTY(QJSValue onBack READ onBack WRITE setOnBack NOTIFY changed)
    Q_PROPERTY(QJSValue onBackPressed READ onBackPressed WRITE setOnBackPressed NOTIFY changed)
    // The C++ submit of the page; when set it runs in place of the QML actions.
    Q_PROPERTY(QObject* submitAction READ submitAction WRITE setSubmitAction NOTIFY changed)

    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool backButtonVisible READ backButtonVisible NOTIFY changed)
    Q_PROPERTY(bool backGestureAllowed READ backGestureAllowed NOTIFY changed)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY changed)
    Q_PROPERTY(int progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY changed)
    // Theme colour names of the page background, the titles and progress fill, and the main
    // button's fill; the back button's type; "dark" or "light" status-bar icons.
    Q_PROPERTY(QString backgroundRole READ backgroundRole NOTIFY changed)
    Q_PROPERTY(QString foregroundRole READ foregroundRole NOTIFY changed)
    Q_PROPERTY(QString accentRole READ accentRole NOTIFY changed)
    Q_PROPERTY(QString backButtonType READ backButtonType NOTIFY changed)
    Q_PROPERTY(QString statusBarStyle READ statusBarStyle NOTIFY changed)
    // Space under the buttons: 16 on a compact screen, else 32.
    Q_PROPERTY(double bottomPadding READ bottomPadding CONSTANT)
    // How many submit sequences ran (tests and logs).
    Q_PROPERTY(int submitCount READ submitCount NOTIFY changed)
public:
    explicit OnboardingScreenWrapperModel(QObject* parent = nullptr);
    ~OnboardingScreenWrapperModel() override;

    QString contentType() const;
    void setContentType(const QString& name);
    OnboardingScreenContentWrapperType type() const { return type_; }
    QString routeName() const { return routeName_; }
    void setRouteName(const QString& name);
    bool showBackButton() const { return showBackButton_; }
    void setShowBackButton(bool show);
    QJSValue onSubmit() const { return onSubmit_; }
    void setOnSubmit(const QJSValue& v);
    QJSValue beforeSubmit() const { return beforeSubmit_; }
    void setBeforeSubmit(const QJSValue& v);
    QJSValue onBack() const { return onBack_; }
    void setOnBack(const QJSValue& v);
    QJSValue onBackPressed() const { return onBackPressed_; }
    void setOnBackPressed(const QJSValue& v);
    QObject* submitAction() const { return submitAction_.data(); }
    void setSubmitAction(QObject* action);

    bool busy() const { return busy_; }
    bool backButtonVisible() const { return showBackButton_ && !busy_; }
    bool backGestureAllowed() const { return showBackButton_ && !busy_ && !onBackPressed_.isCallable(); }
    bool buttonsEnabled() const { return !busy_; }
    int progressValue() const;
    int progressTotal() const;
    QString backgroundRole() const;
    QString foregroundRole() const;
    QString accentRole() const;
    QString backButtonType() const;
    QString statusBarStyle() const;
    double bottomPadding() const;
    int submitCount() const { return submitCount_; }

    // The main button: the submit sequence (busy, beforeSubmit, onSubmit, then on yes the
    // onboarding's next step, after the tracking consent on the mascot introduction); a tap
    // while busy does nothing.
    Q_INVOKABLE void submit();
    // The back button: onBackPressed alone when given, else onBack and one page back.
    Q_INVOKABLE void backButtonPressed();
    // The system back action (Escape, the edge swipe): true when the page went back.
    Q_INVOKABLE bool backGesture();
    // The edge swipe popped the page: runs onBack.
    Q_INVOKABLE void poppedByGesture();

    QCoro::Task<void> runSubmit();

signals:
    void changed();

private:
    void setBusy(bool busy);
    void call(QJSValue& action, const QString& what);

    DevLogger log_{QStringLiteral("OnboardingScreenWrapper")};
    OnboardingScreenContentWrapperType type_ = OnboardingScreenContentWrapperType::surface;
    QString routeName_;
    bool showBackButton_ = true;
    QJSValue onSubmit_;
    QJSValue beforeSubmit_;
    QJSValue onBack_;
    QJSValue onBackPressed_;
    QPointer<OnboardingSubmitAction> submitAction_;
    bool busy_ = false;
    int submitCount_ = 0;
};

}  // namespace tavirol
