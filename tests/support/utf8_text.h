#pragma once

#include <QString>

namespace tavirol::test {

// Short for QString::fromUtf8 in tables of test cases.
inline QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace tavirol::test
