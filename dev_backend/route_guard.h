#pragma once
// What the route families of the development backend share with the server: a request
// handler, and the server's guard that wraps each one (the store's lock, refusals as error
// bodies).
#include <functional>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devbackend {

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
using RouteGuard = std::function<RouteHandler(RouteHandler)>;

}  // namespace devbackend
