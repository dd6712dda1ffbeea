/*
 * Keeps a user's settings in step with the backend through stored rows that remember the last
 * value seen, when it changed and whether it still has to be sent. The live values belong to
 * owners, reached through the read and write functions of the definitions. Each operation first
 * takes a turn, so that two never work on the rows at once, and then lets noticeChanges compare
 * the owners' values with the rows. push sends the pending rows, and both its answers and
 * downloaded settings go through take, which settles the local value against the backend's. Values
 * are compared as canonical text, so key order does not count as a change.
 */
#include "shared/services/words_sync/settings_sync.h"

#include "base/time/clock.h"
#include "shared/services/words_sync/sync_failures.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace tavirol {

// ---- Repository ---------------------------------------------------------------------------

QCoro::Task<std::vector<SyncedSetting>> SettingsSyncRepository::settings(QString userId) const {
    // The order by id is the order in which rows are added to Rows; push passes over a row that
    // `byName` does not point to as an older duplicate.
    auto db = co_await database();
    co_return db->collection<SyncedSetting>().filter(SyncedSettingQuery::userIdEqualTo(userId)).sortBy("id").findAll();
}

QCoro::Task<void> SettingsSyncRepository::saveStates(std::vector<SyncedSetting> rows) const {
    if (rows.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] { db->collection<SyncedSetting>().putAll(rows); });
}

// ---- Canonical text -----------------------------------------------------------------------

namespace {

// Recursive. Keys are sorted as QString, by UTF-16 code units, which differs from the byte order
// of UTF-8 for characters outside the basic plane. {"b":1,"a":2.0} becomes {"a":2.0,"b":1},
// without spaces.
void writeCanonical(const Json& value, std::string& out) {
    if (value.is_object()) {
        std::vector<std::pair<QString, const Json*>> items;
        for (auto it = value.begin(); it != value.end(); ++it)
            items.emplace_back(QString::fromStdString(it.key()), &it.value());
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        bool first = true;
        for (const auto& [key, item] : items) {
            if (!first) out += ',';
            first = false;
            // Dumped as a JSON string so that quotes and control characters in a key are escaped.
            out += Json(key.toStdString()).dump();
            out += ':';
            writeCanonical(*item, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            writeCanonical(item, out);
        }
        out += ']';
    } else if (value.is_number_float()) {
        // The library writes NaN and infinity as null, and that word must not become "null.0".
        std::string text = value.dump();
        // A real keeps its kind: always a decimal point (or an exponent).
        if (text.find_first_of(".eE") == std::string::npos && text != "null") text += ".0";
        out += text;
    } else {
        // With the default handler, dump throws on text that is not valid UTF-8; `replace` puts a
        // replacement character there instead.
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// Missing and unreadable text both give nullopt. The text "null" is readable and gives a JSON
// null, so callers can tell the two apart.
std::optional<Json> parsed(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    try {
        return std::optional<Json>(std::in_place, Json::parse(text->toStdString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The text elements of both arrays, once each, sorted by UTF-16 code units.
Json unionOf(const Json& a, const Json& b) {
    // A side that is no array and elements that are no text drop out: ["b","a"] and ["a",3] give
    // ["a","b"].
    std::vector<QString> texts;
    for (const Json* side : {&a, &b})
        if (side->is_array())
            for (const auto& item : *side)
                if (item.is_string()) texts.push_back(QString::fromStdString(item.get<std::string>()));
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    Json out = Json::array();
    for (const auto& t : texts) out.push_back(t.toStdString());
    return out;
}

// Tells whether the backend already has each text held here: ["a","b"] against ["a"] is false,
// ["a"] against ["a","b"] is true. Elements that are no text are passed over, and a value that is
// no array has nothing to miss.
bool allTextsIn(const Json& value, const Json& remote) {
    if (!value.is_array()) return true;
    for (const auto& item : value) {
        if (!item.is_string()) continue;
        const bool found = remote.is_array() && std::find(remote.begin(), remote.end(), item) != remote.end();
        if (!found) return false;
    }
    return true;
}

// The keys changed here since the value last agreed with the backend, with their times.
using KeyTimes = std::map<QString, Instant>;

// Reads the stored form, an object of key to microseconds. Unreadable text gives an empty map and
// an entry that is no integer is left out, so damaged data costs times but does not throw.
KeyTimes keyTimesOf(const std::optional<QString>& text) {
    KeyTimes out;
    const auto json = parsed(text);
    if (!json || !json->is_object()) return out;
    for (auto it = json->begin(); it != json->end(); ++it)
        if (it.value().is_number_integer())
            out[QString::fromStdString(it.key())] = Instant::fromMicros(it.value().get<std::int64_t>());
    return out;
}

// An empty map becomes no text at all, which clears the row's field rather than storing "{}".
std::optional<QString> keyTimesText(const KeyTimes& times) {
    if (times.empty()) return std::nullopt;
    Json out = Json::object();
    for (const auto& [key, t] : times) out[key.toStdString()] = t.micros;
    return QString::fromStdString(out.dump());
}

// The keys whose values differ between two values; every key when either is no object.
std::set<QString> keysChanged(const Json& before, const Json& after) {
    std::set<std::string> keys;
    for (const Json* side : {&before, &after})
        if (side->is_object())
            for (auto it = side->begin(); it != side->end(); ++it) keys.insert(it.key());
    std::set<QString> out;
    // {"a":1,"b":2} against {"a":1,"c":3} gives b and c: a removed key counts as changed just like
    // an added one. Values are compared as canonical text, so 1 and 1.0 differ here although the
    // JSON library calls them equal.
    for (const auto& k : keys) {
        const auto valueAt = [&k](const Json& v) -> const Json* {
            if (!v.is_object()) return nullptr;
            const auto it = v.find(k);
            return it == v.end() ? nullptr : &*it;
        };
        const Json* a = valueAt(before);
        const Json* b = valueAt(after);
        const bool same = before.is_object() && after.is_object() && (a && b ? SettingsSync::canonical(*a) ==
                                                                                   SettingsSync::canonical(*b)
                                                                             : !a && !b);
        if (!same) out.insert(QString::fromStdString(k));
    }
    return out;
}

// A local value of a setting kept key by key replaces the row's value at `stamp`: the value
// agreed so far becomes the base (when nothing waited to be sent), and each changed key
// takes the time. An older row still waiting without a base is sent whole.
void noteKeyChanges(SyncedSetting& row, const QString& text, Instant stamp) {
    // Starting from a settled row holding {"a":1}, the text {"a":2} at time 100 makes {"a":1} the
    // base and notes a at 100. A further change to b at 200 finds the row pending, keeps that base
    // and adds b at 200. Renewing the base while pending would lose what the backend last agreed
    // to.
    if (!row.pending.value_or(false)) {
        row.baseValue = row.value;
        row.keyChangedAt.reset();
    }
    if (!row.baseValue) return;
    KeyTimes times = keyTimesOf(row.keyChangedAt);
    const auto before = parsed(row.value);
    const auto after = parsed(text);
    // Missing or unreadable text becomes a JSON null, which is no object, so each key of the other
    // side is stamped.
    for (const auto& key : keysChanged(before.value_or(Json()), after.value_or(Json()))) times[key] = stamp;
    row.keyChangedAt = keyTimesText(times);
}

}  // namespace

// Rows store this text and are compared with it later. A change of format would make stored values
// look changed locally.
QString SettingsSync::canonical(const Json& value) {
    std::string out;
    writeCanonical(value, out);
    return QString::fromStdString(out);
}

// Serves wherever a row, a key or a first sync has no time of its own, so that comparisons still
// have a value to work with.
Instant SettingsSync::firstSyncTime() { return Instant::fromMillis(946'771'200'000); }

// ---- Sync ---------------------------------------------------------------------------------

SettingsSync::SettingsSync(std::shared_ptr<UserTermsApi> api, LastAnsweredAt lastAnsweredAt,
                           std::vector<SyncedSettingDefinition> definitions)
    : api_(std::move(api)), lastAnsweredAt_(std::move(lastAnsweredAt)), definitions_(std::move(definitions)) {}

// Null for a name without a definition; callers pass over such rows, the first-sync marker among
// them unless a definition carries its name.
const SyncedSettingDefinition* SettingsSync::definition(const QString& name) const {
    for (const auto& d : definitions_)
        if (d.name == name) return &d;
    return nullptr;
}

// Held while one operation works on the rows; the next waiting one goes on after it.
class SettingsSync::Turn {
public:
    // Does not set `busy_` itself: takeTurn does that just before creating the object. The
    // SettingsSync must outlive it, as the destructor writes to it.
    explicit Turn(SettingsSync* sync) : sync_(sync) {}
    ~Turn() {
        // The flag is cleared before the waiters are told. `idle_` gets a fresh run, so whoever
        // waits next does not wait on the one now ending. The finish is queued on the event loop,
        // so waiters do not resume inside this destructor, and the lambda keeps the old run alive
        // until then.
        sync_->busy_ = false;
        auto ended = std::exchange(sync_->idle_, std::make_shared<SharedRun>());
        QMetaObject::invokeMethod(ended.get(), [ended] { ended->finish(nullptr); }, Qt::QueuedConnection);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    SettingsSync* sync_;
};

QCoro::Task<std::shared_ptr<SettingsSync::Turn>> SettingsSync::takeTurn() {
    // A loop, because several waiters can wake from the same run: the first takes the turn and the
    // others find `busy_` set and wait on the new run. The local pointer keeps the run alive after
    // `idle_` is replaced. Nothing may suspend between the last check and setting `busy_`.
    while (busy_) {
        const std::shared_ptr<SharedRun> idle = idle_;
        QCoro::Task<void> waiting = idle->settle();
        co_await std::move(waiting);
    }
    busy_ = true;
    co_return std::make_shared<Turn>(this);
}

void SettingsSync::localChangeSeen() {
    // The earliest report is kept: reports at 10:00 and 10:05 leave 10:00 until noticeChanges uses
    // it up.
    const Instant now = clockPod().now();
    if (!changeSeenAt_ || now < *changeSeenAt_) changeSeenAt_ = now;
}

QCoro::Task<void> SettingsSync::noticeLocalChanges(QString userId) {
    if (definitions_.empty()) co_return;
    QCoro::Task<std::shared_ptr<Turn>> taking = takeTurn();
    // The turn lasts as long as this variable, to the end of the coroutine. push and
    // applyDownloaded call noticeChanges directly, since waiting here for a turn they already hold
    // would never end.
    const std::shared_ptr<Turn> turn = co_await std::move(taking);
    QCoro::Task<Rows> noticing = noticeChanges(userId);
    co_await std::move(noticing);
}

// The caller must hold the turn. Compares each owner's value with its row, marks differences as
// pending, offers waiting values to their owners, saves the touched rows and returns them as
// stored.
QCoro::Task<SettingsSync::Rows> SettingsSync::noticeChanges(QString userId) {
    Rows rows;
    {
        QCoro::Task<std::vector<SyncedSetting>> reading = repo_.settings(userId);
        for (auto& row : co_await std::move(reading)) rows.add(std::move(row));
    }
    std::set<std::size_t> toSave;
    const Instant now = clockPod().now();
    // A change an owner reported is stamped with the time it was reported.
    const std::optional<Instant> seen = std::exchange(changeSeenAt_, std::nullopt);
    const Instant stamp = seen && *seen < now ? *seen : now;
    if (!rows.find(SyncedSetting::kFirstSyncName)) {
        std::optional<Instant> answered;
        if (lastAnsweredAt_) {
            QCoro::Task<std::optional<Instant>> asking = lastAnsweredAt_(userId);
            answered = co_await std::move(asking);
        }
        // The baseline is the last answer time held between firstSyncTime and `now`. It is stored
        // once in the marker row, so a setting first seen in a later run gets the same time.
        Instant baseline = firstSyncTime();
        if (answered && *answered > now) baseline = now;
        else if (answered && *answered > firstSyncTime()) baseline = *answered;
        SyncedSetting marker;
        marker.userId = userId;
        marker.name = SyncedSetting::kFirstSyncName;
        marker.changedAt = baseline;
        marker.pending = false;
        rows.add(std::move(marker));
        toSave.insert(rows.rows.size() - 1);
    }
    const std::optional<Instant> baseline = rows.find(SyncedSetting::kFirstSyncName)->changedAt;
    // Indexes, not pointers, because a later add can move the rows in memory.
    std::vector<std::pair<std::size_t, const SyncedSettingDefinition*>> waiting;
    for (const auto& def : definitions_) {
        QCoro::Task<SyncedSettingValue> reading = def.read(userId);
        const SyncedSettingValue value = co_await std::move(reading);
        // The owner cannot tell its value now, so the row stays as it is, a waiting value
        // included.
        if (!value) continue;
        const QString text = canonical(*value);
        SyncedSetting* row = rows.find(def.name);
        if (!row || !row->value) {
            // New, or a row that so far only held a downloaded value waiting for its owner.
            if (!row) {
                SyncedSetting fresh;
                fresh.userId = userId;
                fresh.name = def.name;
                rows.add(std::move(fresh));
                row = &rows.rows.back();
            }
            row->value = text;
            // A first value equal to the default is not sent and gets no time. One that differs
            // counts as changed at the baseline, not now, so that it does not beat newer values on
            // the backend merely by being noticed late.
            const bool differs = text != canonical(def.defaultValue);
            row->pending = differs;
            row->changedAt = differs ? baseline : std::nullopt;
            if (def.keyed && differs) {
                // The keys that differ from the default changed at the baseline.
                row->baseValue = canonical(def.defaultValue);
                KeyTimes times;
                for (const auto& key : keysChanged(def.defaultValue, *value)) times[key] = baseline.value_or(firstSyncTime());
                row->keyChangedAt = keyTimesText(times);
            }
        } else if (*row->value != text) {
            // Must come before the row takes the new text, as it compares the old value with the
            // new one.
            if (def.keyed) noteKeyChanges(*row, text, stamp);
            row->value = text;
            row->changedAt = stamp;
            row->pending = true;
        } else if (!row->waitingValue) {
            // Nothing changed and nothing waits. An unchanged row with a waiting value goes on, so
            // that the value is offered below.
            continue;
        }
        const std::size_t index = rows.byName.at(def.name);
        toSave.insert(index);
        if (row->waitingValue) waiting.emplace_back(index, &def);
    }
    // Downloaded values whose owner can take them now.
    for (const auto& [index, def] : waiting) {
        SyncedSetting& row = rows.rows[index];
        const auto value = parsed(row.waitingValue);
        UserSetting remote{row.name, value.value_or(Json()), row.waitingChangedAt.value_or(firstSyncTime())};
        // Cleared before take, which puts the value back if the owner turns out to be unreadable
        // after all. Text that cannot be parsed is dropped.
        row.waitingValue.reset();
        row.waitingChangedAt.reset();
        if (!value) continue;
        QCoro::Task<bool> taking = take(userId, def, &row, std::move(remote));
        co_await std::move(taking);
    }
    std::vector<SyncedSetting> changed;
    for (const auto i : toSave) changed.push_back(rows.rows[i]);
    QCoro::Task<void> saving = repo_.saveStates(std::move(changed));
    co_await std::move(saving);
    // Ids of new rows: read back so that later saves update rather than add.
    QCoro::Task<std::vector<SyncedSetting>> rereading = repo_.settings(userId);
    Rows stored;
    for (auto& row : co_await std::move(rereading)) stored.add(std::move(row));
    co_return stored;
}

// Writes a value through its owner and keeps what the owner then holds as the row's value;
// false when the owner cannot be read back.
QCoro::Task<bool> SettingsSync::writtenAndKept(const SyncedSettingDefinition* def, QString userId, Json value,
                                               SyncedSetting* row) {
    // The owner may keep something other than what it was given. Storing what it reads back stops
    // the next noticeChanges from mistaking that difference for a local change.
    QCoro::Task<void> writing = def->write(userId, std::move(value));
    co_await std::move(writing);
    QCoro::Task<SyncedSettingValue> again = def->read(userId);
    const SyncedSettingValue now = co_await std::move(again);
    if (!now) co_return false;
    row->value = canonical(*now);
    co_return true;
}

// Settles one backend value against the owner's in one of three ways: key by key, the later change
// as a whole, or the union of two lists. True asks the caller to save the row; after false the
// callers that go by the result do not save it.
QCoro::Task<bool> SettingsSync::take(QString userId, const SyncedSettingDefinition* def, SyncedSetting* row,
                                     UserSetting remote) {
    QCoro::Task<SyncedSettingValue> reading = def->read(userId);
    const SyncedSettingValue local = co_await std::move(reading);
    if (!local) {
        // The owner cannot take it now: the value waits in the row.
        row->waitingValue = canonical(remote.value);
        row->waitingChangedAt = remote.changedAt;
        co_return true;
    }
    const QString localText = canonical(*local);
    if (row->value != localText) co_return false;  // a local change not noticed yet goes first
    const QString remoteText = canonical(remote.value);
    const bool pending = row->pending.value_or(false);
    // A pending row without a base has no key times to go by, so it falls through to the ways
    // below, as does a backend value that is no object.
    if (def->keyed && remote.value.is_object() && (!pending || row->baseValue)) {
        // Key by key: a key changed here later than on the backend stays and is sent again;
        // every other key takes the backend's value.
        const auto remoteTimeOf = [&remote](const QString& key) {
            if (!remote.keyChangedAt) return remote.changedAt;  // kept whole there
            const auto it = remote.keyChangedAt->find(key);
            // A key the backend has no time for counts as changed at firstSyncTime, so a later
            // change made here wins.
            return it != remote.keyChangedAt->end() ? it->second : firstSyncTime();
        };
        // Starts from the backend's value and puts back the local keys that are strictly later.
        // With a at 2 since 200 here, and {"a":3,"b":5} with a at 100 there, the result is
        // {"a":2,"b":5} and a stays to be sent. At equal times the backend's value wins.
        Json merged = remote.value;
        KeyTimes remaining;
        if (pending) {
            for (const auto& [key, t] : keyTimesOf(row->keyChangedAt)) {
                if (t <= remoteTimeOf(key)) continue;
                const std::string k = key.toStdString();
                // A changed key that the local value no longer has was removed here, so it is
                // removed from the result too.
                if (local->is_object() && local->contains(k)) merged[k] = (*local)[k];
                else merged.erase(k);
                remaining[key] = t;
            }
        }
        if (canonical(merged) != localText) {
            QCoro::Task<bool> keeping = writtenAndKept(def, userId, merged, row);
            if (!co_await std::move(keeping)) co_return false;
        }
        // The base is the backend's own value, not the merged one, because the next push has to
        // name what the backend holds.
        row->baseValue = remoteText;
        row->keyChangedAt = keyTimesText(remaining);
        row->pending = !remaining.empty();
        row->changedAt = remote.changedAt;
        // The row takes the latest time among the backend's and the keys still to be sent: 150
        // there and 200 for a kept key give 200.
        for (const auto& [key, t] : remaining) row->changedAt = std::max(*row->changedAt, t);
        co_return true;
    }
    if (!def->mergeable) {
        if (remoteText != localText) {
            // A pending local value stays just when it is strictly later: 200 here against 100
            // there keeps it, equal times give way to the backend.
            if (row->pending.value_or(false) && row->changedAt.value_or(firstSyncTime()) > remote.changedAt)
                co_return false;
            QCoro::Task<bool> keeping = writtenAndKept(def, userId, remote.value, row);
            if (!co_await std::move(keeping)) co_return false;
        }
        row->changedAt = remote.changedAt;
        row->pending = false;
        // A keyed setting taken whole gets a base here, so that its next local change can be
        // tracked key by key.
        if (def->keyed) {
            row->baseValue = remoteText;
            row->keyChangedAt.reset();
        }
        co_return true;
    }
    // Neither side loses an entry: ["a"] here and ["b"] there give ["a","b"]. An entry removed on
    // one side therefore comes back while the other still has it.
    const Json merged = unionOf(*local, remote.value);
    if (canonical(merged) != localText) {
        QCoro::Task<void> writing = def->write(userId, merged);
        co_await std::move(writing);
    }
    QCoro::Task<SyncedSettingValue> again = def->read(userId);
    const SyncedSettingValue now = co_await std::move(again);
    if (!now) co_return false;
    row->value = canonical(*now);
    // Judged by what the owner holds after the write. In the example above the backend lacks "a",
    // so the row stays pending with a new time; had it held both, the row would be settled.
    if (allTextsIn(*now, remote.value)) {
        row->changedAt = remote.changedAt;
        row->pending = false;
    } else {
        row->changedAt = clockPod().now();
        row->pending = true;
    }
    co_return true;
}

// Sends at most one batch of kBatch rows per call. Local changes are noticed first, so the batch
// holds the owners' present values as far as they could be read.
QCoro::Task<bool> SettingsSync::push(QString userId, std::function<bool()> takeRequest,
                                     std::function<bool()> isCurrent) {
    if (definitions_.empty()) co_return true;
    QCoro::Task<std::shared_ptr<Turn>> taking = takeTurn();
    const std::shared_ptr<Turn> turn = co_await std::move(taking);
    QCoro::Task<Rows> noticing = noticeChanges(userId);
    Rows rows = co_await std::move(noticing);
    std::vector<std::size_t> batch;
    for (std::size_t i = 0; i < rows.rows.size() && static_cast<int>(batch.size()) < kBatch; ++i) {
        const auto& row = rows.rows[i];
        if (rows.byName.at(row.name) != i) continue;  // an older duplicate
        if (row.pending.value_or(false) && definition(row.name)) batch.push_back(i);
    }
    if (batch.empty()) co_return true;
    // A request is asked for last, so none is taken when nothing is pending or the pass is no
    // longer current.
    if (!isCurrent() || !takeRequest()) co_return false;
    std::map<QString, std::optional<QString>> sentText;
    std::vector<UserSettingChange> changes;
    for (const auto i : batch) {
        const auto& row = rows.rows[i];
        sentText[row.name] = row.value;
        UserSettingChange change{row.name, parsed(row.value).value_or(Json()), row.changedAt.value_or(firstSyncTime())};
        // With a base the backend also gets the changed keys and their times; without one the
        // value goes as a whole.
        if (const SyncedSettingDefinition* def = definition(row.name); def && def->keyed && row.baseValue) {
            change.base = parsed(row.baseValue).value_or(Json());
            change.changedKeys = keyTimesOf(row.keyChangedAt);
        }
        changes.push_back(std::move(change));
    }
    UserSettingChangesResponse response;
    try {
        QCoro::Task<UserSettingChangesResponse> sending = api_->uploadSettings(std::move(changes));
        response = co_await std::move(sending);
    } catch (...) {
        // A quiet failure ends the push with false and others go on to the caller. The rows were
        // already saved as pending by noticeChanges, so nothing to be sent is lost.
        if (isQuietSyncFailure(std::current_exception())) co_return false;
        throw;
    }
    if (!response.enabled || !isCurrent()) co_return false;
    std::set<std::size_t> toSave;
    for (auto& r : response.results) {
        SyncedSetting* row = rows.find(r.name);
        const SyncedSettingDefinition* def = definition(r.name);
        if (!row || !def) continue;
        const std::size_t index = rows.byName.at(r.name);
        if (r.status == UserTermResultStatus::rejected) {
            // A rejected value stops being pending only while the row still holds the text that
            // was sent.
            if (const auto it = sentText.find(r.name); it != sentText.end() && row->value == it->second)
                row->pending = false;
            toSave.insert(index);
            continue;
        }
        if (!r.setting) continue;
        // take reads the owner again, so a change made during the upload no longer matches the
        // row: take returns false, the row is not saved, and the next noticeChanges picks the
        // change up.
        QCoro::Task<bool> taking = take(userId, def, row, std::move(*r.setting));
        if (co_await std::move(taking)) toSave.insert(index);
    }
    std::vector<SyncedSetting> changed;
    for (const auto i : toSave) changed.push_back(rows.rows[i]);
    QCoro::Task<void> saving = repo_.saveStates(std::move(changed));
    co_await std::move(saving);
    co_return true;
}

// Local changes are noticed before the downloaded values are looked at; otherwise an unsent change
// would not yet be pending and could not be weighed by its time.
QCoro::Task<void> SettingsSync::applyDownloaded(QString userId, std::vector<UserSetting> settings) {
    if (settings.empty() || definitions_.empty()) co_return;
    QCoro::Task<std::shared_ptr<Turn>> taking = takeTurn();
    const std::shared_ptr<Turn> turn = co_await std::move(taking);
    QCoro::Task<Rows> noticing = noticeChanges(userId);
    Rows rows = co_await std::move(noticing);
    std::set<std::size_t> toSave;
    for (auto& remote : settings) {
        const SyncedSettingDefinition* def = definition(remote.name);
        if (!def) continue;
        SyncedSetting* row = rows.find(remote.name);
        if (!row) {
            // The owner could not tell its value when noticing: the value waits for it.
            SyncedSetting waiting;
            waiting.userId = userId;
            waiting.name = remote.name;
            rows.add(std::move(waiting));
            row = &rows.rows.back();
        }
        const std::size_t index = rows.byName.at(remote.name);
        // A row has no value as long as its owner could not be read. A later download simply
        // replaces the one that waits.
        if (!row->value) {
            row->waitingValue = canonical(remote.value);
            row->waitingChangedAt = remote.changedAt;
            toSave.insert(index);
            continue;
        }
        QCoro::Task<bool> taking = take(userId, def, row, std::move(remote));
        // Only rows that take accepted are saved; the others keep their stored state, pending ones
        // included.
        if (co_await std::move(taking)) toSave.insert(index);
    }
    std::vector<SyncedSetting> changed;
    for (const auto i : toSave) changed.push_back(rows.rows[i]);
    QCoro::Task<void> saving = repo_.saveStates(std::move(changed));
    co_await std::move(saving);
}

}  // namespace tavirol
