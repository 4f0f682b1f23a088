#include <gtest/gtest.h>

#include "notation/musicxml_export.h"
#include "notation_fixture.h"

namespace plivora {
namespace {

using namespace testing;

// A voice's segments as tick, length, value, dots, rest, tied on, whole bar.
std::vector<Seg> voiceSegs(const std::vector<NoteSegment>& voice) {
    std::vector<Seg> out;
    for (const NoteSegment& s : voice)
        out.push_back(
            {s.tick, s.len, s.value, s.dots, s.rest, !s.heads.empty() && s.heads.front().tieToNext, s.wholeBar});
    return out;
}

std::vector<int> pitchesOf(const NoteSegment& s) {
    std::vector<int> out;
    for (const NoteHead& h : s.heads) out.push_back(h.pitch);
    return out;
}

TEST(Voices, AHeldNoteKeepsItsLengthInAVoiceOfItsOwn) {
    struct Case {
        const char* what;
        std::vector<Played> notes;
        std::vector<Seg> second;  // the hand's second voice
    };
    // Eighths of E4 and G4 over the bar, and a note held under them.
    auto line = [](std::vector<Played> held) {
        for (Tick t = 0; t < 4 * kQ; t += kQ / 2) held.push_back({t, kQ / 2, t % kQ == 0 ? 64 : 67});
        return held;
    };
    const Case cases[] = {
        {"a whole note under eighths", line({{0, 4 * kQ, 48}}), {{0, 4 * kQ, 4}}},
        // The voice rests for the rest of the bar it paused in.
        {"a half note, then the voice rests", line({{0, 2 * kQ, 48}}), {{0, 2 * kQ, 2}, {2 * kQ, 2 * kQ, 2, 0, true}}},
        // It comes in on the third beat: a rest stands before it.
        {"a half note from the third beat",
         line({{2 * kQ, 2 * kQ, 48}}),
         {{0, 2 * kQ, 2, 0, true}, {2 * kQ, 2 * kQ, 2}}},
    };
    for (const Case& c : cases) {
        Notation n = notate(rightHand(c.notes));
        ASSERT_EQ(n.moreVoices[0].size(), 1u) << c.what;
        EXPECT_EQ(voiceSegs(n.moreVoices[0][0]), c.second) << c.what;
        // The moving line stays whole in the first voice, its stems up; the held note's go down.
        const auto& first = n.segmentsOf(Hand::R);
        EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const NoteSegment& s) { return !s.rest; }), 8) << c.what;
        for (const NoteSegment& s : first) EXPECT_EQ(s.side, VoiceSide::Upper) << c.what;
        for (const NoteSegment& s : n.moreVoices[0][0]) {
            EXPECT_EQ(s.side, VoiceSide::Lower) << c.what;
            if (!s.rest) {
                EXPECT_FALSE(s.stemUp) << c.what;
            }
        }
    }
}

TEST(Voices, ASingleLineStaysOneVoice) {
    // Played legato, each note reaching a little into the next; and a chord
    // whose notes end a little apart.
    std::vector<Played> legato;
    for (Tick t = 0; t < 4 * kQ; t += kQ) legato.push_back({t, kQ + 50, 60 + static_cast<int>(t / kQ)});
    const std::vector<Played> chord = {{0, kQ - 30, 60}, {0, kQ + 30, 64}, {0, kQ, 67}, {kQ, kQ, 65}};
    for (const auto& notes : {legato, chord}) {
        Notation n = notate(rightHand(notes));
        EXPECT_TRUE(n.moreVoices[0].empty());
        for (const NoteSegment& s : n.segmentsOf(Hand::R)) EXPECT_EQ(s.side, VoiceSide::Alone);
    }
}

TEST(Voices, TheFuguesTwoVoicesInTheLeftHand) {
    // Bar 7 of MuseScore's Fugue 1, left hand, first half: eighths held over
    // a line of sixteenths.
    const std::vector<Played> played = {{0, 240, 50},    {0, 480, 74},    {240, 240, 49},  {480, 240, 50},
                                        {480, 480, 70},  {720, 240, 52},  {960, 240, 53},  {960, 480, 69},
                                        {1200, 240, 52}, {1440, 240, 53}, {1440, 480, 67}, {1680, 240, 55}};
    std::vector<NotationInput> in;
    for (const Played& p : played)
        in.push_back(event(static_cast<int>(in.size()) + 1, Hand::L, p.tick, p.dur, {p.pitch}));
    Notation n = notate(std::move(in));
    ASSERT_EQ(n.moreVoices[1].size(), 1u);
    std::vector<std::pair<int, double>> upper, lower;
    for (const NoteSegment& s : n.moreVoices[1][0])
        if (!s.rest) upper.push_back({s.heads.front().pitch, s.value});
    for (const NoteSegment& s : n.segmentsOf(Hand::L))
        if (!s.rest) lower.push_back({s.heads.front().pitch, s.value});
    EXPECT_EQ(upper, (std::vector<std::pair<int, double>>{{74, 0.5}, {70, 0.5}, {69, 0.5}, {67, 0.5}}));
    EXPECT_EQ(lower,
              (std::vector<std::pair<int, double>>{
                  {50, 0.25}, {49, 0.25}, {50, 0.25}, {52, 0.25}, {53, 0.25}, {52, 0.25}, {53, 0.25}, {55, 0.25}}));
    // The eighths sound above: stems up; the sixteenths' down.
    EXPECT_TRUE(n.moreVoices[1][0].front().stemUp);
    EXPECT_FALSE(n.segmentsOf(Hand::L).front().stemUp);
}

TEST(Voices, ChordsShareAVoiceOnlyWhenTheyStartAndEndTogether) {
    // A left-hand bass held for a half note under two quarter chords.
    std::vector<NotationInput> in = {event(1, Hand::L, 0, 2 * kQ, {36}), event(2, Hand::L, 0, kQ, {55, 59, 62}),
                                     event(3, Hand::L, kQ, kQ, {55, 59, 62}), event(4, Hand::L, 2 * kQ, kQ, {38}),
                                     event(5, Hand::L, 2 * kQ, kQ, {57, 60, 65})};
    Notation n = notate(std::move(in));
    ASSERT_EQ(n.moreVoices[1].size(), 1u);
    const auto& chords = n.segmentsOf(Hand::L);
    EXPECT_EQ(pitchesOf(chords[0]), (std::vector<int>{55, 59, 62}));
    EXPECT_EQ(pitchesOf(chords[2]), (std::vector<int>{38, 57, 60, 65}));  // struck and released together
    EXPECT_EQ(pitchesOf(n.moreVoices[1][0][0]), (std::vector<int>{36}));
    EXPECT_EQ(n.moreVoices[1][0][0].len, 2 * kQ);
}

// Where the first voice's notes start (ties left out) and how many heads each has.
std::vector<std::pair<Tick, std::size_t>> onsets(const Notation& n) {
    std::vector<std::pair<Tick, std::size_t>> out;
    bool tiedIn = false;
    for (const NoteSegment& s : n.segmentsOf(Hand::R)) {
        if (s.rest) continue;
        if (!tiedIn) out.push_back({s.tick, s.heads.size()});
        tiedIn = s.heads.front().tieToNext;
    }
    return out;
}

TEST(Voices, NotesStruckALittleApartAreOneChord) {
    struct Case {
        const char* what;
        std::vector<Played> notes;
        std::vector<std::pair<Tick, std::size_t>> onsets;
    };
    const Case cases[] = {
        // As the groove plays them: around the beat at 42,240.
        {"an uneven chord",
         {{42190, 900, 48}, {42195, 900, 52}, {42235, 900, 55}, {42260, 900, 60}, {42270, 900, 64}},
         {{42240, 5}}},
        // Strummed 40 ticks a string, from before a grid point to after it.
        {"a strum", {{1900, 1000, 52}, {1940, 1000, 55}, {1980, 1000, 59}, {2020, 1000, 64}}, {{1920, 4}}},
        // Thirty-seconds are written apart.
        {"thirty-seconds", {{0, 120, 60}, {120, 120, 62}, {240, 720, 64}}, {{0, 1}, {120, 1}, {240, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(onsets(notate(rightHand(c.notes))), c.onsets) << c.what;
}

TEST(Voices, ANoteShorterThanTheGridIsNeverDropped) {
    // A grace-long note before the main note; a pitch struck again on the
    // grid position of a longer one goes before it as a grace.
    Notation n = notate(rightHand({{0, 60, 62}, {10, 2 * kQ, 60}, {2 * kQ, 100, 64}, {2 * kQ + 40, kQ, 64}}));
    ASSERT_EQ(n.gracesOf(Hand::R).size(), 2u);
    EXPECT_EQ(n.gracesOf(Hand::R)[0].tick, 0);
    EXPECT_EQ(n.gracesOf(Hand::R)[0].heads.front().pitch, 62);
    EXPECT_EQ(n.gracesOf(Hand::R)[1].tick, 2 * kQ);
    EXPECT_EQ(n.gracesOf(Hand::R)[1].heads.front().pitch, 64);
    // With no note to lead into, a click of a few ticks is a thirty-second.
    Notation lone = notate(rightHand({{0, kQ, 60}, {2 * kQ + 8, 8, 79}}));
    EXPECT_TRUE(lone.gracesOf(Hand::R).empty());
    EXPECT_EQ(onsets(lone), (std::vector<std::pair<Tick, std::size_t>>{{0, 1}, {2 * kQ, 1}}));
    EXPECT_EQ(segs(lone)[2], (Seg{2 * kQ, kQ / 8, 0.125}));
}

TEST(Voices, APitchStruckAgainWhileItSounds) {
    // Played legato, a repeated note reaches into its repetition: it is
    // released there, and the line stays one voice.
    Notation legato = notate(rightHand({{0, kQ + 60, 67}, {kQ, kQ, 67}}));
    EXPECT_TRUE(legato.moreVoices[0].empty());
    EXPECT_EQ(segs(legato)[0], (Seg{0, kQ, 1}));
    // Two left-hand buttons sharing a reed: a chord held for a half note
    // while a bass and a second chord with one of its notes come and go.
    // The held chord keeps its length; the repeated note sounds with it.
    std::vector<NotationInput> in;
    for (int pitch : {57, 60, 63}) in.push_back(event(pitch, Hand::L, 20, 2 * kQ - 20, {pitch}));
    for (int pitch : {45, 57}) in.push_back(event(100 + pitch, Hand::L, 340, kQ / 4, {pitch}));
    using Chords = std::vector<std::pair<std::vector<int>, Tick>>;  // heads and written length, ties joined
    auto chordsOf = [](const Notation& n, Hand hand) {
        Chords chords;
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand)) {
            bool tiedIn = false;
            for (const NoteSegment& s : *voice) {
                if (s.rest) continue;
                if (tiedIn)
                    chords.back().second += s.len;
                else
                    chords.push_back({pitchesOf(s), s.len});
                tiedIn = s.heads.front().tieToNext;
            }
        }
        return chords;
    };
    Notation held = notate(std::move(in));
    ASSERT_EQ(held.moreVoices[1].size(), 1u);
    EXPECT_EQ(chordsOf(held, Hand::L), (Chords{{{57, 60, 63}, 2 * kQ}, {{45, 57}, kQ / 4}}));
    // Held a tenth of a beat into a repetition that lasts longer: it keeps
    // its length too.
    EXPECT_EQ(chordsOf(notate(rightHand({{0, 740, 65}, {600, 300, 65}})), Hand::R), (Chords{{{65}, 720}, {{65}, 360}}));
}

TEST(Voices, MusicXmlWritesEachVoiceAfterABackup) {
    Notation n = notate(rightHand({{0, 4 * kQ, 48}, {0, 2 * kQ, 64}, {2 * kQ, 2 * kQ, 67}}));
    std::string xml = toMusicXml(n, {});
    const std::string first = "<duration>1920</duration><voice>1</voice><type>half</type>";
    const std::string second =
        "<backup><duration>3840</duration></backup><note><pitch><step>C</step><octave>3</octave>"
        "</pitch><duration>3840</duration><voice>2</voice><type>whole</type>";
    ASSERT_NE(xml.find(first), std::string::npos) << xml;
    EXPECT_NE(xml.find(second), std::string::npos) << xml;
    EXPECT_LT(xml.find(first), xml.find(second));
}

}  // namespace
}  // namespace plivora
