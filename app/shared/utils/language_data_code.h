#pragma once
// The code under which language data (local dictionaries, flags, transcription settings)
// is stored: Norwegian Bokmål ("nb") and Nynorsk ("nn") share the Norwegian data ("no").
#include <QString>

namespace tavirol {

// "no" for nb and nn in any letter case; any other code unchanged (not lower-cased).
QString languageDataCode(const QString& code);

}  // namespace tavirol
