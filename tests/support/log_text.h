#pragma once
// What the application's log file holds now, for tests that check logged lines.
#include "services/logger/log_file.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace tavirol::test {

inline QString logText() {
    QFile f(logFilePod().getFile());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "the log file cannot be read";
    return QString::fromUtf8(f.readAll());
}

}  // namespace tavirol::test
