#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::fp {

// Stands in for the platform's uniform type identifiers: a small built-in,
// deterministic table (never the machine's MIME database, so answers do not
// depend on what is installed). Types form a conformance graph: item above
// data, directory and symbolic link; directory above folder and package;
// data above the types of the naming table's MIME rows and one document
// package (which is both data and a package).
class ContentType {
public:
    [[nodiscard]] static ContentType item();
    [[nodiscard]] static ContentType data();
    [[nodiscard]] static ContentType directory();
    [[nodiscard]] static ContentType folder();
    [[nodiscard]] static ContentType package();
    [[nodiscard]] static ContentType symbolicLink();

    // The type of a file-name extension (without the dot, any case) that
    // conforms to `conformingTo`. An extension the table does not know gives,
    // when data is asked for, a dynamic type that conforms to data only and
    // has no MIME type, as the platform does; none otherwise.
    [[nodiscard]] static std::optional<ContentType> fromFilenameExtension(std::string_view extension,
                                                                          const ContentType& conformingTo);
    // The type of a file named `name`, by its extension (conforming to data);
    // none when the name has no extension.
    [[nodiscard]] static std::optional<ContentType> fromFilename(std::string_view name);
    // The same for a MIME type (any case, parameters after ";" ignored).
    [[nodiscard]] static std::optional<ContentType> fromMIMEType(std::string_view mime,
                                                                 const ContentType& conformingTo);

    // Reflexive and transitive.
    [[nodiscard]] bool conforms(const ContentType& to) const;
    [[nodiscard]] std::optional<std::string> preferredMIMEType() const;
    [[nodiscard]] const std::string& identifier() const noexcept { return identifier_; }
    [[nodiscard]] bool isDynamic() const noexcept;

    bool operator==(const ContentType& other) const noexcept { return identifier_ == other.identifier_; }

private:
    explicit ContentType(std::string identifier) : identifier_(std::move(identifier)) {}

    std::string identifier_;
};

}  // namespace orvel::fp
