/*
 * Builds a Project from the parsed "project.json" with one small reader function per record.
 * projectFromJson runs them over the root object: meta, maps, sources, registers, notes, marks,
 * then settings. They share a few rules: a required key goes through field, which fails if it is
 * missing, an optional one goes through present, which takes null for missing, and a word outside
 * its vocabulary ends in bad. The first mismatch throws and abandons the whole read, so a caller
 * never gets a half-filled project.
 */
#include "project/project_json.h"

#include <charconv>

namespace plivora {

namespace {

// Positions far beyond any piece, yet safe to add and scale without overflow.
constexpr Tick kMaxTick = Tick{1} << 53;

// Being noreturn, it lets callers use an optional right after the check that calls this.
[[noreturn]] void bad(std::string_view what) { throw JsonShapeError(std::string(what) + ": unexpected value"); }

// Turns a stored word into an enum value through parse, which gives nothing for a word it does not
// know. Such a word fails the read instead of falling back to some default, and what names the
// field in the message.
template <class T, class Parse>
T parsed(const JsonValue& v, std::string_view what, Parse parse) {
    std::optional<T> value = parse(v.string(what));
    if (!value) bad(what);
    return *value;
}

// Makes its own copy of the characters, so the result outlives the JSON document.
std::string text(const JsonValue& v, std::string_view what) { return std::string(v.string(what)); }
// Required wherever it is used, and limited to 0 through kMaxTick, so later code can count on
// ticks not being negative.
Tick tickOf(const JsonValue& object) { return object.field("tick").integer("tick", 0, kMaxTick); }

// Treats an explicit null like a missing key. Optional fields rely on this, since a note without a
// hand or assignment is stored with null.
std::optional<JsonValue> present(const JsonValue& object, std::string_view key) {
    std::optional<JsonValue> v = object.find(key);
    if (v && v->isNull()) return std::nullopt;
    return v;
}

// Says what listOf does without a list: Fails is used for tempo, time signatures and expression,
// Empty for the rest.
enum class Missing { Fails, Empty };

// The records of a list field. Lists that a piece may simply not have read as
// empty when absent; the maps every piece has are required.
template <class T, class Read>
std::vector<T> listOf(const JsonValue& object, std::string_view key, Read read, Missing missing = Missing::Empty) {
    std::optional<JsonValue> found = present(object, key);
    if (!found && missing == Missing::Empty) return {};
    // Reached without a found value only for a required list. A missing key fails in field; a null
    // one gets through field and fails at requireArray.
    JsonValue list = found ? *found : object.field(key);
    list.requireArray(key);
    std::vector<T> out;
    out.reserve(list.size());
    // Records keep their file order; nothing is sorted here.
    for (JsonValue item : list) out.push_back(read(item.requireObject(key)));
    return out;
}

// The title is an object with one text per key. A plain string is refused, and an empty object
// gives a name without entries.
LocalizedName nameOf(const JsonValue& v) {
    LocalizedName name;
    for (JsonValue entry : v.requireObject("title")) name.set(std::string(entry.key()), text(entry, "title"));
    return name;
}

// A value of the wrong type fails rather than counting as missing, and an empty string stays
// distinct from no string.
std::optional<std::string> optionalText(const JsonValue& object, std::string_view key) {
    if (std::optional<JsonValue> v = present(object, key)) return text(*v, key);
    return std::nullopt;
}

// A number outside the bounds fails and is not clamped: with limits 1 and 5, a stored 6 ends the
// read. Without limits the whole 32-bit range is accepted.
std::optional<int> optionalInt(const JsonValue& object, std::string_view key, int min = INT32_MIN,
                               int max = INT32_MAX) {
    if (std::optional<JsonValue> v = present(object, key)) return v->integer32(key, min, max);
    return std::nullopt;
}

// Keeps three states apart: true, false and not stored.
std::optional<bool> optionalBool(const JsonValue& object, std::string_view key) {
    if (std::optional<JsonValue> v = present(object, key)) return v->boolean(key);
    return std::nullopt;
}

Meta metaOf(const JsonValue& v) {
    v.requireObject("meta");
    Meta meta;
    meta.title = nameOf(v.field("title"));
    meta.subtitle = optionalText(v, "subtitle");
    meta.composer = optionalText(v, "composer");
    meta.copyright = optionalText(v, "copyright");
    meta.tempoMark = optionalText(v, "tempoMark");
    return meta;
}

// None of the keys is required, so an empty object gives a reference with nothing set, which still
// differs from a note without a source.
SourceRef sourceRefOf(const JsonValue& v) {
    v.requireObject("source");
    SourceRef s;
    s.track = optionalInt(v, "track");
    s.channel = optionalInt(v, "channel");
    s.part = optionalText(v, "part");
    s.staff = optionalInt(v, "staff");
    s.voice = optionalInt(v, "voice");
    return s;
}

// The kind is read first because it decides which other keys are looked at. Keys that belong to
// another kind are ignored, so "strokes" on a trill has no effect.
Ornament ornamentOf(const JsonValue& v) {
    v.requireObject("ornament");
    Ornament o;
    o.kind = parsed<OrnamentKind>(v.field("kind"), "ornament kind", parseOrnamentKind);
    switch (o.kind) {
        case OrnamentKind::Trill:
            o.startUpper = v.field("startUpper").boolean("startUpper");
            if (std::optional<JsonValue> speed = present(v, "speed")) {
                o.speed = speed->real("speed");
                // Written as a negated comparison so that NaN would be refused along with zero and
                // negative speeds; speed <= 0 would let NaN through.
                if (!(*o.speed > 0)) bad("speed");
            }
            break;
        case OrnamentKind::Mordent:
            o.upper = v.field("upper").boolean("upper");
            break;
        case OrnamentKind::Tremolo:
            o.strokes = v.field("strokes").integer32("strokes", 0, 16);
            break;
        case OrnamentKind::Turn:
            break;
    }
    return o;
}

// Group, fifths and written are required; graces, ornament and collapsed may be missing.
Origin originOf(const JsonValue& v) {
    v.requireObject("origin");
    Origin o;
    o.group = text(v.field("group"), "group");
    o.fifths = v.field("fifths").integer32("fifths", -128, 127);
    JsonValue written = v.field("written").requireObject("written");
    // The values fill the members by position: tick, duration, pitch. A duration is at least 1, so
    // no written note is empty.
    o.written = {tickOf(written), written.field("dur").integer("dur", 1, kMaxTick),
                 written.field("pitch").integer32("pitch", 0, 127)};
    // Once graces are there, both pitches and slash are required, though the list of pitches may
    // be empty.
    if (std::optional<JsonValue> graces = present(v, "graces")) {
        graces->requireObject("graces");
        Graces g;
        for (JsonValue p : graces->field("pitches").requireArray("pitches"))
            g.pitches.push_back(p.integer32("pitch", 0, 127));
        g.slash = graces->field("slash").boolean("slash");
        o.graces = std::move(g);
    }
    if (std::optional<JsonValue> ornament = present(v, "ornament")) o.ornament = ornamentOf(*ornament);
    o.collapsed = optionalBool(v, "collapsed");
    return o;
}

// Takes the object that owns the assignment and looks the key up itself, so noteOf and snapshotOf
// share it. A given assignment must have a button and a locked flag.
std::optional<Assignment> assignmentOf(const JsonValue& object) {
    std::optional<JsonValue> v = present(object, "assignment");
    if (!v) return std::nullopt;
    v->requireObject("assignment");
    Assignment a;
    a.button = text(v->field("button"), "button");
    // A finger the hand lacks is kept as saved: the checks report it as "bad-finger".
    a.finger = optionalInt(*v, "finger");
    a.locked = v->field("locked").boolean("locked");
    return a;
}

// A missing hand is allowed, an unknown word is not.
std::optional<Hand> handOf(const JsonValue& object) {
    std::optional<JsonValue> v = present(object, "hand");
    if (!v) return std::nullopt;
    return parsed<Hand>(*v, "hand", parseHand);
}

// lastOrigin carries the latest origin from one call to the next. Only that one is compared: for
// origins A, A, B, A the first two notes share one object, and the last A gets a new one. A note
// without an origin leaves it untouched, so A, none, A still share.
Note noteOf(const JsonValue& v, std::shared_ptr<const Origin>& lastOrigin) {
    Note n;
    // Ids start at 1, the same lower limit noteIdKey sets for the keys that refer to notes.
    n.id = v.field("id").integer32("id", 1);
    n.tick = tickOf(v);
    n.dur = v.field("dur").integer("dur", 1, kMaxTick);
    n.pitch = v.field("pitch").integer32("pitch", 0, 127);
    if (std::optional<JsonValue> source = present(v, "source")) n.source = sourceRefOf(*source);
    // Limited to 1 through 5, unlike the finger of an assignment, which is kept whatever its
    // value.
    n.fingering = optionalInt(v, "fingering", 1, 5);
    if (std::optional<JsonValue> origin = present(v, "origin")) {
        Origin o = originOf(*origin);
        // The notes of one ornament group share their origin, as they did when saved.
        if (!lastOrigin || !(*lastOrigin == o)) lastOrigin = std::make_shared<const Origin>(std::move(o));
        n.origin = lastOrigin;
    }
    n.hand = handOf(v);
    n.assignment = assignmentOf(v);
    n.alter = optionalInt(v, "alter", -2, 2);
    // A missing list and an empty one both leave the note without articulations.
    if (std::optional<JsonValue> list = present(v, "articulations")) {
        for (JsonValue a : list->requireArray("articulations"))
            n.articulations.push_back(parsed<Articulation>(a, "articulation", parseArticulation));
    }
    // Missing means false here, while skipped stays unset if it was not stored.
    n.ghost = optionalBool(v, "ghost").value_or(false);
    n.skipped = optionalBool(v, "skipped");
    return n;
}

// Serves both the project itself and each arrangement snapshot.
std::vector<LeftModeChange> leftModeOf(const JsonValue& object) {
    return listOf<LeftModeChange>(object, "leftMode", [](const JsonValue& c) {
        return LeftModeChange{tickOf(c), text(c.field("mode"), "mode")};
    });
}

// Either hand's list may be missing and is then empty, as is the whole when "registers" itself is
// missing.
RegisterChanges registersOf(const JsonValue& object) {
    std::optional<JsonValue> found = present(object, "registers");
    if (!found) return {};
    JsonValue v = found->requireObject("registers");
    auto change = [](const JsonValue& c) { return RegisterChange{tickOf(c), text(c.field("register"), "register")}; };
    // Filled by position, right hand first, so the order must follow the members of
    // RegisterChanges.
    return {listOf<RegisterChange>(v, "right", change), listOf<RegisterChange>(v, "left", change)};
}

// An empty object gives a set of preferences with none chosen, which differs from no preferences
// at all.
std::optional<FingeringPreferences> fingeringOf(const JsonValue& object) {
    std::optional<JsonValue> v = present(object, "fingering");
    if (!v) return std::nullopt;
    v->requireObject("fingering");
    FingeringPreferences f;
    // Takes the enum type from the optional member it fills, so each line below must pair a member
    // with the parser of that same type. A missing key leaves the member unset.
    auto read = [&](auto& field, std::string_view key, auto parse) {
        if (std::optional<JsonValue> value = present(*v, key))
            field = parsed<typename std::decay_t<decltype(field)>::value_type>(*value, key, parse);
    };
    read(f.thumb, "thumb", parseThumbPreference);
    read(f.auxRows, "auxRows", parseAuxRowsPreference);
    read(f.rowFingers, "rowFingers", parseRowFingersPreference);
    read(f.fifth, "fifth", parseFifthPreference);
    read(f.repeatedNotes, "repeatedNotes", parseRepeatedNotesPreference);
    read(f.repeatedBasses, "repeatedBasses", parseRepeatedBassesPreference);
    read(f.written, "written", parseWrittenPreference);
    return f;
}

std::optional<LeftSystem> leftSystemOf(const JsonValue& object) {
    std::optional<JsonValue> v = present(object, "leftSystem");
    if (!v) return std::nullopt;
    return parsed<LeftSystem>(*v, "leftSystem", parseLeftSystem);
}

// The key must be a whole decimal number from 1 up. "12" gives 12; "12a" fails because parsing
// stops before the end, "0" because it is below 1, "99999999999" because it overflows int, and an
// empty key or "+12" because from_chars finds no number.
int noteIdKey(std::string_view key) {
    int id = 0;
    auto result = std::from_chars(key.data(), key.data() + key.size(), id);
    if (result.ec != std::errc() || result.ptr != key.data() + key.size() || id < 1) bad("assignments");
    return id;
}

ArrangementSnapshot snapshotOf(const JsonValue& v) {
    v.requireObject("arrangement");
    ArrangementSnapshot s;
    s.leftSystem = leftSystemOf(v);
    s.leftMode = leftModeOf(v);
    s.registers = registersOf(v);
    s.fingering = fingeringOf(v);
    std::optional<JsonValue> assignments = present(v, "assignments");
    // Without assignments the snapshot is still valid and keeps the settings read above.
    if (!assignments) return s;
    for (JsonValue entry : assignments->requireObject("assignments")) {
        entry.requireObject("assignments");
        std::optional<Hand> hand = handOf(entry);
        std::optional<Assignment> assignment = assignmentOf(entry);
        // Both helpers accept a missing value, since a note may lack either, but a snapshot entry
        // needs both.
        if (!hand || !assignment) bad("assignments");
        // Entries that give the same id, such as "7" and "07", overwrite each other, and the later
        // one stays.
        s.assignments[noteIdKey(entry.key())] = {*hand, std::move(*assignment)};
    }
    return s;
}

// Tempo, time signatures and expression must be there, though their lists may be empty; key
// signatures may be missing.
void readMaps(const JsonValue& root, Project& p) {
    p.tempo = listOf<TempoPoint>(
        root, "tempo",
        [](const JsonValue& t) {
            double bpm = t.field("bpm").real("bpm");
            if (!(bpm > 0)) bad("bpm");
            return TempoPoint{tickOf(t), bpm};
        },
        Missing::Fails);
    p.timeSignatures = listOf<TimeSignature>(
        root, "timeSignatures",
        [](const JsonValue& t) {
            return TimeSignature{tickOf(t), t.field("num").integer32("num", 0, 255),
                                 t.field("den").integer32("den", 1, 1 << 30)};
        },
        Missing::Fails);
    // Tested first because listOf would return an empty list for a missing key, and the project
    // keeps "no key signatures stored" apart from "an empty list stored".
    if (present(root, "keySignatures")) {
        p.keySignatures = listOf<KeySignature>(root, "keySignatures", [](const JsonValue& k) {
            return KeySignature{tickOf(k), k.field("fifths").integer32("fifths", -128, 127)};
        });
    }
    p.expression = listOf<ExpressionPoint>(
        root, "expression",
        [](const JsonValue& e) {
            return ExpressionPoint{tickOf(e), e.field("value").real("value"),
                                   parsed<CurveShape>(e.field("shape"), "shape", parseCurveShape)};
        },
        Missing::Fails);
}

void readSources(const JsonValue& root, Project& p) {
    p.sources = listOf<Source>(root, "sources", [](const JsonValue& s) {
        Source source;
        source.key = text(s.field("key"), "key");
        source.name = text(s.field("name"), "name");
        source.track = optionalInt(s, "track");
        source.part = optionalText(s, "part");
        source.staff = optionalInt(s, "staff");
        return source;
    });
    if (std::optional<JsonValue> hands = present(root, "sourceHands")) {
        // A repeated key overwrites the earlier entry.
        for (JsonValue entry : hands->requireObject("sourceHands"))
            p.sourceHands[std::string(entry.key())] = parsed<SourceHand>(entry, "sourceHands", parseSourceHand);
    }
}

// These lists may all be missing and then read as empty, but a record that is present must have
// its required keys.
void readMarks(const JsonValue& root, Project& p) {
    p.bellows = listOf<BellowsMark>(root, "bellows", [](const JsonValue& b) {
        return BellowsMark{tickOf(b), parsed<BellowsDirection>(b.field("dir"), "dir", parseBellowsDirection)};
    });
    p.labels = listOf<Label>(root, "labels", [](const JsonValue& l) {
        return Label{tickOf(l), parsed<Hand>(l.field("hand"), "hand", parseHand), text(l.field("text"), "text")};
    });
    p.slurs = listOf<Slur>(root, "slurs", [](const JsonValue& s) {
        return Slur{s.field("from").integer32("from"), s.field("to").integer32("to")};
    });
    p.dynamics = listOf<DynamicMark>(root, "dynamics", [](const JsonValue& d) {
        std::optional<Tick> end;
        // Held to the same range as a tick; without it the mark is stored with no end.
        if (std::optional<JsonValue> e = present(d, "end")) end = e->integer("end", 0, kMaxTick);
        return DynamicMark{tickOf(d), text(d.field("mark"), "mark"), end};
    });
    p.issues = listOf<Issue>(root, "issues", [](const JsonValue& i) {
        // Starts with an empty id list, which the loop below fills. The "noteIds" key itself is
        // required, even when it holds nothing.
        Issue issue{text(i.field("code"), "code"), parsed<IssueLevel>(i.field("level"), "level", parseIssueLevel), {}};
        for (JsonValue id : i.field("noteIds").requireArray("noteIds"))
            issue.noteIds.push_back(id.integer32("noteIds"));
        return issue;
    });
}

// Settings not stored stay unset, so later code can tell them from a stored choice.
void readSettings(const JsonValue& root, Project& p) {
    p.singleNoteChords = optionalBool(root, "singleNoteChords");
    p.fingering = fingeringOf(root);
    if (std::optional<JsonValue> arrangements = present(root, "arrangements")) {
        // Filled completely before it is handed to Shared, so the shared map is never changed
        // while it is being built.
        std::map<std::string, ArrangementSnapshot> map;
        for (JsonValue entry : arrangements->requireObject("arrangements"))
            map[std::string(entry.key())] = snapshotOf(entry);
        p.arrangements = Shared<std::map<std::string, ArrangementSnapshot>>(std::move(map));
    }
    if (std::optional<JsonValue> variants = present(root, "variants")) {
        std::vector<std::string> ids;
        for (JsonValue id : variants->requireArray("variants")) ids.push_back(text(id, "variants"));
        // A stored empty list sets variants to an empty vector, while a missing key leaves it
        // unset.
        p.variants = std::move(ids);
    }
    if (std::optional<JsonValue> chordNotes = present(root, "chordNotes"))
        p.chordNotes = parsed<ChordNotes>(*chordNotes, "chordNotes", parseChordNotes);
}

}  // namespace

// Format, version and ppq keep the starting values of Project when missing, whereas meta and notes
// are required. The instrument is not set here; readProject adds it afterwards.
Project projectFromJson(const JsonValue& root) {
    root.requireObject("project");
    Project p;
    if (std::optional<JsonValue> format = present(root, "format")) p.format = text(*format, "format");
    if (std::optional<int> version = optionalInt(root, "formatVersion", 0)) p.formatVersion = *version;
    p.meta = metaOf(root.field("meta"));
    if (std::optional<int> ppq = optionalInt(root, "ppq", 1, 1 << 20)) p.ppq = *ppq;
    readMaps(root, p);
    p.leftMode = leftModeOf(root);
    p.leftSystem = leftSystemOf(root);
    readSources(root, p);
    p.registers = registersOf(root);

    JsonValue notes = root.field("notes").requireArray("notes");
    std::vector<Note> list;
    list.reserve(notes.size());
    // Declared outside the loop so that sharing of origins runs across the whole note list.
    std::shared_ptr<const Origin> lastOrigin;
    for (JsonValue n : notes) list.push_back(noteOf(n.requireObject("note"), lastOrigin));
    p.notes = NoteList(std::move(list));

    readMarks(root, p);
    readSettings(root, p);
    return p;
}

}  // namespace plivora
