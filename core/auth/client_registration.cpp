/*
 * Decodes a registration answer: client_id is required, and redirect_uris stays empty when absent,
 * while a present list, even an empty one, gives an engaged vector.
 */
#include "core/auth/client_registration.h"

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

}  // namespace orvel
