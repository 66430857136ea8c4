/*
 * Talks to the Secret Service on the session bus with blocking GDBus calls. call sends one method
 * call and turns any failure into std::runtime_error. defaultCollection resolves the "default"
 * alias to a collection path, and the lock and unlock helpers act on that path. Unlocking opens a
 * plain session only to carry the password taken from the environment, then closes it.
 */
#include "tests/support/keyring_session.h"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvel::test {
namespace {

constexpr const char* busName = "org.freedesktop.secrets";
constexpr const char* servicePath = "/org/freedesktop/secrets";
constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";

struct VariantUnref {
    void operator()(GVariant* variant) const noexcept { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
struct ObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};

// The session bus is fetched for each call. The reply must match replyType or the call fails, and
// -1 asks for the default timeout. Floating parameters are consumed by the call.
VariantPtr call(const char* path, const char* interface, const char* method, GVariant* parameters,
                const char* replyType) {
    GError* error = nullptr;
    std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    GVariant* reply =
        bus ? g_dbus_connection_call_sync(bus.get(), busName, path, interface, method, parameters,
                                          G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
            : nullptr;
    if (!reply) {
        // Uses the GError text when there is one, otherwise "no reply".
        const std::string message = std::string(method) + ": " + (error ? error->message : "no reply");
        if (error) g_error_free(error);
        throw std::runtime_error(message);
    }
    return VariantPtr(reply);
}

std::string defaultCollection() {
    VariantPtr reply = call(servicePath, serviceInterface, "ReadAlias", g_variant_new("(s)", "default"), "(o)");
    const char* path = nullptr;
    // The &o format borrows the string from reply, so it is copied into the returned std::string
    // before reply is released.
    g_variant_get(reply.get(), "(&o)", &path);
    return path;
}

// Element size 1 gives an ay value of the text's bytes; it is floating, so the enclosing
// g_variant_new consumes it.
GVariant* bytes(std::string_view text) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
}

}  // namespace

// Any non-empty value counts as inside; unset or empty does not.
bool insideTestSession() {
    const char* flag = std::getenv("ORVEL_TEST_SESSION");
    return flag != nullptr && *flag != '\0';
}

void lockDefaultKeyring() {
    const std::string collection = defaultCollection();
    const char* paths[] = {collection.c_str()};
    // The (aoo) reply is not needed and is released at once.
    call(servicePath, serviceInterface, "Lock", g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)");
}

void unlockDefaultKeyring() {
    const char* password = std::getenv("ORVEL_TEST_KEYRING_PASSWORD");
    if (!password) throw std::runtime_error("ORVEL_TEST_KEYRING_PASSWORD is not set");
    const std::string collection = defaultCollection();
    VariantPtr opened = call(servicePath, serviceInterface, "OpenSession",
                             g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    const char* session = nullptr;
    GVariant* output = nullptr;
    g_variant_get(opened.get(), "(v&o)", &output, &session);
    // The v format hands out a new reference, released here. session stays borrowed from opened,
    // which lives to the end of the function.
    g_variant_unref(output);
    // The secret struct holds the session, empty parameters, the password bytes and their content
    // type.
    call(servicePath, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
         g_variant_new("(o(o@ay@ays))", collection.c_str(), session, bytes(""), bytes(password), "text/plain"), "()");
    call(session, "org.freedesktop.Secret.Session", "Close", nullptr, "()");
}

}  // namespace orvel::test
