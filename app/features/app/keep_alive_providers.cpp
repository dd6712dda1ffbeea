/*
 * Runs the registered makers in one pass; the flag is set before the loop, so a repeated or nested
 * startAll() returns at once, and an empty result is not kept.
 */
#include "features/app/keep_alive_providers.h"

#include "services/logger/logger_service.h"

namespace tavirol {

const Pod<KeepAliveProviders> keepAliveProvidersPod([] { return std::make_shared<KeepAliveProviders>(); });

void KeepAliveProviders::startAll() {
    if (started_) return;
    started_ = true;
    for (const auto& m : makers_) {
        try {
            if (auto made = m.make()) alive_.push_back(std::move(made));
        } catch (const std::exception& e) {
            DevLogger::root().error(QStringLiteral("Could not start ") + m.name, e);
        }
    }
}

}  // namespace tavirol
