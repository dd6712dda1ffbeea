#pragma once
// Which failures of a backend step end that step quietly: a failed request (connection,
// time-out, error status) and an answer that cannot be read (not JSON, not an object, a
// value of the wrong type). Everything else ends the sync run.
#include "api/api_json.h"
#include "api/http/http_client.h"
#include "shared/utils/json.h"

#include <exception>

namespace tavirol {

inline bool isQuietSyncFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpException&) {
        return true;
    } catch (const FormatException&) {
        return true;
    } catch (const JsonReadException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tavirol
