#pragma once
#include <QString>

namespace tavirol::widget {

// The system log: the widget program writes its few notes there, not to a file of its own.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(const QString& text) = 0;
};

// syslog(3), with the program's name; the text also goes to standard error.
class Syslog final : public SystemLog {
public:
    Syslog();
    ~Syslog() override;
    void write(const QString& text) override;
};

}  // namespace tavirol::widget
