#pragma once
// An environment for screen tests whose pages build API clients at creation: every address
// points at a closed loopback port, so nothing is reached unless a test serves it.
#include "services/dotenv/dotenv_service.h"

namespace tavirol::test {

inline void loadClosedLoopbackEnvironment() {
    dotenvServicePod().loadFromText(QStringLiteral("PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=http://127.0.0.1:1\nAPI_ANON_KEY=k\n"
                                                   "TAVIROL_API_URL=http://127.0.0.1:1\n"));
}

}  // namespace tavirol::test
