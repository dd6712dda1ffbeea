#pragma once
// The JSON answer every route family of the development backend sends.
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace devbackend {

inline void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

}  // namespace devbackend
