#pragma once

#include <string>
#include <string_view>

#include "common/http/http_types.h"

namespace orvel::curl {

// An HTTP token: a method or a header field name.
[[nodiscard]] bool isToken(std::string_view text) noexcept;

// Throws TransferError (unsendable request) when the method is not a token, so that no
// request line can be forged through it.
void checkMethod(std::string_view method);

// Throws TransferError (unsendable request) for a field that would change the request's
// framing: a name that is not a token, or a value holding CR, LF or NUL. The
// error text never holds the value.
void checkRequestHeader(std::string_view name, std::string_view value);

// The line libcurl sends for one field; an empty value is written "Name;"
// because "Name:" would remove the field instead.
[[nodiscard]] std::string requestHeaderLine(std::string_view name, std::string_view value);

// Gathers the header fields of the final response of a transfer from the raw
// lines libcurl reports: a status line starts over (redirects, 100 Continue),
// names are lower-cased, repeated fields are joined with ", ", and lines that
// are not "name: value" are skipped.
class ResponseHeaderCollector {
public:
    void addLine(std::string_view line);
    [[nodiscard]] HTTPHeaders take() { return std::move(headers_); }

private:
    HTTPHeaders headers_;
};

}  // namespace orvel::curl
