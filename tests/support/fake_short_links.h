#pragma once
// A short-link service for tests: records every request and answers from a script (a
// success with a link made like the desktop's, a failure answer, a thrown failure, or no
// answer at all until the test releases it).
#include "base/async/with_timeout.h"
#include "platform/short_links.h"

#include <QObject>
#include <QCoro/QCoroSignal>
#include <stdexcept>
#include <vector>

namespace tavirol::test {

class FakeShortLinks final : public ShortLinkService {
public:
    enum class Mode { succeed, failAnswer, throwFailure, silent };
    Mode mode = Mode::succeed;
    std::vector<ShortLinkRequest> requests;
    // A silent request answers once the test calls gate.end().
    timeout_detail::Race gate;

    QCoro::Task<ShortLinkAnswer> create(ShortLinkRequest request) override {
        requests.push_back(request);
        const Mode now = mode;
        if (now == Mode::silent) while (!gate.ended) co_await qCoro(&gate, &timeout_detail::Race::settled);
        if (now == Mode::throwFailure) throw std::runtime_error("link service down");
        if (now == Mode::failAnswer) co_return ShortLinkAnswer{false, std::nullopt, QStringLiteral("quota exceeded")};
        co_return ShortLinkAnswer{true, DesktopShortLinks::linkOf(request, QStringLiteral("links.test")), QString()};
    }
};

}  // namespace tavirol::test
