#include <gtest/gtest.h>

#include <typeinfo>

#include "player/player_fields.h"
#include "support/field_checks.h"
#include "support/member_count.h"

namespace plivora {
namespace {

using testing::countFields;
using testing::memberCount;

// Every member of a record is in its field list once, so that a member added
// later cannot silently drop out of the files and their round trips.
template <class T>
void expectEveryMemberListed(std::size_t keptElsewhere = 0) {
    testing::FieldCounter counter = countFields<T>();
    EXPECT_EQ(counter.count + keptElsewhere, memberCount<T>()) << typeid(T).name();
    EXPECT_FALSE(counter.repeated) << typeid(T).name();
}

// Mode and Keyboard are classes with indexes beside their stored members:
// Keyboard is stored as KeyboardParts, and Mode lists its four public members.
TEST(RecordFields, EveryMemberIsListedOnce) {
    expectEveryMemberListed<ButtonSound>();
    expectEveryMemberListed<Button>();
    expectEveryMemberListed<KeyboardParts>();
    expectEveryMemberListed<Reed>();
    expectEveryMemberListed<Register>();
    expectEveryMemberListed<RegisterSet>();
    expectEveryMemberListed<InstrumentSound>();
    expectEveryMemberListed<Instrument>();
    expectEveryMemberListed<RegisterChange>();
    expectEveryMemberListed<RegisterChanges>();

    expectEveryMemberListed<SourceRef>();
    expectEveryMemberListed<WrittenNote>();
    expectEveryMemberListed<Graces>();
    expectEveryMemberListed<Ornament>();
    expectEveryMemberListed<Origin>();
    expectEveryMemberListed<Assignment>();
    expectEveryMemberListed<Note>();
    expectEveryMemberListed<Meta>();
    expectEveryMemberListed<TempoPoint>();
    expectEveryMemberListed<TimeSignature>();
    expectEveryMemberListed<KeySignature>();
    expectEveryMemberListed<ExpressionPoint>();
    expectEveryMemberListed<LeftModeChange>();
    expectEveryMemberListed<Source>();
    expectEveryMemberListed<BellowsMark>();
    expectEveryMemberListed<Label>();
    expectEveryMemberListed<Slur>();
    expectEveryMemberListed<DynamicMark>();
    expectEveryMemberListed<Issue>();
    expectEveryMemberListed<FingeringPreferences>();
    expectEveryMemberListed<HandAssignment>();
    expectEveryMemberListed<ArrangementSnapshot>();
    // The instrument has its own entry; the arranger's memo is never saved.
    expectEveryMemberListed<Project>(2);

    expectEveryMemberListed<CreatedWith>();
    expectEveryMemberListed<PlayerManifest>();
    expectEveryMemberListed<PlayerEvent>();
    expectEveryMemberListed<PlayerHint>();
    expectEveryMemberListed<PlayerScore>();
    expectEveryMemberListed<PlayerVariant>();
}

struct Forgetful {
    int listed = 0;
    std::optional<std::string> forgotten;
};

template <class V, RecordOf<Forgetful> R>
void fields(V& v, R& f) {
    v("listed", f.listed);
}

TEST(RecordFields, TheCheckSeesAForgottenMember) {
    EXPECT_EQ(countFields<Forgetful>().count, 1u);
    EXPECT_EQ(memberCount<Forgetful>(), 2u);
}

}  // namespace
}  // namespace plivora
