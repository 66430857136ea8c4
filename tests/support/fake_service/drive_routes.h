#pragma once

#include "tests/support/fake_service/authorization_server.h"
#include "tests/support/fake_service/fake_drive.h"
#include "tests/support/fake_service/route_table.h"

#include <string>

namespace orvel::fake {

// Where signed URLs point; the token is the last path segment.
inline constexpr const char* signedUploadPath = "/storage/upload/";
inline constexpr const char* signedDownloadPath = "/storage/download/";

// The drive API under "/api/drive/": every request needs a valid bearer token.
void addDriveRoutes(RouteTable& routes, FakeDrive& drive, const AuthorizationServer& auth, const std::string& baseURL);

// The signed upload and download URLs: no bearer token, the URL's secret is the permission.
void addStorageRoutes(RouteTable& routes, FakeDrive& drive);

}  // namespace orvel::fake
