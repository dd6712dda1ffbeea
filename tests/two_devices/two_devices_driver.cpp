// One device of the two-device tests: the application's own composition root and start-up
// initialisations, without the root view, in the home folder the environment names
// (HOME, XDG_*), against the backend of the environment file in the assets folder given
// (--assets DIR). It acts through the services the screens use.
//
// Commands come one JSON object a line on standard input; each gets one JSON line on
// standard output: {"ok": true, ...} or {"ok": false, "error": "..."}. Once the start-up is
// over it writes {"ready": true}. Commands ("cmd"):
//   signUp {email, password, name}       an e-mail account; then the course "pair"
//   signIn {email, password}
//   course {pair}                        the current course ("en-US_es-ES")
//   add {text, translation, definition}  a term typed in by hand
//   edit {text, translation}             the term's translation changed
//   delete {text}
//   answer {text, outcome}               one card of a lesson ("remember", "almost", "dontRemember")
//   list {name, add: [texts], remove: [texts]}   made when missing
//   setting {name, key, value}           "sounds" effects / vibration / words
//   sync                                 a full pass now; {"settled": bool}
//   dump                                 the stored terms, lists, lessons and settings
//   deleteAccount
//   quit
#include "base/time/clock.h"
#include "features/app/keep_alive_providers.h"
#include "features/initial/app_initialization_ports.h"
#include "features/initial/app_initialization_service.h"
#include "main/composition_root.h"
#include "main/startup_initialisations.h"
#include "services/dotenv/dotenv_service.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/remote_config.h"
#include "services/isar/isar_service.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "shared/services/profile_service.h"
#include "shared/services/term_information/term_information_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"
#include "shared/services/words_sync/settings_sync.h"
#include "shared/services/words_sync/synced_settings.h"
#include "shared/services/words_sync/words_sync_mapper.h"
#include "shared/services/words_sync/words_sync_service.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <thread>

namespace tavirol {
namespace {

std::string text(const QString& s) { return s.toStdString(); }
// A missing key and a value that is not a string both give a null QString, so {"text": 5} reads
// the same as no "text" at all. Commands that need a value notice its absence only by what the
// service does with the empty text.
QString qtext(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The flush matters: standard output to a pipe is buffered in blocks, and a reader that waits for
// this reply before sending its next command would otherwise wait for good. dump() escapes line
// breaks inside strings, so a reply stays on one line.
void answer(const Json& j) {
    const std::string line = j.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// An unset time becomes null rather than 0, which would read as a real instant.
Json timeOf(const std::optional<Instant>& t) {
    if (!t) return nullptr;
    return t->micros;
}

// Thrown when a command cannot be carried out. Commands::next() catches it and sends its message
// as the "error" of the reply, so it ends the command and not the program.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The task is kept in a named local, which lives in the coroutine's frame until the await is over.
// The awaits further down have the same shape.
QCoro::Task<std::shared_ptr<isar::Isar>> database() {
    QCoro::Task<std::shared_ptr<isar::Isar>> opening = isarServicePod().isar();
    co_return co_await std::move(opening);
}

// With nobody signed in this is an empty string, not an error; dump() tests for that before it
// reads settings.
QString uidNow() { return currentUserPod().uid().value_or(QString()); }

// The signed-in user's stored terms with their links.
QCoro::Task<std::vector<WordIsar>> storedTerms() {
    // The whole collection is read and filtered here by owner, so rows that another account left
    // in the same database stay out. Links are loaded after that check, for the kept rows only.
    const auto db = co_await database();
    const QString uid = uidNow();
    std::vector<WordIsar> out;
    for (auto& t : db->collection<WordIsar>().findAll()) {
        if (t.userId != uid) continue;
        WordIsarLinks::load(*db, t);
        out.push_back(std::move(t));
    }
    co_return out;
}

// The linked details win over the row's own text, so commands find a term by the text in its
// details when it has them.
QString textOf(const WordIsar& t) { return t.information ? t.information->text : t.text; }

// Finds by exact, case-sensitive text; of two terms with the same text the first one read is
// taken, and no match throws. The result is a copy read from the database, so changing it does not
// change the deck: see deckRefOf(). The text is taken by value because a reference could dangle
// once the coroutine is suspended.
QCoro::Task<WordIsar> termNamed(QString wanted) {
    QCoro::Task<std::vector<WordIsar>> reading = storedTerms();
    const auto terms = co_await std::move(reading);
    for (const auto& t : terms) {
        if (textOf(t) != wanted) continue;
        WordIsar found = t;
        co_return found;
    }
    throw DriverError("no term " + wanted.toStdString());
}

// The term object the deck holds, so that the screens' copy changes with it.
WordRef deckRefOf(const WordIsar& term) {
    // Matched by row id, since the term came from the database and is a different object from the
    // deck's. A term outside the current deck gets a fresh shared copy, and changes to that copy
    // reach no screen object.
    for (const auto& entry : wordsServicePod().currentDeck())
        if (entry->id == term.id) return entry;
    return std::make_shared<WordIsar>(term);
}

// Builds the state in a fixed order: terms, lists, lessons, settings. The terms have to come
// before the lessons, which look their words up in the map filled along the way.
QCoro::Task<Json> dump() {
    const auto db = co_await database();
    const QString uid = uidNow();
    Json out = Json::object();
    out["uid"] = text(uid);
    Json terms = Json::array();
    // Lesson answers point at words by local row id; this map turns that id into the sync id
    // reported for the term.
    std::map<std::int64_t, QString> syncIds;
    for (auto& t : db->collection<WordIsar>().findAll()) {
        if (t.userId != uid) continue;
        WordIsarLinks::load(*db, t);
        syncIds[t.id] = t.syncId.value_or(QString());
        // The content fields come from the sync mapper and not straight from the row, so the dump
        // shows a term as that mapper sees it.
        const WordSyncContent c = WordsSyncMapper::contentOf(t);
        Json j = Json::object();
        j["sync_id"] = text(t.syncId.value_or(QString()));
        j["remote_id"] = t.remoteId ? Json(*t.remoteId) : Json(nullptr);
        j["text"] = text(c.text);
        j["translation"] = text(c.translation);
        j["definition"] = text(c.definition);
        j["example"] = text(c.example);
        j["lexical_category"] = text(c.lexicalCategory);
        j["sense_id"] = c.senseId ? Json(*c.senseId) : Json(nullptr);
        j["lexeme_id"] = c.lexemeId ? Json(*c.lexemeId) : Json(nullptr);
        j["repetitions"] = text(t.repetitions);
        // Without any repetition both dates are reported as null, whatever the row holds in those
        // fields.
        j["last_repetition_at"] = t.repetitions.isEmpty() ? Json(nullptr) : Json(t.lastRepetitionDate.micros);
        j["next_repetition_at"] = t.repetitions.isEmpty() ? Json(nullptr) : Json(t.nextRepetitionDate.micros);
        j["pair"] = text(t.languagePairString);
        j["course"] = t.course ? Json(text(t.course->normalizedLanguagePair)) : Json(nullptr);
        j["course_remote_id"] = t.course && t.course->remoteId ? Json(text(*t.course->remoteId)) : Json(nullptr);
        // Any one of three reasons counts as pending: marked for sync, no remote id yet, or
        // rejected. A term with syncPending false and no remote id is therefore still pending.
        j["pending"] = t.syncPending || !t.remoteId || t.syncRejected;
        terms.push_back(std::move(j));
    }
    out["terms"] = std::move(terms);
    Json lists = Json::array();
    for (auto& l : db->collection<WordList>().findAll()) {
        if (l.userId != uid) continue;
        WordListLinks::load(*db, l);
        std::vector<std::string> members;
        for (const auto& w : l.words) members.push_back(text(w.syncId.value_or(QString())));
        // Sorted so that the order in which links are loaded does not show: members "b", "a" and
        // "a", "b" dump alike. A member without a sync id appears as an empty string.
        std::sort(members.begin(), members.end());
        Json j = Json::object();
        j["sync_id"] = l.syncId ? Json(text(*l.syncId)) : Json(nullptr);
        j["name"] = text(l.wordListName);
        j["source"] = text(WordListSources::name(l.source));
        j["members"] = members;
        // Only the number of awaited members is given; no awaited set and an empty one both read
        // 0.
        j["awaiting"] = l.awaitingMembers ? Json(l.awaitingMembers->size()) : Json(0);
        // Lists are judged by their sync id here, where terms and lessons are judged by their
        // remote id.
        j["pending"] = l.syncPending || !l.syncId || l.syncRejected;
        lists.push_back(std::move(j));
    }
    out["lists"] = std::move(lists);
    Json lessons = Json::array();
    for (auto& s : db->collection<FlashcardsSession>().findAll()) {
        if (s.userId != uid) continue;
        Json answers = Json::array();
        for (const auto& a : s.wordStats) {
            Json one = Json::object();
            // An answer without a word id, or with one that is not among this user's stored terms,
            // gives null for "word". A stored term that has no sync id yet gives an empty string
            // instead, so the two cases can be told apart.
            const auto it = a.wordIsarId ? syncIds.find(*a.wordIsarId) : syncIds.end();
            one["word"] = it != syncIds.end() ? Json(text(it->second)) : Json(nullptr);
            one["outcome"] = text(LearningSessionWordOutcomes::toStored(a.resolvedOutcome()));
            one["answered_at"] = timeOf(a.answeredAt);
            answers.push_back(std::move(one));
        }
        Json j = Json::object();
        j["sync_id"] = s.syncId ? Json(text(*s.syncId)) : Json(nullptr);
        j["answers"] = std::move(answers);
        // These flags are optional on a lesson, and an unset one counts as false.
        j["pending"] = s.syncPending.value_or(false) || !s.remoteId || s.syncRejected.value_or(false);
        lessons.push_back(std::move(j));
    }
    out["lessons"] = std::move(lessons);
    Json settings = Json::object();
    // Settings are read for a given user, so with nobody signed in the object stays empty.
    if (!uid.isEmpty()) {
        for (const auto& d : syncedSettings()) {
            if (d.name != QLatin1String("sounds") && d.name != QLatin1String("learning")) continue;
            QCoro::Task<SyncedSettingValue> reading = d.read(uid);
            const SyncedSettingValue value = co_await std::move(reading);
            // A setting that has no value is still listed, as null, which differs from the missing
            // key of a setting that was filtered out above.
            settings[text(d.name)] = value ? *value : Json(nullptr);
        }
    }
    out["settings"] = std::move(settings);
    // isCreated() is asked first so that a dump does not call for the sync service when nothing
    // else has yet; the state is then simply not running.
    out["running"] = wordsSyncServiceProvider.isCreated() && wordsSyncServiceProvider().isRunning();
    co_return out;
}

// Until `done` holds, for at most 20 s.
QCoro::Task<void> waitFor(std::function<bool()> done, const char* what) {
    // 1000 rounds of 20 ms make the 20 s. The condition is tested before the first sleep, so one
    // that already holds costs no wait, and awaiting the sleep leaves the event loop free to do
    // the work that is waited for.
    for (int i = 0; i < 1000 && !done(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    // Tested once more, so a condition that came true during the last sleep still counts.
    if (!done()) throw DriverError(std::string("timed out waiting for ") + what);
}

// The account layer has taken the signed-in user over: the preferences are that user's.
QCoro::Task<void> userTakenOver(QString uid) {
    QCoro::Task<void> waiting = waitFor(
        [uid] {
            // Being ready is not enough, as the preferences may still be those of the previous
            // user; the id has to match too. An unset id compares as empty, which fits a caller
            // that passes an empty uid.
            return userPreferencesPod().isReady() && userPreferencesPod().state().uid.value_or(QString()) == uid;
        },
        "the user's preferences");
    co_await std::move(waiting);
}

QCoro::Task<void> setCourse(QString pair) {
    QCoro::Task<LearningCourse> setting = profileServicePod().setCurrentLanguagePair(LanguagePair::fromString(pair));
    co_await std::move(setting);
}

// Carries out one command and returns its successful reply, to which branches add their own
// fields. Failures leave as exceptions, so "ok" is never set to false here. The command is taken
// by value because it is read again after suspensions.
QCoro::Task<Json> run(Json cmd) {
    const QString name = qtext(cmd, "cmd");
    Json out{{"ok", true}};
    if (name == QLatin1String("signUp")) {
        QCoro::Task<AuthResult> signing = authServicePod().createAccountWithEmail(
            {qtext(cmd, "email"), qtext(cmd, "password")}, qtext(cmd, "name"));
        const AuthResult result = co_await std::move(signing);
        out["uid"] = text(result.user.uid);
        // The course is set only after the preferences have become the new user's, so that the
        // change does not meet the state of the user before.
        QCoro::Task<void> taken = userTakenOver(result.user.uid);
        co_await std::move(taken);
        // The default applies only when the "pair" key is absent; a "pair" that is not a string is
        // passed on as empty text.
        QCoro::Task<void> course = setCourse(cmd.contains("pair") ? qtext(cmd, "pair") : QStringLiteral("en-US_es-ES"));
        co_await std::move(course);
    } else if (name == QLatin1String("signIn")) {
        QCoro::Task<AuthResult> signing = authServicePod().signInWithEmail({qtext(cmd, "email"), qtext(cmd, "password")});
        const AuthResult result = co_await std::move(signing);
        out["uid"] = text(result.user.uid);
        QCoro::Task<void> taken = userTakenOver(result.user.uid);
        co_await std::move(taken);
    } else if (name == QLatin1String("course")) {
        QCoro::Task<void> course = setCourse(qtext(cmd, "pair"));
        co_await std::move(course);
    } else if (name == QLatin1String("add")) {
        // The languages come from the current course and not from the command: "text" is in its
        // origin language and "translation" in its translation language. A term for another pair
        // needs a "course" command first.
        const LanguagePair pair = profileServicePod().currentLanguagePair();
        TermInformation::Details details;
        details.definition = qtext(cmd, "definition");
        TermInformation info = TermInformation::create(pair.originLanguage.languageCode, qtext(cmd, "text"),
                                                       qtext(cmd, "translation"), pair.translationLanguage.languageCode,
                                                       std::move(details));
        QCoro::Task<WordRef> saving = wordsServicePod().saveTermWithInformation(WordIsarSource::manual, std::move(info));
        const WordRef saved = co_await std::move(saving);
        // This is the local row id, not the sync id that a dump lists.
        out["id"] = saved->id;
    } else if (name == QLatin1String("edit")) {
        QCoro::Task<WordIsar> finding = termNamed(qtext(cmd, "text"));
        const WordIsar term = co_await std::move(finding);
        if (!term.information) throw DriverError("the term has no details");
        // The linked details are copied and saved with only the translation replaced; the term row
        // itself is not written from here.
        TermInformation info = *term.information;
        info.translation = qtext(cmd, "translation");
        QCoro::Task<std::int64_t> saving = termInformationServicePod().save(std::move(info));
        co_await std::move(saving);
    } else if (name == QLatin1String("delete")) {
        QCoro::Task<WordIsar> finding = termNamed(qtext(cmd, "text"));
        const WordIsar term = co_await std::move(finding);
        // As the term screens delete: the deck is reloaded after the rows are gone.
        QCoro::Task<void> deleting = wordsServicePod().deleteTerm(deckRefOf(term));
        co_await std::move(deleting);
        QCoro::Task<void> gone = waitFor(
            [id = term.id] {
                // The deck is asked for afresh on each test, as it changes while this waits. Only
                // the id is captured, and a term that was never in the deck passes at once.
                const auto& deck = wordsServicePod().currentDeck();
                return std::none_of(deck.begin(), deck.end(), [id](const WordRef& t) { return t->id == id; });
            },
            "the deck without the deleted term");
        co_await std::move(gone);
    } else if (name == QLatin1String("answer")) {
        QCoro::Task<WordIsar> finding = termNamed(qtext(cmd, "text"));
        const WordIsar stored = co_await std::move(finding);
        const WordRef term = deckRefOf(stored);
        const QString outcomeName = qtext(cmd, "outcome");
        // Any other outcome, a missing one included, counts as remember.
        const LearningSessionWordOutcome outcome = outcomeName == QLatin1String("dontRemember")
                                                       ? LearningSessionWordOutcome::dontRemember
                                                   : outcomeName == QLatin1String("almost")
                                                       ? LearningSessionWordOutcome::almost
                                                       : LearningSessionWordOutcome::remember;
        // A lesson of exactly one card, which is why both counts are 1.
        FlashcardsSession lesson = FlashcardsSession::create(
            term->languagePairString, {.course = term->course ? std::optional<LearningCourse>(*term->course) : std::nullopt,
                                       .plannedWordsCount = 1,
                                       .totalWordsOnSessionStart = 1});
        lesson.recordTermOutcome(*term, outcome, AnswerDetails{clockPod().now(), RepetitionWordCardType::originFirst, 1200, false});
        // The lesson and the repetition score have separate enumerations, so the outcome is mapped
        // by hand; a new outcome would need a case here and in the parsing above.
        wordsServicePod().scoreAnswer(*term, outcome == LearningSessionWordOutcome::remember ? TermRepetition::remember
                                             : outcome == LearningSessionWordOutcome::almost ? TermRepetition::almost
                                                                                             : TermRepetition::dontRemember);
        // The lesson is ended before it is moved into saveAnswer(), after which it can no longer
        // be used.
        lesson.endSession();
        QCoro::Task<std::int64_t> saving = wordsServicePod().saveAnswer({term}, std::move(lesson));
        out["lesson"] = co_await std::move(saving);
        // Read through the same shared term that was scored, so the reply shows the repetitions
        // after this answer.
        out["repetitions"] = text(term->repetitions);
    } else if (name == QLatin1String("list")) {
        const QString listName = qtext(cmd, "name");
        const LanguagePair pair = profileServicePod().currentLanguagePair();
        auto repo = wordListsServicePod().repository();
        QCoro::Task<std::optional<WordList>> finding = repo.getWordListByName(pair, WordList::formatName(listName));
        std::optional<WordList> list = co_await std::move(finding);
        if (!list) {
            QCoro::Task<bool> making = wordListsServicePod().saveWordList(listName);
            if (!co_await std::move(making)) throw DriverError("the list was not made");
            // saveWordList() tells only whether it worked, so the new list is looked up again to
            // get its id. The lookup needs the formatted name, while the making takes the name as
            // given.
            QCoro::Task<std::optional<WordList>> again = repo.getWordListByName(pair, WordList::formatName(listName));
            list = co_await std::move(again);
            if (!list) throw DriverError("the list is not stored");
        }
        std::vector<WordIsar> added;
        // All the texts are resolved before anything is added, so one unknown text fails the
        // command with no member added. A list made just above stays.
        for (const auto& t : cmd.value("add", Json::array())) {
            QCoro::Task<WordIsar> one = termNamed(QString::fromStdString(t.get<std::string>()));
            added.push_back(co_await std::move(one));
        }
        if (!added.empty()) {
            QCoro::Task<bool> adding = wordListsServicePod().addWordsToWordLists({list->id}, std::move(added));
            if (!co_await std::move(adding)) throw DriverError("adding to the list failed");
        }
        // Removals follow the additions and are saved one by one; if the third text is unknown,
        // the first two changes remain.
        for (const auto& t : cmd.value("remove", Json::array())) {
            QCoro::Task<WordIsar> one = termNamed(QString::fromStdString(t.get<std::string>()));
            const WordIsar term = co_await std::move(one);
            QCoro::Task<bool> removing = wordListsServicePod().toggleWordListsForWord(term, {list->id});
            if (!co_await std::move(removing)) throw DriverError("removing from the list failed");
        }
    } else if (name == QLatin1String("setting")) {
        const QString key = qtext(cmd, "key");
        // A missing "value" means off. One of another type, such as "yes", makes value() throw and
        // becomes an error reply.
        const bool on = cmd.value("value", false);
        if (qtext(cmd, "name") != QLatin1String("sounds")) throw DriverError("only the sounds setting is driven");
        auto& prefs = userPreferencesPod();
        // Waits so that the switch is not written while the preferences still belong to another
        // user.
        QCoro::Task<void> taken = userTakenOver(uidNow());
        co_await std::move(taken);
        // Any key other than "effects" and "vibration" drives the switch for sounds.
        QCoro::Task<void> setting = key == QLatin1String("effects")   ? prefs.setEnableSoundEffects(on)
                                    : key == QLatin1String("vibration") ? prefs.setEnableVibration(on)
                                                                        : prefs.setEnableSounds(on);
        co_await std::move(setting);
    } else if (name == QLatin1String("sync")) {
        QCoro::Task<bool> syncing = wordsSyncServiceProvider().sync();
        // A pass that did not settle is still an "ok" reply; the caller has to look at "settled".
        out["settled"] = co_await std::move(syncing);
    } else if (name == QLatin1String("dump")) {
        QCoro::Task<Json> reading = dump();
        out["state"] = co_await std::move(reading);
    } else if (name == QLatin1String("deleteAccount")) {
        QCoro::Task<std::optional<QString>> deleting = authServicePod().deleteUser();
        const auto failure = co_await std::move(deleting);
        // deleteUser() hands a failure back as text, which is turned into an exception here so
        // that it is reported like the others.
        if (failure) throw DriverError("deletion failed: " + failure->toStdString());
    } else if (name == QLatin1String("quit")) {
        // Only the reply is made here; the program is ended by Commands::next() once that reply
        // has been written.
        out["bye"] = true;
    } else {
        throw DriverError("unknown command " + name.toStdString());
    }
    co_return out;
}

// The commands in arrival order, one at a time.
class Commands : public QObject {
public:
    // Called on the main thread, where start() posts it, so the queue and the busy flag need no
    // lock. While a command runs, a new line only joins the queue.
    void push(std::string line) {
        queue_.push_back(std::move(line));
        if (!busy_) next();
    }

private:
    // Takes one line and starts it; the coroutine calls next() again after its reply. With A
    // running and B pushed, B waits until A is answered, so replies keep the order of the
    // commands.
    void next() {
        if (queue_.empty()) return;
        busy_ = true;
        std::string line = std::move(queue_.front());
        queue_.pop_front();
        // The lambda captures nothing and gets its values as parameters, which are copied into the
        // coroutine's frame. Captures would belong to the lambda object, a temporary that is gone
        // after the first suspension.
        [](Commands* self, std::string line) -> QCoro::Task<void> {
            Json out;
            bool quit = false;
            try {
                // Parsed inside the try, so a malformed line gets an error reply and the next
                // command still runs.
                const Json cmd = Json::parse(line);
                quit = cmd.value("cmd", std::string()) == "quit";
                QCoro::Task<Json> running = run(cmd);
                out = co_await std::move(running);
            } catch (const std::exception& e) {
                out = Json{{"ok", false}, {"error", e.what()}};
            }
            answer(out);
            // exit() only asks the event loop to stop. busy_ is left true, so a line that still
            // arrives meanwhile is queued and not started.
            if (quit) {
                QCoreApplication::exit(0);
                co_return;
            }
            self->busy_ = false;
            self->next();
        }(this, std::move(line));
    }

    std::deque<std::string> queue_;
    // True from the moment a line is taken until its reply is written; it is what keeps two
    // commands from overlapping at their awaits.
    bool busy_ = false;
};

QCoro::Task<void> start(QString assets, Commands* commands) {
    HostContext context;
    context.assetsPath = assets;
    // Comes first, as the service calls below rely on the providers bound here.
    composeServices(context);
    isarServicePod().beginOpening();
    QCoro::Task<void> startup = runStartupInitialisations();
    co_await std::move(startup);
    // The one-time initialisation of the initial screen, without its navigation.
    QCoro::Task<void> database = appInitializationPortsPod().ensureDatabase();
    co_await std::move(database);
    QCoro::Task<void> environment = dotenvServicePod().load();
    co_await std::move(environment);
    // Started but not awaited, so a slow or failing remote configuration does not hold up the
    // start. With nobody awaiting it, the exception has to be caught inside. The message goes to
    // standard error, because standard output carries only JSON lines.
    []() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> remote = remoteConfigPod().init();
            co_await std::move(remote);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "remote configuration: %s\n", e.what());
        }
    }();
    auto& ports = appInitializationPortsPod();
    ports.startListeningUserMessages();
    // The local state has to be ready before the application is declared initialised and the
    // kept-alive providers start.
    QCoro::Task<void> ready = ports.initialLocalStateReady();
    co_await std::move(ready);
    appInitializationServicePod().setState(AppInitializationState::initialized);
    // What the root view keeps alive once the initialisation is over: the sync engine among them.
    keepAliveProvidersPod().startAll();
    // Sent before the reader thread exists, so it precedes every command's reply. The uid is empty
    // unless the start-up ended with a user signed in.
    answer(Json{{"ready", true}, {"uid", text(uidNow())}});
    // The commands are read on a thread of their own and run here, in order.
    std::thread([commands] {
        std::string line;
        // getline() blocks until input comes, which would stall the event loop on the main thread.
        while (std::getline(std::cin, line)) {
            // Blank lines get no reply, so a caller must not count on one for each line sent.
            if (line.empty()) continue;
            // The queued call runs on the thread that `commands` belongs to, the main one. The
            // line is captured by value because the loop overwrites it with the next one.
            QMetaObject::invokeMethod(commands, [commands, line] { commands->push(line); }, Qt::QueuedConnection);
        }
        // The end of the input ends the program once the commands before it are done.
        QMetaObject::invokeMethod(commands, [commands] { commands->push(R"({"cmd":"quit"})"); }, Qt::QueuedConnection);
    }).detach();
}

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Both names are set before any service starts because QStandardPaths builds the application's
    // folders from them; changing either moves the stored data.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavirol"));
    QCoreApplication::setApplicationName(QStringLiteral("tavirol"));
    QString assets;
    const QStringList args = app.arguments();
    // The bound keeps args[i + 1] within the list: a trailing "--assets" without a folder is
    // passed over and ends in the usage message. When the option is repeated the last one wins.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--assets")) assets = args[i + 1];
    if (assets.isEmpty()) {
        std::fprintf(stderr, "usage: two_devices_driver --assets DIR\n");
        return 2;
    }
    // Lives in main() until the process ends, so the plain pointers held by the reader thread and
    // the coroutines stay valid.
    tavirol::Commands commands;
    // Queued so that the start begins inside the event loop. Before app.exec() runs, a call to
    // exit() from a failed start would have no effect.
    QMetaObject::invokeMethod(&app, [&] {
        [](QString assets, tavirol::Commands* commands) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> starting = tavirol::start(assets, commands);
                co_await std::move(starting);
            } catch (const std::exception& e) {
                // A failed start still writes a line, so whoever waits for "ready" gets an answer.
                // The exit code is 1 here and 2 for wrong usage.
                tavirol::answer(tavirol::Json{{"ready", false}, {"error", e.what()}});
                QCoreApplication::exit(1);
            }
        }(assets, &commands);
    }, Qt::QueuedConnection);
    const int code = app.exec();
    // The process ends here without tearing the services down, as a killed one would.
    std::fflush(stdout);
    // _Exit() runs no destructors or exit handlers and need not flush streams, hence the flush
    // just before. It also ends the detached reader thread, which may still be blocked on input.
    std::_Exit(code);
}
