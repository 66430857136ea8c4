/*
 * Builds the wire JSON for items, change pages and listings, and reads typed members from drive
 * request bodies. The readers throw DriveFailure for a wrong media type, shape or type, which a
 * handler can answer through answerFailure. The builders share itemJSON, so an item has the same
 * form in every answer.
 */
#include "tests/support/fake_service/wire_json.h"

#include "tests/support/fake_service/http_answers.h"
#include "tests/support/fake_service/service_failure.h"

namespace orvel::fake {

namespace {

template <typename T>
void putOptional(nlohmann::json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

nlohmann::json itemsJSON(const std::vector<FakeItem>& items) {
    // Starts as an explicit array, so no items gives [] rather than null.
    nlohmann::json array = nlohmann::json::array();
    for (const FakeItem& item : items) array.push_back(itemJSON(item));
    return array;
}

}  // namespace

nlohmann::json itemJSON(const FakeItem& item) {
    nlohmann::json object{{"id", item.id},          {"space", item.space}, {"kind", item.kind},
                          {"name", item.name},      {"size", item.size},   {"updatedAt", item.updatedAt},
                          {"version", item.version}};
    putOptional(object, "parentId", item.parentId);
    putOptional(object, "mime", item.mime);
    putOptional(object, "createdAt", item.createdAt);
    putOptional(object, "trashedAt", item.trashedAt);
    putOptional(object, "role", item.role);
    putOptional(object, "owner", item.owner);
    putOptional(object, "createdBy", item.createdBy);
    return object;
}

nlohmann::json changePageJSON(const ChangePage& page) {
    return {{"cursor", page.cursor}, {"more", page.more}, {"items", itemsJSON(page.items)}, {"deleted", page.deleted}};
}

nlohmann::json listingJSON(const Listing& listing) {
    nlohmann::json object{{"items", itemsJSON(listing.items)}, {"role", listing.role}};
    // The folder is added only when present.
    if (listing.folder) object["folder"] = itemJSON(*listing.folder);
    return object;
}

nlohmann::json jsonObjectBody(const httplib::Request& request) {
    // Answers 415 before looking at the body. mediaType lower-cases the value and drops
    // parameters, so "Application/JSON; charset=utf-8" is accepted.
    if (mediaType(request.get_header_value("Content-Type")) != "application/json") {
        throw DriveFailure(415, "unsupported_media_type", "the body must be application/json");
    }
    // With exceptions turned off, a parse error yields a discarded value instead of throwing.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw DriveFailure::badRequest("the body is not a JSON object");
    return body;
}

std::string requiredText(const nlohmann::json& body, const std::string& key) {
    const auto found = body.find(key);
    // A JSON null is refused here, whereas optionalText treats null as absent.
    if (found == body.end() || !found->is_string()) throw DriveFailure::badRequest(key + " must be a string");
    return found->get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& body, const std::string& key) {
    const auto found = body.find(key);
    if (found == body.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw DriveFailure::badRequest(key + " must be a string");
    return found->get<std::string>();
}

std::int64_t requiredInteger(const nlohmann::json& body, const std::string& key) {
    const auto found = body.find(key);
    // Holds for both signed and unsigned JSON integers, but not for 1.5 or "1".
    if (found == body.end() || !found->is_number_integer()) throw DriveFailure::badRequest(key + " must be an integer");
    // An unsigned value above INT64_MAX, such as 9223372036854775808, would not fit in the return
    // type and is refused. Negative values are stored as signed and pass.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        throw DriveFailure::badRequest(key + " is out of range");
    }
    return found->get<std::int64_t>();
}

}  // namespace orvel::fake
