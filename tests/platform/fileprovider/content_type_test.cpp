/*
 * Tests ContentType: conformance across a type hierarchy, lookup by filename extension and by MIME
 * type, taking a type from a file name, dynamic types for unknown data, and a document package
 * type. The lookups take a required supertype and return nullopt when the type found does not
 * conform to it, so callers get only a type usable where that supertype is expected.
 */
#include "platform/fileprovider/content_type.h"

#include <gtest/gtest.h>

namespace orvel::fp {
namespace {

TEST(ContentType, ConformanceIsReflexiveAndTransitive) {
    // `value()` throws if the lookup fails, which fails the test at once.
    const auto pdf = ContentType::fromFilenameExtension("pdf", ContentType::data()).value();
    EXPECT_TRUE(pdf.conforms(pdf));
    EXPECT_TRUE(pdf.conforms(ContentType::data()));
    EXPECT_TRUE(pdf.conforms(ContentType::item()));
    EXPECT_FALSE(pdf.conforms(ContentType::directory()));
    EXPECT_TRUE(ContentType::folder().conforms(ContentType::directory()));
    EXPECT_TRUE(ContentType::package().conforms(ContentType::item()));
    // Folders are directories but not data, so data and directory are separate branches under
    // item.
    EXPECT_FALSE(ContentType::folder().conforms(ContentType::data()));
    // Conformance goes one way only: the general type does not conform to the specific one.
    EXPECT_FALSE(ContentType::data().conforms(pdf));
}

TEST(ContentType, LooksUpExtensionsAndMIMETypes) {
    struct Case {
        const char* extension;
        const char* mime;
    };
    const Case cases[] = {
        {"pdf", "application/pdf"},
        {"PDF", "application/pdf"},
        {"txt", "text/plain"},
        {"jpeg", "image/jpeg"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const auto byExtension = ContentType::fromFilenameExtension(c.extension, ContentType::data());
        ASSERT_TRUE(byExtension);
        EXPECT_FALSE(byExtension->isDynamic());
        EXPECT_EQ(byExtension->preferredMIMEType(), c.mime);
        // Each type's MIME type must look up the very same type, so both lookups agree.
        EXPECT_EQ(ContentType::fromMIMEType(c.mime, ContentType::data()), byExtension);
    }
    // MIME lookup ignores case and drops parameters such as the charset.
    EXPECT_EQ(ContentType::fromMIMEType("Text/Plain; charset=utf-8", ContentType::data()),
              ContentType::fromFilenameExtension("txt", ContentType::data()));
}

TEST(ContentType, AFileNameTakesTheTypeOfItsExtension) {
    EXPECT_EQ(ContentType::fromFilename("Scan.PDF"), ContentType::fromFilenameExtension("pdf", ContentType::data()));
    // Only the last extension counts, so "archive.tar.gz" is typed by "gz".
    EXPECT_EQ(ContentType::fromFilename("archive.tar.gz"),
              ContentType::fromFilenameExtension("gz", ContentType::data()));
    // A name with no dot, only a leading dot, a trailing dot, or nothing at all yields no type.
    for (const char* name : {"README", ".profile", "file.", ""}) {
        EXPECT_EQ(ContentType::fromFilename(name), std::nullopt) << name;
    }
}

TEST(ContentType, UnknownDataGetsADynamicTypeWithoutMIME) {
    // Unknown input under the data supertype yields a dynamic type that conforms to data, not to
    // package, and has no MIME type.
    for (const auto& type : {ContentType::fromFilenameExtension("xyz", ContentType::data()),
                             ContentType::fromMIMEType("application/x-unknown", ContentType::data())}) {
        ASSERT_TRUE(type);
        EXPECT_TRUE(type->isDynamic());
        EXPECT_TRUE(type->conforms(ContentType::data()));
        EXPECT_FALSE(type->conforms(ContentType::package()));
        EXPECT_EQ(type->preferredMIMEType(), std::nullopt);
    }
    // An unknown extension gives no dynamic type under package, and pdf does not conform to
    // folder, so both give nullopt; an empty extension fails too.
    EXPECT_EQ(ContentType::fromFilenameExtension("xyz", ContentType::package()), std::nullopt);
    EXPECT_EQ(ContentType::fromFilenameExtension("pdf", ContentType::folder()), std::nullopt);
    EXPECT_EQ(ContentType::fromFilenameExtension("", ContentType::data()), std::nullopt);
}

TEST(ContentType, ADocumentPackageIsBothDataAndAPackage) {
    // This extension maps to a type that is a package and data at once, and a directory through
    // package.
    const auto package = ContentType::fromFilenameExtension("docpkg", ContentType::data());
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->conforms(ContentType::package()));
    EXPECT_TRUE(package->conforms(ContentType::data()));
    EXPECT_TRUE(package->conforms(ContentType::directory()));
}

}  // namespace
}  // namespace orvel::fp
