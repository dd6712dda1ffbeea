/*
 * Supplies the sign-in rows and computes the night stage's motion as pure functions of time, with
 * nothing kept between frames. QML passes a clock from 0 to 1; AuthKit scales it to 48 seconds and
 * hands it to SignUpNightStage. The periods 2.4, 3, 4.8 and 6 fit into 48 a whole number of times
 * (20, 16, 10 and 8), so nothing jumps when the clock wraps; a new period must keep to that.
 */
#include "features/auth/auth_option.h"

#include <QtMath>
#include <cmath>

namespace tavirol {

namespace AuthOptions {

const std::vector<AuthOptionRow>& rows() {
    static const std::vector<AuthOptionRow> all{
        {AuthOption::email, QStringLiteral("email"), false, QString(), QStringLiteral("surfaceHighest8"), QStringLiteral("onPrimary")},
        {AuthOption::apple, QStringLiteral("auth_pages.providers.apple"), true, QStringLiteral("iconApple"), QStringLiteral("black"),
         QStringLiteral("onPrimary")},
        {AuthOption::google, QStringLiteral("auth_pages.providers.google"), true, QStringLiteral("iconGoogle"),
         QStringLiteral("surfaceHighest"), QStringLiteral("onSurface")},
    };
    return all;
}

QString name(AuthOption option) {
    switch (option) {
    case AuthOption::email: return QStringLiteral("email");
    case AuthOption::apple: return QStringLiteral("apple");
    case AuthOption::google: return QStringLiteral("google");
    }
    return {};
}

}  // namespace AuthOptions

namespace SignUpNightStage {

// Gives 0 at s = delay and 1 half a period later: with period 3 and no delay, s = 1.5 gives 1 and
// s = 3 gives 0 again.
double wave(double s, double period, double delay) { return 0.5 - 0.5 * std::cos(2 * M_PI * (s - delay) / period); }

double cycle(double s, double period, double delay) {
    const double x = (s - delay) / period;
    // Subtracting the floor keeps the result from 0 up to 1 even before the delay has passed: s =
    // 0, period 6 and delay 2.2 give x = -0.37 and a result of 0.63.
    return x - std::floor(x);
}

double starOpacity(int index, double s) { return 0.3 + 0.7 * wave(s, 2.4, 0.35 * index); }

Streak shootingStar(double p) {
    // The star stays invisible at its origin for the first three quarters of its cycle, and q runs
    // from 0 to 1 over the last one. For p = 0.875, q is 0.5, which gives dx 150, dy 65 and
    // opacity 0.5.
    if (p < 0.75) return {};
    const double q = (p - 0.75) / 0.25;
    return {300 * q, 130 * q, q < 0.2 ? q / 0.2 : 1 - q};
}

double mascotLift(double s) { return 0.015 * wave(s, 3, 0); }

}  // namespace SignUpNightStage

QVariantList AuthKit::optionRows() const {
    QVariantList out;
    for (const auto& r : AuthOptions::rows()) {
        out << QVariantMap{{QStringLiteral("option"), AuthOptions::name(r.option)},
                           {QStringLiteral("service"), r.service},
                           {QStringLiteral("serviceIsKey"), r.serviceIsKey},
                           {QStringLiteral("icon"), r.icon},
                           {QStringLiteral("background"), r.background},
                           {QStringLiteral("foreground"), r.foreground}};
    }
    return out;
}

QVariantList AuthKit::stars() const {
    static const int kStars[12][3]{{40, 60, 4},   {96, 30, 3},  {150, 100, 5}, {210, 50, 3}, {262, 110, 4}, {318, 40, 5},
                                   {350, 150, 3}, {24, 170, 3}, {120, 160, 3}, {300, 210, 4}, {70, 240, 3}, {186, 10, 4}};
    QVariantList out;
    for (const auto& s : kStars) out << QVariantMap{{QStringLiteral("left"), s[0]}, {QStringLiteral("top"), s[1]}, {QStringLiteral("size"), s[2]}};
    return out;
}

double AuthKit::starOpacity(int index, double clock) const {
    return SignUpNightStage::starOpacity(index, clock * SignUpNightStage::kClockSeconds);
}

QVariantMap AuthKit::shootingStar(int index, double clock) const {
    const double s = clock * SignUpNightStage::kClockSeconds;
    // Star 0 is first seen from 3.6 s to 4.8 s. The other one is delayed by 2.2 s and is already
    // in flight from 0.7 s to 2.2 s.
    const double p = index == 0 ? SignUpNightStage::cycle(s, 4.8, 0) : SignUpNightStage::cycle(s, 6, 2.2);
    const auto streak = SignUpNightStage::shootingStar(p);
    return {{QStringLiteral("dx"), streak.dx}, {QStringLiteral("dy"), streak.dy}, {QStringLiteral("opacity"), streak.opacity}};
}

double AuthKit::mascotLift(double clock) const { return SignUpNightStage::mascotLift(clock * SignUpNightStage::kClockSeconds); }

}  // namespace tavirol
