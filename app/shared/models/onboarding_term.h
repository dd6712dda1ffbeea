#pragma once
// One term offered by the placement test of onboarding.
#include "shared/models/term_proficiency.h"

#include <QString>

namespace tavirol {

struct OnboardingTerm {
    TermProficiency proficiency = TermProficiency::unknown;
    QString text;         // in the language learned
    QString translation;  // or empty
    QString example;      // in the language learned, or empty

    bool operator==(const OnboardingTerm&) const = default;
};

}  // namespace tavirol
