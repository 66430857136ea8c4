#pragma once

#include "tests/support/fake_service/authorization_server.h"
#include "tests/support/fake_service/route_table.h"

#include <string>

namespace orvel::fake {

// RFC 8414 metadata, dynamic registration, the authorization page, the token
// endpoint and revocation, at the paths the metadata names.
void addOAuthRoutes(RouteTable& routes, AuthorizationServer& auth, const std::string& issuer);

}  // namespace orvel::fake
