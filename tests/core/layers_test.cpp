// The core's folders build on each other in one order, written once in
// src/core/CMakeLists.txt (`core_folder(name DEPENDS ...)`). These tests read
// that table, refuse a cycle in it, and check every include of every core
// file against it, so a new dependency that points up fails here first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// PLIVORA_SOURCE_DIR has to be defined by the build as a string, since the tests read the source
// tree itself.
const fs::path kCore = fs::path(PLIVORA_SOURCE_DIR) / "src" / "core";

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the folder name and then everything up to the first closing parenthesis, line breaks
// included. For example, core_folder(io DEPENDS base LIBRARIES z) gives io -> {base}.
Graph declaredFolders(const std::string& cmake) {
    Graph graph;
    std::regex call(R"(core_folder\(([a-z_]+)([^)]*)\))");
    for (std::sregex_iterator it(cmake.begin(), cmake.end(), call), end; it != end; ++it) {
        // Indexing creates the entry at once, so a folder without dependencies is still in the
        // graph.
        std::set<std::string>& deps = graph[(*it)[1]];
        std::istringstream words((*it)[2].str());
        bool inDepends = false;
        for (std::string word; words >> word;) {
            if (word == "DEPENDS" || word == "LIBRARIES") {
                // A keyword switches the mode for the words after it, so names listed under
                // LIBRARIES are not taken for folders.
                inDepends = word == "DEPENDS";
                continue;
            }
            if (inDepends) deps.insert(word);
        }
    }
    return graph;
}

// The folders reachable from `folder`, or nothing when a cycle passes through it.
bool reachable(const Graph& graph, const std::string& folder, std::set<std::string>& seen,
               std::vector<std::string>& path) {
    for (const std::string& dep : graph.at(folder)) {
        // This test has to come before the one on `seen`. A folder on the current path, other than
        // the start, is already in `seen`, so the other order would skip it and miss the cycle.
        if (std::find(path.begin(), path.end(), dep) != path.end()) {
            path.push_back(dep);
            return false;
        }
        // Undeclared names are passed over here because graph.at() would throw on them. A folder
        // already seen was explored without finding a cycle, so it need not be walked again.
        if (!graph.count(dep) || !seen.insert(dep).second) continue;
        path.push_back(dep);
        if (!reachable(graph, dep, seen, path)) return false;
        // The path holds just the chain being walked, so two folders sharing a dependency are not
        // mistaken for a cycle. When a cycle is found the path stays as it is, ending in the
        // repeated folder.
        path.pop_back();
    }
    return true;
}

std::string describeCycle(const Graph& graph) {
    for (const auto& [folder, deps] : graph) {
        std::set<std::string> seen;
        // Each folder gets a fresh walk, and the first that runs into a cycle supplies the text,
        // such as "a -> b -> c -> a". The start may merely lead into the cycle.
        std::vector<std::string> path{folder};
        if (!reachable(graph, folder, seen, path)) {
            std::string text;
            for (const std::string& step : path) text += (text.empty() ? "" : " -> ") + step;
            return text;
        }
    }
    return "";
}

std::map<std::string, std::set<std::string>> allowedIncludes(const Graph& graph) {
    std::map<std::string, std::set<std::string>> allowed;
    for (const auto& [folder, deps] : graph) {
        std::set<std::string> seen;
        std::vector<std::string> path{folder};
        // The result is ignored: with a cycle the set could be incomplete, but the first test
        // reports that case. Dependencies are transitive, so a folder may include whatever its
        // dependencies reach.
        reachable(graph, folder, seen, path);
        // Files name their own folder in includes too, and the walk does not add the start.
        seen.insert(folder);
        allowed[folder] = seen;
    }
    return allowed;
}

TEST(CoreLayers, TheOrderHasNoCycleAndNamesEveryFolder) {
    Graph graph = declaredFolders(readText(kCore / "CMakeLists.txt"));
    // Without this floor, an unreadable table or a pattern that no longer matches would leave an
    // empty graph, and the loop over its dependencies would check nothing.
    ASSERT_GE(graph.size(), 10u);
    EXPECT_EQ(describeCycle(graph), "");
    // The walk skips undeclared names silently, so a misspelled dependency has to be caught here.
    for (const auto& [folder, deps] : graph)
        for (const std::string& dep : deps) EXPECT_TRUE(graph.count(dep)) << folder << " names " << dep;
    for (const auto& entry : fs::directory_iterator(kCore)) {
        if (entry.is_directory()) {
            EXPECT_TRUE(graph.count(entry.path().filename().string())) << entry.path();
        }
    }
}

TEST(CoreLayers, CycleIsFound) {
    // d leads into the cycle without being part of it. Clearing c's dependencies breaks the loop,
    // and the chain d -> a -> b -> c remains.
    Graph graph{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}};
    EXPECT_NE(describeCycle(graph), "");
    graph["c"].clear();
    EXPECT_EQ(describeCycle(graph), "");
}

TEST(CoreLayers, EveryIncludeFollowsTheOrder) {
    Graph graph = declaredFolders(readText(kCore / "CMakeLists.txt"));
    auto allowed = allowedIncludes(graph);
    // Matches quoted includes with a folder in front; system headers and bare file names are not
    // checked.
    std::regex include(R"(#include\s+"([a-z_]+)/[^"]+")");
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(kCore)) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        // The first part of the relative path is the folder, however deep the file lies. For a
        // file directly in the core it is the file's own name, which has no allowed includes.
        std::string folder = fs::relative(entry.path(), kCore).begin()->string();
        std::string text = readText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
            std::string target = (*it)[1];
            // These two are tested by name because the table check below lets through targets that
            // the table does not declare.
            if (target == "render" || target == "app") {
                wrong.push_back(fs::relative(entry.path(), kCore).string() + " includes a layer above the core");
            } else if (graph.count(target) && !allowed[folder].count(target)) {
                wrong.push_back(fs::relative(entry.path(), kCore).string() + " -> " + (*it)[0].str());
            }
        }
    }
    // The lambda after << runs only when the check fails, and lists every wrong include at once.
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string text;
        for (const std::string& line : wrong) text += line + "\n";
        return text;
    }();
}

}  // namespace
