/*
 * Checks a list of notes whose edits return a new list and leave the old one as it was. The tests
 * build numbered notes, apply an edit, then look both at the contents and at which storage chunks
 * the old and new lists still share. An edit that copied everything would give the right notes and
 * still fail here.
 */
#include <gtest/gtest.h>

#include "project/note_list.h"

namespace plivora {
namespace {

// Ids are the index plus one, so a note's first position can be read from its id; pitches stay
// within 60 to 71.
std::vector<Note> makeNotes(int count) {
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) {
        Note n;
        n.id = i + 1;
        n.tick = i * 240;
        n.pitch = 60 + i % 12;
        notes.push_back(n);
    }
    return notes;
}

std::vector<int> idsOf(const NoteList& list) {
    std::vector<int> ids;
    for (const Note& n : list) ids.push_back(n.id);
    return ids;
}

TEST(NoteList, IndexingAndIterationAgree) {
    for (int count : {0, 1, 63, 64, 65, 1000}) {
        NoteList list(makeNotes(count));
        ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
        std::size_t i = 0;
        for (const Note& n : list) {
            EXPECT_EQ(n.id, static_cast<int>(i) + 1);
            EXPECT_EQ(list[i].id, n.id);
            ++i;
        }
        EXPECT_EQ(i, list.size());
        EXPECT_EQ(list.toVector(), makeNotes(count));
    }
    // Three notes have indexes 0 to 2, so 3 is the first to throw.
    EXPECT_THROW(NoteList(makeNotes(3))[3], std::out_of_range);
}

TEST(NoteList, UpdatesShareUntouchedChunks) {
    NoteList original(makeNotes(1000));
    Note changed = original[500];
    changed.pitch = 20;
    NoteList edited = original.set(500, changed);
    EXPECT_EQ(original[500].pitch, makeNotes(1000)[500].pitch);
    EXPECT_EQ(edited[500].pitch, 20);
    EXPECT_TRUE(edited.sharesStorageAt(original, 0));
    EXPECT_TRUE(edited.sharesStorageAt(original, 999));
    EXPECT_FALSE(edited.sharesStorageAt(original, 500));
    EXPECT_FALSE(edited == original);
}

TEST(NoteList, InsertEraseAndRemove) {
    NoteList list(makeNotes(200));
    Note extra;
    extra.id = 999;
    // The position comes from the index given, not from the note, whose tick was never set.
    NoteList inserted = list.inserted(10, extra);
    EXPECT_EQ(inserted.size(), 201u);
    EXPECT_EQ(inserted[10].id, 999);
    EXPECT_EQ(inserted[11].id, 11);
    EXPECT_EQ(inserted.back().id, 200);
    EXPECT_TRUE(inserted.sharesStorageAt(list, 199) == false);  // indexes shifted
    EXPECT_EQ(&inserted[200], &list[199]);                      // but the last chunk is shared

    // many insertions into one chunk split it and keep order
    NoteList grown = list;
    // Each new note goes right after the last, so ids 1000 to 1299 fill indexes 5 to 304 and id 6
    // moves to 305.
    for (int i = 0; i < 300; ++i) {
        Note n;
        n.id = 1000 + i;
        grown = grown.inserted(5 + static_cast<std::size_t>(i), n);
    }
    ASSERT_EQ(grown.size(), 500u);
    EXPECT_EQ(grown[4].id, 5);
    EXPECT_EQ(grown[5].id, 1000);
    EXPECT_EQ(grown[304].id, 1299);
    EXPECT_EQ(grown[305].id, 6);

    // The second index counts after the first erase: 198 is then id 200, leaving ids 2 to 199.
    NoteList erased = list.erased(0).erased(198);
    EXPECT_EQ(erased.size(), 198u);
    EXPECT_EQ(erased.front().id, 2);
    EXPECT_EQ(erased.back().id, 199);

    // Notes for which the predicate is true go, leaving ids 1, 3, 5 and so on.
    NoteList odd = list.removedIf([](const Note& n) { return n.id % 2 == 0; });
    EXPECT_EQ(odd.size(), 100u);
    EXPECT_EQ(odd[1].id, 3);
    NoteList same = list.removedIf([](const Note&) { return false; });
    EXPECT_TRUE(same.sharesStorageAt(list, 0));

    NoteList all = list.removedIf([](const Note&) { return true; });
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(all.begin(), all.end());
    EXPECT_EQ(NoteList().pushed(extra).size(), 1u);
}

TEST(NoteList, EditorCopiesEachChunkOnce) {
    NoteList list(makeNotes(300));
    // Changes gather in the editor and come out of finish as a new list, in which both edits near
    // the start must survive.
    NoteList::Editor editor(list);
    editor.mut(0).pitch = 1;
    editor.mut(1).pitch = 2;
    Note added;
    added.id = 301;
    editor.push_back(added);
    NoteList result = editor.finish();
    EXPECT_EQ(result.size(), 301u);
    EXPECT_EQ(result[0].pitch, 1);
    EXPECT_EQ(result[1].pitch, 2);
    EXPECT_EQ(list[0].pitch, 60);  // the original is untouched
    EXPECT_TRUE(result.sharesStorageAt(list, 150));
    EXPECT_FALSE(result.sharesStorageAt(list, 0));
    EXPECT_EQ(idsOf(result).back(), 301);
    EXPECT_EQ(idsOf(list).size(), 300u);
}

}  // namespace
}  // namespace plivora
