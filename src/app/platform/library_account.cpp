/*
 * Holds an access token in memory and mirrors it to the system keychain through asynchronous jobs.
 * Memory changes first and changed() is emitted at once; the keychain's answer arrives later on
 * the event loop. Any real keychain error switches store_ to MemoryOnly.
 */
#include "app/platform/library_account.h"

#include <qt6keychain/keychain.h>

namespace plivora::app {

namespace {

constexpr char kService[] = "Plivora library";
constexpr char kKey[] = "access-token";

// A job of ours: never the plain-text fallback some platforms offer.
template <class Job>
Job* job(QObject* parent) {
    auto* j = new Job(kService, parent);
    j->setKey(kKey);
    // The job deletes itself after it has finished, so the callbacks may still use its pointer but
    // nobody may keep it.
    j->setAutoDelete(true);
    j->setInsecureFallback(false);
    return j;
}

}  // namespace

LibraryAccount::LibraryAccount(Store store, QObject* parent) : QObject(parent), store_(store) {}

void LibraryAccount::load() {
    if (store_ != Store::Keychain) return;
    auto* read = job<QKeychain::ReadPasswordJob>(this);
    connect(read, &QKeychain::Job::finished, this, [this, read] {
        if (read->error() == QKeychain::NoError) {
            // A token that signIn set while the read was under way wins over the stored one.
            if (!token_ && !read->textData().isEmpty()) token_ = read->textData().toStdString();
            emit changed();
        } else if (read->error() != QKeychain::EntryNotFound) {
            keychainFailed();
        }
    });
    read->start();
}

void LibraryAccount::signIn(const std::string& token) {
    if (token.empty()) return;
    token_ = token;
    emit changed();
    if (store_ != Store::Keychain) return;
    auto* write = job<QKeychain::WritePasswordJob>(this);
    write->setTextData(QString::fromStdString(token));
    connect(write, &QKeychain::Job::finished, this, [this, write] {
        if (write->error() != QKeychain::NoError) keychainFailed();
    });
    write->start();
}

void LibraryAccount::signOut() {
    token_.reset();
    emit changed();
    if (store_ != Store::Keychain) return;
    auto* erase = job<QKeychain::DeletePasswordJob>(this);
    connect(erase, &QKeychain::Job::finished, this, [this, erase] {
        // Having no entry to delete already is the wanted state, so it does not count as a
        // failure.
        if (erase->error() != QKeychain::NoError && erase->error() != QKeychain::EntryNotFound) keychainFailed();
    });
    erase->start();
}

void LibraryAccount::keychainFailed() {
    store_ = Store::MemoryOnly;
    emit changed();
}

}  // namespace plivora::app
