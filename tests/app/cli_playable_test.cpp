#include <gtest/gtest.h>

#include "arrange/arranger.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"
#include "support/pedalled_piece.h"

namespace plivora::cli {
namespace {

using plivora::testing::CliResult;
using plivora::testing::runCli;

class Playable : public plivora::testing::CliTest {};

// A pedalled piece that the hands cannot play as written: check fails,
// check --playable passes, and convert --playable writes a player file that
// plain convert refuses.
TEST_F(Playable, ChecksAndExportsAfterMakingPlayable) {
    Project piece = plivora::testing::pedalledPiece(kButtonAccordionB, 300);
    piece.meta.title = LocalizedName::both("Lullaby");
    piece.meta.composer = "Anon";
    std::string input = write("lullaby.accproj", writeProject(*arrange(std::make_shared<const Project>(piece))));

    EXPECT_EQ(runCli({"check", input}).code, 3);
    CliResult playable = runCli({"check", input, "--playable"});
    EXPECT_EQ(playable.code, 0) << playable.out;
    EXPECT_NE(playable.err.find("made playable: "), std::string::npos) << playable.err;
    EXPECT_NE(playable.out.find("errors: 0"), std::string::npos);

    EXPECT_EQ(runCli({"convert", input, path("plain.accplay")}).code, 1);
    CliResult exported = runCli({"convert", input, path("playable.accplay"), "--playable"});
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_TRUE(std::filesystem::exists(path("playable.accplay")));
}

}  // namespace
}  // namespace plivora::cli
