/*
 * Draws a flat list of day codes as a grid in which the index alone decides a cell's place. A
 * setter that sees a real change stores it, signals it and asks for a repaint; paint() then works
 * from the stored values only.
 */
#include "features/streak_calendar/streak_recent_painter.h"

#include <QPainter>

namespace tavirol {

StreakRecentPainter::StreakRecentPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void StreakRecentPainter::setEntries(const QVariantList& entries) {
    if (entries == entries_) return;
    entries_ = entries;
    emit entriesChanged();
    update();
}

void StreakRecentPainter::setCellWidth(double width) {
    if (qFuzzyCompare(width, cellWidth_)) return;
    cellWidth_ = width;
    emit cellWidthChanged();
    update();
}

QColor StreakRecentPainter::colorOf(int entry) {
    switch (entry) {
    case 1: return QColor::fromRgba(0xFFFFD7A6);
    case 2: return QColor::fromRgba(0xFFFFB25E);
    case 3: return QColor::fromRgba(0xFFFF8A2A);
    case 4: return QColor::fromRgba(0xFFA9DDF6);
    default: return QColor::fromRgba(0xFFF1ECD6);
    }
}

void StreakRecentPainter::paint(QPainter* painter) {
    painter->setPen(Qt::NoPen);
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const int entry = entries_[i].toInt();
        if (entry < 0) continue;
        // Integer division gives the week and the remainder the weekday: with a width of 10, entry
        // 16 is column 2, row 2, at x = 2 * 12 = 24 and y = 2 * 13 = 26.
        const QRectF cell((i / 7) * (cellWidth_ + kGap), (i % 7) * kRowStep, cellWidth_, kCellHeight);
        painter->setBrush(colorOf(entry));
        painter->drawRoundedRect(cell, 2, 2);
    }
}

}  // namespace tavirol
