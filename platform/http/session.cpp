/*
 * Wraps the settings and a new connection cache in shared pointers that every prepared transfer
 * also holds, so all of them share one cache.
 */
#include "platform/http/session.h"

#include <utility>

#include "platform/http/connection_cache.h"

namespace orvel::curl {

Session::Session(SessionSettings settings)
    : settings_(std::make_shared<const SessionSettings>(std::move(settings))),
      cache_(std::make_shared<ConnectionCache>()) {}

Transfer Session::transfer(std::string method, std::string url, const HTTPHeaders& headers) const {
    return Transfer(settings_, cache_, std::move(method), std::move(url), headers);
}

}  // namespace orvel::curl
