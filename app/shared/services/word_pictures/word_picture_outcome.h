#pragma once
// What became of a picture the user chose for a term.
#include <QString>

namespace tavirol {

enum class WordPictureOutcome {
    saved,          // kept and uploaded; the term refers to the uploaded picture
    savedForLater,  // kept on the phone, waiting for upload
    cancelled,      // nothing chosen, the picker failed, or no dictionary details
    dailyLimit,     // kept on the phone; no more uploads today
    totalLimit,     // refused for good; the waiting file is dropped
    unreadable,     // not a picture, not written, refused as invalid, or the file was gone
};
QString toString(WordPictureOutcome outcome);

}  // namespace tavirol
