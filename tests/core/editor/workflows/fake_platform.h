#pragma once

#include <deque>
#include <functional>
#include <map>

#include "editor/workflows/platform.h"

namespace plivora::testing {

// A Platform with a file system in memory and scripted dialog answers. Like
// the real one it answers later: answers wait until runPending().
class FakePlatform : public Platform {
public:
    std::map<std::string, Bytes> files;
    std::map<std::string, std::string> failures;  // path -> the system's text
    std::optional<std::string> openAnswer;        // nothing: the user cancels
    std::optional<std::string> saveAnswer;
    UnsavedChoice unsavedAnswer = UnsavedChoice::Cancel;
    std::vector<UnsavedQuestion> unsavedQuestions;
    std::vector<std::vector<FileFilter>> openDialogs;
    std::vector<std::pair<std::string, FileFilter>> saveDialogs;
    std::vector<std::string> reads, writes;
    // LilyPond: the answer every run gives, and the paths it was asked for.
    LilyPondResult lilypondAnswer = LilyPondResult::notInstalled();
    std::vector<std::string> lilypondRuns;
    int cancels = 0;
    std::vector<std::string> remembered;  // the files offered as recent, oldest first

    void showOpenDialog(const std::vector<FileFilter>& filters, PathDone done) override {
        openDialogs.push_back(filters);
        later([=, answer = openAnswer] { done(answer); });
    }
    void showSaveDialog(const std::string& defaultName, const FileFilter& filter, PathDone done) override {
        saveDialogs.emplace_back(defaultName, filter);
        later([=, answer = saveAnswer] { done(answer); });
    }
    void askUnsavedChanges(const UnsavedQuestion& question, std::function<void(UnsavedChoice)> done) override {
        unsavedQuestions.push_back(question);
        later([=, answer = unsavedAnswer] { done(answer); });
    }
    void readFile(const std::string& path, FileDone done) override {
        reads.push_back(path);
        later([=, this] {
            if (failures.count(path)) return done(FileResult::failure(failures.at(path)));
            if (!files.count(path)) return done(FileResult::failure("No such file or directory"));
            done(FileResult::success(files.at(path)));
        });
    }
    void writeFile(const std::string& path, Bytes bytes, FileDone done) override {
        writes.push_back(path);
        later([=, this] {
            if (failures.count(path)) return done(FileResult::failure(failures.at(path)));
            files[path] = bytes;
            done(FileResult::success());
        });
    }

    void lilypondEvents(const std::string& path, LilyPondDone done) override {
        std::size_t run = lilypondRuns.size();
        lilypondRuns.push_back(path);
        later([=, this] { done(run < cancelledRuns_ ? LilyPondResult::cancelled() : lilypondAnswer); });
    }
    void rememberFile(const std::string& path) override { remembered.push_back(path); }
    // Runs still waiting answer Cancelled, as the real runner's do.
    void cancelLilyPond() override {
        ++cancels;
        cancelledRuns_ = lilypondRuns.size();
    }

    // Delivers every answer, including those that answers ask for.
    int runPending() {
        int count = 0;
        while (!pending_.empty()) {
            auto next = std::move(pending_.front());
            pending_.pop_front();
            next();
            ++count;
        }
        return count;
    }

private:
    void later(std::function<void()> f) { pending_.push_back(std::move(f)); }
    std::deque<std::function<void()>> pending_;
    std::size_t cancelledRuns_ = 0;
};

}  // namespace plivora::testing
