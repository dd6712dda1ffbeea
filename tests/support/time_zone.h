#pragma once
// Runs test code under a given time zone of the process (TZ), restoring the previous one.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <functional>

namespace tavirol::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) qputenv("TZ", saved_);
        else qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_;
    QByteArray saved_;
};

// The zones the day arithmetic is checked under: a midnight change of clocks (00:00 jumps
// to 01:00), an offset of 12:45/13:45 and one of 5:45.
inline constexpr const char* kAwkwardTimeZones[] = {"America/Santiago", "Pacific/Chatham", "Asia/Kathmandu"};

}  // namespace tavirol::test
