#pragma once
// What navigation needs to know of the signed-in user: nobody, an anonymous user or a
// signed-in user, with the uid. The account layer supplies the real source.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

struct SessionUser {
    QString uid;
    bool isAnonymous = false;
    std::optional<QString> photoUrl;
    bool operator==(const SessionUser&) const = default;
};

class SessionSource {
public:
    virtual ~SessionSource() = default;
    // The current user of the authentication layer; none when nobody is signed in.
    virtual std::optional<SessionUser> currentUser() const = 0;
};

// A source that reads a function; the default source answers "nobody".
class FunctionSessionSource final : public SessionSource {
public:
    explicit FunctionSessionSource(std::function<std::optional<SessionUser>()> read) : read_(std::move(read)) {}
    std::optional<SessionUser> currentUser() const override { return read_ ? read_() : std::nullopt; }

private:
    std::function<std::optional<SessionUser>()> read_;
};

}  // namespace tavirol
