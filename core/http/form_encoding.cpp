/*
 * Builds form bodies by percent-encoding each name and value byte by byte and joining the pairs in
 * order with "=" and "&".
 */
#include "core/http/form_encoding.h"

namespace orvel {

std::string percentEncode(std::string_view text, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // `keep` is searched only for bytes that are not ASCII letters or digits.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     keep.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // A space (0x20) becomes "%20" and the byte 0xC3 becomes "%C3".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string formEncoded(const FormPairs& pairs) {
    constexpr std::string_view unreserved = "-._~";
    std::string body;
    for (const auto& [name, value] : pairs) {
        // "&" goes only between pairs, so an empty list gives an empty body.
        if (!body.empty()) body.push_back('&');
        body += percentEncode(name, unreserved);
        body.push_back('=');
        body += percentEncode(value, unreserved);
    }
    return body;
}

}  // namespace orvel
