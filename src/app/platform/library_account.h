#pragma once

#include <QObject>

#include <optional>
#include <string>

namespace plivora::app {

// The signed-in library account: the access token the site gives the user.
// It is kept in the system's keychain; where there is none, only in memory
// until the editor closes. It is never written to the settings or a file,
// never shown and never logged.
class LibraryAccount : public QObject {
    Q_OBJECT
public:
    enum class Store { Keychain, MemoryOnly };
    explicit LibraryAccount(Store store, QObject* parent = nullptr);

    // Reads a token kept from an earlier run (the keychain answers later).
    void load();
    const std::optional<std::string>& token() const { return token_; }
    // False once the keychain could not be used: the token lasts this run only.
    bool keychainWorks() const { return store_ == Store::Keychain; }
    void signIn(const std::string& token);
    void signOut();

signals:
    void changed();

private:
    void keychainFailed();

    Store store_;
    std::optional<std::string> token_;
};

}  // namespace plivora::app
