#pragma once
// A D-Bus bus of the test's own: a `dbus-daemon --session` started for the test and killed
// with it. Its address is empty when dbus-daemon is not installed (scripts/setup installs it).
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

namespace tavirol::test {

class PrivateBus {
public:
    PrivateBus() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) return;
        daemon_.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000)) return;
        QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 5000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

}  // namespace tavirol::test
