#pragma once
// The spatial index of the universe map's words.
//
// Each entity stands for the square of side 10 centred on it. A node keeps up to 4 objects;
// the fifth splits it (below level 10) into four children: 0 top right, 1 top left,
// 2 bottom left, 3 bottom right. An object whose square touches or crosses a middle line
// stays in the node above, so a query looks at a bounded number of objects.
#include <QRectF>

#include <array>
#include <memory>
#include <vector>

namespace tavirol {

template <class T>
class Quadtree {
public:
    static constexpr int kMaxObjects = 4;
    static constexpr int kMaxLevels = 10;
    static constexpr double kEntityHalfSide = 5;

    Quadtree(int level, QRectF bounds) : level_(level), bounds_(bounds) {}

    int level() const { return level_; }
    const QRectF& bounds() const { return bounds_; }
    const std::vector<T>& objects() const { return objects_; }
    bool hasChildren() const { return nodes_[0] != nullptr; }
    const Quadtree* node(int i) const { return nodes_[static_cast<std::size_t>(i)].get(); }

    static QRectF objectBounds(const T& e) {
        return QRectF(QPointF(e.x - kEntityHalfSide, e.y - kEntityHalfSide),
                      QPointF(e.x + kEntityHalfSide, e.y + kEntityHalfSide));
    }

    // The quadrant that holds the rectangle wholly (strictly off both middle lines), or −1.
    int getIndex(const QRectF& r) const {
        const double midX = bounds_.left() + bounds_.width() / 2;
        const double midY = bounds_.top() + bounds_.height() / 2;
        const bool top = r.bottom() < midY;
        const bool bottom = r.top() > midY;
        const bool left = r.right() < midX;
        const bool right = r.left() > midX;
        if (top && right) return 0;
        if (top && left) return 1;
        if (bottom && left) return 2;
        if (bottom && right) return 3;
        return -1;
    }

    void split() {
        const double midX = bounds_.left() + bounds_.width() / 2;
        const double midY = bounds_.top() + bounds_.height() / 2;
        const int next = level_ + 1;
        nodes_[0] = std::make_unique<Quadtree>(next, QRectF(QPointF(midX, bounds_.top()), QPointF(bounds_.right(), midY)));
        nodes_[1] = std::make_unique<Quadtree>(next, QRectF(QPointF(bounds_.left(), bounds_.top()), QPointF(midX, midY)));
        nodes_[2] = std::make_unique<Quadtree>(next, QRectF(QPointF(bounds_.left(), midY), QPointF(midX, bounds_.bottom())));
        nodes_[3] = std::make_unique<Quadtree>(next, QRectF(QPointF(midX, midY), QPointF(bounds_.right(), bounds_.bottom())));
    }

    void insert(const T& e) {
        if (hasChildren()) {
            const int index = getIndex(objectBounds(e));
            if (index != -1) {
                nodes_[static_cast<std::size_t>(index)]->insert(e);
                return;
            }
        }
        objects_.push_back(e);
        if (static_cast<int>(objects_.size()) > kMaxObjects && level_ < kMaxLevels) {
            if (!hasChildren()) split();
            std::size_t i = 0;
            while (i < objects_.size()) {
                const int index = getIndex(objectBounds(objects_[i]));
                if (index != -1) {
                    T moved = objects_[i];
                    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
                    nodes_[static_cast<std::size_t>(index)]->insert(moved);
                } else {
                    ++i;
                }
            }
        }
    }

    // Appends the objects whose squares share some interior with `r` and returns `out`.
    std::vector<T>& retrieve(std::vector<T>& out, const QRectF& r) const {
        if (hasChildren()) {
            const int index = getIndex(r);
            if (index != -1) {
                nodes_[static_cast<std::size_t>(index)]->retrieve(out, r);
            } else {
                for (const auto& n : nodes_) n->retrieve(out, r);
            }
        }
        for (const T& e : objects_) {
            const QRectF b = objectBounds(e);
            const bool apart = b.right() <= r.left() || b.left() >= r.right() || b.bottom() <= r.top() ||
                               b.top() >= r.bottom();
            if (!apart) out.push_back(e);
        }
        return out;
    }

private:
    int level_;
    QRectF bounds_;
    std::vector<T> objects_;
    std::array<std::unique_ptr<Quadtree>, 4> nodes_;
};

}  // namespace tavirol
