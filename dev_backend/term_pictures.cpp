/*
 * Accepts picture uploads, stores each as a JPEG with a thumbnail in a folder per user, and serves
 * them by address. There is no database: the files are the only record, and the upload limits are
 * counted from them. Upload, serving and the lookup functions rely on one naming scheme, user
 * digest, then id, then ".jpg" or "_thumb.jpg", so a change to it must be made in all of them.
 */
#include "term_pictures.h"
#include "json_answer.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QUuid>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <regex>

namespace devbackend {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The side of the square a thumbnail has to fit: 800x400 becomes 320x160. Smaller pictures are
// enlarged to it as well.
constexpr int kThumbSide = 320;

void refuse(httplib::Response& res, int status, const std::string& error, const std::string& message,
            const std::string& reason) {
    sendJson(res, status, {{"error", error}, {"message", message}, {"details", {{"reason", reason}}}});
}

// The user's folder: a digest of the id, so that no id can name another path.
std::string folderOf(const std::string& uid) {
    // The first 32 of the digest's 64 hex digits; the address patterns below expect exactly 32, in
    // lower case.
    return QCryptographicHash::hash(QByteArray::fromStdString(uid), QCryptographicHash::Sha256).toHex().left(32).toStdString();
}

// "http://<host>" of the request, for the addresses of the stored pictures; a Host header
// that is not a plain host name with an optional port gives the loopback address.
std::string originOf(const httplib::Request& req) {
    static const std::regex plain("^[A-Za-z0-9.\\-]{1,253}(:[0-9]{1,5})?$");
    const std::string host = req.get_header_value("Host");
    // "localhost:8080" is kept with its port, while a refused header also loses its port, leaving
    // the bare loopback address.
    return "http://" + (std::regex_match(host, plain) ? host : std::string("127.0.0.1"));
}

bool writeFile(const fs::path& path, const QByteArray& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    return static_cast<bool>(out);
}

// Pictures of the folder (thumbnails aside), and how many of them were stored today (UTC).
std::pair<int, int> countPictures(const fs::path& folder) {
    int total = 0, today = 0;
    // A user who has stored nothing yet has no folder, and iterating over a missing one would
    // throw.
    if (!fs::is_directory(folder)) return {0, 0};
    const auto now = fs::file_time_type::clock::now();
    const auto dayOf = [](fs::file_time_type t) {
        // File times use a clock with its own epoch, so they are converted to system time before
        // rounding down to a UTC day. The daily count thus starts again at midnight UTC and is not
        // a sliding 24 hours.
        const auto system = fs::file_time_type::clock::to_sys(t);
        return std::chrono::floor<std::chrono::days>(system);
    };
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Each upload writes two files; skipping the thumbnail makes it count once.
        if (!entry.is_regular_file() || name.ends_with("_thumb.jpg")) continue;
        ++total;
        if (dayOf(entry.last_write_time()) == dayOf(now)) ++today;
    }
    return {total, today};
}

}  // namespace

// The payload limit is set on the server itself, so it holds for its other routes too. The extra
// 64 KiB leave room for the multipart framing around a picture of the full size.
void addTermPictureRoutes(httplib::Server& http, const fs::path& folder, const RouteGuard& wrap,
                          const std::function<std::string(const httplib::Request&)>& userOf, TermPictureLimits limits) {
    // Pictures are larger than the JSON bodies of the other routes.
    http.set_payload_max_length(limits.maxBytes + 64 * 1024);

    http.Post("/api/v1/public/user-data/term-pictures", wrap([folder, userOf, limits](const httplib::Request& req,
                                                                                       httplib::Response& res) {
        const std::string uid = userOf(req);
        if (!req.is_multipart_form_data() || !req.has_file("file"))
            return refuse(res, 400, "bad_request", "A picture is required as the field \"file\"", "missing_file");
        const auto& file = req.get_file_value("file");
        // The server's limit covers the whole request body; this one applies to the picture alone.
        if (file.content.size() > limits.maxBytes)
            return refuse(res, 413, "payload_too_large", "The picture is too large", "too_large");
        QByteArray bytes = QByteArray::fromStdString(file.content);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Must be set before read(): it turns the pixels as the picture's orientation data says,
        // so the saved JPEG stands upright by itself.
        reader.setAutoTransform(true);
        // The buffer has no file name, so the format is found from the bytes and not from what the
        // client claims. Another format that Qt can decode is still refused below.
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull() || (format != "jpeg" && format != "png"))
            return refuse(res, 400, "bad_request", "The file is not a JPEG or PNG picture", "invalid_picture");

        const std::string dir = folderOf(uid);
        const fs::path userFolder = folder / dir;
        // Counted before anything is written, so refused uploads use up no allowance. With a total
        // limit of 100, the hundredth picture is stored and the next refused.
        const auto [total, today] = countPictures(userFolder);
        if (total >= limits.total)
            return refuse(res, 429, "too_many_requests", "The most pictures a user may keep are stored", "total_limit");
        if (today >= limits.perDay)
            return refuse(res, 429, "too_many_requests", "No more pictures today", "daily_limit");

        fs::create_directories(userFolder);
        // Without braces this is the 36-character lower-case form that the serving route and
        // storedTermPicture match.
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        QByteArray full;
        {
            QBuffer out(&full);
            out.open(QIODevice::WriteOnly);
            // Everything is encoded anew, so a PNG also ends up as a JPEG and loses its
            // transparency.
            image.save(&out, "JPEG", 90);
        }
        QByteArray thumb;
        {
            QBuffer out(&thumb);
            out.open(QIODevice::WriteOnly);
            image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&out, "JPEG", 85);
        }
        // The thumbnail is written only after the full picture succeeded; a failure of either is
        // thrown on to the route guard.
        if (!writeFile(userFolder / (id + ".jpg"), full) || !writeFile(userFolder / (id + "_thumb.jpg"), thumb))
            throw std::runtime_error("cannot store a term picture");
        const std::string base = originOf(req) + "/user-pictures/" + dir + "/" + id;
        sendJson(res, 200, {{"enabled", true}, {"picture", {{"id", id}, {"full_url", base + ".jpg"}, {"thumb_url", base + "_thumb.jpg"}}}});
    }));

    // The stored pictures, by the addresses the uploads answered.
    http.Get(R"(/user-pictures/([0-9a-f]{32})/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(_thumb)?\.jpg))",
             wrap([folder](const httplib::Request& req, httplib::Response& res) {
                 // The first group is the user's folder and the second the file name, "_thumb"
                 // included; neither can contain a slash.
                 const fs::path path = folder / req.matches[1].str() / req.matches[2].str();
                 std::ifstream in(path, std::ios::binary);
                 // symlink_status does not follow links, so a link in a picture's place gets a
                 // 404, as does a file that cannot be opened.
                 if (!fs::is_regular_file(fs::symlink_status(path)) || !in)
                     return sendJson(res, 404, {{"error", "not_found"}, {"message", "No such picture"}});
                 const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                 // Clients may keep a picture for a year without asking again, because each upload
                 // gets a fresh id and a stored name is not reused for other content.
                 res.set_header("Cache-Control", "public, max-age=31536000, immutable");
                 res.set_content(bytes, "image/jpeg");
             }));
}

std::optional<nlohmann::json> storedTermPicture(const fs::path& folder, const httplib::Request& req,
                                                const std::string& uid, const std::string& id) {
    // The id names a file: only the form the uploads hand out.
    static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    if (!std::regex_match(id, uuid)) return std::nullopt;
    // The folder comes from the given user, so the id of another user's picture finds nothing.
    const std::string dir = folderOf(uid);
    std::error_code error;
    // With the error_code form, a file system error counts as "no such picture" instead of
    // throwing.
    if (!fs::is_regular_file(folder / dir / (id + ".jpg"), error)) return std::nullopt;
    const std::string base = originOf(req) + "/user-pictures/" + dir + "/" + id;
    return nlohmann::json{{"id", id}, {"full_url", base + ".jpg"}, {"thumb_url", base + "_thumb.jpg"}};
}

std::optional<std::string> termPictureCoverUrl(const nlohmann::json& term, const httplib::Request& req) {
    static const std::regex stored(
        "/user-pictures/[0-9a-f]{32}/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(_thumb)?\\.jpg$");
    // A record that failed to parse is no object either, so callers may pass it as it is.
    if (!term.is_object() || !term.contains("picture") || !term["picture"].is_object()) return std::nullopt;
    const nlohmann::json& picture = term["picture"];
    // The thumbnail is preferred; the full picture serves when the thumbnail address is missing or
    // does not match the pattern.
    for (const char* key : {"thumb_url", "full_url"}) {
        if (!picture.contains(key) || !picture[key].is_string()) continue;
        const std::string address = picture[key].get<std::string>();
        std::smatch found;
        // Only the path is taken from the stored address, and the host comes from this request, so
        // a picture saved under one host name can be loaded under another.
        if (std::regex_search(address, found, stored)) return originOf(req) + found.str(0);
    }
    return std::nullopt;
}

void removeUserTermPictures(const std::filesystem::path& folder, const std::string& uid) {
    std::error_code ignored;
    // A missing folder is no error, and other failures are dropped, so the caller is not told
    // whether files remain.
    fs::remove_all(folder / folderOf(uid), ignored);
}

}  // namespace devbackend
