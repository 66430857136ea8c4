#include "core/auth/client_registration.h"

#include "core/json/json_writer.h"

namespace orvel {

ClientRegistration ClientRegistration::decode(const json::Value& value) {
    json::Object object = value.object();
    ClientRegistration registration{object.requiredString("client_id"), std::nullopt};
    if (auto uris = object.optional("redirect_uris")) {
        registration.redirect_uris.emplace();
        for (json::Value uri : uris->array()) registration.redirect_uris->push_back(uri.string());
    }
    return registration;
}

std::string ClientRegistration::encoded() const {
    json::Writer writer;
    writer.beginObject().member("client_id", client_id);
    if (redirect_uris) {
        writer.key("redirect_uris").beginArray();
        for (const auto& uri : *redirect_uris) writer.string(uri);
        writer.endArray();
    }
    writer.endObject();
    return writer.take();
}

}  // namespace orvel
