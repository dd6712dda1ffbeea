#include "core/navigation/shared_element_registry.h"

#include "base/di/pod.h"
#include "platform/reduced_motion.h"
#include "shared/components/kit.h"
#include "shared/helpers/guarded.h"

#include <QTimer>
#include <algorithm>

namespace tavirol {

namespace {

const DevLogger& sharedElementLog() {
    static const DevLogger log(QStringLiteral("shared_element"));
    return log;
}

// Whether the platform asks for reduced motion; an unwired source counts as "no", and so
// does a request that cannot be read (logged).
bool motionReduced() {
    return guarded(sharedElementLog(), QStringLiteral("Reading the reduced-motion request"), [] {
        try {
            return reducedMotionPod().reduced();
        } catch (const ServiceNotWiredError&) {
            return false;
        }
    }, false);
}

// Whether `a` is drawn under `b`: compared where their branches part, by z and then by
// the order of the children (neither is inside the other).
bool drawnUnder(QQuickItem* a, QQuickItem* b) {
    std::vector<QQuickItem*> pathA;
    for (QQuickItem* i = a; i; i = i->parentItem()) pathA.push_back(i);
    QQuickItem* childB = b;
    for (QQuickItem* i = b->parentItem(); i; childB = i, i = i->parentItem()) {
        const auto at = std::find(pathA.begin(), pathA.end(), i);
        if (at == pathA.end()) continue;
        if (at == pathA.begin()) return false;  // b is inside a
        QQuickItem* childA = *(at - 1);
        if (childA->z() != childB->z()) return childA->z() < childB->z();
        const auto children = i->childItems();
        return children.indexOf(childA) < children.indexOf(childB);
    }
    return false;
}

}  // namespace

QString SharedElementRegistry::onboardingAppBar() const { return toString(HeroTag::onboardingAppBar); }
QString SharedElementRegistry::pageBottomActionsTransition() const {
    return toString(HeroTag::pageBottomActionsTransition);
}
QString SharedElementRegistry::streakGraphCalendarTransition() const {
    return toString(HeroTag::streakGraphCalendarTransition);
}

QString SharedElementRegistry::tagOf(const QQuickItem* element) {
    return element ? element->property("tag").toString() : QString();
}

void SharedElementRegistry::add(QQuickItem* element) {
    if (!element) return;
    const bool known = std::any_of(elements_.begin(), elements_.end(), [element](const auto& e) { return e == element; });
    if (known) return;
    elements_.emplace_back(element);
    QTimer::singleShot(0, this, [this, e = QPointer<QQuickItem>(element)] {
        if (e) pairLateArrival(e);
    });
}

void SharedElementRegistry::pairLateArrival(QQuickItem* element) {
    std::erase_if(entering_, [](const Entering& p) { return p.page.isNull() || p.since.elapsed() >= p.durationMs; });
    for (const Entering& p : entering_) {
        if (!p.page->isAncestorOf(element)) continue;
        // the first pairing of the page has not run yet: it takes this element along
        if (!p.since.isValid()) return;
        const int left = p.durationMs - static_cast<int>(p.since.elapsed());
        if (left > 0) pairElement(element, p.page, left, Direction::in);
        return;
    }
}

void SharedElementRegistry::remove(QQuickItem* element) {
    endFlightsOf(element);
    std::erase_if(elements_, [element](const auto& e) { return e.isNull() || e == element; });
}

void SharedElementRegistry::pageEntered(QQuickItem* page, int durationMs) {
    if (!page) return;
    const int ms = durationMs > 0 ? durationMs : kDefaultDurationMs;
    entering_.push_back(Entering{page, QElapsedTimer(), ms});
    QTimer::singleShot(0, this, [this, p = QPointer<QQuickItem>(page), ms] {
        if (!p) return;
        for (Entering& e : entering_) {
            if (e.page == p && !e.since.isValid()) e.since.start();
        }
        pair(p, ms, Direction::in);
    });
}

void SharedElementRegistry::pageLeaving(QQuickItem* page, int durationMs) {
    if (page) pair(page, durationMs, Direction::out);
}

QQuickItem* SharedElementRegistry::partnerOf(QQuickItem* element, const QString& tag, QQuickItem* page) const {
    // the latest element of the tag that is drawn now, on a page under this one
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        QQuickItem* other = *it;
        if (!other || other == element || page->isAncestorOf(other)) continue;
        if (other->window() != element->window() || !other->isVisible()) continue;
        if (!drawnUnder(other, page)) continue;
        if (tagOf(other) == tag) return other;
    }
    return nullptr;
}

void SharedElementRegistry::pair(QQuickItem* page, int durationMs, Direction direction) {
    const int ms = durationMs > 0 ? durationMs : kDefaultDurationMs;
    // a copy of the list: starting a flight may end others and change the elements
    const auto elements = elements_;
    for (const auto& e : elements) {
        QQuickItem* element = e;
        if (element && page->isAncestorOf(element)) pairElement(element, page, ms, direction);
    }
}

void SharedElementRegistry::pairElement(QQuickItem* element, QQuickItem* page, int durationMs, Direction direction) {
    if (motionReduced()) return;
    const QString tag = tagOf(element);
    if (tag.isEmpty()) return;
    // on the way in, an element that an earlier move already placed stays where it is
    if (direction == Direction::in && isFlying(element)) return;
    QQuickItem* partner = partnerOf(element, tag, page);
    if (!partner || (direction == Direction::in && isFlying(partner))) return;
    endFlightsOf(element);
    endFlightsOf(partner);
    Flight f{++lastFlightId_, direction == Direction::in ? partner : element,
             direction == Direction::in ? element : partner};
    flights_.push_back(f);
    // the copy is always the element of the page on top, as it looks there
    emit flightStarted(f.id, f.from, f.to, element, durationMs);
}

void SharedElementRegistry::land(int flightId) {
    const auto it = std::find_if(flights_.begin(), flights_.end(), [flightId](const Flight& f) { return f.id == flightId; });
    if (it == flights_.end()) return;
    flights_.erase(it);
    emit flightEnded(flightId);
}

bool SharedElementRegistry::isFlying(QQuickItem* element) const {
    return element && std::any_of(flights_.begin(), flights_.end(),
                                  [element](const Flight& f) { return f.from == element || f.to == element; });
}

void SharedElementRegistry::endFlightsOf(QQuickItem* element) {
    std::vector<int> ids;
    for (const Flight& f : flights_) {
        if (f.from == element || f.to == element || f.from.isNull() || f.to.isNull()) ids.push_back(f.id);
    }
    for (int id : ids) land(id);
}

}  // namespace tavirol
