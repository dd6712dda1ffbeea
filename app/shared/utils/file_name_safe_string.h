#pragma once
// File-safe names made from texts (voice names, titles). The result is stored on disk as
// folder and file names, so it must stay the same character for character.
#include <QString>

namespace tavirol::FileNameSafeString {

// A name that is safe as a single file or folder name: ASCII text with the risky
// characters removed, runs of blanks, "-" and "." turned into "_", lower-cased and cut to
// 255 characters; any non-ASCII text is written as lower-cased URL-safe Base64 of its
// UTF-8 bytes instead. Never empty, never "_", never "." or "..": those give "unnamed".
QString sanitizeString(const QString& text);

}  // namespace tavirol::FileNameSafeString
