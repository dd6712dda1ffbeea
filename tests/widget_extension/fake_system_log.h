/*
 * Keeps the written texts in order in a public list for tests to read.
 */
#pragma once
#include "platform/system_log.h"

#include <QStringList>

namespace tavirol::widget::test {

class FakeSystemLog final : public SystemLog {
public:
    void write(const QString& text) override { lines << text; }
    QStringList lines;
};

}  // namespace tavirol::widget::test
