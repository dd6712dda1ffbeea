#pragma once
// A fixture that gives each test its own temporary folder and points HOME and the XDG
// folders at it, so QStandardPaths and everything built on it stay inside the folder.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol::test {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        const QString root = tmp_.path();
        for (const char* sub : {"home", "data", "config", "cache", "runtime", "tmp"}) {
            QDir(root).mkpath(sub);
        }
        // Like a login session's runtime folder: the user's own, closed to everybody else.
        QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        saved_ = {{"HOME", qgetenv("HOME")},           {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")},
                  {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")}, {"XDG_CACHE_HOME", qgetenv("XDG_CACHE_HOME")},
                  {"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")}, {"TMPDIR", qgetenv("TMPDIR")}};
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
        qputenv("TMPDIR", (root + "/tmp").toUtf8());
    }
    void TearDown() override {
        for (const auto& [k, v] : saved_) {
            if (v.isNull()) qunsetenv(k.constData()); else qputenv(k.constData(), v);
        }
    }
    // The test's own folder.
    QString tempPath() const { return tmp_.path(); }
    QString path(const QString& rel) const { return tmp_.path() + "/" + rel; }

private:
    QTemporaryDir tmp_;
    std::vector<std::pair<QByteArray, QByteArray>> saved_;
};

// Runs the event loop until the condition holds or the time-out passes.
inline bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace tavirol::test
