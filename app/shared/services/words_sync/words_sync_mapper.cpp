/*
 * Translates between local words and lists and their backend forms, and works out what differs
 * since the last agreement; it touches no storage itself. For an upload, a word is reduced to its
 * content and hashed, and changeFor compares the hash and repetitions with those markSynced
 * recorded, while lists compare names and member sets. For a download, new records are built, or
 * content and progress are laid over an existing word. markSynced must follow those changes,
 * because it hashes the word as it then stands. The member functions merge sets against the last
 * agreed one, so edits on both sides survive.
 */
#include "shared/services/words_sync/words_sync_mapper.h"

#include "base/time/clock.h"
#include "shared/models/language_pair.h"
#include "shared/repositories/course_linking.h"

namespace tavirol {

namespace WordIsarSources {
// Tries the stored values from 0 up to imported and returns unknown when no name matches. This
// relies on imported being the highest stored value; a source added above it would not be found.
WordIsarSource fromName(const QString& name) {
    for (int b = 0; b <= toStored(WordIsarSource::imported); ++b) {
        const auto s = fromStored(b);
        // The qualifier is needed because the parameter called name hides the function.
        if (WordIsarSources::name(s) == name) return s;
    }
    return WordIsarSource::unknown;
}
}  // namespace WordIsarSources

namespace {
QString numberOrEmpty(const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : QString(); }

// Going through a set drops duplicates and fixes the order: b, a, b becomes a, b.
std::vector<QString> sortedMembers(const std::vector<QString>& items) {
    const MemberSet set(items.begin(), items.end());
    return {set.begin(), set.end()};
}

// Returns a copy for the caller to edit and store back whole. The word must have information.
TermInformation informationOf(const WordIsar& term) { return *term.information; }
}  // namespace

// Yields no id while the word has a picture file of its own, so an id left beside that file is
// neither sent nor hashed.
std::optional<QString> WordsSyncMapper::pictureIdOf(const std::optional<TermInformation>& information) {
    if (!information) return std::nullopt;
    if (information->ownPictureFile && !information->ownPictureFile->isEmpty()) return std::nullopt;
    return information->ownPictureId;
}

// Takes the texts from the information when there is one and from the word's own fields otherwise.
// Trimming keeps outer spaces from counting as a change. Without information, the definition,
// category and example id stay empty.
WordSyncContent WordsSyncMapper::contentOf(const WordIsar& term) {
    WordSyncContent c;
    const TermInformation* info = term.information ? &*term.information : nullptr;
    c.text = (info ? info->text : term.text).trimmed();
    c.translation = (info ? info->translation : term.translation).trimmed();
    c.definition = info ? info->definition.trimmed() : QString();
    c.example = (info ? info->example : term.exampleOfUse).trimmed();
    if (info && info->lexicalCategory != TermLexicalCategory::unknown)
        c.lexicalCategory = TermLexicalCategories::name(info->lexicalCategory);
    c.senseId = term.remoteSenseId;
    c.lexemeId = term.remoteLexemeId;
    if (info) c.senseExampleId = info->dictionaryExampleId;
    c.pictureId = pictureIdOf(term.information.toOptional());
    return c;
}

// Reduces the content to 32 bits that are stored with the word and compared in later passes.
// Changing the order of the parts, the separator or the constants would make words already synced
// look edited and upload them again.
std::uint32_t WordsSyncMapper::contentHash(const WordSyncContent& c) {
    QStringList parts{c.text,
                      c.translation,
                      c.definition,
                      c.example,
                      c.lexicalCategory,
                      numberOrEmpty(c.senseId),
                      numberOrEmpty(c.lexemeId),
                      numberOrEmpty(c.senseExampleId)};
    // Added only when there is a picture, so words without one hash the same eight parts. The
    // prefix marks the part as a picture id.
    if (c.pictureId) parts.append(QStringLiteral("picture:") + *c.pictureId);
    // The separator keeps field borders visible: "ab" and "c" would otherwise hash the same as "a"
    // and "bc".
    const QByteArray bytes = parts.join(QChar(0x0001)).toUtf8();
    std::uint32_t h = 2166136261u;
    for (const char byte : bytes) {
        // char may be signed, and a byte such as 0xC3 would then widen to 0xFFFFFFC3 and give
        // another hash on another platform. The multiplication wraps modulo 2^32, which is well
        // defined for unsigned numbers.
        h ^= static_cast<std::uint8_t>(byte);
        h *= 16777619u;
    }
    return h;
}

// Returns nothing when neither content nor progress differs from the agreed state. The two parts
// are sent independently, so a practised word does not resend its texts; a new word sends both.
std::optional<UserTermChange> WordsSyncMapper::changeFor(const WordIsar& term,
                                                         std::optional<std::int64_t> courseRemoteId) {
    const WordSyncContent content = contentOf(term);
    const bool isNew = !term.remoteId.has_value();
    // The hash is unsigned and is widened to 64 bits before the comparison, so it matches the
    // stored value without sign trouble. A missing stored hash counts as changed.
    const bool contentChanged =
        isNew || !term.syncedContentHash || *term.syncedContentHash != static_cast<std::int64_t>(contentHash(content));
    const bool progressChanged = isNew || !term.syncedRepetitions || term.repetitions != *term.syncedRepetitions;
    if (!contentChanged && !progressChanged) return std::nullopt;
    UserTermChange change;
    change.clientId = term.syncId.value_or(QString());
    change.id = term.remoteId;
    change.learningCourseId = courseRemoteId;
    change.lexemeId = content.lexemeId;
    change.senseId = content.senseId;
    change.senseExampleId = content.senseExampleId;
    change.source = WordIsarSources::name(term.source);
    change.addedAt = term.createdAt;
    if (contentChanged) {
        change.content = UserTermContent{.text = content.text,
                                         .translation = content.translation,
                                         .definition = content.definition,
                                         .example = content.example,
                                         .lexicalCategory = content.lexicalCategory,
                                         .pictureId = content.pictureId,
                                         .changedAt = term.syncContentChangedAt.value_or(term.createdAt)};
    }
    if (progressChanged) {
        // The base is the count last agreed with the backend. With 5 agreed and 8 now, the change
        // carries 5 and 8, which shows three repetitions made here. A new word has no base.
        change.progress = UserTermProgress{.baseRepetitions = isNew ? std::nullopt : term.syncedRepetitions,
                                           .repetitions = term.repetitions,
                                           .lastRepetitionAt = term.lastRepetitionDate,
                                           .nextRepetitionAt = term.nextRepetitionDate,
                                           .changedAt = term.syncChangedAt.value_or(term.lastRepetitionDate)};
    }
    return change;
}

// Builds a local word that already counts as synced. The information must be set before
// markSynced, whose hash would otherwise miss the definition, category and picture and make the
// word look changed at once.
WordIsar WordsSyncMapper::newWord(const UserTerm& remote, const LearningCourse& course) {
    TermInformationDetails details;
    details.lexicalCategory = TermLexicalCategories::fromString(remote.lexicalCategory);
    details.definition = remote.definition;
    details.example = remote.example;
    details.dictionarySenseId = remote.senseId;
    details.dictionaryExampleId = remote.senseExampleId;
    TermInformation info = TermInformation::create(LocaleX::fullLanguageCode(course.originLocale()), remote.text,
                                                   remote.translation.value_or(QString()),
                                                   LocaleX::fullLanguageCode(course.translationLocale()), details);
    applyPicture(info, remote.picture);

    WordIsar term = WordIsar::create(course.userId.value_or(QString()),
                                     WordIsar::Options{.course = course,
                                                       .languagePair = course.languagePair(),
                                                       .remoteLexemeId = remote.lexemeId,
                                                       .remoteSenseId = remote.senseId,
                                                       .source = WordIsarSources::fromName(remote.source)});
    // A record without a date of its own gets the current time.
    term.createdAt = remote.addedAt.value_or(clockPod().now());
    term.needsDictionaryDetails = remote.senseId.has_value();
    term.information = std::move(info);
    applyProgress(term, remote);
    markSynced(term, remote);
    return term;
}

// Records the present state as agreed. The hash comes from the local word, not from the backend
// record, so a value kept locally does not by itself cause an upload. Content applied after this
// call would be sent back as a local edit.
void WordsSyncMapper::markSynced(WordIsar& term, const UserTerm& remote) {
    term.remoteId = remote.id;
    term.syncId = remote.clientId;
    term.syncedRepetitions = remote.repetitions;
    term.syncedContentHash = static_cast<std::int64_t>(contentHash(contentOf(term)));
    term.syncPending = false;
    term.syncRejected = false;
}

void WordsSyncMapper::applyProgress(WordIsar& term, const UserTerm& remote) {
    // Compared before the count is overwritten. A different count means repetitions that the
    // stored memory values do not reflect, so they are cleared.
    if (remote.repetitions != term.repetitions) {
        term.memoryStability.reset();
        term.memoryDifficulty.reset();
    }
    term.repetitions = remote.repetitions;
    // A missing date leaves the local one in place.
    if (remote.lastRepetitionAt) term.lastRepetitionDate = *remote.lastRepetitionAt;
    if (remote.nextRepetitionAt) term.nextRepetitionDate = *remote.nextRepetitionAt;
    term.syncedRepetitions = remote.repetitions;
}

// Lays backend content over the word. Empty text, definition, example or category means no value
// and keeps the local one, but the translation is optional, so one that is present and empty does
// clear the local text. A word without information is left as it is.
void WordsSyncMapper::applyContent(WordIsar& term, const UserTerm& remote) {
    if (!term.information) return;
    TermInformation info = informationOf(term);
    if (!remote.text.isEmpty()) info.text = remote.text;
    if (remote.translation) info.translation = *remote.translation;
    // The stored translation belongs to the old definition and is dropped when the wording
    // changes; an identical definition keeps it. The example below works the same way.
    if (!remote.definition.isEmpty() && remote.definition != info.definition) {
        info.definition = remote.definition;
        info.definitionTranslation.reset();
    }
    if (!remote.example.isEmpty() && remote.example != info.example) {
        info.example = remote.example;
        info.exampleTranslation.reset();
    }
    if (!remote.lexicalCategory.isEmpty())
        info.lexicalCategory = TermLexicalCategories::fromString(remote.lexicalCategory);
    applyPicture(info, remote.picture);
    // A different sense brings its lexeme and example id along and asks for dictionary details
    // again, or stops asking when the sense was removed.
    if (remote.senseId != term.remoteSenseId) {
        term.remoteSenseId = remote.senseId;
        term.remoteLexemeId = remote.lexemeId;
        term.needsDictionaryDetails = remote.senseId.has_value();
        info.dictionaryExampleId = remote.senseExampleId;
    }
    term.information = std::move(info);
}

// Brings the picture in line with the backend, unless the user has a picture file here, which
// wins. The change time moves only when something really differs, so repeated downloads of the
// same picture leave it alone.
void WordsSyncMapper::applyPicture(TermInformation& info, const std::optional<UserTermPicture>& picture) {
    if (info.ownPictureFile && !info.ownPictureFile->isEmpty()) return;
    if (!picture) {
        if (info.ownPictureId && !info.ownPictureId->isEmpty()) {
            info.ownPictureId.reset();
            info.ownPictureFullUrl.reset();
            info.ownPictureThumbUrl.reset();
            info.ownPictureChangedAt = clockPod().now();
        }
        return;
    }
    if (info.ownPictureId == picture->id && info.ownPictureFullUrl == picture->fullUrl &&
        info.ownPictureThumbUrl == picture->thumbUrl)
        return;
    info.ownPictureId = picture->id;
    info.ownPictureFullUrl = picture->fullUrl;
    info.ownPictureThumbUrl = picture->thumbUrl;
    info.ownPictureChangedAt = clockPod().now();
}

// Adds dictionary data without replacing what the user has: text, translation, definition, example
// and category are filled only where blank or unknown. From the transcription on, fields are
// overwritten, even with empty values.
void WordsSyncMapper::fillDictionaryDetails(TermInformation& info, const TermInformation& dict) {
    if (info.text.trimmed().isEmpty()) info.text = dict.text;
    if (info.translation.trimmed().isEmpty()) info.translation = dict.translation;
    if (info.definition.trimmed().isEmpty()) {
        // A definition and its translation are taken together, so a translation does not end up
        // beside a different definition.
        info.definition = dict.definition;
        info.definitionTranslation = dict.definitionTranslation;
    }
    if (info.example.trimmed().isEmpty()) {
        info.example = dict.example;
        info.exampleTranslation = dict.exampleTranslation;
        info.dictionaryExampleId = dict.dictionaryExampleId;
    }
    if (info.lexicalCategory == TermLexicalCategory::unknown) info.lexicalCategory = dict.lexicalCategory;
    if (!dict.language.isEmpty()) info.language = dict.language;
    info.transcription = dict.transcription;
    info.transcriptions = dict.transcriptions;
    info.prefix = dict.prefix;
    info.synonyms = dict.synonyms;
    info.antonyms = dict.antonyms;
    info.collocations = dict.collocations;
    info.translationAlternatives = dict.translationAlternatives;
    info.publicImageAssetId = dict.publicImageAssetId;
    info.publicImageFullUrl = dict.publicImageFullUrl;
    info.publicImageThumbUrl = dict.publicImageThumbUrl;
}

WordList WordsSyncMapper::newList(const UserTermList& remote, const LearningCourse& course) {
    WordList list;
    list.wordListName = remote.title;
    // Equal to the list name, so listChangeFor sees no rename on a fresh download.
    list.syncedName = remote.title;
    list.languagePair = LanguagePairX::stringValue(course.languagePair());
    list.source = WordListSources::fromName(remote.source);
    list.sourceId = remote.sourceId;
    list.course = course;
    list.userId = course.userId.value_or(QString());
    list.createDate = remote.addedAt.value_or(clockPod().now());
    list.syncId = remote.clientId;
    list.remoteId = remote.id;
    list.syncPending = false;
    list.syncRejected = false;
    return list;
}

// Repairs a word whose language pair cannot be parsed, provided the course has one that can. A
// readable pair is left alone. Returns whether the word was changed, so the caller knows if there
// is something to write.
bool WordsSyncMapper::mendCourse(WordIsar& term, const LearningCourse& course) {
    if (CourseLinking::parses(term.languagePairString) || !CourseLinking::parses(course.normalizedLanguagePair)) return false;
    term.course = course;
    term.languagePairString = LanguagePairX::stringValue(course.languagePair());
    if (term.information) {
        TermInformation info = *term.information;
        // Fills the languages only where they are missing.
        if (info.language.isEmpty()) info.language = LocaleX::fullLanguageCode(course.originLocale());
        if (info.translationLanguage.isEmpty())
            info.translationLanguage = LocaleX::fullLanguageCode(course.translationLocale());
        term.information = std::move(info);
    }
    return true;
}

bool WordsSyncMapper::mendCourse(WordList& list, const LearningCourse& course) {
    if (CourseLinking::parses(list.languagePair) || !CourseLinking::parses(course.normalizedLanguagePair)) return false;
    list.course = course;
    list.languagePair = LanguagePairX::stringValue(course.languagePair());
    return true;
}

bool WordsSyncMapper::mendCourse(FlashcardsSession& lesson, const LearningCourse& course) {
    if (CourseLinking::parses(lesson.languagePairString) || !CourseLinking::parses(course.normalizedLanguagePair))
        return false;
    lesson.course = course;
    lesson.languagePairString = LanguagePairX::stringValue(course.languagePair());
    return true;
}

// Describes how a list differs from its agreed state, or returns nothing if name and members
// match. A list with a remote id but no agreed members also counts as new and goes out whole
// without a base. The early isNew test also guards the reads of syncedMembers below.
std::optional<UserTermListChange> WordsSyncMapper::listChangeFor(const WordList& list,
                                                                 std::optional<std::int64_t> courseRemoteId,
                                                                 const MemberSet& members) {
    const bool isNew = !list.remoteId || !list.syncedMembers;
    // A list agreed before the agreed name was kept has none: only its members count.
    const bool renamed = list.syncedName && *list.syncedName != list.wordListName;
    if (!isNew && !renamed && sameMembers(*list.syncedMembers, members)) return std::nullopt;
    UserTermListChange change;
    change.clientId = list.syncId.value_or(QString());
    change.id = list.remoteId;
    change.learningCourseId = courseRemoteId;
    change.title = list.wordListName;
    change.source = WordListSources::name(list.source);
    change.sourceId = list.sourceId;
    change.addedAt = list.createDate;
    change.current = std::vector<QString>(members.begin(), members.end());
    // Current members alone cannot show a removal. With base {a, b} and current {b, c}, the pair
    // tells that a was removed and c added.
    if (!isNew) change.base = sortedMembers(*list.syncedMembers);
    return change;
}

// Compares as sets, so order and duplicates in the stored list do not matter.
bool WordsSyncMapper::sameMembers(const std::vector<QString>& synced, const MemberSet& members) {
    const MemberSet syncedSet(synced.begin(), synced.end());
    return syncedSet == members;
}

// Takes the remote set and adds local members that the base does not know. Base {a, b}, local {a,
// b, c} and remote {b, d} give {b, c, d}: a was removed remotely, c was added here. Without a base
// the remote set is used alone.
MemberSet WordsSyncMapper::membersAfterDownload(const std::optional<std::vector<QString>>& base,
                                                const MemberSet& local, const MemberSet& remote) {
    MemberSet out = remote;
    if (!base) return out;
    const MemberSet baseSet(base->begin(), base->end());
    for (const auto& m : local)
        if (!baseSet.contains(m)) out.insert(m);
    return out;
}

// Merges the answer to an upload with edits made while it was out. With base {a}, sent {a, b, c},
// local now {a, c, d} and remote {a, b, e}, the result is {a, c, d, e}: b was removed meanwhile, c
// was not accepted but is still here, d is new and e came from the backend. A sent member that was
// in the base but is missing from remote is dropped, as removed elsewhere.
MemberSet WordsSyncMapper::membersAfterUpload(const MemberSet& local, const MemberSet& sent,
                                              const std::optional<MemberSet>& base, const MemberSet& remote) {
    const MemberSet noBase;
    // Both choices are constant objects, so this binds without copying; noBase has to live as long
    // as b.
    const MemberSet& b = base ? *base : noBase;
    MemberSet out;
    for (const auto& m : remote)
        if (!sent.contains(m) || local.contains(m)) out.insert(m);  // remote minus (sent minus local)
    for (const auto& m : sent)
        if (!b.contains(m) && !remote.contains(m) && local.contains(m)) out.insert(m);  // refused, still local
    for (const auto& m : local)
        if (!sent.contains(m)) out.insert(m);  // added meanwhile
    return out;
}

}  // namespace tavirol
