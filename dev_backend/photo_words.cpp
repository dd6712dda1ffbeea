/*
 * Reads the printed words out of an uploaded picture and answers them with translations and sense
 * ids from the dictionary. The route checks the form and its size, readPrintedWords turns the
 * encoded bytes into a list of distinct words, and photoWordsAnswer looks each one up, first as a
 * word of the photo's language and then as a translation into it. Lower-casing is shared by the
 * duplicate check and the lookups, so both treat a word the same way. An unreadable picture ends
 * as status 400, while a picture without words is a normal answer with no items.
 */
#include "photo_words.h"
#include "json_answer.h"

#include <QByteArray>
#include <QImage>
#include <httplib.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

namespace devbackend {

namespace {
using Json = nlohmann::json;

// Tesseract's confidence (0-100) under which a word is marked unsure.
constexpr float kSureConfidence = 70.0f;
// Larger uploads are refused as too large, as the real backend does.
constexpr std::size_t kMaxPictureBytes = 10 * 1024 * 1024;

// Without a separator find_first_of gives npos and substr keeps the whole tag: "pt_BR" becomes
// "pt", "ES" becomes "es". The unsigned char parameter matters because std::tolower is undefined
// for negative values.
std::string baseOf(const std::string& language) {
    const auto dash = language.find_first_of("-_");
    std::string base = language.substr(0, dash);
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
    return base;
}

std::optional<std::string> modelOf(const std::string& language) {
    const std::string base = baseOf(language);
    if (base == "en") return "eng";
    if (base == "es") return "spa";
    return std::nullopt;
}

// Goes through QString so that letters beyond ASCII are lowered too: "ÁRBOL" becomes "árbol",
// which a bytewise tolower would not manage.
std::string unicodeLower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// The letters of a token with punctuation around it cut off ("word," -> "word"); inner
// apostrophes and hyphens stay.
std::string cleaned(const std::string& token) {
    // Digits count as surroundings as well: "3rd" becomes "rd" and "2024" becomes empty, which the
    // caller drops for its length.
    const QString t = QString::fromStdString(token);
    qsizetype from = 0, to = t.size();
    while (from < to && !t.at(from).isLetter()) ++from;
    while (to > from && !t.at(to - 1).isLetter()) --to;
    return t.mid(from, to - from).toStdString();
}

}  // namespace

std::optional<std::vector<ReadWord>> readPrintedWords(const std::string& picture, const std::string& language) {
    const auto model = modelOf(language);
    if (!model) return std::nullopt;
    // fromRawData does not copy the bytes, which is fine here because `picture` outlives the
    // decoding.
    QImage image = QImage::fromData(QByteArray::fromRawData(picture.data(), static_cast<qsizetype>(picture.size())));
    if (image.isNull()) return std::nullopt;
    image = image.convertToFormat(QImage::Format_Grayscale8);

    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, model->c_str()) != 0) return std::nullopt;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // One byte per pixel matches the grayscale format above. The row length has to come from
    // bytesPerLine() because QImage pads rows to four bytes: a width of 101 has rows of 104.
    api.SetImage(image.constBits(), image.width(), image.height(), 1, static_cast<int>(image.bytesPerLine()));
    // Has to follow SetImage, as the resolution applies to the image already set.
    api.SetSourceResolution(300);
    std::vector<ReadWord> words;
    if (api.Recognize(nullptr) == 0) {
        std::set<std::string> seen;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_WORD));
                if (!raw) continue;
                const std::string text = cleaned(raw.get());
                // In a do-while, `continue` jumps to the condition, so the iterator still moves
                // on. A repeat is dropped whole: the first reading keeps its spelling and its
                // unsure mark.
                if (QString::fromStdString(text).size() < 2 || !seen.insert(unicodeLower(text)).second) continue;
                words.push_back({text, it->Confidence(tesseract::RIL_WORD) < kSureConfidence});
            } while (it->Next(tesseract::RIL_WORD));
        }
    }
    // The iterator points into the engine's results, so it lives in the inner block and is gone
    // before End() frees them.
    api.End();
    return words;
}

Json photoWordsAnswer(const std::vector<ReadWord>& words, const Dictionary& dictionary, const std::string& language,
                      const std::string& readerLanguage) {
    Json items = Json::array();
    for (const auto& word : words) {
        Json item{{"text", word.text}, {"translation", nullptr}, {"printed_translation", nullptr},
                  {"unsure", word.unsure}, {"sense_ids", Json::array()}};
        // The fixture's pair in either direction: a forward lookup gives the senses of the
        // word, a reverse one the senses it translates.
        Json results = dictionary.lookup(unicodeLower(word.text), language, readerLanguage).value("results", Json::array());
        // For "perro" read by an English speaker where the dictionary has just English to Spanish,
        // the forward lookup is empty and the reverse one, with the languages swapped, finds the
        // lexeme "dog".
        const bool reversed = results.empty();
        if (reversed)
            results = dictionary.reverseLookup(unicodeLower(word.text), readerLanguage, language).value("results", Json::array());
        for (const auto& lexeme : results) {
            for (const auto& sense : lexeme.value("senses", Json::array())) {
                item["sense_ids"].push_back(sense.value("id", 0LL));
                // Ids of all senses are collected, while the translation stays the first one
                // found; later senses just add their ids.
                if (!item["translation"].is_null()) continue;
                if (reversed) item["translation"] = lexeme.value("lemma", "");
                else if (const auto& t = sense.value("lexeme_translations", Json::array()); !t.empty())
                    item["translation"] = t.front();
            }
        }
        items.push_back(std::move(item));
    }
    // Braced lists are evaluated left to right, so items.empty() is read before `items` is moved
    // away.
    return Json{{"enabled", true}, {"kind", items.empty() ? "none" : "text"}, {"items", std::move(items)}};
}

void addPhotoWordsRoutes(httplib::Server& http, const Dictionary& dictionary, const RouteGuard& wrap) {
    using httplib::Request;
    using httplib::Response;
    http.Post("/api/v1/public/photo-words", wrap([&dictionary](const Request& req, Response& res) {
        // The two languages are parts of the multipart form like the photo, not query parameters.
        if (!req.is_multipart_form_data() || !req.has_file("file") || !req.has_file("language") ||
            !req.has_file("reader_language"))
            return sendJson(res, 400, {{"error", "bad_request"}, {"message", "A photo, its language and the reader's are required"}});
        const auto file = req.get_file_value("file");
        if (file.content.size() > kMaxPictureBytes)
            return sendJson(res, 413, {{"error", "payload_too_large"}, {"message", "The photo is too large"}});
        const std::string language = req.get_file_value("language").content;
        const std::string reader = req.get_file_value("reader_language").content;
        const auto words = readPrintedWords(file.content, language);
        if (!words) return sendJson(res, 400, {{"error", "unreadable"}, {"message", "The photo could not be read"}});
        sendJson(res, 200, photoWordsAnswer(*words, dictionary, language, reader));
    }));
}

}  // namespace devbackend
