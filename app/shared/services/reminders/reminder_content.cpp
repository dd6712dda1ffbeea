/*
 * Turns a planned reminder into a title, a body and a picture. Words from a lesson and from the
 * toughest terms are collected first; the texts then choose translation keys by kind, variant,
 * streak or days away, with plain wording where no word is at hand. Translation is a separate last
 * step. Pictures are drawn from a mascot on a coloured square, kept as PNG files named by version,
 * and copied out under a fresh name. Failures while making these files are logged and give an
 * empty result.
 */
#include "shared/services/reminders/reminder_content.h"

#include "base/time/clock.h"
#include "platform/host_assets.h"
#include "services/file_system/file_system_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/learning_stats_calculations.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <set>

namespace tavirol {

// ---- words ----

std::optional<QString> ReminderWords::on(const std::vector<QString>& list, std::int64_t index) {
    if (list.empty()) return std::nullopt;
    const auto n = static_cast<std::int64_t>(list.size());
    // The double modulo brings negative indexes into range too. With 3 words, index 7 gives place
    // 1, and index -1 gives -1, then 2, the last word. An empty list would divide by zero, hence
    // the check above.
    return list[static_cast<std::size_t>(((index % n) + n) % n)];
}

std::optional<QString> ReminderWords::anyOn(std::int64_t index) const {
    // on() finds a word for any index in a non-empty list, so tough words are used just when there
    // are no recent ones.
    if (auto w = recentOn(index)) return w;
    return toughOn(index);
}

std::optional<QString> ReminderWords::shownText(const QString& text) {
    QString t = text.trimmed();
    // Too long a word is dropped, not cut. The length is that of the trimmed text in UTF-16 units,
    // so an emoji may count as two.
    if (t.isEmpty() || t.size() > kMaxLength) return std::nullopt;
    return t;
}

// Keeps the answered lesson with the latest start in one pass, so the list need not be sorted. On
// equal starts the earlier entry stays.
std::optional<FlashcardsSession> ReminderWords::lastLesson(const std::vector<FlashcardsSession>& lessons) {
    const FlashcardsSession* best = nullptr;
    for (const auto& l : lessons)
        if (LearningStatsCalculations::isAnswered(l) && (!best || l.sessionStartedAt > best->sessionStartedAt)) best = &l;
    if (!best) return std::nullopt;
    return *best;
}

// Missed terms come first, so the cap cuts them last; the rest follow in the order of wordStats.
// Missed 5 and 8 with entries 3, 5, 8, 9 give 5, 8, 3, 9.
std::vector<std::int64_t> ReminderWords::idsOf(const FlashcardsSession& lesson) {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> seen;
    const auto take = [&](const std::vector<WordFlashcardsSessionStats>& entries) {
        for (const auto& e : entries) {
            if (ids.size() >= kMaxIds) return;
            if (e.wordIsarId && seen.insert(*e.wordIsarId).second) ids.push_back(*e.wordIsarId);
        }
    };
    take(FlashcardsSessionX::uniqueMissedTerms(lesson));
    take(lesson.wordStats);
    return ids;
}

ReminderWords ReminderWords::of(const std::vector<WordIsar>& deck, const std::vector<std::int64_t>& ids,
                                const std::vector<WordIsar>& terms) {
    ReminderWords out;
    for (const auto id : ids) {
        // Counts accepted texts, not ids tried: an id without a term, or with an unusable text,
        // takes no place.
        if (out.recent.size() >= kMaxRecent) break;
        const auto it = std::find_if(terms.begin(), terms.end(), [&](const WordIsar& w) { return w.id == id; });
        if (it == terms.end()) continue;
        if (auto text = shownText(WordIsarX::displayText(*it))) out.recent.push_back(*text);
    }
    for (const auto& tough : LearningStatsCalculations::toughestWords(deck))
        if (auto text = shownText(WordIsarX::displayText(tough.word))) out.tough.push_back(*text);
    return out;
}

std::vector<WordIsar> ReminderWords::toughCandidates(const std::vector<std::shared_ptr<WordIsar>>& deck) {
    std::vector<WordIsar> out;
    // Null entries are skipped. A term passes with no '9' and at least two '0' in its repetitions:
    // "010" passes, "0" and "0093" do not.
    for (const auto& term : deck)
        if (term && !term->repetitions.contains(QLatin1Char('9')) && term->repetitions.count(QLatin1Char('0')) >= 2)
            out.push_back(*term);
    return out;
}

// ---- texts ----

namespace {

ReminderText reminderText(const char* key, QStringList args = {}) { return {QString::fromUtf8(key), std::move(args), {}}; }

// A variant that lacks what it needs falls through to v0: variant 3 with a streak of 1, or variant
// 1 without a recent word. Unknown variants end there as well.
std::pair<ReminderText, ReminderText> dailyReminderTexts(const PlannedReminder& r, const ReminderWords& words) {
    const std::int64_t index = ReminderCopy::wordIndex(r);
    if (r.variant == 1)
        if (auto w = words.recentOn(index)) return {reminderText("reminders.daily.v1.title", {*w}), reminderText("reminders.daily.v1.body")};
    if (r.variant == 2) return {reminderText("reminders.daily.v2.title"), reminderText("reminders.daily.v2.body")};
    // A streak of 6 gives the arguments "6" and "7", and 6 is also the count for the plural form.
    if (r.variant == 3 && r.streak >= 2)
        return {ReminderText{QStringLiteral("reminders.daily.v3.title"),
                             {QString::number(r.streak), QString::number(r.streak + 1)},
                             r.streak},
                reminderText("reminders.daily.v3.body")};
    if (r.variant == 4)
        if (auto w = words.toughOn(index)) return {reminderText("reminders.daily.v4.title", {*w}), reminderText("reminders.daily.v4.body")};
    return {reminderText("reminders.daily.v0.title"), reminderText("reminders.daily.v0.body")};
}

// The bounds are tested in rising order and must stay so: 2 days or less, 3, 4 to 5, then 6 and
// more. A word goes into the title on day 3 and into the body of the last stage; each has a plain
// text for when there is none.
std::pair<ReminderText, ReminderText> comebackReminderTexts(const PlannedReminder& r, const ReminderWords& words) {
    const auto word = words.anyOn(ReminderCopy::wordIndex(r));
    if (r.daysAway <= 2) return {reminderText("reminders.comeback.day2.title"), reminderText("reminders.comeback.day2.body")};
    if (r.daysAway == 3)
        return {word ? reminderText("reminders.comeback.day3.word_title", {*word}) : reminderText("reminders.comeback.day3.title"),
                reminderText("reminders.comeback.day3.body")};
    if (r.daysAway <= 5) return {reminderText("reminders.comeback.day5.title"), reminderText("reminders.comeback.day5.body")};
    return {reminderText("reminders.comeback.day7.title"),
            word ? reminderText("reminders.comeback.day7.word_body", {*word}) : reminderText("reminders.comeback.day7.body")};
}

QString translatedReminderText(const ReminderText& t) {
    const auto& i18n = i18nServicePod();
    if (t.pluralCount) return i18n.translatePlural(t.key, static_cast<double>(*t.pluralCount), t.args);
    return i18n.translate(t.key, t.args);
}

}  // namespace

std::pair<ReminderText, ReminderText> ReminderCopy::textsOf(const PlannedReminder& r, const ReminderWords& words) {
    switch (r.kind) {
        case ReminderKind::daily: return dailyReminderTexts(r, words);
        case ReminderKind::freezeKept: return {reminderText("reminders.freeze.title"), reminderText("reminders.freeze.body")};
        case ReminderKind::streakAlert:
            // An odd variant takes v1, an even one v0. Comparing with 0 rather than 1 also covers
            // negative odd values, where % gives -1.
            return {ReminderText{QStringLiteral("reminders.streak_alert.title"), {QString::number(r.streak)}, r.streak},
                    reminderText(r.variant % 2 != 0 ? "reminders.streak_alert.v1.body" : "reminders.streak_alert.v0.body")};
        case ReminderKind::lastCall: return {reminderText("reminders.last_call.title"), reminderText("reminders.last_call.body")};
        case ReminderKind::comeback: return comebackReminderTexts(r, words);
        case ReminderKind::comebackFinal:
            return {reminderText("reminders.comeback.final.title"), reminderText("reminders.comeback.final.body")};
    }
    // Reached for a value outside the enum. The switch has no default label, so compilers can warn
    // when a new kind is not handled.
    return {reminderText("reminders.daily.v0.title"), reminderText("reminders.daily.v0.body")};
}

ReminderTexts ReminderCopy::of(const PlannedReminder& r, const ReminderWords& words) {
    const auto [title, body] = textsOf(r, words);
    return {translatedReminderText(title), translatedReminderText(body)};
}

// ---- pictures ----

QString reminderPictureName(ReminderPicture p) {
    // The name goes into the file name in fileFor, so no two pictures may share one: the second
    // would be given the first one's file.
    switch (p) {
        case ReminderPicture::waiting: return QStringLiteral("waiting");
        case ReminderPicture::freeze: return QStringLiteral("freeze");
        case ReminderPicture::worried: return QStringLiteral("worried");
        case ReminderPicture::happy: return QStringLiteral("happy");
        case ReminderPicture::sad: return QStringLiteral("sad");
        case ReminderPicture::asleep: return QStringLiteral("asleep");
    }
    return {};
}

// An empty folder stands for the app's own, looked up at each use by pictureFolder and
// attachmentFolder.
ReminderPictures::ReminderPictures(QString supportFolder, QString tempFolder)
    : support_(std::move(supportFolder)), temp_(std::move(tempFolder)) {}

ReminderPicture ReminderPictures::of(const PlannedReminder& r) {
    switch (r.kind) {
        case ReminderKind::daily: return ReminderPicture::waiting;
        case ReminderKind::freezeKept: return ReminderPicture::freeze;
        case ReminderKind::streakAlert:
        case ReminderKind::lastCall: return ReminderPicture::worried;
        // Happy up to 3 days away, sad from 4 on.
        case ReminderKind::comeback: return r.daysAway <= 3 ? ReminderPicture::happy : ReminderPicture::sad;
        case ReminderKind::comebackFinal: return ReminderPicture::asleep;
    }
    return ReminderPicture::waiting;
}

QString ReminderPictures::assetOf(ReminderPicture p) {
    switch (p) {
        case ReminderPicture::waiting: return QStringLiteral("assets/images/mascot_reminder_waiting.webp");
        case ReminderPicture::freeze: return QStringLiteral("assets/images/mascot_freeze.webp");
        case ReminderPicture::worried: return QStringLiteral("assets/images/mascot_reminder_worried.webp");
        case ReminderPicture::happy: return QStringLiteral("assets/images/mascot_reminder_happy.webp");
        case ReminderPicture::sad: return QStringLiteral("assets/images/mascot_reminder_sad.webp");
        case ReminderPicture::asleep: return QStringLiteral("assets/images/mascot_sleepy.webp");
    }
    return {};
}

// A change of colour, asset or placement needs a new kVersion as well, because fileFor returns a
// file that already exists without drawing again.
QColor ReminderPictures::backgroundOf(ReminderPicture p) {
    switch (p) {
        case ReminderPicture::waiting: return QColor(0xFF, 0xE8, 0xB8);
        case ReminderPicture::freeze: return QColor(0xD6, 0xEE, 0xFF);
        case ReminderPicture::worried: return QColor(0xFF, 0xD4, 0xC2);
        case ReminderPicture::happy: return QColor(0xD9, 0xF5, 0xD0);
        case ReminderPicture::sad: return QColor(0xE4, 0xE0, 0xF5);
        case ReminderPicture::asleep: return QColor(0xDD, 0xE3, 0xF0);
    }
    return Qt::white;
}

bool ReminderPictures::onBottomEdge(ReminderPicture p) {
    return p == ReminderPicture::waiting || p == ReminderPicture::worried || p == ReminderPicture::sad;
}

QString ReminderPictures::pictureFolder() const {
    const QString base = support_.isEmpty() ? fileSystemServicePod().appSupportDirectory() : support_;
    return base + QStringLiteral("/reminder_pictures");
}

QString ReminderPictures::attachmentFolder() const {
    const QString base = temp_.isEmpty() ? fileSystemServicePod().appTemporaryDirectory() : temp_;
    return base + QStringLiteral("/reminder_attachments");
}

QByteArray ReminderPictures::pngOf(ReminderPicture p) {
    // Asset keys name the assets folder itself ("assets/images/..."); the host's folder is it.
    const QString key = assetOf(p);
    // Cuts the 7 characters of "assets/", so "assets/images/mascot_freeze.webp" becomes
    // "images/mascot_freeze.webp".
    const QString path = hostAssetsPod().path(key.startsWith(QLatin1String("assets/")) ? key.mid(7) : key);
    QImageReader reader(path);
    // The decoded mascot goes once it is drawn, before the picture is encoded.
    QImage mascot = reader.read();
    // Also keeps a null image, whose width and height are 0, away from the divisions below.
    if (mascot.isNull()) throw std::runtime_error(("Cannot read " + path + ": " + reader.errorString()).toStdString());
    QImage canvas(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(backgroundOf(p));
    {
        // The enclosing block ends the painter before the canvas is encoded, so that drawing is
        // complete when save reads the image.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        const double bottom = onBottomEdge(p) ? 0 : kMargin;
        // The smaller ratio fits both directions and keeps the shape. If kSide were 600 and
        // kMargin 40, a 260 by 400 mascot on the bottom edge would get min(520 / 260, 560 / 400) =
        // 1.4, so 364 by 560, drawn at x 118 and y 40.
        const double scale = std::min((kSide - 2.0 * kMargin) / mascot.width(), (kSide - kMargin - bottom) / mascot.height());
        const double w = mascot.width() * scale;
        const double h = mascot.height() * scale;
        painter.drawImage(QRectF((kSide - w) / 2, kSide - bottom - h, w, h), mascot);
    }
    mascot = QImage();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!canvas.save(&out, "PNG")) throw std::runtime_error("Cannot encode the reminder picture");
    return png;
}

QCoro::Task<std::optional<QString>> ReminderPictures::fileFor(PlannedReminder r) {
    const ReminderPicture picture = of(r);
    try {
        const QString folder = pictureFolder();
        // With kVersion 2 the sad picture is "v2_sad.png". The underscore keeps the prefix "v2_"
        // from matching files of version 20.
        const QString prefix = QStringLiteral("v%1_").arg(kVersion);
        const QString path = folder + QLatin1Char('/') + prefix + reminderPictureName(picture) + QStringLiteral(".png");
        if (QFileInfo::exists(path)) co_return path;
        const QByteArray png = pngOf(picture);
        if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot make " + folder.toStdString());
        QFile file(path);
        // A short write counts as a failure, and flush brings out errors that buffering would hold
        // back until the file is closed.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush())
            throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
        file.close();
        // Clears other versions once the new file is written. Pictures of this version share the
        // prefix and stay. A file that cannot be removed is left without an error.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden))
            if (!name.startsWith(prefix)) QFile::remove(folder + QLatin1Char('/') + name);
        co_return path;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Making the ") + reminderPictureName(picture) + QStringLiteral(" picture failed"),
                   LogError(e));
    }
    co_return std::nullopt;
}

// Hands out a copy, so that the stored picture stays in place whatever the receiver does with its
// file.
QCoro::Task<std::optional<QString>> ReminderPictures::attachmentCopy(QString pictureFile, std::int64_t id) {
    try {
        const QString folder = attachmentFolder();
        const QString target = folder + QStringLiteral("/%1_%2.png").arg(id).arg(clockPod().now().micros);
        if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot make " + folder.toStdString());
        QString unique = target;
        // QFile::copy does not overwrite, so a free name is needed. chopped(4) drops ".png": if
        // "7_1000.png" is taken, "7_1000-1.png" is tried, then "7_1000-2.png".
        for (int n = 1; QFileInfo::exists(unique); ++n) unique = target.chopped(4) + QStringLiteral("-%1.png").arg(n);
        if (!QFile::copy(pictureFile, unique)) throw std::runtime_error("Cannot copy " + pictureFile.toStdString());
        co_return unique;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Copying a reminder picture failed"), LogError(e));
    }
    co_return std::nullopt;
}

// Deletes the whole folder, whichever reminders the copies were made for, so call it when none is
// needed. A folder that is not there is no error, and attachmentCopy makes it again.
QCoro::Task<void> ReminderPictures::clearAttachmentCopies() {
    try {
        const QString folder = attachmentFolder();
        if (QFileInfo(folder).isDir() && !QDir(folder).removeRecursively())
            throw std::runtime_error("Cannot delete " + folder.toStdString());
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Clearing reminder pictures failed"), LogError(e));
    }
    // The one coroutine keyword in this body: without it the function would not be a coroutine and
    // would have no task to return.
    co_return;
}

}  // namespace tavirol
