#pragma once
// The sign-in options in their fixed order (e-mail, Apple, Google) with what each row
// shows, and the pure motion functions of the sign-up intro's night stage. QML reads both
// through the singleton AuthKit.
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

enum class AuthOption { email, apple, google };

struct AuthOptionRow {
    AuthOption option;
    // The name in the row: "email" as it is, the providers' names translated.
    QString service;
    bool serviceIsKey = false;
    // An AssetIconPath member; empty: the built-in e-mail glyph.
    QString icon;
    // "surfaceHighest8" (the highest surface colour at 8 % opacity), "black", "surfaceHighest".
    QString background;
    // "onPrimary" or "onSurface".
    QString foreground;
};

namespace AuthOptions {
// Every option, in order.
const std::vector<AuthOptionRow>& rows();
QString name(AuthOption option);
}  // namespace AuthOptions

// The night stage, in seconds of the stage's 48-second clock.
namespace SignUpNightStage {
inline constexpr double kClockSeconds = 48;
// 0.5 - 0.5 cos(2π (s - d) / T).
double wave(double s, double period, double delay);
// The fractional part of (s - d) / T.
double cycle(double s, double period, double delay);
// Star i twinkles from 0.3 to 1 on a 2.4 s wave delayed by 0.35 i.
double starOpacity(int index, double s);
struct Streak {
    double dx = 0;
    double dy = 0;
    double opacity = 0;
    bool operator==(const Streak&) const = default;
};
// A shooting star at the fraction p of its cycle.
Streak shootingStar(double p);
// How far the mascot is lifted, as a fraction of its height (up to 1.5 %).
double mascotLift(double s);
}  // namespace SignUpNightStage

class AuthKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList optionRows READ optionRows CONSTANT)
    Q_PROPERTY(QVariantList stars READ stars CONSTANT)
public:
    explicit AuthKit(QObject* parent = nullptr) : QObject(parent) {}

    QVariantList optionRows() const;
    // (left, top, diameter) of the twelve stars.
    QVariantList stars() const;
    // `clock`: the stage clock, 0...1.
    Q_INVOKABLE double starOpacity(int index, double clock) const;
    // {dx, dy, opacity} of shooting star 0 or 1.
    Q_INVOKABLE QVariantMap shootingStar(int index, double clock) const;
    Q_INVOKABLE double mascotLift(double clock) const;
};

}  // namespace tavirol
