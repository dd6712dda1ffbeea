/*
 * Turns an English word into a slug, listens to the kept thumbnail lookup for it and reports the
 * file's address once there is one.
 */
#include "features/public_deck/public_deck_term_picture.h"

#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/services/collections/local_files_manager.h"

#include <QPointer>

namespace tavirol {

void PublicDeckTermPicture::setEnglish(const QString& english) {
    if (english == english_) return;
    english_ = english;
    guarded(log_, QStringLiteral("Looking up a deck term's picture"), [this] {
        slug_ = StringExt::slugify(english_.trimmed());
        // The old slug's subscription and picture go first, so a blank word or a pending lookup
        // never shows the previous term's picture.
        subscription_.reset();
        file_ = QUrl();
        if (!slug_.isEmpty()) {
            QPointer<PublicDeckTermPicture> self(this);
            subscription_ = termImageSmallThumbPod.listen(slug_, [self] {
                if (self) self->read();
            });
            read();
        }
    });
    emit changed();
}

void PublicDeckTermPicture::read() {
    const auto state = termImageSmallThumbPod(slug_);
    // The outer optional tells whether the lookup has loaded, the inner one whether it found a
    // file.
    const QUrl file = !state.loading && state.error.isEmpty() && state.value && *state.value
                          ? QUrl::fromLocalFile(**state.value)
                          : QUrl();
    if (file == file_) return;
    file_ = file;
    emit changed();
}

}  // namespace tavirol
