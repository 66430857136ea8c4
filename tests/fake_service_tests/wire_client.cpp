/*
 * Wraps an httplib client for the tests. Each call builds its headers from Accept and an optional
 * bearer, sends the target exactly as given, and turns the result into an Answer, where status 0
 * marks a request that got no response. segment and targetOf help build targets from item ids and
 * from full URLs.
 */
#include "tests/fake_service_tests/wire_client.h"

#include "tests/support/fake_service/url_text.h"

namespace orvel::fake::testing {

WireClient::WireClient(const std::string& baseURL) : client_(baseURL) {
    // The 10 s read timeout keeps a stuck server from hanging a test indefinitely.
    client_.set_read_timeout(10, 0);
    client_.set_url_encode(false);  // targets are sent exactly as the tests encode them
}

Answer WireClient::get(const std::string& target) { return answer(client_.Get(target.c_str(), headers())); }

Answer WireClient::post(const std::string& target, const nlohmann::json& body) {
    return answer(client_.Post(target.c_str(), headers(), body.dump(), "application/json"));
}

Answer WireClient::patch(const std::string& target, const nlohmann::json& body) {
    return answer(client_.Patch(target.c_str(), headers(), body.dump(), "application/json"));
}

Answer WireClient::postForm(const std::string& target, const std::vector<std::pair<std::string, std::string>>& pairs) {
    return answer(client_.Post(target.c_str(), headers(), formEncode(pairs), "application/x-www-form-urlencoded"));
}

Answer WireClient::put(const std::string& target, const std::string& bytes, const std::string& contentType,
                       const httplib::Headers& extra) {
    // put sends only the extra headers, without Accept or the bearer from headers().
    return answer(client_.Put(target.c_str(), extra, bytes, contentType));
}

std::string WireClient::segment(const std::string& id) { return percentEncode(id); }

std::string WireClient::targetOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? "/" : url.substr(path);
}

httplib::Headers WireClient::headers() const {
    httplib::Headers headers{{"Accept", "application/json"}};
    if (bearer_) headers.emplace("Authorization", "Bearer " + *bearer_);
    return headers;
}

Answer WireClient::answer(const httplib::Result& result) {
    if (!result) return Answer{0, {}, {}, result.error()};
    return Answer{result->status, result->body, result->headers, httplib::Error::Success};
}

}  // namespace orvel::fake::testing
