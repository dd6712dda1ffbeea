// Prints language names from the system's ICU locale data. Reads one language code a line
// ("de", "en-US", "sr-Latn-RS") from standard input and writes "<code>\t<name>" for each,
// named in the display locale given as the only argument, capitalised as in a list or menu.
// A code ICU has no name for is left out.
#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: icu_names DISPLAY_LOCALE < codes\n";
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    UDisplayContext contexts[] = {UDISPCTX_CAPITALIZATION_FOR_UI_LIST_OR_MENU, UDISPCTX_STANDARD_NAMES,
                                  UDISPCTX_NO_SUBSTITUTE};
    const icu::Locale display = icu::Locale::forLanguageTag(argv[1], status);
    std::unique_ptr<icu::LocaleDisplayNames> names(
        icu::LocaleDisplayNames::createInstance(display, contexts, 3));
    if (U_FAILURE(status) || !names) {
        std::cerr << "no display names for " << argv[1] << "\n";
        return 1;
    }
    std::string code;
    while (std::getline(std::cin, code)) {
        if (code.empty()) continue;
        UErrorCode s = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(code, s);
        if (U_FAILURE(s)) continue;
        icu::UnicodeString name;
        if (code.find('-') == std::string::npos)
            names->languageDisplayName(locale.getLanguage(), name);
        else
            names->localeDisplayName(locale, name);
        if (name.isBogus() || name.isEmpty()) continue;
        std::string out;
        name.toUTF8String(out);
        std::cout << code << '\t' << out << '\n';
    }
    return 0;
}
